#pragma once
// The highlights and contours follow a block edit of the samples (see CBlockEditFollowers).
#include "app/block_edit_shift.h"

// Moves the highlights (sample indexes, and their time texts in the form they had), the lesson
// limits taken from them, the contours and the contours' undo copy with the samples; returns how to
// put them back.
CBlockEditFollowers::Undo ShiftAnnotationsWithSamples(CAudioBuffer& audio, const CBlockEditShift& shift);
