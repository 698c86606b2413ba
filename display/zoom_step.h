#pragma once
// One step of the View menu's Zoom in and Zoom out: a step the eye sees at any zoom, half or twice
// the stretch shown, rather than a fixed slice of the sound's length (which is one per cent of a
// short sound and more than the whole view when zoomed in on a long one).
#include <cstdint>

// The shown width (samples) after one zoom step: direction > 0 halves it, direction < 0 doubles it,
// 0 leaves it. The result stays between `narrowest` and `widest`; a width already outside them is
// not moved further out.
uint32_t ZoomStepWidth(uint32_t shown, int direction, uint32_t narrowest, uint32_t widest);
