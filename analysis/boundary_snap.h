#pragma once
// Boundary snapping: from a sample position, a window of samples slides backward or forward until
// the mean absolute amplitude in it falls below a threshold; the boundary then moves into that
// quiet window.
#include <cstdint>
#include <optional>

#include "analysis/frame_engine.h"

// The snapped position, or no value ("no snap": the boundary stays where it is) when no window of
// the search is quiet enough or the window length is 0.
//
// view: the channel read (8-bit samples count as (byte - 128) x 256). direction < 1 searches
// backward, >= 1 forward; its size also bounds the search near the end: when position + window +
// direction falls outside [0, frames) the position itself is returned. Each tested window lies one
// sample further in the search direction than the one before; the first tested window is one sample
// beyond the window at the position. A quiet backward window [e - window, e) gives
// e + 1 - window/2, a quiet forward window [s, s + window) gives s + window/2.
std::optional<uint32_t> SnapBoundary(const PcmChannelView& view, uint32_t position, int direction,
                                     uint32_t window, double threshold);
