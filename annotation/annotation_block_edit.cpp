/*
 * Moves annotation positions along with a block edit of the samples and hands back a closure that
 * restores them. ShiftAnnotationsWithSamples snapshots the four annotation vectors with Keep, maps
 * their start and end indexes through MapSample, then compares a second snapshot with the first.
 * The first snapshot must precede the shifting, since it is both the test for a change and the
 * state the undo writes back.
 */
#include "annotation/annotation_block_edit.h"

#include "annotation/highlight_list.h"
#include "app/audio_buffer.h"

namespace {

// A highlight's time text written again for its new index, in the form it had (with or without the
// unit); an empty text stays empty.
QString MovedTimeText(const QString& old, int32_t index, uint32_t rate)
{
    if (old.isEmpty())
        return old;
    return old.trimmed().endsWith(u's') ? FormatHighlightTime(uint32_t(index), rate)
                                        : FormatHighlightTimeNoUnit(uint32_t(index), rate);
}

// Each end is tested alone, so a time text is rewritten only when its own index moved; an unmoved
// end keeps its text exactly as it was.
void ShiftHighlights(std::vector<HIGHLIGHT>& highlights, const CBlockEditShift& shift)
{
    for (HIGHLIGHT& h : highlights) {
        const int32_t start = shift.MapSample(h.StartIndex);
        const int32_t end = shift.MapSample(h.EndIndex);
        if (start != h.StartIndex) {
            h.StartIndex = start;
            h.StartTime = MovedTimeText(h.StartTime, start, shift.rate);
        }
        if (end != h.EndIndex) {
            h.EndIndex = end;
            h.EndTime = MovedTimeText(h.EndTime, end, shift.rate);
        }
    }
}

void ShiftSegmentItems(std::vector<SEGMENTITEM>& items, const CBlockEditShift& shift)
{
    for (SEGMENTITEM& item : items) {
        item.StartSampleIndex = shift.MapSample(item.StartSampleIndex);
        item.EndSampleIndex = shift.MapSample(item.EndSampleIndex);
    }
}

struct AnnotationsKept {
    std::vector<HIGHLIGHT> highlights, limits;
    std::vector<SEGMENTITEM> contours, contourUndo;
    bool operator==(const AnnotationsKept&) const = default;
};

AnnotationsKept Keep(const CAudioBuffer& audio)
{
    return {audio.m_highlights, audio.m_limitHighlights, audio.m_contours, audio.m_contourUndo};
}

} // namespace

CBlockEditFollowers::Undo ShiftAnnotationsWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift)
{
    AnnotationsKept before = Keep(audio);
    ShiftHighlights(audio.m_highlights, shift);
    ShiftHighlights(audio.m_limitHighlights, shift);
    ShiftSegmentItems(audio.m_contours, shift);
    ShiftSegmentItems(audio.m_contourUndo, shift);
    // An edit that moved nothing yields an empty undo.
    if (Keep(audio) == before)
        return {};
    // The undo holds a plain pointer, so the buffer must outlive it. The saved vectors are copied
    // back, not moved out, so it can run more than once.
    CAudioBuffer* a = &audio;
    return [a, before = std::move(before)] {
        a->m_highlights = before.highlights;
        a->m_limitHighlights = before.limits;
        a->m_contours = before.contours;
        a->m_contourUndo = before.contourUndo;
    };
}
