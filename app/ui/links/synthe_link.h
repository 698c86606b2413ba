#pragma once
// What the Synthesis page offers the analysis pane.
#include <vector>

struct SEGMENTITEM;

class ISynthePageLink {
public:
    virtual ~ISynthePageLink() = default;
    // The synthesis segments, drawn over the pane after the contours.
    virtual const std::vector<SEGMENTITEM>* SynthesisSegmentItems() const = 0;
};
