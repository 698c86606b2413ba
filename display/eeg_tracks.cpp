/*
 * Integer layout arithmetic for stacked traces: the spacing comes from the height, a track's row
 * from that spacing, and a column's sample from the ratio of the two rates.
 */
#include "display/eeg_tracks.h"

#include <algorithm>
#include <cmath>

EegTrackSpacing EegTrackLayout(int height, bool trials, bool singleTrial)
{
    // Height 480 gives a band of 20: step 30 and unit 10 for trials, otherwise 20 and 20.
    const int band = height / 24;
    if (trials || singleTrial)
        return {band * 3 / 2, height / 48};
    return {band, band};
}

int EegTrackRow(const EegTrackSpacing& spacing, int k)
{
    return 12 + (k + 1) * spacing.step;
}

int EegTrackIndex(uint32_t begin, uint32_t end, int i, int columns, double eegRate, uint32_t soundRate,
                  size_t blockLength)
{
    if (blockLength == 0 || columns <= 0 || soundRate == 0)
        return -1;
    const double ratio = eegRate / soundRate;
    const int64_t base = int64_t(std::trunc(begin * ratio));
    const int64_t width = int64_t(std::trunc((double(end) - begin) * ratio));
    const int64_t index = int64_t(i) * width / columns + base;
    return int(std::clamp<int64_t>(std::min<int64_t>(index, 32000), 0, int64_t(blockLength) - 1));
}
