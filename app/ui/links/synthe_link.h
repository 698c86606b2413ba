#pragma once
// What the Synthesis page offers other parts of the program: each document's parameter segments,
// synthesis marks and synthesis curves, the colours of the segment types, and the morphing choices.
// Everything that describes one document takes that document: a pane or a data file of a window that
// is not in front reads its own document's, never the front window's.
#include <array>
#include <vector>

#include "synthesis/synthesis_curves.h"
#include "synthesis/synthesis_segments.h"

class CQuavelonDoc;
class CSplitFrame;

class ISynthePageLink {
public:
    virtual ~ISynthePageLink() = default;
    // The synthesis segments of doc, drawn over its pane after the contours while the page is in
    // front; null while the page is away (the segments wait with the page).
    virtual const std::vector<SEGMENTITEM>* SynthesisSegmentItems(const CQuavelonDoc& doc) const = 0;
    // The parameter segments and synthesis marks of doc, whichever window is in front. The colours
    // in the record are the page's (SegmentColours); change them there.
    virtual SYNTHESISSEGMENTS& SynthesisSegments(CQuavelonDoc& doc) = 0;
    // The colours of the ten segment types, the same for every document.
    virtual std::array<COLORREF, kSynthesisSegmentTypes>& SegmentColours() = 0;
    // The synthesis curves of doc's last overlap-add resynthesis (target Fo, target intensity, local
    // rate and pause per analysis frame), drawn over its pane whichever page is in front; null when
    // there are none.
    virtual const SYNTHESISCURVES* SynthesisCurves(const CQuavelonDoc& doc) const { return nullptr; }
    // Every overlap-add resynthesis of doc (the Play and Align pages' playbacks too) leaves here the
    // targets it wrote, which become doc's synthesis curves.
    virtual void SetSynthesisCurves(CQuavelonDoc& doc, SYNTHESISCURVES curves) {}
    // The page's Fo range transform (centre in Hz, range in percent), which every overlap-add
    // resynthesis reads.
    virtual void FZeroRange(int& centre, int& rangePercent) const {}
    // The mean Fo (Hz) of the columns the frame drawer just drew, shown in the page's "Aver. F0"
    // field and kept as the centre of its Fo range transform.
    virtual void ShowMeanFZero(int hz) {}
    // The page's Synthe command run on doc: the analysis pane's selection (else the shown range)
    // resynthesised at the page's speed, by its method and with its Fo range, the page's parameter
    // segments and `targets` (further segments of types 0 to 9) applied together.
    virtual void PlaySynthesized(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets) {}
    // Forgets the chosen morphing source and target windows.
    virtual void ForgetMorphWindows() = 0;
    // The chosen morphing source (source true) or target window, null when none; and choosing one (the
    // language lab names its model and student windows).
    virtual CSplitFrame* MorphWindow(bool source) const { return nullptr; }
    virtual void SetMorphWindow(bool source, CSplitFrame* frame) {}
    // While the page is in front doc's segmentation marks are the synthesis marks and its own marks
    // wait here; null when doc holds its own marks.
    virtual std::vector<SEGMENTATION>* DocumentOwnMarks(CQuavelonDoc& doc) { return nullptr; }
    // The segment buttons' mode: 0 none, 1 Create, 2 Edit.
    virtual void SetEditMode(int mode) {}
    // Another window comes in front for segment editing: a drag under way on the active pane ends,
    // its drag indices are cleared and the type buttons refresh.
    virtual void PrepareForWindow() {}
};
