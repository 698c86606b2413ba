#pragma once
// What the analysis pane hands on to the active tool page: the segment-creation commands Begin,
// Continue and End (keys B and N), the release of the right button and the contours' undo. The
// pane decides from the active page and the keys which step applies; a page that takes the steps
// implements IPaneToolRelay.
#include <cstdint>

enum PaneCreationCommand : int {
    ID_SEGMENT_BEGIN = 32825,
    ID_SEGMENT_CONTINUE = 32826, // the same as Begin
    ID_SEGMENT_END = 32827,
};

enum class CreationAction {
    None,
    StartSegment,    // Synthesis page: a new segment at the cursor
    ContinueSegment, // Synthesis page: the current segment goes on to the cursor
    CommitSegment,   // Synthesis page: the last segment is committed
    StartContour,    // Annotation page: a typed contour starts at the cursor
    AppendContour,   // Annotation page: a contour is appended at the cursor
    FinishContour,   // Annotation page: the last contour is finished
};

struct CreationStep {
    CreationAction action = CreationAction::None;
    int creating = 0; // the pane's Creating state after the step
};

// The step of a creation command. Begin and Continue start (creating 0) or continue (creating 1);
// End commits and clears creating. The Synthesis page acts with Ctrl up; else the Annotation page
// acts with Ctrl up while the Fo page's contour mode is on; otherwise nothing changes.
CreationStep SegmentCreationStep(int command, bool synthesisActive, bool annotationActive, bool ctrl,
                                 bool contourMode, int creating);

// The relays a tool page takes from the analysis pane.
class IPaneToolRelay {
public:
    virtual ~IPaneToolRelay() = default;
    // A creation step at the pane's cursor sample.
    virtual void OnCreationAction(CreationAction action, uint32_t cursorSample) = 0;
    // The Fo page's contour mode, as the Annotation page sees it.
    virtual bool ContourMode() const { return false; }
    // The right button went up over the pane: the page ends its edit (the Text page deletes its
    // selected text item, the Annotation page re-measures the dragged contours).
    virtual void OnPaneRightButtonUp() {}
    // The contours go back to their undo copy.
    virtual void UndoContours() {}
};
