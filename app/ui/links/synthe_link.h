#pragma once
// What the Synthesis page offers other parts of the program: its parameter segments and the morphing
// choices.
#include <vector>

#include "synthesis/synthesis_segments.h"

class CSplitFrame;

class ISynthePageLink {
public:
    virtual ~ISynthePageLink() = default;
    // The synthesis segments, drawn over the pane after the contours.
    virtual const std::vector<SEGMENTITEM>* SynthesisSegmentItems() const = 0;
    // The parameter segments, their marks and the colours of the segment types.
    virtual SYNTHESISSEGMENTS& SynthesisSegments() = 0;
    // Forgets the chosen morphing source and target windows.
    virtual void ForgetMorphWindows() = 0;
    // The chosen morphing source (source true) or target window, null when none; and choosing one (the
    // language lab names its model and student windows).
    virtual CSplitFrame* MorphWindow(bool source) const { return nullptr; }
    virtual void SetMorphWindow(bool source, CSplitFrame* frame) {}
    // While the page is in front the document's segmentation marks are the synthesis marks and the
    // document's own marks wait here; null when the document holds its own marks.
    virtual std::vector<SEGMENTATION>* DocumentOwnMarks() { return nullptr; }
    // The segment buttons' mode: 0 none, 1 Create, 2 Edit.
    virtual void SetEditMode(int mode) {}
    // Another window comes in front for segment editing: a drag under way on the active pane ends,
    // its drag indices are cleared and the type buttons refresh.
    virtual void PrepareForWindow() {}
};
