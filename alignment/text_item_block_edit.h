#pragma once
// The text items follow a block edit of the samples (see CBlockEditFollowers).
#include "app/block_edit_shift.h"

// Moves each text item's sample with the sound under it; returns how to put them back.
CBlockEditFollowers::Undo ShiftTextItemsWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift);
