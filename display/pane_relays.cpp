/*
 * Chooses the creation step for a segment command from the active page and keys; the caller has to
 * keep the returned creating value and pass it to the next call.
 */
#include "display/pane_relays.h"

CreationStep SegmentCreationStep(int command, bool synthesisActive, bool annotationActive, bool ctrl,
                                 bool contourMode, int creating)
{
    const CreationStep unchanged{CreationAction::None, creating};
    if (ctrl)
        return unchanged;
    const bool synthesis = synthesisActive;
    const bool annotation = !synthesis && annotationActive && contourMode;
    if (!synthesis && !annotation)
        return unchanged;
    switch (command) {
    case ID_SEGMENT_BEGIN:
    case ID_SEGMENT_CONTINUE:
        if (creating == 0)
            return {synthesis ? CreationAction::StartSegment : CreationAction::StartContour, 1};
        return {synthesis ? CreationAction::ContinueSegment : CreationAction::AppendContour, creating};
    case ID_SEGMENT_END:
        // End does not look at creating, so a relay can receive a commit or finish with nothing
        // started.
        return {synthesis ? CreationAction::CommitSegment : CreationAction::FinishContour, 0};
    default:
        return unchanged;
    }
}
