/*
 * Samples points of a sound over a scope and turns them into result rows whose values come from
 * the analysis columns on screen. Time and marker sampling share one path: move the shown range
 * onto the point, ask ScopeRowsAt which items hold it, convert the sample to a column, and append
 * the rows. In-scope sampling places its points inside each item instead, and highlight sampling
 * stores the difference between two columns. Columns belong to the range last shown, so ShowRange
 * has to come before any reading. A guard object restores the user's range when a sampler returns.
 */
#include "statistics/measurement_sampling.h"

#include <algorithm>
#include <cmath>

#include "app/audio_buffer.h"
#include "app/time_format.h"

QString LayerNotShownMessage()
{
    return QStringLiteral("The layer chosen as scope is not shown in the layer pane: show it in a row and "
                          "sample again.");
}

uint32_t SamplingScreenSamples(int curveWidth, uint32_t rate, int ms)
{
    if (curveWidth <= 0 || rate == 0 || ms <= 0)
        return 0;
    // 1000 ms at 44100 Hz on a few hundred columns is beyond 32 bits: the product is formed in 64.
    const uint64_t samples = uint64_t(curveWidth) * rate * uint64_t(ms) / 1000u;
    // A result below one sample is raised to 1, so a caller gets a usable width. For example, 800
    // columns at 22050 Hz and 20 ms give 352800 samples.
    return uint32_t(std::clamp<uint64_t>(samples, 1, UINT32_MAX));
}

QString SamplingScreenText(uint32_t samples, uint32_t rate)
{
    // A zero rate gives "0.000 s" instead of a division by zero. 352800 samples at 22050 Hz are
    // 16000 ms, written "16.000 s".
    const uint64_t ms = rate ? uint64_t(samples) * 1000u / rate : 0;
    return QString::asprintf("%u.%.03u s", unsigned(ms / 1000), unsigned(ms % 1000));
}

std::vector<uint32_t> InScopePoints(uint32_t start, uint32_t duration, int n)
{
    std::vector<uint32_t> points;
    if (n < 1)
        return points;
    if (n == 1) {
        // One point per item: its start (there is no interval to divide into).
        points.push_back(start);
        return points;
    }
    points.reserve(size_t(n));
    // Multiplying before dividing makes the last point land exactly on start + duration, and the
    // product needs 64 bits. Start 1000, duration 100 and n = 4 give 1000, 1033, 1066 and 1100.
    for (int k = 0; k < n; ++k)
        points.push_back(start + uint32_t(uint64_t(k) * duration / uint64_t(n - 1)));
    return points;
}

namespace {
// A row for each item (highlight or layer segment) that holds sample s, ranked by the item's index.
void AddItemsHolding(const std::vector<LAYERSEGMENT>& items, uint32_t s, std::vector<ScopeHit>& hits)
{
    for (size_t j = 0; j < items.size(); ++j) {
        const LAYERSEGMENT& item = items[j];
        // Both ends count as inside, so with items 0 to 100 and 100 to 200, sample 100 yields two
        // hits.
        if (uint32_t(item.start) <= s && s <= uint32_t(item.end))
            hits.push_back({int32_t(j), item.text});
    }
}
} // namespace

// An empty result with stop false means a gap: the caller goes on to the next point. Setting stop
// presumes that points arrive in ascending order, since the caller then gives up on the later
// ones.
std::vector<ScopeHit> ScopeRowsAt(const SamplingInput& in, uint32_t s, int32_t rank, bool& stop)
{
    std::vector<ScopeHit> hits;
    stop = false;
    switch (in.scope) {
    case SCOPE_BLOCK:
        if (s > in.selectionEnd)
            stop = true;
        else if (s >= in.selectionBegin)
            hits.push_back({rank, QStringLiteral("Block")});
        break;
    case SCOPE_SCREEN:
        if (s > in.screenEnd)
            stop = true;
        else if (s >= in.screenBegin)
            hits.push_back({rank, QStringLiteral("Screen")});
        break;
    case SCOPE_HIGHLIGHTS:
        // The end of the last entry stands for the end of the whole scope, which relies on the
        // list being in time order.
        if (in.highlights.empty() || s > uint32_t(in.highlights.back().end)) {
            stop = true;
            break;
        }
        AddItemsHolding(in.highlights, s, hits);
        break;
    case SCOPE_NOT_HIGHLIGHTED: {
        const auto& h = in.highlights;
        // The edges of a highlight count as outside here, although AddItemsHolding counts them as
        // inside. With highlights 100 to 200 and 300 to 400, samples 200 and 250 give a hit and
        // 150 does not. This scope never sets stop, because whatever follows the last highlight
        // belongs to it.
        bool outside = h.empty() || s <= uint32_t(h.front().start) || s >= uint32_t(h.back().end);
        for (size_t j = 1; !outside && j < h.size(); ++j)
            outside = s >= uint32_t(h[j - 1].end) && s <= uint32_t(h[j].start);
        if (outside)
            hits.push_back({rank, QStringLiteral("NotHighlighted")});
        break;
    }
    case SCOPE_LAYER:
        // Sampling goes on for 100 samples past the last segment before it stops; points in that
        // margin give no rows. The sum is formed in 64 bits so that an end near the 32-bit limit
        // can't wrap.
        if (in.layerItems.empty() || uint64_t(s) > uint64_t(uint32_t(in.layerItems.back().end)) + 100) {
            stop = true;
            break;
        }
        AddItemsHolding(in.layerItems, s, hits);
        break;
    default:
        hits.push_back({rank, QStringLiteral("Buffer")});
        break;
    }
    return hits;
}

namespace {

// Column of a sample in the shown range [b0, b1] at w columns: the column whose computed sample
// holds it (column i shows b0 + i x span / w), kept within the computed columns 1..w-1.
int ColumnOf(int64_t s, uint32_t b0, uint32_t b1, int w)
{
    // Without at least two columns and a range of positive length there is nothing to divide by,
    // so column 1 is the answer.
    if (w < 2 || b1 <= b0)
        return 1;
    // With b0 = 1000, b1 = 3000 and w = 500, sample 2000 falls in column 250. Sample 1000 computes
    // to 0 and is raised to 1, and sample 3000 computes to 500 and is lowered to 499. Samples
    // outside the range end up at the nearer edge in the same way.
    const int64_t c = (s - int64_t(b0)) * w / (int64_t(b1) - b0);
    return int(std::clamp<int64_t>(c, 1, w - 1));
}

// Copies the column's values into a row.
void ReadColumn(const SCREENCOLUMN* column, STATVALUE& row)
{
    // A missing column leaves the row's values as they were, so the point still gets a row with
    // its time and sample.
    if (!column)
        return;
    row.fzero = column->ColumnFZero;
    row.intensity = column->ColumnIntensity;
    for (int k = 0; k < 4; ++k) {
        row.channel[k] = column->ColumnChannels[k];
        // The four formant values go to the even slots 0, 2, 4 and 6; the odd slots aren't touched
        // here.
        row.formants[2 * k] = column->ColumnFormants[k];
    }
}

// Appends the rows of a point unless "Fo > 0" drops an unvoiced one; the Fo is tested in Hz and
// then written in the scale's unit.
void AddRows(std::vector<STATVALUE>& rows, const STATVALUE& base, const std::vector<ScopeHit>& hits,
             const SamplingInput& in)
{
    // The test has to precede the conversion: in tenths of a semitone relative to 100 Hz, a voiced
    // 100 Hz is also 0 and would be dropped.
    if (in.foPositive && base.fzero == 0)
        return;
    for (const ScopeHit& hit : hits) {
        // Each hit starts from a fresh copy of base, so the semitone conversion is applied once
        // per row even when several items hold the point.
        STATVALUE row = base;
        row.rank = hit.rank;
        row.type = hit.type;
        if (in.semitones)
            row.fzero = FZeroToSemitoneTenths(row.fzero);
        rows.push_back(std::move(row));
    }
}

QString ClockText(const SamplingInput& in, uint32_t sample)
{
    return CQuavelonDocFormats::FormatSampleClockTime(sample, in.rate, in.clockTime);
}

// Saves the shown range and puts it back whatever way the sampler ends.
class ShownRangeGuard {
public:
    // The range is captured on construction, so a guard must be created before the sampler's first
    // ShowRange. It keeps a reference, and the view must outlive it.
    explicit ShownRangeGuard(ISamplingView& view)
        : m_view(view), m_first(view.FirstShown()), m_width(view.ShownWidth())
    {
    }
    ~ShownRangeGuard() { m_view.ShowRange(m_first, m_width); }
    uint32_t First() const { return m_first; }

private:
    ISamplingView& m_view;
    uint32_t m_first, m_width;
};

// Moves the shown range on by whole widths until it holds s; true when it moved.
bool MoveOnto(ISamplingView& view, uint32_t s)
{
    const uint32_t first = view.FirstShown();
    const uint32_t width = std::max<uint32_t>(1, view.ShownWidth());
    // A point to the left of the range passes this test too, so the range is never moved back.
    if (uint64_t(s) < uint64_t(first) + width)
        return false;
    const uint64_t steps = (uint64_t(s) - first) / width;
    // With first = 0 and width = 1000, sample 2500 is two widths on and the range becomes 2000 to
    // 3000. Jumping in one go avoids computing columns for screens that hold no point.
    view.ShowRange(uint32_t(std::min<uint64_t>(first + steps * width, UINT32_MAX)), width);
    return true;
}

uint32_t StartOfScope(const SamplingInput& in, uint32_t savedFirst)
{
    if (in.scope == SCOPE_BLOCK)
        return in.selectionBegin;
    if (in.scope == SCOPE_SCREEN)
        return savedFirst;
    return 0;
}

// One sampling point: a row for every scope item holding sample s, with the values of the column
// whose analysis frame is centred at s + columnOffset (held on screen when atScreenStart). False
// when the scope has ended and sampling stops.
bool SamplePoint(ISamplingView& view, const SamplingInput& in, uint32_t s, int32_t index, uint32_t columnOffset,
                 bool atScreenStart, std::vector<STATVALUE>& rows)
{
    bool stop = false;
    const std::vector<ScopeHit> hits = ScopeRowsAt(in, s, index, stop);
    if (stop)
        return false;
    // A gap in the scope is not its end: returning true lets the caller try the next point.
    if (hits.empty())
        return true;
    STATVALUE row;
    row.time = ClockText(in, s);
    row.sample = int32_t(s);
    uint32_t b0 = 0, b1 = 0;
    // The range is read back from the view rather than assumed, because ShowRange may have
    // adjusted what was asked for.
    view.DisplayRange(b0, b1);
    int64_t at = int64_t(s) + columnOffset;
    if (atScreenStart)
        at = std::max<int64_t>(at, b0);
    ReadColumn(view.Column(ColumnOf(at, b0, b1, view.CurveWidth())), row);
    AddRows(rows, row, hits, in);
    return true;
}

} // namespace

SamplingOutcome SampleAtMarkers(ISamplingView& view, const SamplingInput& input)
{
    SamplingOutcome out;
    if (input.scope == SCOPE_LAYER && !input.layerShown) {
        out.refusal = LayerNotShownMessage();
        return out;
    }
    SamplingInput in = input;
    // This must be read before the range is moved; afterwards it would describe the sampler's own
    // screen and the Screen scope would lose its limits.
    view.DisplayRange(in.screenBegin, in.screenEnd);
    ShownRangeGuard guard(view);
    // A screen of k seconds, 1 to 5 (half a sampling period per pixel of the pane).
    const int64_t k = std::clamp<int64_t>(int64_t(in.msSampling) * view.ClientWidth() / 2000, 1, 5);
    // At 5 ms and 1000 pixels, k is 5 x 1000 / 2000 = 2 seconds; at 20 ms the result of 10 is held
    // to 5.
    view.ShowRange(StartOfScope(in, guard.First()), uint32_t(k * in.rate));
    view.ShowSampleCount(0);
    const uint32_t half = in.frameLength / 2;
    for (size_t i = 0; i < in.marks.size(); ++i) {
        if (view.Cancelled()) {
            out.cancelled = true;
            break;
        }
        const uint32_t s = in.marks[i];
        // The count is refreshed only when the screen changes, and announces the row about to be
        // made. The call after the loop puts the true total in its place.
        if (MoveOnto(view, s))
            view.ShowSampleCount(uint32_t(out.rows.size() + 1));
        // The column whose analysis frame is centred on the mark.
        if (!SamplePoint(view, in, s, int32_t(i), half, false, out.rows))
            break;
    }
    view.ShowSampleCount(uint32_t(out.rows.size()));
    return out;
}

SamplingOutcome SampleByTime(ISamplingView& view, const SamplingInput& input)
{
    SamplingOutcome out;
    if (input.scope == SCOPE_LAYER && !input.layerShown) {
        out.refusal = LayerNotShownMessage();
        return out;
    }
    if (input.rate == 0 || input.msSampling <= 0)
        return out;
    SamplingInput in = input;
    view.DisplayRange(in.screenBegin, in.screenEnd);
    ShownRangeGuard guard(view);
    // One sampling step per curve column.
    const uint32_t width = SamplingScreenSamples(view.CurveWidth(), in.rate, in.msSampling);
    const uint32_t first = StartOfScope(in, guard.First());
    view.ShowRange(first, width);
    // Clearing the selection doesn't affect the Block scope, whose limits were copied into the
    // input beforehand.
    view.ClearSelection();
    view.ShowSampleCount(0);
    const uint64_t stepDivisor = uint64_t(in.rate) * uint64_t(in.msSampling);
    // Step numbers count from the start of the sound, and the first one used lies past the start
    // of the scope. At 22050 Hz and 20 ms a step is 441 samples, so first = 4410 gives k0 = 11,
    // which is sample 4851.
    const uint64_t k0 = uint64_t(first) * 1000u / stepDivisor + 1;
    // The end is exclusive, which keeps the last point at least one step before the end of the
    // sound: 22050 frames in steps of 441 give kEnd = 50 and a last k of 49.
    const uint64_t kEnd = uint64_t(in.frames) * 1000u / stepDivisor;
    for (uint64_t k = k0; k < kEnd; ++k) {
        if (view.Cancelled()) {
            out.cancelled = true;
            break;
        }
        // Each position is computed from k, not by adding to the previous one, so truncation
        // doesn't build up. At 11025 Hz and 5 ms a step is 55.125 samples: k = 1 gives 55 and k =
        // 8 gives exactly 441.
        const uint32_t s = uint32_t(std::trunc(double(in.rate) * double(k) * in.msSampling / 1000.0));
        if (MoveOnto(view, s)) {
            view.ShowSampleCount(uint32_t(out.rows.size() + 1));
            view.Pause(300);
        }
        // Ranks are k - 1, counted from the start of the sound: a block whose first step is k = 11
        // begins at rank 10.
        if (!SamplePoint(view, in, s, int32_t(k - 1), 0, true, out.rows))
            break;
    }
    view.ShowSampleCount(uint32_t(out.rows.size()));
    return out;
}

SamplingOutcome SampleHighlightEnds(ISamplingView& view, const SamplingInput& in)
{
    SamplingOutcome out;
    if (in.highlights.empty() || in.rate == 0)
        return out;
    ShownRangeGuard guard(view);
    view.ClearSelection();
    for (size_t j = 0; j < in.highlights.size(); ++j) {
        if (view.Cancelled()) {
            out.cancelled = true;
            break;
        }
        const LAYERSEGMENT& h = in.highlights[j];
        // An end before the start is raised to the start, so E - S below is 0 instead of wrapping
        // to a huge unsigned value.
        const uint32_t S = uint32_t(h.start), E = std::max(uint32_t(h.end), uint32_t(h.start));
        // One second from a quarter second before the start, wider when the highlight needs it, so
        // that both ends lie on screen.
        const uint32_t lead = in.rate / 4;
        // At 22050 Hz lead is 5512: a highlight of 4410 samples keeps the one-second width, while
        // one of 33075 needs 33075 + 11024 = 44099.
        const uint32_t width = uint32_t(std::max<uint64_t>(in.rate, uint64_t(E - S) + 2u * lead));
        view.ShowRange(S > lead ? S - lead : 0, width);
        uint32_t b0 = 0, b1 = 0;
        view.DisplayRange(b0, b1);
        const int w = view.CurveWidth();
        // One column inside each end.
        const SCREENCOLUMN* a = view.Column(std::min(ColumnOf(S, b0, b1, w) + 1, std::max(1, w - 1)));
        const SCREENCOLUMN* b = view.Column(std::max(ColumnOf(E, b0, b1, w) - 1, 1));
        STATVALUE row;
        row.rank = int32_t(j);
        row.type = h.text;
        // The midpoint of the highlight; the sum of both ends is formed in 64 bits because it can
        // exceed 32.
        row.sample = int32_t((uint64_t(S) + E) / 2);
        const uint32_t ms = uint32_t(uint64_t(E - S) * 1000u / in.rate);
        row.duration = int32_t(ms);
        row.durationText = FormatMilliseconds(ms);
        if (a && b) {
            int fa = a->ColumnFZero, fb = b->ColumnFZero;
            // Each end is converted before the subtraction, as the scale is logarithmic. From 100
            // to 200 Hz the difference is 120 tenths, whereas converting the 100 Hz difference
            // itself would give 0.
            if (in.semitones) {
                fa = FZeroToSemitoneTenths(fa);
                fb = FZeroToSemitoneTenths(fb);
            }
            row.fzero = fb - fa;
            row.intensity = b->ColumnIntensity - a->ColumnIntensity;
            for (int k = 0; k < 4; ++k)
                row.channel[k] = b->ColumnChannels[k] - a->ColumnChannels[k];
        }
        out.rows.push_back(std::move(row));
        view.ShowSampleCount(uint32_t(out.rows.size()));
    }
    return out;
}

SamplingOutcome SampleInScope(ISamplingView& view, const SamplingInput& in)
{
    SamplingOutcome out;
    std::vector<LAYERSEGMENT> items;
    // The block is wrapped as a single item so that one loop serves the three scopes. Other scopes
    // leave the list empty and return without rows.
    if (in.scope == SCOPE_BLOCK)
        items.push_back({QStringLiteral("Block"), int32_t(in.selectionBegin), int32_t(in.selectionEnd)});
    else if (in.scope == SCOPE_HIGHLIGHTS)
        items = in.highlights;
    else if (in.scope == SCOPE_LAYER)
        items = in.layerItems;
    ShownRangeGuard guard(view);
    view.ClearSelection();
    const uint32_t twoSeconds = 2 * in.rate;
    view.ShowRange(guard.First(), twoSeconds);
    view.ShowSampleCount(0);
    if (items.empty())
        return out;
    const uint32_t h = in.frameLength / 2;
    view.ShowRange(h, twoSeconds);
    // Taken from the last item in the list, with the same margin of 100 samples as the Layer scope
    // in ScopeRowsAt.
    const uint64_t lastEnd = uint64_t(uint32_t(items.back().end)) + 100;
    for (size_t i = 0; i < items.size() && !out.cancelled; ++i) {
        if (view.Cancelled()) {
            out.cancelled = true;
            break;
        }
        const LAYERSEGMENT& item = items[i];
        // Points start no earlier than half a frame into the sound. With a frame of 512, an item
        // from 0 to 1000 is sampled from 256 and its duration becomes 744.
        const uint32_t S = std::max(uint32_t(item.start), h);
        const uint32_t E = uint32_t(item.end);
        const uint32_t D = E > S ? E - S : 0;
        // The range moves only when the item doesn't fit with half a frame to spare on the right,
        // so neighbouring items share one column pass. With h = 256 at 22050 Hz, an item from
        // 50000 to 60000 is shown from 49744 over 44100 samples.
        if (uint64_t(E) + h >= uint64_t(view.FirstShown()) + view.ShownWidth() || S < view.FirstShown())
            view.ShowRange(std::max(S > h ? S - h : 0, h), std::max(D + h, twoSeconds));
        uint32_t b0 = 0, b1 = 0;
        view.DisplayRange(b0, b1);
        bool stop = false;
        for (uint32_t s : InScopePoints(S, D, in.nbSamples)) {
            // This can happen because S is raised to h: a sole item ending at 50 gives a limit of
            // 150, while its point lies at 256.
            if (s > lastEnd) {
                stop = true;
                break;
            }
            STATVALUE row;
            row.rank = int32_t(in.pathGiven ? i + 1 : i);
            row.type = item.text;
            row.time = ClockText(in, s);
            row.sample = int32_t(s);
            row.duration = int32_t(D);
            row.durationText = ClockText(in, D);
            ReadColumn(view.Column(ColumnOf(s, b0, b1, view.CurveWidth())), row);
            AddRows(out.rows, row, {{row.rank, row.type}}, in);
            view.ShowSampleCount(uint32_t(out.rows.size()));
        }
        if (stop)
            break;
    }
    view.ShowSampleCount(uint32_t(out.rows.size()));
    return out;
}

bool ComputeItemRate(const std::vector<RateSegment>& segments, uint32_t begin, uint32_t end, uint32_t rate,
                     bool (*isVowel)(const QString&), double& rateOut)
{
    rateOut = 0;
    uint64_t pause = 0;
    unsigned syllables = 0;
    for (const RateSegment& s : segments) {
        // Leaving the loop here requires segments sorted by start.
        if (s.start > end)
            break;
        // A segment that only partly overlaps the range counts neither as pause nor as syllable.
        if (s.start < begin || s.end > end || s.end < s.start)
            continue;
        if (s.text == u"_")
            pause += s.end - s.start;
        else if (isVowel && isVowel(s.text))
            ++syllables;
    }
    // A range that is all pause (or empty) has no speaking time to divide by.
    if (rate == 0 || end <= begin || pause >= uint64_t(end - begin))
        return false;
    // The checks above guarantee that this difference is positive. Six vowels in a 2 s range with
    // 0.5 s of pause give 6 / 1.5 = 4 syllables per second.
    const long double seconds = (long double)(uint64_t(end - begin) - pause) / rate;
    rateOut = double(syllables / seconds);
    return true;
}

QString SpeechRateText(double rate)
{
    // The rate is truncated, so 4.27 reads "4.2". The small addend keeps a value a rounding error
    // below 4 from reading "3.9".
    const double tenths = std::trunc(std::max(0.0, rate) * 10.0 + 1e-9);
    // The cap keeps the value within 32 bits, since converting a larger double to unsigned is
    // undefined.
    const unsigned t = unsigned(std::min(tenths, 4e9));
    return QString::asprintf("%u.%.01u syl/s", t / 10, t % 10);
}

// At least two columns are kept, because ColumnOf needs column 1 to exist. No column is computed
// here: call ShowRange before reading any.
CBufferSamplingView::CBufferSamplingView(CAudioBuffer& buffer, int curveWidth)
    : m_analysis(std::make_unique<CAudioBufferColumnAnalysis>(buffer)), m_curveWidth(std::max(2, curveWidth))
{
    m_columns.Allocate(size_t(m_curveWidth) + 2);
    m_frames = m_analysis->SampleFrames();
    m_width = m_frames;
}

CBufferSamplingView::~CBufferSamplingView() = default;

void CBufferSamplingView::ShowRange(uint32_t first, uint32_t width)
{
    // As the layer pane: at least one sample, at most the sound, pulled back at its end.
    m_width = std::clamp<uint32_t>(width, 1, std::max<uint32_t>(1, m_frames));
    // With 100000 frames, asking for 44100 samples from 90000 shows 55900 to 100000. Sample 90000
    // is still on screen, only further right, and callers find it through DisplayRange.
    m_first = std::min(first, m_frames > m_width ? m_frames - m_width : 0);
    ++m_nRangesShown;
    ColumnPassRequest r;
    r.begin = m_first;
    r.end = m_first + m_width;
    r.width = m_curveWidth;
    ComputeScreenColumns(*m_analysis, r, m_columns);
}

void CBufferSamplingView::DisplayRange(uint32_t& begin, uint32_t& end)
{
    begin = m_first;
    end = m_first + m_width;
}

// A column outside the cache gives null, which callers must handle. The pointer refers to the
// cache itself, so copy its values before the next ShowRange recomputes them.
const SCREENCOLUMN* CBufferSamplingView::Column(int c) const
{
    return c >= 0 && size_t(c) < m_columns.size() ? &m_columns[size_t(c)] : nullptr;
}
