#pragma once
// The analysis frame size (base-2 logarithm of its sample count) a sound of a sampling rate gets
// when it is opened: about 46 ms at the usual rates. Other rates keep `current`.
#include <cstdint>

inline int FrameSizeLog2ForRate(uint32_t rate, int current)
{
    switch (rate) {
    case 8000:
        return 8;
    case 11025:
        return 9;
    case 16000:
    case 22050:
    case 25000:
    case 32000:
        return 10;
    case 44100:
    case 48000:
    case 96000:
        return 11;
    default:
        return current;
    }
}
