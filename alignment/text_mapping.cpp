/*
 * Places pauses in layers of timed text segments, moves segments onto another sound's time scale
 * and copies sound with its margins silenced. Items hold their times as text, so the code turns
 * them into samples, decides there, and writes new times back through SetTimes. PlacePausesInLayer
 * passes its refilled layer to MergeAdjacentPauses, while MapSegmentsByDtw and AppendShiftedLayers
 * add to what the target layers already hold and then sort them.
 */
#include "alignment/text_mapping.h"

#include <algorithm>
#include <limits>

#include "app/time_format.h"

namespace {

uint32_t SampleOf(const QString& time, uint32_t rate)
{
    return TimeToSample(ReadTimeText(time), rate);
}

QString TimeOf(int64_t sample, uint32_t rate)
{
    // Negative samples count as 0 and a rate of 0 as 1. The result is cut to whole milliseconds:
    // sample 100 at rate 44100 gives 2 ms.
    return FormatMilliseconds(uint32_t(std::max<int64_t>(0, sample) * 1000 / std::max<uint32_t>(1, rate)));
}

void SetTimes(TABLEITEM& item, int64_t start, int64_t end, uint32_t rate)
{
    item.start = TimeOf(start, rate);
    item.end = TimeOf(end, rate);
    // The duration comes from the two written times so that it agrees with them: at rate 44100,
    // samples 66 to 133 are written as 1 and 3 ms, a duration of 2, though 67 samples alone would
    // give 1.
    const uint32_t ms0 = SecondsToMilliseconds(ReadTimeText(item.start));
    const uint32_t ms1 = SecondsToMilliseconds(ReadTimeText(item.end));
    item.duration = FormatMilliseconds(ms1 > ms0 ? ms1 - ms0 : 0);
}

TABLEITEM PauseLike(const TABLEITEM& neighbour, int64_t start, int64_t end, uint32_t rate)
{
    TABLEITEM pause = neighbour;
    pause.text = QStringLiteral("_");
    SetTimes(pause, start, end, rate);
    return pause;
}

} // namespace

bool SplitTextForPause(const QString& text, QString& first, QString& second)
{
    // In "one two three" (13 characters) the search starts at 6 and cuts at 7. The blank stays
    // with the second part, so the two parts joined give the text again.
    int cut = text.indexOf(u' ', text.size() / 2);
    if (cut < 0)
        cut = text.indexOf(u' ');
    if (cut < 0)
        return false;
    first = text.left(cut);
    second = text.mid(cut);
    return true;
}

QString PauseSplitQuestion(const QString& first, const QString& second)
{
    return QStringLiteral("Do you want to have a pause inserted inside a text segment, between:\n\n") + u'"' +
           first + u'"' + QStringLiteral(" and ") + u'"' + second + u'"' +
           QStringLiteral("?\n\nYou can fix the divided text later!");
}

PAUSEPLACEMENT
PlacePausesInLayer(CLayerTable& layer, int layerIndex, const std::vector<SEGMENTPAUSE>& pauses, uint32_t rate,
                   const std::function<bool(const QString& first, const QString& second)>& askSplit)
{
    PAUSEPLACEMENT report;
    if (rate == 0)
        return report;
    // The text segments in time order, their bounds in samples.
    struct Segment {
        TABLEITEM item;
        int64_t s, e;
    };
    std::vector<Segment> segments;
    for (const TABLEITEM& item : layer)
        if (item.text != u"_")
            segments.push_back({item, SampleOf(item.start, rate), SampleOf(item.end, rate)});
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.s < b.s; });
    std::vector<TABLEITEM> added;
    // Serves as the start of a following segment when there is none, so that "pe <= Sn" holds for
    // a pause after the last segment.
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    // j only moves forward, so the pauses must come in time order; an earlier pause after a later
    // one would meet the wrong segment.
    size_t j = 0;
    for (const SEGMENTPAUSE& p : pauses) {
        const int64_t ps = p.start, pe = p.end;
        if (pe <= ps)
            continue;
        if (segments.empty()) {
            TABLEITEM blank;
            blank.layer = layerIndex;
            added.push_back(PauseLike(blank, ps, pe, rate));
            continue;
        }
        // The segment the pause belongs with: the last one starting before the pause does.
        while (j + 1 < segments.size() && segments[j + 1].s <= ps)
            ++j;
        // cur and next refer into the vector, so neither may be used after the insert below, which
        // can move its elements.
        Segment& cur = segments[j];
        Segment* next = j + 1 < segments.size() ? &segments[j + 1] : nullptr;
        const int64_t S = cur.s, E = cur.e;
        const int64_t Sn = next ? next->s : kNone, En = next ? next->e : kNone;
        // Example for the cases that follow, with segments 1000..5000 and 6000..9000: pause
        // 2000..2500 splits the first, 5200..5800 lies in the gap, 4500..6500 trims both,
        // 4500..5500 trims the end of the first and 5500..6500 the start of the second. A pause
        // ending exactly at E is not inside and trims the end.
        if (S < ps && pe < E) {
            // Inside the segment: split it at a blank when the user agrees.
            QString first, second;
            if (!SplitTextForPause(cur.item.text, first, second)) {
                ++report.unsplittable;
                continue;
            }
            if (askSplit && !askSplit(first, second)) {
                ++report.splitsRefused;
                continue;
            }
            Segment tail = cur;
            tail.item.text = second;
            tail.s = pe;
            SetTimes(tail.item, pe, E, rate);
            cur.item.text = first;
            cur.e = ps;
            SetTimes(cur.item, S, ps, rate);
            added.push_back(PauseLike(cur.item, ps, pe, rate));
            segments.insert(segments.begin() + std::ptrdiff_t(j) + 1, tail);
            ++j; // the second part is the segment later pauses meet first
        } else if (E <= ps && pe <= Sn) {
            added.push_back(PauseLike(cur.item, ps, pe, rate));
        } else if (S < ps && ps < E && next && Sn < pe && pe < En) {
            cur.e = ps;
            SetTimes(cur.item, S, ps, rate);
            next->s = pe;
            SetTimes(next->item, pe, En, rate);
            added.push_back(PauseLike(cur.item, ps, pe, rate));
        } else if (S < ps && ps < E && pe <= Sn) {
            cur.e = ps;
            SetTimes(cur.item, S, ps, rate);
            added.push_back(PauseLike(cur.item, ps, pe, rate));
        } else if (next && E <= ps && ps < Sn && Sn < pe && pe < En) {
            next->s = pe;
            SetTimes(next->item, pe, En, rate);
            added.push_back(PauseLike(next->item, ps, pe, rate));
        } else if (pe <= S) {
            added.push_back(PauseLike(cur.item, ps, pe, rate));
        } else if (j == 0 && ps <= S && S < pe && pe < E) {
            cur.s = pe;
            SetTimes(cur.item, pe, E, rate);
            added.push_back(PauseLike(cur.item, ps, pe, rate));
        } else {
            // A pause that covers a whole segment, such as 900..5100 over 1000..5000, is neither
            // added nor counted.
            continue;
        }
        ++report.inserted;
    }
    layer.RemoveAll();
    for (const Segment& s : segments)
        layer.Add(s.item);
    for (const TABLEITEM& pause : added)
        layer.Add(pause);
    layer.SortAndRenumber(layerIndex);
    MergeAdjacentPauses(layer, layerIndex);
    return report;
}

void MergeAdjacentPauses(CLayerTable& layer, int layerIndex)
{
    layer.SortAndRenumber(layerIndex);
    // The sort above makes table neighbours neighbours in time. Going down from the end, a merged
    // item stays at i and is compared with i - 1 next, so a run of three becomes one in a single
    // pass.
    for (int i = layer.GetSize() - 2; i >= 0; --i) {
        if (layer[i].text != u"_" || layer[i + 1].text != u"_")
            continue;
        TABLEITEM merged = layer[i];
        // The gap between the two is taken in as well: 1.0..1.2 s and 1.5..1.8 s become 1.0..1.8
        // s.
        const double s = std::min(ReadTimeText(layer[i].start), ReadTimeText(layer[i + 1].start));
        const double e = std::max(ReadTimeText(layer[i].end), ReadTimeText(layer[i + 1].end));
        merged.start = FormatMilliseconds(SecondsToMilliseconds(s));
        merged.end = FormatMilliseconds(SecondsToMilliseconds(e));
        merged.duration = FormatMilliseconds(SecondsToMilliseconds(e) - SecondsToMilliseconds(s));
        layer.RemoveAt(i, 2);
        layer.InsertAt(i, merged);
    }
    layer.SortAndRenumber(layerIndex);
}

bool MapSegmentsByDtw(const DTWSOUND& source, const DTWSOUND& target, int stepMs, const CLayerBank& from,
                      CLayerBank& to, QString* error)
{
    DTWSETTINGS settings;
    settings.stepMs = std::max(1, stepMs);
    DTWALIGNMENT alignment;
    if (!AlignByDtw(source, target, settings, alignment, error))
        return false;
    for (int l = 0; l < kLayerCount; ++l) {
        const CLayerTable& units = from[l];
        if (units.IsEmpty())
            continue;
        CLayerTable& out = to[l];
        // Two units inside one source frame could swap places by their offsets within it: each unit
        // starts no earlier than the one before it.
        int64_t lastStart = -1;
        for (const TABLEITEM& unit : units) {
            const int64_t s = int64_t(ReadTimeText(unit.start) * source.rate);
            const int64_t e = int64_t(ReadTimeText(unit.end) * source.rate);
            if (s < int64_t(source.begin))
                continue;
            int64_t ts = MapSourceSample(alignment, s, true);
            // A unit running past the source range is clipped to its end before mapping, not
            // dropped.
            const int64_t te = MapSourceSample(alignment, std::min<int64_t>(e, source.end), true);
            if (ts < 0 || te < 0)
                continue;
            ts = std::max(ts, lastStart);
            lastStart = ts;
            TABLEITEM moved = unit;
            moved.layer = l;
            // Raising ts to lastStart can put it after te; the larger of the two then gives zero
            // length instead of a reversed unit.
            SetTimes(moved, ts, std::max(ts, te), target.rate);
            out.Add(moved);
        }
        out.SortAndRenumber(l);
    }
    return true;
}

std::vector<int16_t> SilencedCopy(const PcmChannelView& view, uint32_t begin, uint32_t end,
                                  uint32_t keepBegin, uint32_t keepEnd)
{
    std::vector<int16_t> out;
    if (end <= begin)
        return out;
    out.resize(end - begin, 0);
    // Clamping keeps both bounds in order and inside the copied range: for 100..200 with 50..150
    // to keep, samples 100 to 149 go into out[0] to out[49] and the other 50 stay 0.
    const uint32_t from = std::clamp(keepBegin, begin, end), to = std::clamp(keepEnd, from, end);
    for (uint32_t p = from; p < to; ++p)
        out[p - begin] = int16_t(std::clamp(PcmSampleValue(view, p, 256.0), -32768.0, 32767.0));
    return out;
}

void AppendShiftedLayers(const CLayerBank& from, uint32_t offset, uint32_t rate, CLayerBank& to)
{
    for (int l = 0; l < kLayerCount; ++l) {
        if (from[l].IsEmpty())
            continue;
        for (TABLEITEM item : from[l]) {
            item.layer = l;
            // The item is a copy, so `from` is unchanged. Widening to 64 bits before the addition
            // keeps a large sum from wrapping around.
            SetTimes(item, int64_t(SampleOf(item.start, rate)) + offset,
                     int64_t(SampleOf(item.end, rate)) + offset, rate);
            to[l].Add(item);
        }
        to[l].SortAndRenumber(l);
    }
}

void RemoveSegmentsInside(CLayerBank& bank, int first, int last, uint32_t begin, uint32_t end, uint32_t rate)
{
    for (int l = std::max(0, first); l <= std::min(last, kLayerCount - 1); ++l) {
        CLayerTable& table = bank[l];
        // Going down, a removal shifts only items already checked. With bounds 1000..2000, a
        // segment 1000..2000 goes and 900..1500 stays.
        for (int i = table.GetSize() - 1; i >= 0; --i)
            if (SampleOf(table[i].start, rate) >= begin && SampleOf(table[i].end, rate) <= end)
                table.RemoveAt(i);
    }
}
