#pragma once
// The lower pane's shown range set exactly, for pages that give back a range they saved.
#include <cstdint>

class CWaveView;

// Shows exactly `width` samples from `first` (both held within the sound) in the lower pane, without
// the margins and zoom steps of CWaveView::SetDisplayRange, and repaints both panes.
void ShowExactLowerRange(CWaveView* layer, uint32_t first, uint32_t width);
