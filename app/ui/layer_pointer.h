#pragma once
// Where the pointer stands in the layer pane's wave strip, as the pages that follow it there read it.
#include <cstdint>

class CWaveView;
struct PaneMouseEvent;

// The sample under the pointer (from the shown range; on a mirrored axis measured from the strip's
// right edge) and, for a stereo sound, the channel of the half it is in: 3 pixels either side of the
// middle keep `channel` as it was; a mono sound gives channel 0. False when the strip has no width.
bool LayerPointerSample(const CWaveView& view, const PaneMouseEvent& event, int channels, int64_t& sample,
                        int& channel);
