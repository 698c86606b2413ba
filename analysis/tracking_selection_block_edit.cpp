/*
 * Maps the four sample positions of each range through the shift in place, keeping a copy of the
 * whole list for undo.
 */
#include "analysis/tracking_selection_block_edit.h"

#include "app/audio_buffer.h"

CBlockEditFollowers::Undo ShiftTrackingSelectionsWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift)
{
    std::vector<TRACKINGSELECTION> before = audio.m_trackingSelections;
    bool moved = false;
    const auto follow = [&](int32_t& position) {
        const int32_t at = shift.MapSample(position);
        moved = moved || at != position;
        position = at;
    };
    for (TRACKINGSELECTION& range : audio.m_trackingSelections) {
        follow(range.StartIndex);
        follow(range.EndIndex);
        follow(range.ZRKStartSampleIndex);
        follow(range.ZRKEndSampleIndex);
    }
    // An empty undo tells that no position changed.
    if (!moved)
        return {};
    CAudioBuffer* a = &audio;
    // The undo holds a plain pointer, so the buffer must outlive it.
    return [a, before = std::move(before)] { a->m_trackingSelections = before; };
}
