#pragma once
// The layers follow a block edit of the samples (see CBlockEditFollowers).
#include "app/block_edit_shift.h"

// Moves the times of the 96 live layers and the boundary marks with the samples
// (CAudioBufferLayers::ShiftLayersAfterBlockEdit). The layers' undo is the undo bank the edit filled;
// the marks as they were are returned.
CBlockEditFollowers::Undo ShiftLayersWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift);
