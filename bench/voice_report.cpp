// voice_report <file.wav>
// Prints the Period page's voice analysis of a whole WAVE file on one line:
//   jitter_local_percent=… shimmer_local_percent=… hnr_db=… voice_breaks=…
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: voice_report <file.wav>\n");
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
    std::printf("jitter_local_percent=%.3f shimmer_local_percent=%.3f hnr_db=%.2f voice_breaks=%d\n",
                r.jitterLocal * 100.0, r.shimmerLocal * 100.0, r.hnrDb, r.voiceBreaks);
    return 0;
}
