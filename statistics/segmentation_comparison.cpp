/*
 * Compares two segmentations by turning the time texts of both layers into sample positions,
 * testing the chosen segments of A against those of B, and reducing the boundary differences to
 * figures. CompareLayerSegmentations picks the index ranges, CompareSegmentations cuts them to the
 * layers and computes the result, and ComparisonEditTexts turns that into texts for the controls.
 * Differences stay in samples; only the mean and the deviation are converted to milliseconds.
 */
#include "statistics/segmentation_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/time_format.h"

namespace {

// A boundary as a sample position: seconds times the rate, truncated.
int64_t SamplePosition(const QString& seconds, double rate)
{
    const double position = ReadDecimalNumber(seconds) * rate;
    if (!std::isfinite(position))
        return 0;
    // Clamping comes before the cast because converting a double outside the int64_t range is
    // undefined; up to 9.0e15 a double still holds every whole number exactly.
    return int64_t(std::trunc(std::clamp(position, -9.0e15, 9.0e15)));
}

int64_t Half(int64_t length)
{
    return length / 2; // rounded toward zero, also for a reversed segment
}

} // namespace

ComparedSegments AllSegments(const CLayerTable& layer)
{
    return {0, layer.GetSize()};
}

ComparedSegments SegmentsInDisplay(const CLayerTable& layer, double rate, int64_t d0, int64_t d1)
{
    const int count = layer.GetSize();
    int first = 0;
    while (first < count && SamplePosition(layer[first].start, rate) < d0)
        ++first;
    if (first == count)
        return {count, count}; // nothing starts inside the display: nothing to compare
    int end = first;
    // The scan stops at the first end that reaches d1. With rate 1000, d0 = 500, d1 = 2000 and
    // segments 0-0.4, 0.6-1.2 and 1.2-2.0 s, the result is {1, 2}: the last one ends exactly on d1
    // and is left out.
    while (end < count && SamplePosition(layer[end].end, rate) < d1)
        ++end;
    return {first, end};
}

SegmentationComparison CompareSegmentations(const CLayerTable& a, ComparedSegments rangeA,
                                            const CLayerTable& b, ComparedSegments rangeB, int rate)
{
    SegmentationComparison result;
    // Ranges that reach outside their layers are cut to them.
    const auto clampRange = [](ComparedSegments r, int size) {
        // first is cut before end because it is the lower bound for end, so the range can come out
        // empty but not reversed.
        r.first = std::clamp(r.first, 0, size);
        r.end = std::clamp(r.end, r.first, size);
        return r;
    };
    rangeA = clampRange(rangeA, a.GetSize());
    rangeB = clampRange(rangeB, b.GetSize());
    const int nA = rangeA.Count();
    const int nB = rangeB.Count();
    result.nbSegment = unsigned(nA);
    // Insertions and deletions come from the two counts alone, not from the matching below: 5
    // segments of A against 7 of B give 2 insertions and 0 deletions.
    result.nbInsertion = nB > nA ? unsigned(nB - nA) : 0;
    result.nbDeletion = nB < nA ? unsigned(nA - nB) : 0;
    // The rate is a divisor further down; without a positive one only the counts are filled in.
    if (rate <= 0)
        return result;

    // Boundaries of B once, in samples.
    std::vector<std::pair<int64_t, int64_t>> boundsB;
    boundsB.reserve(size_t(nB));
    for (int j = rangeB.first; j < rangeB.end; ++j)
        boundsB.emplace_back(SamplePosition(b[j].start, rate), SamplePosition(b[j].end, rate));

    for (int i = rangeA.first; i < rangeA.end; ++i) {
        const int64_t a0 = SamplePosition(a[i].start, rate);
        const int64_t a1 = SamplePosition(a[i].end, rate);
        const int64_t hA = Half(a1 - a0);
        for (const auto& [b0, b1] : boundsB) {
            const int64_t ds = std::llabs(a0 - b0);
            const int64_t de = std::llabs(a1 - b1);
            const int64_t hB = Half(b1 - b0);
            // A at 1000-2000 and B at 1100-2050 match: the differences 100 and 50 are below the
            // halves 500 and 475. The tests are strict, so a segment shorter than two samples, or
            // a reversed one, matches nothing.
            if (ds < hA && de < hA && ds < hB && de < hB) {
                result.differences.push_back(ds);
                result.differences.push_back(de);
            }
        }
    }

    const size_t n = result.differences.size();
    if (n > 0) {
        // Sums in floating point: squared differences of long segments at high rates overflow 32 bits.
        long double sum = 0;
        for (const int64_t d : result.differences)
            sum += d;
        // The mean is cut to whole samples before the deviation is taken from it. Differences of
        // 100 and 50 give mean 75 and deviation 25, which at a rate of 16000 become 4 and 1 ms.
        const int64_t mean = int64_t(sum / n);
        long double squares = 0;
        for (const int64_t d : result.differences) {
            const long double deviation = std::llabs(d - mean);
            squares += deviation * deviation;
        }
        const int64_t deviation = int64_t(std::sqrt(double(squares / n)));
        result.averageMs = unsigned(mean * 1000 / rate);
        result.deviationMs = unsigned(deviation * 1000 / rate);
    }

    // Histogram: the thresholds in samples, in integer arithmetic.
    const int64_t thresholds[6] = {int64_t(rate) * 10 / 1000,  int64_t(rate) * 20 / 1000,
                                   int64_t(rate) * 50 / 1000,  int64_t(rate) * 100 / 1000,
                                   int64_t(rate) * 200 / 1000, int64_t(rate) * 500 / 1000};
    unsigned identical = 0, above = 0;
    unsigned bins[6] = {};
    for (const int64_t d : result.differences) {
        if (d == 0) {
            ++identical;
            continue;
        }
        int k = 0;
        // A difference equal to a threshold goes into the next bin: at a rate of 16000 the first
        // threshold is 160 samples, so 160 counts as below 20 ms and 159 as below 10 ms.
        while (k < 6 && d >= thresholds[k])
            ++k;
        if (k < 6)
            ++bins[k];
        else
            ++above;
    }
    // Integer halving drops an odd one, so the bins can add up to less than the number of matched
    // pairs.
    result.identical = identical / 2;
    result.below10 = bins[0] / 2;
    result.below20 = bins[1] / 2;
    result.below50 = bins[2] / 2;
    result.below100 = bins[3] / 2;
    result.below200 = bins[4] / 2;
    result.below500 = bins[5] / 2;
    result.above500 = above / 2;
    return result;
}

SegmentationComparison CompareLayerSegmentations(const CLayerTable& a, const CLayerTable& b, int rate,
                                                 bool all, int64_t d0, int64_t d1)
{
    if (all)
        return CompareSegmentations(a, AllSegments(a), b, AllSegments(b), rate);
    return CompareSegmentations(a, SegmentsInDisplay(a, rate, d0, d1), b, SegmentsInDisplay(b, rate, d0, d1),
                                rate);
}

std::vector<std::pair<int, QString>> ComparisonEditTexts(const SegmentationComparison& r)
{
    // The ids do not rise in list order, so each text is paired with its own id.
    return {{IDC_COMPARE_NBSEGMENT, QString::number(r.nbSegment)},
            {IDC_COMPARE_NBINSERTION, QString::number(r.nbInsertion)},
            {IDC_COMPARE_NBDELETION, QString::number(r.nbDeletion)},
            {IDC_COMPARE_AVERAGE, QString::number(r.averageMs)},
            {IDC_COMPARE_STDDEV, QString::number(r.deviationMs)},
            {IDC_COMPARE_IDENTICAL, QString::number(r.identical)},
            {IDC_COMPARE_BELOW10, QString::number(r.below10)},
            {IDC_COMPARE_BELOW20, QString::number(r.below20)},
            {IDC_COMPARE_BELOW50, QString::number(r.below50)},
            {IDC_COMPARE_BELOW100, QString::number(r.below100)},
            {IDC_COMPARE_BELOW200, QString::number(r.below200)},
            {IDC_COMPARE_BELOW500, QString::number(r.below500)},
            {IDC_COMPARE_ABOVE500, QString::number(r.above500)}};
}
