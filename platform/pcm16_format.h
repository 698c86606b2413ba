#pragma once
// The output format of the program's modified playback: 16-bit PCM mono at a rate.
#include <cstdint>

#include "platform/wave_format.h"

inline WAVEFORMATEX Pcm16MonoFormat(uint32_t rate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = rate * 2;
    return format;
}
