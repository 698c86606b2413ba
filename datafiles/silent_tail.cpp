#include "datafiles/silent_tail.h"

#include <algorithm>
#include <limits>

namespace qv::datafile {

uint32_t SilentTailFrames(const uint8_t* samples, size_t frameCount, uint32_t frameWidth, uint32_t rate,
                          uint32_t seconds)
{
    const uint64_t wanted = uint64_t(seconds) * rate;
    // A tail that would not fit in a 32-bit frame count is not appended.
    if (wanted == 0 || wanted > std::numeric_limits<uint32_t>::max() || frameWidth == 0 || !samples ||
        frameCount == 0)
        return 0;
    const size_t first = frameCount > wanted ? frameCount - size_t(wanted) : 0;
    const uint8_t* begin = samples + first * frameWidth;
    const uint8_t* end = samples + frameCount * frameWidth;
    return std::all_of(begin, end, [](uint8_t b) { return b == 0; }) ? 0 : static_cast<uint32_t>(wanted);
}

} // namespace qv::datafile
