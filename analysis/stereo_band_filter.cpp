/*
 * Reduces each channel to crossings and peaks in ascending sample order, then pairs left events
 * with right ones of the same kind. That order makes the first fit the nearest.
 */
#include "analysis/stereo_band_filter.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
std::vector<WAVEPOSITION> ChannelEvents(const int16_t* x, size_t frames, int channel)
{
    std::vector<WAVEPOSITION> events;
    auto at = [&](size_t i) { return int(x[2 * i + size_t(channel)]); };
    for (size_t i = 3; i + 3 < frames;) {
        const int a = at(i - 3), m = at(i), c = at(i + 3);
        int kind = 0;
        if (a > 0 && m > 0 && c > 0 && a < m && m > c)
            kind = 2;
        else if (a < 0 && c > 0)
            kind = 1;
        else if (a < 0 && m < 0 && c < 0 && a > m && m < c)
            kind = 4;
        else if (a > 0 && c < 0)
            kind = 3;
        if (kind) {
            events.push_back({int32_t(i), kind});
            // With negative samples up to 9 and positive ones from 10, the crossing is found at i
            // = 7; jumping to 14 keeps the same sign change from being reported again at 8 to 12.
            i += 7;
        } else {
            i += 1;
        }
    }
    return events;
}
} // namespace

StereoEvents AnalyseStereoEvents(const int16_t* interleaved, size_t frames)
{
    StereoEvents e;
    if (!interleaved || frames < 7)
        return e;
    e.left = ChannelEvents(interleaved, frames, 0);
    e.right = ChannelEvents(interleaved, frames, 1);
    size_t r = 0;
    for (size_t j = 0; j < e.left.size(); ++j) {
        for (size_t k = r; k < e.right.size(); ++k) {
            if (e.right[k].kind == e.left[j].kind && e.right[k].index >= e.left[j].index) {
                e.matches.push_back({int32_t(j), e.right[k].index - e.left[j].index});
                // Right events passed over are given up too, so matches never cross; a left event
                // without a match leaves r unchanged.
                r = k + 1;
                break;
            }
        }
    }
    return e;
}
