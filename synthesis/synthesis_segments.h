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
    // FZero, FZeroRel, Intensity, Time, TimeAbs, Pause, Formant1 to Formant4 (0x00BBGGRR).
    std::array<COLORREF, kSynthesisSegmentTypes> colors{0xB4B400, 0x00FF00, 0xFF8000, 0x4080FF, 0x4080FF,
                                                        0xFD95B7, 0xD0D926, 0xB828D7, 0xFF6464, 0x0DE86A};
    bool operator==(const SYNTHESISSEGMENTS&) const = default;
};
