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
#include "analysis/frame_size_for_rate.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: voice_report <file.wav>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    CAudioBuffer buffer;
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(QString::fromLocal8Bit(argv[1]), buffer)) {
        std::fprintf(stderr, "voice_report: cannot read %s as a PCM WAVE file\n", argv[1]);
        return 1;
    }
    const uint32_t rate = buffer.m_nSampleRate;
    buffer.ResetFrameEngineForRate(rate);
    TRACKINGSELECTION record;
    buffer.GetAnalysisParams(record);
    record.LogNbPointProcess = FrameSizeLog2ForRate(rate, record.LogNbPointProcess);
    record.ProcessMultFactor = rate == 8000 ? 28 : 18;
    buffer.SetAnalysisParams(record, 0);
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);

    const VoiceReport r = AnalyzeVoiceRange(buffer, 0, buffer.ValidSampleFrames());
    std::printf("jitter_local_percent=%.3f shimmer_local_percent=%.3f hnr_db=%.2f voice_breaks=%d\n",
                r.jitterLocal * 100.0, r.shimmerLocal * 100.0, r.hnrDb, r.voiceBreaks);
    return 0;
}
