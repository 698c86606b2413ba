/*
 * Makes spectrogram levels and colours outside the column cache, and relates pixels back to levels
 * and frequencies. The interpolated pass walks the image from left to right, asks the frame source
 * for one stored spectrum at a time and blends its row values with those of the spectrum before.
 * The live column turns one spectrum into colours through the same row map. The remaining
 * functions are plain arithmetic and keep no state.
 */
#include "display/spectrogram_passes.h"

#include <algorithm>
#include <cmath>

#include "display/spectrogram_colors.h"

std::vector<int> InterpolatedSpectroLevels(const SpectroRowMap& map, int width, uint32_t first, uint32_t last,
                                           uint32_t frameStep, const SpectroFrameSource& frame)
{
    const int rows = int(map.rows.size());
    std::vector<int> levels(size_t(std::max(0, width)) * size_t(rows), -1);
    if (width < 2 || rows == 0 || last <= first || frameStep == 0 || !frame)
        return levels;
    const double span = double(last - first);
    // Subtracts two floors on the absolute sample scale. With width 100 and range 1000 to 3000,
    // sample 1500 lies at 75 - 50 = column 25.
    auto columnOf = [&](uint32_t pos) {
        return int64_t(std::floor(width * double(pos) / span)) -
               int64_t(std::floor(width * double(first) / span));
    };
    std::vector<double> previous(size_t(rows), 0.0), next(size_t(rows), 0.0);
    int o = 1;
    while (o < width) {
        // Widened to 64 bits because a long range times the width exceeds 32 bits.
        const uint32_t sample = first + uint32_t(uint64_t(last - first) * uint64_t(o) / uint64_t(width));
        const uint32_t t = sample / frameStep;
        uint32_t pos1 = 0;
        const int16_t* spectrum = frame(t + 1, pos1);
        if (!spectrum || pos1 == 0)
            break;
        const uint32_t pos0 = t * frameStep;
        const int64_t xv = std::max<int64_t>(0, columnOf(pos0));
        const int64_t xu = std::min<int64_t>(width, columnOf(pos1));
        // The row values are copied out now, since the spectrum may be gone after the next call of
        // the source.
        for (int r = 0; r < rows; ++r)
            next[size_t(r)] = map.Value(spectrum, r);
        if (xv < xu && pos1 > pos0) {
            for (int64_t x = std::max<int64_t>(xv, 1); x < xu; ++x) {
                const double at = first + std::floor(double(x) * span / width);
                // Between frames at 1000 and 1400, a column at sample 1100 has weight 0.25, so row
                // values 100 and 200 blend to 125, which is level 25.
                const double w = std::clamp((at - pos0) / double(pos1 - pos0), 0.0, 1.0);
                for (int r = 0; r < rows; ++r) {
                    const double v = previous[size_t(r)] + (next[size_t(r)] - previous[size_t(r)]) * w;
                    levels[size_t(x) * size_t(rows) + size_t(r)] = SpectroLevelOf(v, 5);
                }
            }
        }
        previous.swap(next);
        // Always move on: a frame narrower than a column still ends with its column.
        o = int(std::max<int64_t>(o + 1, xu));
    }
    return levels;
}

std::vector<COLORREF> LiveSpectroColumnColours(const SpectroRowMap& map, int mode, const int16_t* spectrum)
{
    std::vector<COLORREF> out(map.rows.size(), 0);
    if (!spectrum)
        return out;
    for (size_t r = 0; r < out.size(); ++r)
        out[r] = SpectroLevelColor(mode, std::min(SpectroLevelOf(map.Value(spectrum, int(r)), 4), 255));
    return out;
}

int LiveSpectroColumnX(int column, int width, bool rightToLeft, bool looping)
{
    if (looping)
        return width - 1;
    return rightToLeft ? width - column : column;
}

// The result runs from 0 to 131071 and not from 0 to 255. Blue is the high byte and weighs most in
// modes 2 and 3: pure blue gives 130560.
int SpectroLevelFromColour(int mode, COLORREF colour)
{
    const int64_t c = int64_t(colour & 0xFFFFFF);
    switch (mode) {
    case 1:
        return int((0xFFFFFF - c) / 128);
    case 2:
    case 3:
        return int(c / 128);
    default:
        return 0;
    }
}

// gx and gy may be used only when the result is true, as a late refusal can leave a value in them.
// In a height of 200 over 0 to 10000 Hz, 2500 Hz is 50 rows up, so gy = 150.
bool SpectroImagePoint(int width, int height, uint32_t shownSamples, const SpectroFrequencySpan& span,
                       uint32_t sampleOffset, double frequency, int& gx, int& gy)
{
    gx = gy = -1;
    if (width <= 0 || height <= 0 || shownSamples == 0 || span.high <= span.low)
        return false;
    if (frequency > span.high || frequency < 50.0 || frequency < span.low)
        return false;
    gx = int(int64_t(width) * sampleOffset / shownSamples);
    if (gx >= width)
        return false;
    gy = height - int((frequency - span.low) * height / (span.high - span.low));
    return gy >= 0 && gy < height;
}
