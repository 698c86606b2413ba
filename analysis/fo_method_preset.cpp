// Fo method 7, Fo preset: a prescribed Fo instead of an analysis: the two-tone test pattern
// (alternating 25 ms at 90 Hz and 25 ms at 110 Hz) or a track imported from a Praat Pitch file.
#include <cmath>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

int PresetFo(int preset, int64_t position, int64_t origin, int rate, const PRAATPITCHTRACK& track)
{
    if (rate <= 0)
        return 0;
    switch (preset) {
    case 1: {
        const int64_t cycle = int64_t(rate) * 50 / 1000;
        if (cycle <= 0)
            return 0;
        int64_t phase = (position - origin) % cycle;
        if (phase < 0)
            phase += cycle;
        return phase < cycle / 2 ? 90 : 110;
    }
    case 2: {
        const int64_t steps = std::min<int64_t>(int64_t(track.m_arrFo.size()), track.m_nFrameCount);
        if (steps <= 0 || track.m_nFrameStep <= 0)
            return 0;
        const double ms = double(position) * 1000.0 / rate;
        // With the step as written, the frame whose centre (x1 + k dx) is nearest; else whole steps.
        const double at = track.m_dFrameStepMs >= 1.0
                              ? (ms - track.m_dFirstFrameTime * 1000.0) / track.m_dFrameStepMs + 0.5
                              : (ms + track.m_nTimeOffset) / track.m_nFrameStep;
        if (!(at >= 0.0))
            return 0;
        const int64_t index = static_cast<int64_t>(at);
        return index < steps ? track.m_arrFo[size_t(index)] : 0;
    }
    default:
        return 0;
    }
}

int FoMethodPreset(const FoMethodInput& in, CFoSettings s, CAudioBufferFo& work)
{
    return PresetFo(s.FZeroPreset, in.position, 0, in.rate, work.m_presetTrack);
}

int CAudioBufferFo::GetPresetFZero(int position, int origin)
{
    return PresetFo(FZeroPreset, position, origin, static_cast<int>(m_nSampleRate), m_presetTrack);
}
