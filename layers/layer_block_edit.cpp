/*
 * Shifts layers and marks after a sample edit and returns a function that puts the old marks back.
 */
#include "layers/layer_block_edit.h"

#include "app/audio_buffer.h"

CBlockEditFollowers::Undo ShiftLayersWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift)
{
    std::vector<SEGMENTATION> marks = audio.SegmentationMarks;
    audio.ShiftLayersAfterBlockEdit(int32_t(shift.spanStart), int32_t(shift.spanEnd), shift.mode);
    // Unmoved marks need no undo, so the returned function is empty.
    if (audio.SegmentationMarks == marks)
        return {};
    // The function keeps this pointer, so the buffer must outlive it.
    CAudioBuffer* a = &audio;
    return [a, marks = std::move(marks)] { a->SegmentationMarks = marks; };
}
