#pragma once
// The Fo ranges follow a block edit of the samples (see CBlockEditFollowers).
#include "app/block_edit_shift.h"

// Moves the start and end samples of every Fo range (and the language lab's copy of them) with the
// sound; returns how to put them back.
CBlockEditFollowers::Undo ShiftTrackingSelectionsWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift);
