/*
 * Describes synthesis parameter segments as text and colours, computes glissandos over them, and
 * edits the list of them with the mouse. A segment is drawn by StartSegmentAtCursor, followed by
 * TrackMouseSegment and, for each further piece, ContinueSegmentAtCursor; these work on the last
 * list entry and share m_nLastEnd as the left limit. A drag runs from BeginSegmentDrag, which sets
 * m_bMultiSelect, through TrackMouseValues or ShowResultingValues to FinishSegmentDrag, which
 * clears the selection. Start is nonzero on the first piece of a group and 0 on its continuations,
 * and DeleteSegmentGroup relies on this. Segments are addressed by list index, so inserting or
 * erasing shifts the later ones.
 */
#include "synthesis/parameter_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {
QString SampleTime(int64_t sample, uint32_t rate)
{
    // A negative position or a zero rate gives 0. For example, 33075 samples at 22050 Hz are 1500
    // ms, shown as "1.500 s".
    const uint64_t ms = rate ? uint64_t(std::max<int64_t>(sample, 0)) * 1000 / rate : 0;
    return QString::asprintf("%u.%.03u s", unsigned(ms / 1000), unsigned(ms % 1000));
}
} // namespace

std::array<COLORREF, kSynthesisSegmentTypes> DefaultSegmentColours()
{
    return SYNTHESISSEGMENTS{}.colors;
}

COLORREF SegmentTypeStyle::Colour(int type) const
{
    // Both time types share one colour entry; Width makes no such substitution. An unknown type
    // gives colour 0 here and width 1 there.
    if (type == SEGMENT_TIME_ABS)
        type = SEGMENT_TIME;
    return type >= 0 && type < kSynthesisSegmentTypes ? colours[size_t(type)] : 0;
}

int SegmentTypeStyle::Width(int type) const
{
    return type >= 0 && type < kSynthesisSegmentTypes ? widths[size_t(type)] : 1;
}

COLORREF PaleColour(COLORREF colour)
{
    COLORREF out = 0;
    for (int shift : {0, 8, 16}) {
        // Moves each channel five sixths of the way to white: 0 becomes 212, 100 becomes 229 and
        // 255 stays.
        const int c = int((colour >> shift) & 0xFF);
        out |= COLORREF(std::min(255, c + (255 - c) * 25 / 30)) << shift;
    }
    return out;
}

bool IsFormantType(int type)
{
    // Relies on the four formant types having consecutive values. Code that indexes
    // formantIntensity by type - SEGMENT_FORMANT1 needs this check first.
    return type >= SEGMENT_FORMANT1 && type <= SEGMENT_FORMANT1 + 3;
}

// Picks the one pointer reading that fits the type, so the tracking code needs no case of its own
// for each type. A type that is not listed gives 0.
int PointerValueForType(int type, const PointerValues& p)
{
    switch (type) {
    case SEGMENT_FZERO:
    case SEGMENT_FZERO_REL:
        return p.fzero;
    case SEGMENT_INTENSITY:
        return p.intensity;
    case SEGMENT_TIME:
        return p.duration;
    case SEGMENT_TIME_ABS:
    case SEGMENT_PAUSE:
        return p.scaleMs;
    default:
        return IsFormantType(type) ? p.frequency : 0;
    }
}

QString SegmentValueText(int type, int value)
{
    switch (type) {
    case SEGMENT_FZERO:
        return QString::asprintf("%u Hz", unsigned(value));
    case SEGMENT_FZERO_REL:
        // Relative Fo is stored with 200 added, so a stored 250 reads "50 Hz" and 150 reads "-50
        // Hz".
        return QString::asprintf("%i Hz", value - 200);
    case SEGMENT_INTENSITY:
        return QString::asprintf("%i dB", value);
    case SEGMENT_TIME:
        return QString::asprintf("%i %%", value);
    case SEGMENT_TIME_ABS:
    case SEGMENT_PAUSE:
        return QString::asprintf("%i ms", value);
    default:
        return IsFormantType(type) ? QString::asprintf("%u Hz", unsigned(value)) : QString();
    }
}

std::array<QString, 9> SegmentRowTexts(const SEGMENTITEM& s, uint32_t rate)
{
    std::array<QString, 9> t;
    const int type = s.Type;
    // Indexed by the type's number, so the order must follow the type constants.
    static const char* const names[] = {"F0", "F0", "I", "T", "T", "P", "F1", "F2", "F3", "F4"};
    t[0] = type >= 0 && type < kSynthesisSegmentTypes ? QString::fromLatin1(names[type]) : QString();
    // Positions are held in signed fields but mean unsigned sample numbers; the cast keeps those
    // from 2^31 up from turning negative.
    t[1] = SampleTime(uint32_t(s.StartSampleIndex), rate);
    t[2] = SampleTime(uint32_t(s.EndSampleIndex), rate);
    switch (type) {
    case SEGMENT_TIME: {
        const int64_t span = int64_t(uint32_t(s.EndSampleIndex)) - int64_t(uint32_t(s.StartSampleIndex));
        t[3] = SampleTime(span, rate);
        const int mean = (s.StartValue + s.EndValue) / 2;
        // The value is a change in percent: a mean of 50 gives a resulting time of span x 100 /
        // 150, two thirds of the original. At -100 the divisor would be 0, so the cell stays empty
        // from there down.
        if (mean >= -99)
            t[4] = SampleTime(span * 100 / (mean + 100), rate);
        break;
    }
    case SEGMENT_TIME_ABS: {
        t[3] = QString::asprintf("%u ms", unsigned(s.StartValue));
        // Ten times the rate, to print one decimal without floating point: 150 ms gives 66, shown
        // as "6.6 seg/s". Values below 1 give 0 instead of dividing by zero.
        const unsigned rateX10 = s.StartValue < 1 ? 0 : unsigned(10000 / s.StartValue);
        t[4] = QString::asprintf("%u.%u seg/s", rateX10 / 10, rateX10 % 10);
        break;
    }
    default:
        t[3] = SegmentValueText(type, s.StartValue);
        t[4] = SegmentValueText(type, s.EndValue);
        break;
    }
    if (IsFormantType(type)) {
        t[5] = QString::asprintf("%u dB", unsigned(s.FormantIntensityValue));
        t[6] = QString::asprintf("%u Hz", unsigned(s.FormantWidthValue));
    }
    // A selected segment shows the inverted colour with white text.
    t[7] = QString::number(s.Selected ? (~s.Color & 0xFFFFFFu) : s.Color);
    t[8] = QString::number(s.Selected ? 16777215u : 0u);
    return t;
}

// Finds how long the span c..b lasts once the absolute time segments are applied, then divides the
// pitch change from f1 to f2 by that time. The threshold falls with the square of the same time. A
// zero rate or an empty span returns the default result.
SynthesizedGlissando ComputeSynthesizedGlissando(const std::vector<SEGMENTITEM>& segments, int64_t c, int64_t b,
                                                 int f1, int f2, uint32_t rate, int glissandoConstant)
{
    SynthesizedGlissando g;
    if (rate == 0)
        return g;
    double sum = 0;
    for (const SEGMENTITEM& s : segments) {
        if (s.Type != SEGMENT_TIME_ABS)
            continue;
        const int64_t m = uint32_t(s.StartSampleIndex), l = uint32_t(s.EndSampleIndex);
        if (l <= m)
            continue;
        // Ratio of the wanted length to the recorded one: 200 ms set on a stretch of 0.1 s gives
        // 2, so each sample in it counts twice.
        const double o = (s.StartValue / 1000.0) / (double(l - m) / rate);
        // With c before b, the four cases are a segment that runs past the end of the span, one
        // wholly inside it, one that began before it, and one that covers it. Each adds just its
        // overlap with the span.
        if (c < m && m < b && b < l)
            sum += o * double(b - m);
        else if (m >= c && b >= l)
            sum += o * double(l - m);
        else if (m < c && c < l && l < b)
            sum += o * double(l - c);
        else if (c >= m && l >= b)
            sum += o * double(std::llabs(b - c));
    }
    // Without an overlapping time segment the sum is 0, and the span keeps its recorded length.
    const double t = sum > 0 ? sum / rate : double(std::llabs(b - c)) / rate;
    if (t <= 0)
        return g;
    // The logarithm needs positive values, so an unvoiced end leaves the glissando at its default.
    if (f1 > 0 && f2 > 0) {
        // Semitones per second: 100 Hz to 200 Hz in 0.5 s is 12 / 0.5 = 24. The 100 Hz reference
        // cancels out in the difference.
        const double st = std::fabs(12 * std::log2(f2 / 100.0) - 12 * std::log2(f1 / 100.0)) / t;
        g.glissando = std::max(0, int(st));
    }
    // The constant is in hundredths: 32 with t = 0.25 s gives 32 / 6.25 = 5.12, kept as 5.
    g.threshold = int(glissandoConstant / (t * t * 100));
    g.durationMs = int(t * 1000);
    return g;
}

// The reference points into the vector, so it must not be used after a segment is added or
// removed.
SEGMENTITEM& CParameterSegmentEditor::At(int index)
{
    if (index < 0 || size_t(index) >= m_segments.size())
        throw std::invalid_argument("segment index out of range");
    return m_segments[size_t(index)];
}

int CParameterSegmentEditor::StartSegmentAtCursor(int type, const SegmentTypeStyle& style,
                                                  const PointerValues& pointer)
{
    // Every attribute comes from the type's own settings: nothing is carried over from the
    // segment made before, whatever its type.
    SEGMENTITEM s;
    s.Type = type;
    s.Start = 1;
    s.Color = style.Colour(type);
    s.Width = style.Width(type);
    s.Deep = kParameterSegmentDepth;
    s.StartSampleIndex = s.EndSampleIndex = int32_t(pointer.sample);
    s.Selected = 0;
    // A pause starts at length 0 and gets its value as the mouse moves; the other types start flat
    // at the pointer's value.
    s.StartValue = s.EndValue = type == SEGMENT_PAUSE ? 0 : PointerValueForType(type, pointer);
    if (IsFormantType(type)) {
        // The bandwidth follows the line width in steps of 50: width 2 gives 100 Hz.
        s.FormantWidthValue = style.Width(type) * 50;
        s.FormantIntensityValue = style.formantIntensity[size_t(type - SEGMENT_FORMANT1)];
        // A formant's brightness shows its intensity, as a drag of its value gives it.
        s.Deep = s.FormantIntensityValue;
    } else {
        s.FormantWidthValue = 50;
        s.FormantIntensityValue = 40;
    }
    // The left limit for the tracking that follows. A segment may not end before the point where
    // it began, but a pause, being a single point, can be moved anywhere.
    m_nLastEnd = type == SEGMENT_PAUSE ? 0 : int(pointer.sample);
    m_segments.push_back(s);
    return int(m_segments.size()) - 1;
}

QString CParameterSegmentEditor::TrackMouseSegment(const PointerValues& pointer)
{
    if (m_segments.empty())
        return {};
    SEGMENTITEM& s = m_segments.back();
    s.EndValue = PointerValueForType(s.Type, pointer);
    const int32_t end = int32_t(std::max<int64_t>(pointer.sample, uint32_t(m_nLastEnd)));
    // An absolute time segment changes only its value while tracked; its end does not follow the
    // pointer.
    if (s.Type != SEGMENT_TIME_ABS)
        s.EndSampleIndex = end;
    // Start and end move together, which keeps the pause a point.
    if (s.Type == SEGMENT_PAUSE)
        s.StartSampleIndex = end;
    return SegmentValueText(s.Type, s.EndValue);
}

bool CParameterSegmentEditor::ContinueSegmentAtCursor(const PointerValues& pointer)
{
    // A pause has no extent for a continuation to join on to.
    if (m_segments.empty() || m_segments.back().Type == SEGMENT_PAUSE)
        return false;
    // Cleared before the copy, so neither the finished piece nor the new one is left selected.
    m_segments.back().Selected = 0;
    SEGMENTITEM next = m_segments.back();
    // Makes the new piece part of the same group, so DeleteSegmentGroup removes both together.
    next.Start = 0;
    next.StartValue = next.EndValue = PointerValueForType(next.Type, pointer);
    // The open segment ends where it is; the continuation starts there or right of it.
    const int32_t at = int32_t(std::max<int64_t>(
        {int64_t(pointer.sample), int64_t(uint32_t(m_nLastEnd)), int64_t(uint32_t(m_segments.back().EndSampleIndex))}));
    next.StartSampleIndex = next.EndSampleIndex = at;
    m_nLastEnd = at;
    m_segments.push_back(next);
    return true;
}

void CParameterSegmentEditor::CommitLastSegment()
{
    if (!m_segments.empty())
        m_segments.back().Selected = 0;
}

void CParameterSegmentEditor::DeleteLastSegment()
{
    if (!m_segments.empty())
        m_segments.pop_back();
}

void CParameterSegmentEditor::BeginSegmentDrag(int first, int second, bool tab, uint32_t rangeBegin,
                                               uint32_t rangeEnd)
{
    if (first < 0 && second < 0)
        return;
    // The right-hand segment decides when both are given. At() throws on a bad index here, before
    // any selection has changed.
    const int found = second >= 0 ? second : first;
    if (At(found).Type == SEGMENT_TIME_ABS && tab) {
        // Tells TrackMouseValues to change all the time segments in the range instead of the one
        // under the pointer.
        m_bMultiSelect = true;
        for (SEGMENTITEM& s : m_segments)
            if (s.Type == SEGMENT_TIME_ABS && uint32_t(s.StartSampleIndex) >= rangeBegin &&
                uint32_t(s.EndSampleIndex) <= rangeEnd)
                s.Selected = 1;
        return;
    }
    m_bMultiSelect = false;
    if (first >= 0)
        At(first).Selected = 1;
    if (second >= 0)
        At(second).Selected = 1;
}

void CParameterSegmentEditor::TrackMouseValues(int first, int valueMs, const SegmentTypeStyle& style,
                                               uint32_t rangeBegin, uint32_t rangeEnd)
{
    if (first < 0)
        return;
    // Sets both ends to the same value, so the segment becomes flat, and refreshes its look from
    // the current style.
    const auto level = [&](SEGMENTITEM& s) {
        s.Color = style.Colour(SEGMENT_TIME);
        s.Width = style.Width(SEGMENT_TIME);
        s.Deep = kParameterSegmentDepth;
        s.StartValue = s.EndValue = valueMs;
    };
    if (m_bMultiSelect) {
        for (SEGMENTITEM& s : m_segments)
            if (s.Type == SEGMENT_TIME_ABS && uint32_t(s.StartSampleIndex) > rangeBegin &&
                uint32_t(s.EndSampleIndex) < rangeEnd)
                level(s);
        return;
    }
    level(At(first));
}

// Moves the joint between a, the segment on its left, and b, the one on its right; either may be
// -1 at the outer end of a line. The values are changed first, then the sample positions, and the
// text returned shows the new value.
QString CParameterSegmentEditor::ShowResultingValues(int a, int b, const PointerValues& p,
                                                     const SegmentTypeStyle& style)
{
    const int n = int(m_segments.size());
    if ((a < 0 && b < 0) || a >= n || b > n || (b == n))
        return {};
    SEGMENTITEM* sa = a >= 0 ? &m_segments[size_t(a)] : nullptr;
    SEGMENTITEM* sb = b >= 0 ? &m_segments[size_t(b)] : nullptr;
    // From here on at least one of the two pointers is set, and the branches that use sa without
    // testing it depend on that.
    const int type = sb ? sb->Type : sa->Type;
    QString readout;
    int value = 0;
    switch (type) {
    case SEGMENT_FZERO:
    case SEGMENT_FZERO_REL:
        value = p.fzero;
        break;
    case SEGMENT_INTENSITY:
        value = p.intensity;
        break;
    case SEGMENT_TIME:
    case SEGMENT_TIME_ABS:
        value = p.duration;
        break;
    case SEGMENT_PAUSE:
        value = p.scaleMs;
        break;
    default:
        value = p.frequency;
        break;
    }
    if (type == SEGMENT_PAUSE) {
        if (sa)
            sa->EndValue = value;
        // Only the left segment of a pause takes the new value; when b alone is given, its stored
        // value is shown unchanged.
        readout = SegmentValueText(type, sa ? sa->EndValue : sb->EndValue);
    } else {
        if (sa)
            sa->EndValue = value;
        // Both sides of the joint get the same value, so the line stays unbroken.
        if (sb)
            sb->StartValue = value;
        readout = IsFormantType(type) ? QString::asprintf("%i Hz", value)
                  : type == SEGMENT_TIME_ABS ? QString::asprintf("%i %%", value)
                                             : SegmentValueText(type, value);
    }
    if (IsFormantType(type)) {
        SEGMENTITEM& s = sb ? *sb : *sa;
        s.Color = style.Colour(type);
        s.Width = style.Width(type);
        s.FormantWidthValue = s.Width * 50;
        s.FormantIntensityValue = style.formantIntensity[size_t(type - SEGMENT_FORMANT1)];
        s.Deep = s.FormantIntensityValue;
    }
    const int32_t s = int32_t(p.sample);
    if (sa && sb && a != b) {
        const int32_t lo = sa->StartSampleIndex, hi = sb->EndSampleIndex;
        // Keeps the joint between the start of a and the end of b, so neither length turns
        // negative: with a from 100 and b up to 500, a pointer at 600 gives 500. The comparisons
        // are unsigned, as the positions are.
        const int32_t at = uint32_t(s) < uint32_t(lo) ? lo : uint32_t(s) > uint32_t(hi) ? hi : s;
        sa->EndSampleIndex = at;
        sb->StartSampleIndex = at;
    } else if (sa && sb) {
        sa->StartValue = sa->EndValue = p.fzero;
    } else if (sb) {
        if (sb->Type == SEGMENT_PAUSE)
            sb->StartSampleIndex = sb->EndSampleIndex = s;
        else
            sb->StartSampleIndex = uint32_t(s) < uint32_t(sb->EndSampleIndex) ? s : sb->EndSampleIndex;
    } else if (sa->Type == SEGMENT_PAUSE) {
        sa->StartSampleIndex = sa->EndSampleIndex = s;
    } else if (sa->Type == SEGMENT_FZERO) {
        // With a alone, only an Fo segment lets its end follow the pointer; apart from pauses, the
        // other types change just their value.
        sa->EndSampleIndex = s;
    }
    return readout;
}

void CParameterSegmentEditor::FinishSegmentDrag()
{
    for (SEGMENTITEM& s : m_segments)
        s.Selected = 0;
    m_bMultiSelect = false;
}

int CParameterSegmentEditor::SplitSegmentAtCursor(int i, const PointerValues& p)
{
    SEGMENTITEM& s = At(i);
    const uint32_t from = uint32_t(s.StartSampleIndex), to = uint32_t(s.EndSampleIndex);
    // The cut must lie strictly inside, so that both halves keep at least one sample. Otherwise
    // nothing changes and -1 is returned.
    if (!(p.sample > from && p.sample < to))
        return -1;
    int v = 0;
    if (s.Type == SEGMENT_TIME_ABS || s.Type == SEGMENT_PAUSE)
        // Time and pause segments keep their own course: the value on their line at the cut.
        v = s.StartValue + int((int64_t(s.EndValue) - s.StartValue) * (int64_t(p.sample) - from) /
                               std::max<int64_t>(1, int64_t(to) - from));
    else
        v = PointerValueForType(s.Type, p);
    SEGMENTITEM second = s;
    // The second half joins the group of the first, and both take v at the cut, so the line does
    // not jump there.
    second.Start = 0;
    second.StartSampleIndex = int32_t(p.sample);
    second.StartValue = v;
    s.EndSampleIndex = int32_t(p.sample);
    s.EndValue = v;
    // This can move the storage and leave s dangling, so the first half has to be finished before
    // it.
    m_segments.insert(m_segments.begin() + i + 1, second);
    return i + 1;
}

bool CParameterSegmentEditor::MergeSegments(int a, int b)
{
    const int n = int(m_segments.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return false;
    // Segment a keeps its own start and start value and takes over the end of b. Erasing b moves
    // later entries down by one, including a itself when b comes before it.
    m_segments[size_t(a)].EndSampleIndex = m_segments[size_t(b)].EndSampleIndex;
    m_segments[size_t(a)].EndValue = m_segments[size_t(b)].EndValue;
    m_segments.erase(m_segments.begin() + b);
    return true;
}

bool CParameterSegmentEditor::DeleteSegmentGroup(int i)
{
    if (i < 0 || size_t(i) >= m_segments.size())
        return false;
    size_t first = size_t(i);
    // Walks back to the piece with Start set, then forward to the next such piece. With Start
    // flags 1, 0, 0, 1 and i = 2, entries 0 to 2 are erased and entry 3 stays.
    while (first > 0 && !m_segments[first].Start)
        --first;
    size_t last = size_t(i) + 1;
    while (last < m_segments.size() && !m_segments[last].Start)
        ++last;
    m_segments.erase(m_segments.begin() + long(first), m_segments.begin() + long(last));
    return true;
}

int CParameterSegmentEditor::RemoveType(int type)
{
    const size_t before = m_segments.size();
    // Matches the exact type, so the percent and absolute time segments need separate calls.
    // Indexes held from before are no longer valid when the result is above 0.
    std::erase_if(m_segments, [type](const SEGMENTITEM& s) { return s.Type == type; });
    return int(before - m_segments.size());
}
