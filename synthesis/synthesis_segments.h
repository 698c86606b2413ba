#pragma once
// What the Synthesis page keeps of its parameter segments: the segment list (types 0 to 9), its own
// segmentation marks and the colours of the ten parameter-segment types.
#include <array>
#include <vector>

#include "annotation/segment_item.h"
#include "layers/boundary_marks.h"

constexpr int kSynthesisSegmentTypes = 10;

struct SYNTHESISSEGMENTS {
    std::vector<SEGMENTITEM> segments;
    std::vector<SEGMENTATION> marks;
    // FZero, FZeroRel, Intensity, Time, TimeAbs, Pause, Formant1 to Formant4.
    std::array<COLORREF, kSynthesisSegmentTypes> colors{0x0000FF, 0xFF0000, 0x00A000, 0x800080, 0x008080,
                                                        0x808080, 0x0080FF, 0xFF0080, 0x8000FF, 0x408000};
    bool operator==(const SYNTHESISSEGMENTS&) const = default;
};
