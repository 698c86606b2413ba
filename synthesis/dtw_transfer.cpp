#include "synthesis/dtw_transfer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/band_intensity.h"
#include "platform/system_memory.h"

namespace {

// Levels below this count as this (silence in one recording against faint noise in the other would
// otherwise outweigh every spoken frame).
constexpr double kLevelFloorDb = -90.0;

// A frame this far below the loudest frame of its range is silence (a recording's pauses hold its
// background noise, the silenced margins around a segment nothing).
constexpr double kSilenceBelowLoudestDb = 30.0;
// A silent frame of the target is a pause the rendering does not make where the frame of the
// rendering matched with it is this much louder.
constexpr double kPauseBelowRenderingDb = 20.0;

// Choices of the path at a cell: where the cheapest predecessor lies.
enum : uint8_t { FROM_DIAGONAL = 0, FROM_LEFT = 1, FROM_UP = 2 };

int DefaultStepMs(int fftSize, uint32_t rate)
{
    return int((uint32_t(fftSize) * 1000u / rate) / 2 + 1);
}

// The levels of bands a..b of every frame of a range, frame after frame.
std::vector<double> FrameLevels(const DTWSOUND& sound, uint32_t step, int frames, int fftSize, int a, int b,
                                const std::vector<BANDFREQUENCY>& bands)
{
    CBandMeter meter;
    meter.Prepare(fftSize, 1);
    const int width = b - a + 1;
    std::vector<double> levels(size_t(frames) * size_t(width));
    const double binHz = double(sound.rate) / fftSize;
    for (int i = 0; i < frames; ++i) {
        meter.Analyse(sound.view, int64_t(sound.begin) + int64_t(i) * step);
        for (int k = a; k <= b; ++k)
            levels[size_t(i) * width + size_t(k - a)] =
                std::max(kLevelFloorDb, BandLevel(meter.Power(), fftSize, binHz, bands[size_t(k)].low, bands[size_t(k)].high));
    }
    return levels;
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A sample as seconds with three decimals. Layer segments round to the nearest millisecond, so that
// a time read from its text and carried unchanged reads back as the same text; highlight times are
// truncated, as the Highlight page writes them.
QString SecondsText(int64_t sample, uint32_t rate, bool rounded = false)
{
    const int64_t r = std::max<uint32_t>(rate, 1);
    const int64_t ms = (std::max<int64_t>(0, sample) * 1000 + (rounded ? r / 2 : 0)) / r;
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

bool Inside(const DTWSOUND& sound, int64_t p)
{
    return int64_t(sound.begin) < p && p < int64_t(sound.end);
}

// Removes the segments of the first `count` layers: all of them, or those wholly within the range.
void ClearTargetLayers(DTWANNOTATIONS& target, const DTWSOUND& sound, bool clearAll)
{
    if (!target.layers)
        return;
    for (int l = 0; l < std::min(target.layerCount, kLayerCount); ++l) {
        CLayerTable& table = (*target.layers)[l];
        if (clearAll) {
            table.RemoveAll();
            continue;
        }
        for (int i = table.GetSize() - 1; i >= 0; --i) {
            const int64_t s = int64_t(ReadTimeText(table[i].start) * sound.rate);
            const int64_t e = int64_t(ReadTimeText(table[i].end) * sound.rate);
            if (s >= int64_t(sound.begin) && e <= int64_t(sound.end))
                table.RemoveAt(i);
        }
    }
}

TABLEITEM MovedSegment(const TABLEITEM& item, int64_t start, int64_t end, uint32_t rate)
{
    TABLEITEM moved = item;
    moved.start = SecondsText(start, rate, true);
    moved.end = SecondsText(end, rate, true);
    moved.duration = SecondsText(end - start, rate, true);
    return moved;
}

HIGHLIGHT MovedHighlight(const HIGHLIGHT& h, int64_t start, int64_t end, uint32_t rate)
{
    HIGHLIGHT moved = h;
    moved.StartIndex = int32_t(start);
    moved.EndIndex = int32_t(end);
    moved.StartTime = SecondsText(start, rate) + QStringLiteral(" s");
    moved.EndTime = SecondsText(end, rate) + QStringLiteral(" s");
    return moved;
}

} // namespace

uint64_t DtwGridBytes(int64_t nS, int64_t nT)
{
    if (nS <= 0 || nT <= 0)
        return 0;
    return uint64_t(nS) * uint64_t(nT) + 2 * uint64_t(nT) * sizeof(double);
}

bool AlignByDtw(const DTWSOUND& source, const DTWSOUND& target, const DTWSETTINGS& settings,
                DTWALIGNMENT& alignment, QString* error)
{
    if (!source.view.data || !target.view.data || source.rate == 0 || target.rate == 0 || source.end <= source.begin ||
        target.end <= target.begin || source.end > source.view.frames || target.end > target.view.frames)
        return Fail(error, QStringLiteral("Please define the source and target windows"));
    int fft = 4;
    while (fft < settings.fftSize && fft < 65536)
        fft *= 2;
    const int sourceMs = settings.stepMs > 0 ? settings.stepMs : DefaultStepMs(fft, source.rate);
    const int targetMs = settings.stepMs > 0 ? settings.stepMs : DefaultStepMs(fft, target.rate);
    const uint32_t sourceStep = std::max<uint32_t>(1, uint32_t(uint64_t(sourceMs) * source.rate / 1000));
    const uint32_t targetStep = std::max<uint32_t>(1, uint32_t(uint64_t(targetMs) * target.rate / 1000));
    const int64_t closing = settings.closingFrame ? 1 : 0;
    const int64_t nS = (source.end - source.begin) / sourceStep + closing;
    const int64_t nT = (target.end - target.begin) / targetStep + closing;
    if (nS < 1 || nT < 1)
        return Fail(error, QStringLiteral("The source or target range is too short."));

    const uint64_t limit = settings.maxGridBytes ? settings.maxGridBytes : AvailablePhysicalMemory() / 4 * 3;
    const uint64_t levelsBytes = uint64_t(nS + nT) * kMelBandCount * sizeof(double);
    if (nS > std::numeric_limits<int32_t>::max() || nT > std::numeric_limits<int32_t>::max() ||
        DtwGridBytes(nS, nT) + levelsBytes > limit)
        return Fail(error, QStringLiteral("Not enough memory!"));

    // The bands of the distance: within [bandMinHz, bandMaxHz] when given, else all mel bands.
    const std::vector<BANDFREQUENCY> bands = BuildMelBands(300, 8000);
    int a = 1, b = kMelBandCount - 1;
    if (settings.bandMinHz > 0 || settings.bandMaxHz > 0) {
        for (int k = 1; k < kMelBandCount; ++k)
            if (bands[size_t(k)].low >= settings.bandMinHz) {
                a = k;
                break;
            }
        if (settings.bandMaxHz > 0)
            for (int k = kMelBandCount - 1; k >= 1; --k)
                if (bands[size_t(k)].high <= settings.bandMaxHz) {
                    b = k;
                    break;
                }
        if (b < a)
            b = a;
    }
    const int width = b - a + 1;

    std::vector<uint8_t> choice;
    std::vector<double> previous, current;
    std::vector<double> sourceLevels, targetLevels;
    try {
        choice.resize(size_t(nS) * size_t(nT));
        previous.resize(size_t(nT));
        current.resize(size_t(nT));
        sourceLevels = FrameLevels(source, sourceStep, int(nS), fft, a, b, bands);
        targetLevels = FrameLevels(target, targetStep, int(nT), fft, a, b, bands);
    } catch (const std::bad_alloc&) {
        return Fail(error, QStringLiteral("Not enough memory!"));
    }
    auto dist = [&](int64_t i, int64_t j) {
        const double* s = &sourceLevels[size_t(i) * width];
        const double* t = &targetLevels[size_t(j) * width];
        double sum = 0.0;
        for (int k = 0; k < width; ++k) {
            const double d = s[k] - t[k];
            sum += d * d;
        }
        return std::sqrt(sum);
    };

    // The level of each frame, its bands' power summed.
    const auto frameDb = [width](const std::vector<double>& levels, int64_t frames) {
        std::vector<double> db(static_cast<size_t>(frames));
        for (int64_t f = 0; f < frames; ++f) {
            double power = 0.0;
            for (int k = 0; k < width; ++k)
                power += std::pow(10.0, levels[size_t(f) * width + size_t(k)] / 10.0);
            db[size_t(f)] = 10.0 * std::log10(power);
        }
        return db;
    };
    std::vector<double> targetDb = frameDb(targetLevels, nT);
    // The frames of the target's opening pause, which the first column may pass over for nothing.
    int64_t openingPause = 0;
    if (settings.waitOverOpeningPause) {
        const double loudest = *std::max_element(targetDb.begin(), targetDb.end());
        while (openingPause < nT && targetDb[size_t(openingPause)] < loudest - kSilenceBelowLoudestDb)
            ++openingPause;
    }
    // Accumulated costs row by row; each cell keeps where its cheapest predecessor lies, in the order
    // the path is traced back: the diagonal first, then the left cell, then the one above.
    previous[0] = openingPause > 0 ? 0.0 : dist(0, 0);
    for (int64_t j = 1; j < nT; ++j)
        previous[size_t(j)] = previous[size_t(j - 1)] + (j < openingPause ? 0.0 : dist(0, j));
    for (int64_t i = 1; i < nS; ++i) {
        current[0] = previous[0] + dist(i, 0);
        uint8_t* row = &choice[size_t(i) * size_t(nT)];
        for (int64_t j = 1; j < nT; ++j) {
            const double diagonal = previous[size_t(j - 1)], left = current[size_t(j - 1)], up = previous[size_t(j)];
            const double m = std::min({diagonal, left, up});
            row[j] = diagonal == m ? FROM_DIAGONAL : left == m ? FROM_LEFT : FROM_UP;
            current[size_t(j)] = dist(i, j) + m;
        }
        std::swap(previous, current);
    }

    // The path back from the last cell; each source frame maps to the earliest target frame of its row
    // on the path (the path walks each row from right to left, so the last visit is the earliest).
    std::vector<int32_t> map(size_t(nS), 0), last(size_t(nS), -1);
    // The source frame the path matches with each target frame (the frames the walk leaves on the
    // border go with source frame 0).
    std::vector<int32_t> matched(size_t(nT), 0);
    int64_t i = nS - 1, j = nT - 1;
    while (i >= 1 && j >= 1) {
        map[size_t(i)] = int32_t(j);
        if (matched[size_t(j)] == 0)
            matched[size_t(j)] = int32_t(i);
        if (last[size_t(i)] < 0)
            last[size_t(i)] = int32_t(j);
        switch (choice[size_t(i) * size_t(nT) + size_t(j)]) {
        case FROM_DIAGONAL: --i, --j; break;
        case FROM_LEFT: --j; break;
        default: --i; break;
        }
    }

    alignment.source = source;
    alignment.target = target;
    alignment.sourceStep = sourceStep;
    alignment.targetStep = targetStep;
    alignment.nS = int(nS);
    alignment.nT = int(nT);
    // The walk ends on the border; of the border only the corner counts as on the path.
    last[0] = std::max(last[0], 0);
    alignment.frameMap = std::move(map);
    alignment.frameMapLast = std::move(last);
    alignment.targetLevelDb = std::move(targetDb);
    alignment.sourceLevelDb = frameDb(sourceLevels, nS);
    alignment.matchedSourceFrame = std::move(matched);
    alignment.ratio = double(target.end - target.begin) / double(source.end - source.begin);
    return true;
}

int64_t MapSourceSample(const DTWALIGNMENT& alignment, int64_t sample, bool scaled)
{
    const int64_t o = sample - int64_t(alignment.source.begin);
    if (o < 0)
        return -1;
    if (sample > int64_t(alignment.source.end))
        return -2;
    // The samples after the last whole frame (up to the range end) belong to the last frame.
    const int64_t f = std::min<int64_t>(o / alignment.sourceStep, alignment.nS - 1);
    const int64_t d = o - f * alignment.sourceStep;
    const int64_t anchor = int64_t(alignment.target.begin) + int64_t(alignment.frameMap[size_t(f)]) * alignment.targetStep;
    return anchor + (scaled ? int64_t(double(d) * alignment.ratio) : d);
}

void TransferAnnotations(const DTWALIGNMENT& alignment, const DTWANNOTATIONS& source, DTWANNOTATIONS& target,
                         bool clearAll)
{
    const DTWSOUND& t = alignment.target;
    ClearTargetLayers(target, t, clearAll);

    if (source.marks && target.marks) {
        const std::vector<SEGMENTATION> marks = *source.marks;
        for (const SEGMENTATION& mark : marks) {
            const int64_t p = MapSourceSample(alignment, mark.position, false);
            if (p == -1)
                continue;
            if (p == -2)
                break;
            if (Inside(t, p)) {
                SEGMENTATION moved = mark;
                moved.position = int32_t(p);
                target.marks->push_back(moved);
            }
        }
        std::stable_sort(target.marks->begin(), target.marks->end(), [](const SEGMENTATION& x, const SEGMENTATION& y) {
            return uint32_t(x.position) < uint32_t(y.position);
        });
    }

    if (source.highlights && target.highlights) {
        const std::vector<HIGHLIGHT> highlights = *source.highlights;
        for (const HIGHLIGHT& h : highlights) {
            const int64_t s = MapSourceSample(alignment, h.StartIndex, true);
            const int64_t e = MapSourceSample(alignment, h.EndIndex, true);
            if (s == -1 || e == -1)
                continue;
            if (s == -2 || e == -2)
                break;
            if (int64_t(t.begin) < s && e < int64_t(t.end))
                target.highlights->push_back(MovedHighlight(h, s, e, t.rate));
        }
    }

    if (source.textItems && target.textItems) {
        const std::vector<TEXTITEM> items = *source.textItems;
        for (const TEXTITEM& item : items) {
            // Anchored on the frame before the item's own, so a label placed just after a boundary
            // stays after it.
            const int64_t o = int64_t(item.SampleIndex) - int64_t(alignment.source.begin);
            if (int64_t(item.SampleIndex) > int64_t(alignment.source.end))
                break;
            const int64_t f = std::min<int64_t>(o >= 0 ? o / alignment.sourceStep : -1, alignment.nS) - 1;
            if (f < 0)
                continue;
            const int64_t d = o - f * alignment.sourceStep;
            const int64_t p = int64_t(t.begin) + int64_t(alignment.frameMap[size_t(f)]) * alignment.targetStep +
                              int64_t(double(d) * alignment.ratio);
            if (Inside(t, p)) {
                TEXTITEM moved = item;
                moved.SampleIndex = int32_t(p);
                moved.Position = 10;
                target.textItems->push_back(moved);
            }
        }
    }

    if (source.layers && target.layers) {
        const int count = std::min({source.layerCount, target.layerCount, kLayerCount});
        for (int l = 0; l < count; ++l) {
            const CLayerTable table = (*source.layers)[l];
            CLayerTable& out = (*target.layers)[l];
            for (const TABLEITEM& item : table) {
                const int64_t s = int64_t(ReadTimeText(item.start) * alignment.source.rate);
                const int64_t e = int64_t(ReadTimeText(item.end) * alignment.source.rate);
                const int64_t ms = MapSourceSample(alignment, s, true);
                const int64_t me = MapSourceSample(alignment, e, true);
                if (ms == -1 || me == -1)
                    continue;
                if (ms == -2 || me == -2)
                    break;
                if (ms >= int64_t(t.begin) && me <= int64_t(t.end))
                    out.Add(MovedSegment(item, ms, me, t.rate));
            }
            out.SortAndRenumber(l);
        }
    }
}

int32_t UnitStartAfterPause(const DTWALIGNMENT& alignment, int fs, int fe, int stepMs, int pauseGapMs)
{
    const int columns = int(alignment.frameMap.size());
    if (fs < 0 || fs >= columns)
        return 0;
    const int32_t start = alignment.frameMap[size_t(fs)];
    const std::vector<double>& level = alignment.targetLevelDb;
    if (stepMs <= 0 || pauseGapMs <= 0 || level.empty() || start >= int32_t(level.size()))
        return start;
    const double loudest = *std::max_element(level.begin(), level.end());
    // A pause of the target that the rendering does not make: a frame of silence matched with a
    // frame of the rendering that sounds (a quiet sound in both, a fricative, is no pause).
    const auto silent = [&](int32_t row) {
        const std::vector<int32_t>& matched = alignment.matchedSourceFrame;
        const size_t f = size_t(row) < matched.size() ? size_t(matched[size_t(row)]) : 0;
        const double sounding = f < alignment.sourceLevelDb.size() ? alignment.sourceLevelDb[f] : loudest;
        return level[size_t(row)] < loudest - kSilenceBelowLoudestDb &&
               level[size_t(row)] < sounding - kPauseBelowRenderingDb;
    };
    // The unit's speech lies at most as far as the frame its end maps to.
    const int32_t lastRow = int32_t(level.size()) - 1;
    const int32_t bound = std::min(fe >= 0 && fe < columns ? alignment.frameMap[size_t(fe)] : lastRow, lastRow);
    // The frames' windows are centred on them: the first frame of a pause may still hold the end of
    // the sound before it.
    int32_t first = start;
    if (!silent(first) && first + 1 <= bound && silent(first + 1))
        ++first;
    int32_t row = first;
    while (row <= bound && silent(row))
        ++row;
    if (row > bound || (row - first) * stepMs < pauseGapMs)
        return start;
    return row;
}

bool TransferSegmentationByDtw(const DTWSOUND& source, const DTWSOUND& target, const DTWPLACEMENT& placement,
                               const DTWANNOTATIONS& sourceAnnotations, DTWANNOTATIONS& targetAnnotations,
                               QString* error)
{
    DTWSETTINGS settings;
    settings.stepMs = std::max(1, placement.stepMs);
    settings.waitOverOpeningPause = true;
    DTWALIGNMENT alignment;
    if (!AlignByDtw(source, target, settings, alignment, error))
        return false;
    const DTWSOUND& t = alignment.target;
    ClearTargetLayers(targetAnnotations, t, placement.clearAll);

    // f and d of a source sample; false before the range, and `past` once beyond the last frame.
    auto frameOf = [&](int64_t p, int64_t& f, int64_t& d, bool& past) {
        past = false;
        const int64_t o = p - int64_t(source.begin);
        if (o < 0)
            return false;
        if (p > int64_t(source.end)) {
            past = true;
            return false;
        }
        f = std::min<int64_t>(o / alignment.sourceStep, alignment.nS - 1);
        d = o - f * alignment.sourceStep;
        return true;
    };
    // Positions follow the alignment: the start of the target frame a source frame maps to.
    auto placed = [&](int64_t f, int64_t d) {
        return int64_t(t.begin) + int64_t(alignment.frameMap[size_t(f)]) * alignment.targetStep + d;
    };

    int64_t f = 0, d = 0;
    bool past = false;
    if (sourceAnnotations.marks && targetAnnotations.marks) {
        const std::vector<SEGMENTATION> marks = *sourceAnnotations.marks;
        for (const SEGMENTATION& mark : marks) {
            if (!frameOf(mark.position, f, d, past)) {
                if (past)
                    break;
                continue;
            }
            const int64_t p = placed(f, d);
            if (Inside(t, p)) {
                SEGMENTATION moved = mark;
                moved.position = int32_t(p);
                targetAnnotations.marks->push_back(moved);
            }
        }
        std::stable_sort(targetAnnotations.marks->begin(), targetAnnotations.marks->end(),
                         [](const SEGMENTATION& x, const SEGMENTATION& y) {
                             return uint32_t(x.position) < uint32_t(y.position);
                         });
    }
    if (sourceAnnotations.highlights && targetAnnotations.highlights) {
        const std::vector<HIGHLIGHT> highlights = *sourceAnnotations.highlights;
        for (const HIGHLIGHT& h : highlights) {
            int64_t fe = 0, de = 0;
            bool pastEnd = false;
            const bool startOk = frameOf(h.StartIndex, f, d, past);
            const bool endOk = frameOf(h.EndIndex, fe, de, pastEnd);
            if (past || pastEnd)
                break;
            if (!startOk || !endOk)
                continue;
            const int64_t s = placed(f, d);
            const int64_t e = placed(fe, int64_t(double(de) * alignment.ratio));
            if (int64_t(t.begin) < s && e < int64_t(t.end))
                targetAnnotations.highlights->push_back(MovedHighlight(h, s, e, t.rate));
        }
    }
    if (sourceAnnotations.textItems && targetAnnotations.textItems) {
        const std::vector<TEXTITEM> items = *sourceAnnotations.textItems;
        for (const TEXTITEM& item : items) {
            if (!frameOf(item.SampleIndex, f, d, past)) {
                if (past)
                    break;
                continue;
            }
            if (f - 1 < 0)
                continue;
            const int64_t anchor = f - 1;
            const int64_t dd = int64_t(item.SampleIndex) - int64_t(source.begin) - anchor * alignment.sourceStep;
            const int64_t p = placed(anchor, int64_t(double(dd) * alignment.ratio));
            if (Inside(t, p)) {
                TEXTITEM moved = item;
                moved.SampleIndex = int32_t(p);
                moved.Position = placement.textPlacement;
                targetAnnotations.textItems->push_back(moved);
            }
        }
    }
    if (sourceAnnotations.layers && targetAnnotations.layers) {
        int64_t shift = 0; // the placed length of a dropped opening pause
        const int count = std::min({sourceAnnotations.layerCount, targetAnnotations.layerCount, kLayerCount});
        for (int l = 0; l < count; ++l) {
            const CLayerTable table = (*sourceAnnotations.layers)[l];
            CLayerTable& out = (*targetAnnotations.layers)[l];
            for (int index = 0; index < table.GetSize(); ++index) {
                const TABLEITEM& item = table[index];
                const int64_t s = int64_t(ReadTimeText(item.start) * source.rate);
                const int64_t e = int64_t(ReadTimeText(item.end) * source.rate);
                int64_t fs = 0, fe = 0, ds = 0, de = 0;
                bool pastStart = false, pastEnd = false;
                const bool okStart = frameOf(s, fs, ds, pastStart);
                const bool okEnd = frameOf(e, fe, de, pastEnd);
                if (pastStart || pastEnd)
                    break;
                if (!okStart || !okEnd)
                    continue;
                // Layer segments lie on whole frames, within [layerOrigin, placementOrigin].
                const int64_t last = std::max(placement.layerOrigin, placement.placementOrigin);
                // A pause opening the rendering's phones is silence before the unit, not part of it:
                // it is left out and what follows it moves earlier by its length. Only the layer's
                // first segment is such a pause: a pause after a sound (a comma's, the closing one)
                // lies inside the spoken text or after it and is carried over like any unit.
                if (l == placement.phoneLayer && index == 0 && item.text == QStringLiteral("_")) {
                    if (int64_t(target.end) != placement.placementOrigin) {
                        const int64_t ps = std::clamp(placed(fs, 0), placement.layerOrigin, last);
                        shift = std::clamp(placed(fe, 0), ps, last) - ps;
                        continue;
                    }
                }
                // A unit that the path holds still over a pause of the target starts where the target
                // speaks again (a pause item stays where the path puts it).
                const int64_t startFrame =
                    item.text == QStringLiteral("_")
                        ? alignment.frameMap[size_t(fs)]
                        : UnitStartAfterPause(alignment, int(fs), int(fe), settings.stepMs, placement.pauseGapMs);
                const int64_t ns = std::clamp(int64_t(t.begin) + startFrame * alignment.targetStep - shift,
                                              placement.layerOrigin, last);
                const int64_t ne = std::clamp(placed(fe, 0) - shift, ns, last);
                out.Add(MovedSegment(item, ns, ne, t.rate));
            }
            out.SortAndRenumber(l);
        }
    }
    return true;
}
