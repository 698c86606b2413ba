/*
 * Halves or doubles a shown width within two limits.
 */
#include "display/zoom_step.h"

#include <algorithm>

uint32_t ZoomStepWidth(uint32_t shown, int direction, uint32_t narrowest, uint32_t widest)
{
    if (direction == 0 || shown == 0)
        return shown;
    if (direction > 0) {
        const uint32_t half = std::max<uint32_t>(shown / 2, 1);
        // Using the smaller of narrowest and shown keeps zooming in from widening the view: 10
        // with narrowest 16 stays 10.
        return std::max(half, std::min(narrowest, shown));
    }
    const uint64_t twice = uint64_t(shown) * 2;
    return uint32_t(std::min<uint64_t>(twice, std::max(widest, shown)));
}
