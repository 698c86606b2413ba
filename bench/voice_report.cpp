// voice_report <file.wav> [marks.txt]
// Prints the Period page's voice analysis of a whole WAVE file on one line:
//   jitter_local_percent=… shimmer_local_percent=… hnr_db=… voice_breaks=… periods=… min_period_ms=…
//   max_period_ms=…
// periods is the number of period marks over the whole sound, min_period_ms and max_period_ms the
// shortest and the longest interval between two consecutive marks, so that the marks can be checked
// from outside (analysis/voice_report.cpp, VoiceReportLine). With a second argument, the marks' times
// (seconds, one a line) are also written to that file, to be set beside another program's points.
// The file gets the analysis settings a sound opened in the program gets (the frame size of its
// rate, the comb contrast); the period marks are detected over the whole sound and measured by
// analysis/voice_report.cpp, as the page does with its "Buffer" scope.
#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "analysis/voice_report.h"
#include "bench/tool_sound.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: voice_report <file.wav> [marks.txt]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    CAudioBuffer buffer;
    TRACKINGSELECTION record;
    if (!LoadToolSound("voice_report", argv[1], buffer, record))
        return 1;
    buffer.SetAnalysisParams(record, 0);
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);

    const VoiceReport r = AnalyzeVoiceRange(buffer, 0, buffer.ValidSampleFrames());
    std::printf("%s\n", VoiceReportLine(r, buffer.m_periodMarks, int(buffer.m_nSampleRate)).c_str());
    if (argc == 3) {
        std::FILE* out = std::fopen(argv[2], "w");
        if (!out) {
            std::fprintf(stderr, "voice_report: cannot write %s\n", argv[2]);
            return 1;
        }
        for (const int32_t m : buffer.m_periodMarks)
            std::fprintf(out, "%.6f\n", double(m) / double(buffer.m_nSampleRate));
        std::fclose(out);
    }
    return 0;
}
