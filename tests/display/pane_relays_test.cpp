// The creation steps the analysis pane relays to the Synthesis and Annotation pages.
#include <gtest/gtest.h>

#include <vector>

#include "display/pane_relays.h"

namespace {
// Drives SegmentCreationStep, which turns a menu command, the page in front, the Ctrl key and the
// current Creating value into an action and the next Creating value. The step keeps no state of
// its own, so RunCommands feeds each returned value into the next call, as a caller must. The
// tables then check both the actions and the value left at the end, because a wrong value only
// shows in the command that follows.
struct Press {
    int command;
    CreationAction expected;
};
enum Page { Synthesis, Annotation, AnnotationWithoutContours, Other };

// Feeds a run of commands through the step from Creating 0, as the pane keeps it.
std::vector<CreationAction> RunCommands(Page page, bool ctrl, const std::vector<int>& commands, int* creatingOut)
{
    int creating = 0;
    std::vector<CreationAction> actions;
    for (int command : commands) {
        // AnnotationWithoutContours raises the annotation flag but leaves the fifth argument
        // false; that pair is what separates it from Annotation, and its expected run is all None.
        const CreationStep step = SegmentCreationStep(command, page == Synthesis,
                                                      page == Annotation || page == AnnotationWithoutContours,
                                                      ctrl, page == Annotation, creating);
        creating = step.creating;
        actions.push_back(step.action);
    }
    *creatingOut = creating;
    return actions;
}
} // namespace

TEST(SegmentCreation, BeginContinuesUntilEndThenStartsAgain)
{
    using A = CreationAction;
    // The second BEGIN arrives with Creating at 1, so it must continue; the last one follows END
    // and must start afresh, which leaves Creating at 1.
    const std::vector<int> run = {ID_SEGMENT_BEGIN, ID_SEGMENT_BEGIN, ID_SEGMENT_CONTINUE, ID_SEGMENT_END,
                                  ID_SEGMENT_BEGIN};
    struct Case {
        Page page;
        bool ctrl;
        std::vector<A> expected;
        int creatingAfter;
    } cases[] = {
        {Synthesis, false, {A::StartSegment, A::ContinueSegment, A::ContinueSegment, A::CommitSegment, A::StartSegment}, 1},
        {Annotation, false, {A::StartContour, A::AppendContour, A::AppendContour, A::FinishContour, A::StartContour}, 1},
        {Synthesis, true, {A::None, A::None, A::None, A::None, A::None}, 0},
        {Annotation, true, {A::None, A::None, A::None, A::None, A::None}, 0},
        {AnnotationWithoutContours, false, {A::None, A::None, A::None, A::None, A::None}, 0},
        {Other, false, {A::None, A::None, A::None, A::None, A::None}, 0},
    };
    for (const Case& c : cases) {
        int creating = -1;
        EXPECT_EQ(RunCommands(c.page, c.ctrl, run, &creating), c.expected) << "page " << c.page << " ctrl " << c.ctrl;
        EXPECT_EQ(creating, c.creatingAfter) << "page " << c.page << " ctrl " << c.ctrl;
    }
}

TEST(SegmentCreation, EndWithoutBeginCommitsAndLeavesNothingInProgress)
{
    int creating = 0;
    // BEGIN after the stray END tells the two states apart: it gives StartSegment from 0 but would
    // give ContinueSegment had END left 1.
    const auto actions = RunCommands(Synthesis, false, {ID_SEGMENT_END, ID_SEGMENT_BEGIN}, &creating);
    EXPECT_EQ(actions, (std::vector<CreationAction>{CreationAction::CommitSegment, CreationAction::StartSegment}));
    EXPECT_EQ(creating, 1);
}

TEST(SegmentCreation, CtrlOrAnotherCommandKeepsTheState)
{
    for (bool ctrl : {true, false}) {
        const CreationStep step = SegmentCreationStep(ctrl ? ID_SEGMENT_END : 57643, true, false, ctrl, false, 1);
        EXPECT_EQ(step.action, CreationAction::None);
        EXPECT_EQ(step.creating, 1) << "an ignored command must not end a segment in progress";
    }
}
