// resynthesize IN.wav OUT.wav [Fo=HZ] [Speed=PERCENT] [Gain=DB] [Method=0|1|2]
// Resynthesises the whole sound through the engine the Synthesis page uses: a flat Fo target (Hz),
// a speed in percent (100 normal, 50 twice as long) and an intensity change in dB, each optional;
// Method picks overlap-add (0, default), period by period (1) or the phase vocoder (2). Writes
// 16-bit mono at the sound's rate.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench/tool_sound.h"
#include "synthesis/resynthesis.h"

namespace {
bool ReadValue(const char* arg, const char* name, int& value)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    char* end = nullptr;
    const long v = std::strtol(arg + n + 1, &end, 10);
    if (end == arg + n + 1 || *end != '\0')
        return false;
    value = int(v);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: resynthesize IN.wav OUT.wav [Fo=HZ] [Speed=PERCENT] [Gain=DB] [Method=0|1|2]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    int fo = -1, speed = 100, gain = 0, method = 0;
    for (int a = 3; a < argc; ++a) {
        if (!ReadValue(argv[a], "Fo", fo) && !ReadValue(argv[a], "Speed", speed) &&
            !ReadValue(argv[a], "Gain", gain) && !ReadValue(argv[a], "Method", method)) {
            std::fprintf(stderr, "resynthesize: unknown argument %s\n", argv[a]);
            return 2;
        }
    }
    CAudioBuffer buffer;
    TRACKINGSELECTION record;
    if (!LoadToolSound("resynthesize", argv[1], buffer, record))
        return 1;
    record.FZeroTracking = 0;
    buffer.SetAnalysisParams(record, 0);

    const uint32_t frames = buffer.m_nValidFrames;
    std::vector<SEGMENTITEM> segments;
    const auto flat = [&](int type, int value) {
        SEGMENTITEM s;
        s.Type = type;
        s.StartSampleIndex = 0;
        s.EndSampleIndex = int32_t(frames);
        s.StartValue = s.EndValue = value;
        segments.push_back(s);
    };
    if (fo > 0)
        flat(SEGMENT_FZERO, fo);
    if (gain != 0)
        flat(SEGMENT_INTENSITY, gain);

    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedPercent = speed;
    settings.m_nSpeedMethod = method;
    RESYNTHESISOUTPUT output;
    QString error;
    if (!RenderResynthesis(buffer, segments, settings, 0, frames, output, &error) ||
        !SaveResynthesisWave(QString::fromLocal8Bit(argv[2]), output, &error)) {
        std::fprintf(stderr, "resynthesize: %s\n", qPrintable(error));
        return 1;
    }
    if (output.truncated)
        std::fprintf(stderr, "resynthesize: the output was cut at %u s\n", kMaxRenderSeconds);
    return 0;
}
