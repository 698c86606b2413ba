/*
 * Slides a window away from a boundary one sample at a time, keeping a running sum of absolute
 * values, and places the boundary inside the first window whose mean is under the threshold.
 */
#include "analysis/boundary_snap.h"

#include <algorithm>
#include <cmath>

std::optional<uint32_t> SnapBoundary(const PcmChannelView& view, uint32_t position, int direction,
                                     uint32_t window, double threshold)
{
    const int64_t frames = view.frames;
    const int64_t a = position;
    const int64_t c = window;
    const int64_t reach = a + c + direction;
    if (reach < 0 || reach >= frames)
        return position;
    if (c == 0)
        return std::nullopt;
    auto x = [&](int64_t i) { return std::fabs(PcmSampleValue(view, i, 256.0)); };

    double sum = 0.0;
    if (direction < 1) {
        for (int64_t i = std::max<int64_t>(0, a - c); i < a; ++i)
            sum += x(i);
        if (a == 0)
            return position;
        for (int64_t e = a - 1; e - c >= 0; --e) {
            // Drops the window's last sample and takes in the one before its start: with a window
            // of 100, e = 500 leaves [400, 500), which returns 451 if quiet.
            sum -= x(e);
            sum += x(e - c);
            if (std::fabs(sum) / double(c) < threshold)
                return static_cast<uint32_t>(e + 1 - c / 2);
        }
        return std::nullopt;
    }
    for (int64_t i = a; i < std::min(a + c, frames); ++i)
        sum += x(i);
    for (int64_t s = a + 1; s < frames - c; ++s) {
        sum -= x(s - 1);
        sum += x(s + c - 1);
        if (std::fabs(sum) / double(c) < threshold)
            return static_cast<uint32_t>(s + c / 2);
    }
    return std::nullopt;
}
