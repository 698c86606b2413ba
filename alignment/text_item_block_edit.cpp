/*
 * Moves the text items' sample positions along with a block edit and hands back an undo, which is
 * empty when nothing moved.
 */
#include "alignment/text_item_block_edit.h"

#include "app/audio_buffer.h"

CBlockEditFollowers::Undo ShiftTextItemsWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift)
{
    std::vector<TEXTITEM> before = audio.m_textItems;
    bool moved = false;
    for (TEXTITEM& item : audio.m_textItems) {
        const int32_t at = shift.MapSample(item.SampleIndex);
        moved = moved || at != item.SampleIndex;
        item.SampleIndex = at;
    }
    if (!moved)
        return {};
    // The undo keeps this pointer, so the buffer must outlive it.
    CAudioBuffer* a = &audio;
    return [a, before = std::move(before)] { a->m_textItems = before; };
}
