#pragma once
// A per-range Fo setting from a rectangle drawn on the spectrogram: the rectangle's time span and
// frequency band become a new analysis parameter record of the sound buffer, with the method of
// the Fo page's method tab.
#include <cstdint>

class CAudioBufferFo;

struct TrackingRect {
    uint32_t begin = 0, end = 0;          // samples
    uint32_t lowFrequency = 0, highFrequency = 0; // Hz
};

// Appends to the buffer's per-range records a copy of its current analysis settings over the
// rectangle, numbered last, with the method (0..7), which also becomes the method of the range
// being edited. Method 2 ("Harmonic selection"): the rectangle's band is the harmonic band, the
// frame-size fields take the buffer's frame size and the buffer's frame order follows it. Method 7
// ("Fo Preset"): the record takes the preset kind. The span and band are ordered, so a rectangle
// drawn from right to left or from the bottom up gives the same record. Any other method adds
// nothing. Returns the rank of the new record, 0 when nothing was added.
int AddTrackingSelectionFromRect(CAudioBufferFo& buffer, TrackingRect rect, int method, int presetKind);
