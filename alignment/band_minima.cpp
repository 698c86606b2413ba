/*
 * Turns band-level measurements into proposed syllable boundaries, and fills the gaps of layers
 * with "_" items. For the boundaries, FindBandMinima measures the band table at regular steps,
 * StoreBandLevels copies the levels into one record per step, CountBandMinima scores the records,
 * and the steps scoring above 0 are returned. FillLayerPauses is independent of this: it edits the
 * layer tables in place, comparing time texts as sample numbers.
 */
#include "alignment/band_minima.h"

#include <algorithm>

#include "app/time_format.h"

std::vector<BANDFREQUENCY> BuildSyllableBands(int low, int high)
{
    std::vector<BANDFREQUENCY> bands(kSyllableBandCount);
    // The 17 rows fill entries 0 to 16 of the 26; the others stay as the vector created them.
    // Entry 0 is the caller's band, which StoreBandLevels leaves out of the records.
    const int edges[][2] = {{low, high},   {200, 1000},  {900, 2100},  {1900, 3100}, {2900, 4100}, {3000, 3500},
                            {3500, 4000},  {4000, 4500}, {3500, 4000}, {4000, 4500}, {4500, 5000}, {5000, 5500},
                            {5500, 6000},  {6000, 6500}, {6500, 7000}, {7000, 7500}, {7500, 8000}};
    for (size_t i = 0; i < std::size(edges); ++i) {
        bands[i].low = edges[i][0];
        bands[i].high = edges[i][1];
    }
    return bands;
}

bool StoreBandLevels(std::vector<INTENSITYBAND>& records, int a, const std::vector<BANDFREQUENCY>& bands)
{
    if (a < 0 || size_t(a) >= records.size() || bands.size() < size_t(kSyllableBandCount))
        return false;
    for (int j = 0; j < kIntensityBandSlots; ++j)
        records[size_t(a)].level[size_t(j)] = bands[size_t(j) + 1].level;
    return true;
}

std::vector<int> CountBandMinima(const std::vector<INTENSITYBAND>& records)
{
    const int n = int(records.size());
    std::vector<int> counts(size_t(n), 0);
    constexpr double kDepth = 6.0;
    constexpr int kReach = 15;
    for (int i = 1; i < n - 1; ++i) {
        // Slots 0 to 6 are band entries 1 to 7, that is 200-1000 Hz up to 4000-4500 Hz.
        for (size_t k = 0; k < 7; ++k) {
            const double v = records[size_t(i)].level[k];
            bool minimum = true, leftDeep = false, rightDeep = false;
            // The scan stops at record 1 because FindBandMinima never measures record 0, whose
            // zero levels would rule out minima near the start. Record 1 thus has no left
            // neighbour to be 6 dB higher and counts 0.
            for (int c = i - 1; c >= std::max(i - kReach, 0) + 1 && minimum; --c) {
                const double w = records[size_t(c)].level[k];
                // An equal level neither rules out the minimum nor gives depth, so a flat valley
                // counts at each of its steps: with 50, 44, 44, 50 in records 1 to 4, both 44s
                // count.
                if (v > w)
                    minimum = false;
                else if (w - v >= kDepth)
                    leftDeep = true;
            }
            for (int j = i + 1; j <= std::min(i + kReach, n) - 1 && minimum; ++j) {
                const double w = records[size_t(j)].level[k];
                if (v > w)
                    minimum = false;
                else if (w - v >= kDepth)
                    rightDeep = true;
            }
            if (minimum && leftDeep && rightDeep)
                ++counts[size_t(i)];
        }
    }
    return counts;
}

uint32_t BandMinimaStep(int samplingMs, uint32_t rate)
{
    // The division comes first and drops the remainder: 10 ms at 44100 Hz gives 10 x 44 = 440
    // samples, not 441. A rate below 1000 gives 0, for which FindBandMinima returns nothing.
    return samplingMs > 0 ? uint32_t(samplingMs) * (rate / 1000) : 0;
}

std::vector<MININTENSITY> FindBandMinima(const PcmChannelView& view, uint32_t rate,
                                         const BandPassSettings& settings, int windowIndex, uint32_t step,
                                         uint32_t frames)
{
    std::vector<MININTENSITY> minima;
    if (step == 0 || rate == 0)
        return minima;
    const size_t n = size_t(frames / step) + 1;
    CBandMeter meter;
    if (!meter.Prepare(settings.nbPoint, windowIndex))
        return minima;
    std::vector<BANDFREQUENCY> bands = BuildSyllableBands(settings.minFreq, settings.maxFreq);
    std::vector<INTENSITYBAND> records(n);
    // Step j is measured at its own sample, where its marker goes.
    for (size_t j = 1; j < n; ++j) {
        // Formed in 64 bits, then capped below, so that a late step cannot wrap to a negative
        // sample number.
        const int64_t position = int64_t(j) * step;
        meter.Measure(view, rate, int(std::min<int64_t>(position, INT32_MAX)), bands);
        StoreBandLevels(records, int(j), bands);
    }
    const std::vector<int> counts = CountBandMinima(records);
    for (size_t j = 0; j < counts.size(); ++j)
        if (counts[j] > 0)
            minima.push_back({uint32_t(uint64_t(j) * step), counts[j]});
    return minima;
}

namespace {
bool IsPause(const TABLEITEM& item)
{
    return item.text == u"_";
}

int64_t ToSample(const QString& seconds, uint32_t rate)
{
    // Truncates to a whole sample: 0.001 s at 44100 Hz is sample 44.
    return int64_t(ReadTimeText(seconds) * double(rate));
}

TABLEITEM PauseLike(const TABLEITEM& model, const QString& start, const QString& end)
{
    // Starts from a copy so that the pause keeps the neighbouring segment's other fields; the
    // duration must be worked out again, or it would still be that of the segment.
    TABLEITEM pause = model;
    pause.text = QStringLiteral("_");
    pause.start = start;
    pause.end = end;
    pause.duration = FormatSegmentDuration(ReadTimeText(start), ReadTimeText(end));
    return pause;
}
} // namespace

int FillLayerPauses(CLayerBank& layers, int layerCount, uint32_t rate, uint32_t soundFrames)
{
    if (rate == 0)
        return 0;
    int inserted = 0;
    layerCount = std::clamp(layerCount, 0, CLayerBank::size());
    for (int layer = 0; layer < layerCount; ++layer) {
        CLayerTable& table = layers[layer];
        // Earlier pauses go; the last item is never examined.
        for (int k = 0; k < table.GetSize() - 1;) {
            // After a removal the next item has moved to k, so k advances only when nothing was
            // removed. A trailing pause survives a repeated run, and the step at the end of the
            // layer then adds no second one.
            if (IsPause(table[k]))
                table.RemoveAt(k);
            else
                ++k;
        }
        for (int k = 0; k + 1 < table.GetSize(); ++k) {
            const TABLEITEM& a = table[k];
            const TABLEITEM& b = table[k + 1];
            const int64_t end = ToSample(a.end, rate);
            const int64_t next = ToSample(b.start, rate);
            // Overlapping segments get no pause: it would end before it starts.
            if (next - end > 5 && !IsPause(a) && !IsPause(b)) {
                // a and b refer to items inside the table, so the pause is built from them before
                // the insertion shifts the items; neither is read afterwards.
                table.InsertAt(k + 1, PauseLike(a, a.end, b.start));
                ++inserted;
                // Together with the loop's own step this passes over the new pause, so the next
                // pair begins with the segment that was b.
                ++k;
            }
        }
        if (table.IsEmpty())
            continue;
        if (!IsPause(table[0]) && ToSample(table[0].start, rate) > 0) {
            table.InsertAt(0, PauseLike(table[0], QStringLiteral("0.000"), table[0].start));
            ++inserted;
        }
        const TABLEITEM& last = table[table.GetSize() - 1];
        if (!IsPause(last)) {
            const int64_t from = ToSample(last.end, rate);
            // At 44100 Hz, a last segment ending at 2.000 s gives from = 88200 and to = 88200 +
            // 13230 = 101430, so the pause ends at 2300 ms; in a sound of 90000 frames to is 90000
            // instead.
            const int64_t to = std::min<int64_t>(from + int64_t(0.3 * rate), soundFrames);
            if (to > from) {
                const uint32_t ms = uint32_t(to * 1000 / rate);
                table.Add(PauseLike(last, last.end, FormatMilliseconds(ms)));
                ++inserted;
            }
        }
    }
    // A separate pass, so that layers skipped above as empty go through it too.
    for (int layer = 0; layer < layerCount; ++layer)
        layers[layer].SortAndRenumber(layer);
    return inserted;
}
