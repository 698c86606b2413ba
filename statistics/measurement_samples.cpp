/*
 * Converts an Fo in hertz to tenths of a semitone.
 */
#include "statistics/measurement_samples.h"

#include <cmath>
#include <cstdlib>

int32_t FZeroToSemitoneTenths(int32_t hz)
{
    if (hz <= 0)
        return 0;
    // An octave is 120 tenths: 200 Hz gives 120, 50 Hz gives -120.
    return static_cast<int32_t>(std::trunc(120.0 * std::log2(hz / 100.0)));
}
