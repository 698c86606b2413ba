/*
 * Turns samples, result curves and period marks into pixel steps for a preview panel, and brings
 * edited Fo limits into range before they are stored. Zoom is the number of samples per 100 pixels
 * throughout, so the waveform, the window start and the mark columns agree only when given the
 * same zoom and width. A curve's full scale is computed first and then passed to the curve steps,
 * which divide by it. Apart from the two functions that store an Fo limit, everything works on its
 * arguments alone and keeps no state.
 */
#include "analysis/fo_preview.h"

#include <algorithm>
#include <cmath>

#include "analysis/fo_settings.h"

namespace {
int ScaledSample(const PcmChannelView& v, int64_t frame, int gain, int gainMaximum)
{
    // An 8-bit sample counts as its unsigned byte minus 128 (scale 1), a 16-bit one as it is.
    const int value = int(PcmSampleValue(v, frame, 1.0));
    const int divisor = v.bytesPerSample == 1 ? std::max(gainMaximum, 1) : 20000;
    // Multiplied in 64 bits before the division, which drops the fraction: a 16-bit sample of
    // 10000 at gain 100 gives 50.
    return int(int64_t(value) * gain / divisor);
}
} // namespace

std::vector<PreviewWaveStep> PreviewWaveSteps(const PcmChannelView& v, int64_t first, int zoom, int width,
                                              int gain, int gainMaximum)
{
    std::vector<PreviewWaveStep> steps;
    if (!v.data || v.frames == 0 || width <= 0 || zoom <= 0)
        return steps;
    steps.reserve(size_t(width));
    const int64_t frames = v.frames;
    for (int i = 0; i < width; ++i) {
        const int64_t a = first + int64_t(zoom) * i / 100;
        // The end of one column is the start of the next, so the trace has no gaps: at zoom 250,
        // columns 0 and 1 span offsets 0 to 2 and 2 to 5.
        const int64_t b = first + int64_t(zoom) * (i + 1) / 100;
        if (a < 0 || b >= frames) {
            // Offsets only grow with i, so once a column starts past the end no later one can fit;
            // a column before the start is merely skipped.
            if (a >= frames)
                break;
            continue;
        }
        steps.push_back({i, ScaledSample(v, a, gain, gainMaximum), ScaledSample(v, b, gain, gainMaximum)});
    }
    return steps;
}

std::vector<PreviewCurveStep> PreviewCurveSteps(std::span<const double> curve, int first, int last, int n,
                                                int width, int height, double fullScale)
{
    std::vector<PreviewCurveStep> steps;
    if (n <= 0 || width <= 0)
        return steps;
    first = std::max(first, 0);
    // Each step reads j and j + 1: both must be in the curve.
    last = std::min<int64_t>(last, int64_t(curve.size()) - 1);
    const bool flat = !(std::isfinite(fullScale) && fullScale != 0.0);
    const auto heightOf = [&](double value) {
        if (flat || !std::isfinite(value))
            return 0;
        const double y = height * value / fullScale;
        // Limited before the conversion, because a double outside the range of int has no defined
        // result.
        return int(std::clamp(y, -1.0e6, 1.0e6));
    };
    for (int j = first; j < last; ++j) {
        steps.push_back({int(int64_t(j) * width / n), int(int64_t(j + 1) * width / n), heightOf(curve[size_t(j)]),
                         heightOf(curve[size_t(j) + 1])});
    }
    return steps;
}

double CepstrumFullScale(std::span<const double> curve)
{
    if (curve.empty())
        return 0.0;
    double largest = -10000000.0;
    for (const double c : curve)
        if (std::isfinite(c))
            largest = std::max(largest, c);
    // The extra tenth leaves headroom: the largest value is drawn at about 91 % of the panel
    // height.
    return largest * 110.0 / 100.0;
}

double AutocorrelationFullScale(std::span<const double> curve, int firstLag)
{
    double smallest = 0.0, largest = 0.0;
    for (size_t j = size_t(std::max(firstLag, 0)); j < curve.size(); ++j) {
        if (!std::isfinite(curve[j]))
            continue;
        smallest = std::min(smallest, curve[j]);
        largest = std::max(largest, curve[j]);
    }
    const double s = std::max(largest, std::abs(smallest));
    // The factor is 1.8, so the strongest swing in either direction reaches about 56 % of the
    // height passed to the curve steps.
    return s * 2.0 * 180.0 / 200.0;
}

int64_t PeriodWindowStart(int64_t cursor, int zoom, int width)
{
    const int64_t half = int64_t(width) * zoom / 200;
    return half < cursor ? cursor - half : 0;
}

int64_t PreviewWindowSamples(int zoom, int width)
{
    return int64_t(zoom) * width / 100;
}

std::vector<int> PeriodMarkColumns(std::span<const int32_t> marks, int64_t left, int zoom, int width)
{
    std::vector<int> columns;
    if (marks.empty() || zoom <= 0)
        return columns;
    // Bisection for the first candidate: halve until the bounds are adjacent or a mark equals left.
    size_t lo = 0, hi = marks.size();
    // Needs marks in ascending order. It ends with lo on the last mark at or before left, or on
    // index 0 when all lie after it; the m > left test below drops a mark that is not inside.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (marks[mid] == left) {
            lo = mid;
            break;
        }
        if (marks[mid] < left)
            lo = mid;
        else
            hi = mid;
    }
    const int64_t right = left + PreviewWindowSamples(zoom, width);
    for (size_t i = lo; i < marks.size(); ++i) {
        const int64_t m = marks[i];
        if (m > left)
            columns.push_back(int((m - left) * 100 / zoom));
        // Tested after the push, so the first mark at or past the right end is still returned and
        // its column can exceed the width.
        if (m >= right)
            break;
    }
    return columns;
}

int BoundFoPageValue(int value, FoPageBounds bounds)
{
    return std::clamp(value, bounds.lowest, bounds.highest);
}

int StoreFZeroMin(CFoSettings& s, int value)
{
    value = BoundFoPageValue(value, kFZeroMinBounds);
    // The cap applies only if it leaves room above the lower bound: with a highest Fo of 100, a
    // value of 300 is stored as 99.
    if (s.FZeroMax > kFZeroMinBounds.lowest)
        value = std::min(value, s.FZeroMax - 1);
    s.FZeroMin = value;
    return value;
}

int StoreFZeroMax(CFoSettings& s, int value, bool primate)
{
    value = std::clamp(value, kFZeroMaxBounds.lowest, primate ? kFZeroMaxPrimate : kFZeroMaxBounds.highest);
    // Runs after the clamp so that the range cannot close: with a lowest Fo of 300, a value of 150
    // is stored as 301.
    value = std::max(value, s.FZeroMin + 1);
    s.FZeroMax = value;
    return value;
}
