#pragma once
// What other subsystems ask of the Synthesis page (synthesis/ui/page_synthe.h): its parameter
// segments and the morphing choices.
#include "synthesis/synthesis_segments.h"

class ISynthePageLink {
public:
    virtual ~ISynthePageLink() = default;
    // The parameter segments, their marks and the colours of the segment types.
    virtual SYNTHESISSEGMENTS& SynthesisSegments() = 0;
    // Forgets the chosen morphing source and target windows.
    virtual void ForgetMorphWindows() = 0;
};
