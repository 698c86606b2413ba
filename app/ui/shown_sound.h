#pragma once
// The sound a window shows, as the transfers between two windows align it: its first channel over
// the shown range of its analysis pane (the whole sound when nothing narrower is shown).
#include "synthesis/dtw_transfer.h"

class CSplitFrame;

DTWSOUND ShownSound(CSplitFrame& frame);
