/*
 * Keeps a lesson as separate records, take 0 being an item's model and higher takes the student's
 * recordings, and converts between these and one joined sound. Annotations sit in lists beside the
 * records, tagged with item and take, and their positions count from the start of their own
 * record. ParseLessonLimits cuts a joined sound at its limit highlights, and CopyLessonExtras then
 * distributes contours, marks, Fo ranges and layers by the cuts it left in the records.
 * BuildJoinedLesson and JoinedExtras reverse this; both must walk the records in the same order
 * with the same pauses, or the extras would no longer fit the sound.
 */
#include "lessons/lesson_records.h"

#include <algorithm>
#include <limits>
#include <new>

#include "app/time_format.h"

namespace {

int SortKey(const RECORD& r)
{
    // Item 2, take 3 gives 23. The order by item and then by take holds only while a take number
    // is a single digit.
    return r.item * 10 + r.take;
}

bool Tagged(int32_t recordIndex, int32_t imitation, int item, int take)
{
    // This pair is the only tie between an annotation and its record, so records can be sorted or
    // replaced without touching the lists, but a renumbered take needs its tags changed too.
    return recordIndex == item && imitation == take;
}

QString SecondsText(int64_t index, uint32_t rate)
{
    // Widened to 64 bits before the multiplication. Index 33075 at 22050 Hz gives 1500 ms, written
    // "1.500 s"; a negative index or a rate of 0 gives "0.000 s".
    const uint64_t ms = rate ? uint64_t(std::max<int64_t>(index, 0)) * 1000 / rate : 0;
    return QStringLiteral("%1.%2 s").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// A zeroed block of bytes, or false when it cannot be had.
// The silence after a record in a saved lesson. A spoken item of a text lesson has none of its own:
// it gets rate/20 frames, so that its limit covers silence and a reload keeps the whole item.
int64_t PauseOf(const RECORD& r, bool textLesson)
{
    // At 22050 Hz a text lesson's item gets 1102 frames whatever pause is stored; in other lessons
    // a negative pause counts as 0.
    return textLesson ? int64_t(r.rate / 20) : int64_t(std::max(r.pause, 0));
}

bool ZeroedBytes(QByteArray& out, int64_t bytes)
{
    // Checked while the count is still 64 bits wide, because qsizetype may be narrower and would
    // cut it.
    if (bytes < 0 || bytes > int64_t(std::numeric_limits<qsizetype>::max() / 2))
        return false;
    // A failed allocation becomes a plain false, so that callers can report it instead of being
    // left by an exception.
    try {
        out = QByteArray(qsizetype(bytes), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    return out.size() == qsizetype(bytes);
}

} // namespace

// Take 0 gives "LIMIT" and take 2 gives "2LIMIT". A number out of range gives an empty text, on
// which BuildJoinedLesson keeps the template's name.
QString LimitNameForTake(int take)
{
    if (take == 0)
        return QStringLiteral("LIMIT");
    if (take >= 1 && take <= kMaxTakes)
        return QString::number(take) + QStringLiteral("LIMIT");
    return {};
}

int32_t TakeWidth(int32_t itemFrames, double extent)
{
    // 1000 frames at an extent of 1.5 give 1500. The product is compared as a double first,
    // because converting one that does not fit into int32_t is undefined.
    const double width = double(std::max(itemFrames, 0)) * extent;
    return width >= double(INT32_MAX) ? INT32_MAX : int32_t(width);
}

// Returns copies of whatever type of segment the take has, in list order; ExtrasOf, by contrast,
// filters by type.
std::vector<SEGMENTITEM> CLessonRecords::SegmentsOf(int item, int take) const
{
    std::vector<SEGMENTITEM> out;
    for (const SEGMENTITEM& s : m_SegmentItems)
        if (Tagged(s.RecordIndex, s.NbImitation, item, take))
            out.push_back(s);
    return out;
}

void CLessonRecords::SetSegments(int item, int take, const std::vector<SEGMENTITEM>& segments)
{
    // The old segments go first, so an empty list simply clears the take.
    std::erase_if(m_SegmentItems,
                  [&](const SEGMENTITEM& s) { return Tagged(s.RecordIndex, s.NbImitation, item, take); });
    // Each segment is taken by value and retagged, so segments that came from another take can be
    // passed in unchanged.
    for (SEGMENTITEM s : segments) {
        s.RecordIndex = item;
        s.NbImitation = take;
        m_SegmentItems.push_back(s);
    }
}

void CLessonRecords::FreeRecords()
{
    // clear alone would keep the vector's capacity. The tagged annotation lists are not emptied
    // here.
    m_Records.clear();
    m_Records.shrink_to_fit();
}

int CLessonRecords::ParseLessonLimits(const LESSONSOUND& model, const std::vector<HIGHLIGHT>& highlights,
                                      const std::vector<TEXTITEM>& textItems, QString* error)
{
    const uint32_t frameBytes = model.FrameBytes();
    const int64_t frames = model.Frames();
    // Starts at -1 so that the first level 0 limit makes item 0.
    int item = -1;
    int take = 0;
    int64_t cut = 0;
    int result = 0;
    for (const HIGHLIGHT& h : highlights) {
        const int level = LessonLimitLevel(h.Name);
        if (level < 0)
            continue;
        if (level == 0) {
            ++item;
            take = 0;
        } else {
            take = level;
        }
        // The stretch stays inside the sound: a limit past its end, or one that starts before the
        // previous limit ended, never makes a record reach beyond the frames there are.
        const int64_t end = std::clamp<int64_t>(uint32_t(h.StartIndex), cut, std::max<int64_t>(frames, cut));
        // Zero when the limit starts at or before the cut. The record is still made, with an empty
        // sound, and CopyRecordInto refuses it later.
        const int64_t count = end - cut;
        RECORD r;
        r.name = QString();
        r.start = int32_t(cut);
        r.end = int32_t(end);
        // The pause is the part of the limit that lies in the sound.
        r.pause = int32_t(std::max<int64_t>(0, std::min<int64_t>(uint32_t(h.EndIndex), frames) - end));
        r.rate = model.rate;
        r.bytesPerSample = model.bytesPerSample;
        r.channels = model.channels;
        r.item = item;
        r.take = take;
        if (!ZeroedBytes(r.sound, count * frameBytes)) {
            if (error)
                *error = QStringLiteral("Not enough memory!");
            return 0;
        }
        std::copy_n(model.samples.constData() + cut * frameBytes, count * frameBytes, r.sound.data());
        m_Records.push_back(std::move(r));
        result = 1;

        // Both ends count as inside, so a text placed exactly where the limit starts still belongs
        // to this record. Its position becomes relative: 1500 with a cut at 1200 is stored as 300.
        for (const TEXTITEM& t : textItems) {
            if (cut <= t.SampleIndex && t.SampleIndex <= end) {
                TEXTITEM copy = t;
                copy.RecordIndex = item;
                copy.NbImitation = take;
                copy.SampleIndex -= int32_t(cut);
                m_TextItems.push_back(copy);
            }
        }
        // A highlight must lie wholly inside the stretch; one that reaches across a limit goes to
        // neither side. Limits are left out because BuildJoinedLesson makes new ones from the
        // records.
        for (const HIGHLIGHT& other : highlights) {
            if (LessonLimitLevel(other.Name) >= 0)
                continue;
            if (uint32_t(cut) <= uint32_t(other.StartIndex) && uint32_t(other.EndIndex) <= uint32_t(end)) {
                HIGHLIGHT copy = other;
                copy.RecordIndex = item;
                copy.NbImitation = take;
                copy.StartIndex -= int32_t(cut);
                copy.EndIndex -= int32_t(cut);
                m_Highlights.push_back(copy);
            }
        }
        // The next stretch starts behind the pause. The lower bound keeps the cut from moving
        // back, so stretches cannot overlap even when a limit ends before it starts.
        cut = std::clamp<int64_t>(uint32_t(h.EndIndex), end, std::max<int64_t>(frames, end));
    }
    SortRecords();
    return result;
}

int CLessonRecords::CountModelItems() const
{
    return int(
        std::count_if(m_Records.begin(), m_Records.end(), [](const RECORD& r) { return r.take == 0; }));
}

// The result is 0 both for an item that has only its model and for one that does not exist.
int CLessonRecords::GetLastTake(int item) const
{
    int last = 0;
    for (const RECORD& r : m_Records)
        if (r.item == item)
            last = std::max(last, r.take);
    return last;
}

// The pointer leads into m_Records and holds only until records are added, sorted, replaced or
// deleted.
const RECORD* CLessonRecords::FindRecord(int item, int take) const
{
    for (const RECORD& r : m_Records)
        if (r.item == item && r.take == take)
            return &r;
    return nullptr;
}

// The bounds count frames of the joined sound the item was cut from, not of the record's own
// sound. Both outputs stay unchanged when the item has no model.
bool CLessonRecords::FindModelRecord(int item, int32_t& itemStart, int32_t& itemEnd) const
{
    const RECORD* r = FindRecord(item, 0);
    if (!r)
        return false;
    itemStart = r->start;
    itemEnd = r->end;
    return true;
}

int CLessonRecords::NextTakeNumber(int item) const
{
    const int last = GetLastTake(item);
    // With kMaxTakes reached, the same number comes back again, so that storing under it replaces
    // the last take.
    return last < kMaxTakes ? last + 1 : kMaxTakes;
}

void CLessonRecords::SortRecords()
{
    std::stable_sort(m_Records.begin(), m_Records.end(),
                     [](const RECORD& a, const RECORD& b) { return SortKey(a) < SortKey(b); });
}

// Adds a student take cut from frames start to end of a sound, or replaces the one stored under
// the same numbers. Annotation positions are expected in frames of that same sound.
bool CLessonRecords::StoreStudentTake(const LESSONSOUND& sound, int32_t start, int32_t end, int item,
                                      int take, const std::vector<HIGHLIGHT>& highlights,
                                      const std::vector<TEXTITEM>& textItems)
{
    // Take 0 is refused because it is the model. The earlier tests ensure that end is not negative
    // by the time it is cast to unsigned. An empty range passes.
    if (take < 1 || start < 0 || end < start || uint32_t(end) > sound.Frames())
        return false;
    const uint32_t frameBytes = sound.FrameBytes();
    QByteArray copy;
    // The copy is made before any list is changed, so a lack of memory leaves an earlier recording
    // of the take intact.
    if (!ZeroedBytes(copy, int64_t(end - start) * frameBytes))
        return false;
    std::copy_n(sound.samples.constData() + int64_t(start) * frameBytes, copy.size(), copy.data());

    // The take's annotations replace those of an earlier recording of the same take.
    std::erase_if(m_TextItems,
                  [&](const TEXTITEM& t) { return Tagged(t.RecordIndex, t.NbImitation, item, take); });
    std::erase_if(m_Highlights,
                  [&](const HIGHLIGHT& h) { return Tagged(h.RecordIndex, h.NbImitation, item, take); });
    // The texts are not filtered by range; the caller passes those of the take. With start 5000, a
    // text at 5200 is stored at 200.
    for (TEXTITEM t : textItems) {
        t.RecordIndex = item;
        t.NbImitation = take;
        t.SampleIndex -= start;
        m_TextItems.push_back(t);
    }
    for (HIGHLIGHT h : highlights) {
        if (LessonLimitLevel(h.Name) >= 0)
            continue;
        h.RecordIndex = item;
        h.NbImitation = take;
        h.StartIndex -= start;
        h.EndIndex -= start;
        m_Highlights.push_back(h);
    }

    RECORD r;
    r.name = QStringLiteral(" ");
    r.start = start;
    r.end = end;
    // A pause of 20 ms: 441 frames at 22050 Hz.
    r.pause = int32_t(sound.rate / 50);
    r.rate = sound.rate;
    r.bytesPerSample = sound.bytesPerSample;
    r.channels = sound.channels;
    r.item = item;
    r.take = take;
    r.sound = std::move(copy);
    // Replacing in place keeps one record per item and take, which FindRecord relies on, as it
    // stops at the first match.
    auto it = std::find_if(m_Records.begin(), m_Records.end(),
                           [&](const RECORD& x) { return x.item == item && x.take == take; });
    if (it != m_Records.end())
        *it = std::move(r);
    else
        m_Records.push_back(std::move(r));
    SortRecords();
    return true;
}

// Removes a take and closes the gap in the numbering: with takes 1, 2 and 3, deleting 2 turns 3
// into 2. The model, take 0, cannot be deleted here, which is why the layer items, tied to models
// alone, need no change.
bool CLessonRecords::DeleteTake(int item, int take)
{
    if (take < 1)
        return false;
    auto it = std::find_if(m_Records.begin(), m_Records.end(),
                           [&](const RECORD& x) { return x.item == item && x.take == take; });
    if (it == m_Records.end())
        return false;
    m_Records.erase(it);
    for (RECORD& r : m_Records)
        if (r.item == item && r.take > take)
            --r.take;
    SortRecords();
    // The annotations follow their takes: those of the deleted take go, the later ones move down.
    std::erase_if(m_TextItems,
                  [&](const TEXTITEM& t) { return Tagged(t.RecordIndex, t.NbImitation, item, take); });
    std::erase_if(m_Highlights,
                  [&](const HIGHLIGHT& h) { return Tagged(h.RecordIndex, h.NbImitation, item, take); });
    std::erase_if(m_SegmentItems,
                  [&](const SEGMENTITEM& s) { return Tagged(s.RecordIndex, s.NbImitation, item, take); });
    // In a mark, value1 holds the item and value2 the take.
    std::erase_if(m_Segmentations,
                  [&](const SEGMENTATION& m) { return Tagged(m.value1, m.value2, item, take); });
    std::erase_if(m_TrackingSelections, [&](const TRACKINGSELECTION& t) {
        return Tagged(t.RecordIndex, t.NbImitation, item, take);
    });
    // Renumbering must follow the removals above: done earlier, the next take's annotations would
    // carry the deleted number and be erased with it.
    for (SEGMENTATION& m : m_Segmentations)
        if (m.value1 == item && m.value2 > take)
            --m.value2;
    for (TRACKINGSELECTION& t : m_TrackingSelections)
        if (t.RecordIndex == item && t.NbImitation > take)
            --t.NbImitation;
    for (TEXTITEM& t : m_TextItems)
        if (t.RecordIndex == item && t.NbImitation > take)
            --t.NbImitation;
    for (SEGMENTITEM& s : m_SegmentItems)
        if (s.RecordIndex == item && s.NbImitation > take)
            --s.NbImitation;
    for (HIGHLIGHT& h : m_Highlights)
        if (h.RecordIndex == item && h.NbImitation > take)
            --h.NbImitation;
    return true;
}

// Hands out a record as a sound of its own, without any conversion: rate, sample size and channels
// must already match the target's. A maxFrames of 0 means no limit. The annotations need no shift,
// since both they and the target count from the record's first frame.
bool CLessonRecords::CopyRecordInto(int item, int take, LESSONSOUND& target, uint32_t maxFrames,
                                    std::vector<HIGHLIGHT>* highlights,
                                    std::vector<TEXTITEM>* textItems) const
{
    const RECORD* r = FindRecord(item, take);
    if (!r || r->rate != target.rate || r->bytesPerSample != target.bytesPerSample ||
        r->channels != target.channels || r->sound.isEmpty())
        return false;
    const uint32_t frameBytes = target.FrameBytes();
    uint32_t frames = uint32_t(r->sound.size()) / frameBytes;
    if (maxFrames > 0)
        frames = std::min(frames, maxFrames); // never past the end of the target's memory
    target.samples = r->sound.left(qsizetype(frames) * frameBytes);
    if (highlights) {
        highlights->clear();
        for (const HIGHLIGHT& h : m_Highlights)
            if (Tagged(h.RecordIndex, h.NbImitation, item, take))
                highlights->push_back(h);
    }
    if (textItems) {
        textItems->clear();
        for (const TEXTITEM& t : m_TextItems)
            if (Tagged(t.RecordIndex, t.NbImitation, item, take))
                textItems->push_back(t);
    }
    return true;
}

// Supplies the look of the limits to be written. Position, times, tags and BackgroundOn are set by
// BuildJoinedLesson, so whatever the template holds there does not matter.
HIGHLIGHT CLessonRecords::LimitTemplate() const
{
    for (const HIGHLIGHT& h : m_Highlights)
        if (h.Name == u"LIMIT")
            return h;
    if (!m_Highlights.empty())
        return m_Highlights.back();
    return HIGHLIGHT{};
}

bool CLessonRecords::BuildJoinedLesson(const HIGHLIGHT& templ, bool textLesson, LESSONSOUND& joined,
                                       std::vector<HIGHLIGHT>& highlights, std::vector<TEXTITEM>& textItems,
                                       QString* error) const
{
    if (m_Records.empty())
        return false;
    std::vector<const RECORD*> order;
    for (const RECORD& r : m_Records)
        order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const RECORD* a, const RECORD* b) { return SortKey(*a) < SortKey(*b); });
    // The first record in sorted order sets the format of the joined sound.
    const RECORD& first = *order.front();
    LESSONSOUND out;
    out.rate = first.rate;
    out.bytesPerSample = first.bytesPerSample;
    out.channels = first.channels;
    const uint32_t frameBytes = out.FrameBytes();
    int64_t total = 0;
    for (const RECORD* r : order)
        total += int64_t(r->sound.size()) / frameBytes + PauseOf(*r, textLesson);
    // Positions in highlights and texts are 32-bit, so a longer total is refused before any of
    // them is computed.
    if (total > INT32_MAX || !ZeroedBytes(out.samples, total * frameBytes)) {
        if (error)
            *error = QStringLiteral("Not enough memory!");
        return false;
    }
    // Silence of 8-bit sounds is the byte 128 (unsigned samples); of wider ones 0.
    const char silence = out.bytesPerSample == 1 ? char(0x80) : char(0);

    // Emptied only after the last point of failure, so that a false result leaves the caller's
    // lists as they were.
    highlights.clear();
    textItems.clear();
    int64_t offset = 0;
    for (const RECORD* r : order) {
        const int64_t frames = int64_t(r->sound.size()) / frameBytes;
        const int64_t pause = PauseOf(*r, textLesson);
        if (r->bytesPerSample == out.bytesPerSample && r->channels == out.channels)
            std::copy_n(r->sound.constData(), frames * frameBytes, out.samples.data() + offset * frameBytes);
        std::fill_n(out.samples.data() + (offset + frames) * frameBytes, pause * frameBytes, silence);

        // Stored limits are skipped, since a fresh one is made for each record below.
        for (const HIGHLIGHT& h : m_Highlights) {
            if (!Tagged(h.RecordIndex, h.NbImitation, r->item, r->take) || LessonLimitLevel(h.Name) >= 0)
                continue;
            HIGHLIGHT moved = h;
            moved.StartIndex += int32_t(offset);
            moved.EndIndex += int32_t(offset);
            highlights.push_back(moved);
        }
        for (const TEXTITEM& t : m_TextItems) {
            if (!Tagged(t.RecordIndex, t.NbImitation, r->item, r->take))
                continue;
            TEXTITEM moved = t;
            moved.SampleIndex += int32_t(offset);
            textItems.push_back(moved);
        }

        const int64_t pauseEnd = offset + frames + pause;
        HIGHLIGHT limit = templ;
        const QString name = LimitNameForTake(r->take);
        if (!name.isEmpty())
            limit.Name = name;
        // The limit covers just the pause: its start marks the end of the record's sound, its end
        // the start of the next record. Without a pause it has no width but still separates the
        // two.
        limit.StartIndex = int32_t(pauseEnd - pause);
        limit.EndIndex = int32_t(pauseEnd);
        limit.StartTime = SecondsText(limit.StartIndex, out.rate);
        limit.EndTime = SecondsText(limit.EndIndex, out.rate);
        limit.RecordIndex = r->item;
        limit.NbImitation = r->take;
        limit.BackgroundOn = 1;
        highlights.push_back(limit);
        offset = pauseEnd;
    }
    // ParseLessonLimits needs the limits in order of position. Stability matters at equal starts,
    // where a record's highlights stay ahead of its limit. The unsigned comparison matches the way
    // indices are read there.
    std::stable_sort(highlights.begin(), highlights.end(), [](const HIGHLIGHT& a, const HIGHLIGHT& b) {
        return uint32_t(a.StartIndex) < uint32_t(b.StartIndex);
    });
    joined = std::move(out);
    return true;
}

namespace {

// The text of a segment time in frames of a sound at rate: whole milliseconds, "%u.%-03.3u".
QString FrameTimeText(int64_t frames, uint32_t rate)
{
    // Cut to whole milliseconds: 1000 frames at 22050 Hz give 45. Negative positions count as 0.
    const int64_t ms = rate ? std::max<int64_t>(frames, 0) * 1000 / rate : 0;
    return FormatMilliseconds(uint32_t(std::min<int64_t>(ms, UINT32_MAX)));
}

// A segment's times moved by `shift` frames (its texts read at rate).
TABLEITEM ShiftedSegment(const TABLEITEM& t, int64_t shift, uint32_t rate)
{
    TABLEITEM moved = t;
    // The times are texts in seconds, so they go through frames and back: "1.500" at 22050 Hz is
    // frame 33075, and a shift of -22050 leaves 11025, which is 500 ms.
    const int64_t start = int64_t(ReadDecimalNumber(t.start) * rate) + shift;
    const int64_t end = int64_t(ReadDecimalNumber(t.end) * rate) + shift;
    moved.start = FrameTimeText(start, rate);
    moved.end = FrameTimeText(end, rate);
    // Computed from the new texts rather than the frames, so that the duration agrees with the
    // start and end as written.
    moved.duration = FormatSegmentDuration(ReadDecimalNumber(moved.start), ReadDecimalNumber(moved.end));
    return moved;
}

void ShiftTracking(TRACKINGSELECTION& t, int64_t shift)
{
    // The four indices move by one shift: minus the cut to become relative to a record, plus the
    // offset to return to the joined sound.
    t.StartIndex = int32_t(t.StartIndex + shift);
    t.EndIndex = int32_t(t.EndIndex + shift);
    t.ZRKStartSampleIndex = int32_t(t.ZRKStartSampleIndex + shift);
    t.ZRKEndSampleIndex = int32_t(t.ZRKEndSampleIndex + shift);
}

} // namespace

// Distributes the extras of a joined lesson over its records, using the start and end
// ParseLessonLimits left in them. It must run before student takes are stored, because their
// bounds count frames of a different sound. It appends, so a second call would double the entries.
void CLessonRecords::CopyLessonExtras(const LESSONEXTRAS& extras)
{
    for (const RECORD& r : m_Records) {
        const int64_t cut = r.start, end = r.end;
        // Only contours wholly inside a record are taken, as with highlights.
        for (const SEGMENTITEM& s : extras.contours)
            if (uint32_t(cut) <= uint32_t(s.StartSampleIndex) &&
                uint32_t(s.EndSampleIndex) <= uint32_t(end)) {
                SEGMENTITEM copy = s;
                copy.RecordIndex = r.item;
                copy.NbImitation = r.take;
                copy.StartSampleIndex -= int32_t(cut);
                copy.EndSampleIndex -= int32_t(cut);
                m_SegmentItems.push_back(copy);
            }
        // A mark at the end of an item belongs to no item.
        for (const SEGMENTATION& m : extras.marks)
            if (uint32_t(cut) <= uint32_t(m.position) && uint32_t(m.position) < uint32_t(end)) {
                SEGMENTATION copy = m;
                copy.value1 = r.item;
                copy.value2 = r.take;
                copy.position -= int32_t(cut);
                m_Segmentations.push_back(copy);
            }
        for (const TRACKINGSELECTION& t : extras.trackingSelections)
            if (cut <= t.StartIndex && t.EndIndex <= end) {
                TRACKINGSELECTION copy = t;
                copy.RecordIndex = r.item;
                copy.NbImitation = r.take;
                ShiftTracking(copy, -cut);
                m_TrackingSelections.push_back(copy);
            }
        // Layers belong to model items alone, and without a rate their times could not be turned
        // into frames.
        if (r.take != 0 || r.rate == 0)
            continue;
        for (int layer = 0; layer < kLayerCount; ++layer) {
            const CLayerTable& table = extras.layers[layer];
            for (int i = 0; i < table.GetSize(); ++i) {
                const TABLEITEM& t = table[i];
                // The bounds are compared as unrounded frame numbers: a segment from 1 to 2 s at
                // 22050 Hz spans 22050 to 44100 and is taken only if both lie within the record.
                const double start = ReadDecimalNumber(t.start) * r.rate;
                const double stop = ReadDecimalNumber(t.end) * r.rate;
                if (cut <= start && stop <= end)
                    m_LayerItems[size_t(layer)].push_back(
                        TABLEITEMEX{ShiftedSegment(t, -cut, r.rate), r.item, 0});
            }
        }
    }
}

// Collects what belongs to one take, with positions relative to its record. Segments of a type
// below SEGMENT_CONTOUR0 are left out; SegmentsOf returns those as well. Layers are filled for
// take 0 only.
void CLessonRecords::ExtrasOf(int item, int take, LESSONEXTRAS& out) const
{
    out = LESSONEXTRAS{};
    for (const SEGMENTITEM& s : m_SegmentItems)
        if (Tagged(s.RecordIndex, s.NbImitation, item, take) && s.Type >= SEGMENT_CONTOUR0)
            out.contours.push_back(s);
    for (const SEGMENTATION& m : m_Segmentations)
        if (Tagged(m.value1, m.value2, item, take))
            out.marks.push_back(m);
    for (const TRACKINGSELECTION& t : m_TrackingSelections)
        if (Tagged(t.RecordIndex, t.NbImitation, item, take))
            out.trackingSelections.push_back(t);
    if (take != 0)
        return;
    for (int layer = 0; layer < kLayerCount; ++layer)
        for (const TABLEITEMEX& t : m_LayerItems[size_t(layer)])
            if (t.itemNumber == item)
                out.layers[layer].Add(t.item);
}

// Shifts the extras to their place in the sound BuildJoinedLesson makes. Call both with the same
// textLesson and unchanged records: that flag changes the pauses and thereby each later offset.
void CLessonRecords::JoinedExtras(bool textLesson, LESSONEXTRAS& out) const
{
    out = LESSONEXTRAS{};
    std::vector<const RECORD*> order;
    for (const RECORD& r : m_Records)
        order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const RECORD* a, const RECORD* b) { return SortKey(*a) < SortKey(*b); });
    int64_t offset = 0;
    for (const RECORD* r : order) {
        const int64_t frameBytes = int64_t(r->bytesPerSample) * r->channels;
        // The test avoids a division by zero for a record without a format.
        const int64_t frames = frameBytes ? int64_t(r->sound.size()) / frameBytes : 0;
        for (const SEGMENTITEM& s : m_SegmentItems)
            if (Tagged(s.RecordIndex, s.NbImitation, r->item, r->take)) {
                SEGMENTITEM moved = s;
                moved.StartSampleIndex += int32_t(offset);
                moved.EndSampleIndex += int32_t(offset);
                // Contours and a morphed take's synthesis segments: the lesson keeps how each take
                // was morphed, and reading it back tags them to their take again.
                out.contours.push_back(moved);
            }
        for (const SEGMENTATION& m : m_Segmentations)
            if (Tagged(m.value1, m.value2, r->item, r->take)) {
                SEGMENTATION moved = m;
                moved.position += int32_t(offset);
                out.marks.push_back(moved);
            }
        for (const TRACKINGSELECTION& t : m_TrackingSelections)
            if (Tagged(t.RecordIndex, t.NbImitation, r->item, r->take)) {
                TRACKINGSELECTION moved = t;
                ShiftTracking(moved, offset);
                out.trackingSelections.push_back(moved);
            }
        // Layers 0..3 are rebuilt from the model items' segments at their place in the joined sound.
        if (r->take == 0)
            for (int layer = 0; layer < 4; ++layer)
                for (const TABLEITEMEX& t : m_LayerItems[size_t(layer)])
                    if (t.itemNumber == r->item)
                        out.layers[layer].Add(ShiftedSegment(t.item, offset, r->rate));
        // The next record starts behind this one's sound and pause: 1000 frames and a pause of 200
        // move a mark at 50 in the second record to 1250.
        offset += frames + PauseOf(*r, textLesson);
    }
}
