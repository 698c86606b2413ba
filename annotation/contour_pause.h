#pragma once
// Where the next quiet stretch begins after a contour: the classifier's pause test.
#include <cstdint>

class CAudioBufferFrames;

// The mean amplitude below which a window counts as quiet when no layer pane gives its block
// threshold (the threshold a layer pane starts with).
constexpr unsigned kQuietThreshold = 200;

// From `position`, a window of `window` samples slides forward over the first channel; the centre
// of the first window whose mean absolute amplitude is below `threshold`, 0 when the search of
// `search` samples finds none, the position itself when position + window + search reaches the end
// of the sound.
uint32_t QuietWindowAfter(const CAudioBufferFrames& buffer, uint32_t position, uint32_t search,
                          uint32_t window, unsigned threshold);
