#include <functional>
#include <gtest/gtest.h>

#include "alignment/segmentation_marks.h"

namespace {
SEGMENTATION Mark(int32_t position, int32_t layer = -1)
{
    SEGMENTATION m;
    m.position = position;
    m.layer = layer;
    return m;
}

std::vector<int32_t> Positions(const std::vector<SEGMENTATION>& marks)
{
    std::vector<int32_t> p;
    for (const SEGMENTATION& m : marks)
        p.push_back(m.position);
    return p;
}
} // namespace

TEST(SegmentationMarks, AddKeepsTheMarksSortedAndGivesTheNewIndex)
{
    struct Case {
        int32_t position;
        int index;
    };
    // Each mark goes in after those at or before its position.
    const Case cases[] = {{500, 0}, {100, 0}, {900, 2}, {500, 2}, {0, 0}};
    std::vector<SEGMENTATION> marks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        SEGMENTATION m = Mark(c.position);
        m.value1 = c.position + 1; // tells the two marks at 500 apart
        const int index = AddSegmentationMark(marks, m);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(marks[size_t(index)].value1, c.position + 1);
    }
    EXPECT_EQ(Positions(marks), (std::vector<int32_t>{0, 100, 500, 500, 900}));
    // Positions are sample indexes: one past 2^31 sorts after the others.
    EXPECT_EQ(AddSegmentationMark(marks, Mark(int32_t(0x80000000u))), 5);
    EXPECT_EQ(AddSegmentationMark(marks, Mark(1000)), 5);
}

TEST(SegmentationMarks, OnlyFreeMarksAreDeleted)
{
    std::vector<SEGMENTATION> marks = {Mark(100), Mark(200, 3), Mark(300)};
    EXPECT_FALSE(DeleteFreeSegmentationMark(marks, -1));
    EXPECT_FALSE(DeleteFreeSegmentationMark(marks, 3));
    EXPECT_FALSE(DeleteFreeSegmentationMark(marks, 1)); // bound to layer 3
    EXPECT_EQ(marks.size(), 3u);
    EXPECT_TRUE(DeleteFreeSegmentationMark(marks, 2));
    EXPECT_TRUE(DeleteFreeSegmentationMark(marks, 0));
    EXPECT_EQ(Positions(marks), (std::vector<int32_t>{200}));
}

TEST(SegmentationMarks, ADraggedMarkStaysBetweenItsNeighbours)
{
    struct Case {
        int index;
        uint32_t to;
        int64_t result;
    };
    const Case cases[] = {
        {1, 250, 250},   // free to move between 100 and 400
        {1, 50, 101},    // stops one sample after the mark before
        {1, 4000, 399},  // and one before the mark after
        {0, 0, 0},       // the first mark may reach the start
        {2, 9000, 999},  // the last one the sound's last frame
        {3, 10, -1},     // no such mark
        {-1, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " to " << c.to);
        std::vector<SEGMENTATION> marks = {Mark(100), Mark(200), Mark(400)};
        EXPECT_EQ(DragSegmentationMark(marks, c.index, c.to, 1000), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(marks[size_t(c.index)].position, c.result);
        }
    }
    // Neighbours one sample apart leave no room: the mark does not move.
    std::vector<SEGMENTATION> tight = {Mark(100), Mark(101), Mark(102)};
    EXPECT_EQ(DragSegmentationMark(tight, 1, 500, 1000), 101);
}

TEST(SegmentationMarks, TheIntervalAroundASampleEndsAtTheMarksOrTheShownRange)
{
    const std::vector<SEGMENTATION> marks = {Mark(1000), Mark(3000), Mark(6000), Mark(9000)};
    struct Case {
        uint32_t sample, shownBegin, shownEnd;
        bool found;
        uint32_t begin, end;
    };
    const Case cases[] = {
        {4000, 0, 10000, true, 3000, 6000},
        {3000, 0, 10000, true, 1000, 3000},   // a sample on a mark belongs to the stretch ending there
        {3001, 0, 10000, true, 3000, 6000},
        {500, 0, 10000, true, 0, 1000},       // before the first mark: from the shown start
        {1000, 0, 10000, true, 0, 1000},
        {9500, 0, 10000, true, 9000, 10000},  // after the last: to the shown end
        {4000, 3500, 5000, true, 3000, 6000}, // between two marks the shown range does not matter
        {500, 600, 10000, false, 0, 0},       // left of the shown start and of every mark
        {9500, 0, 9200, false, 0, 0},         // right of the shown end and of every mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        uint32_t b = 0, e = 0;
        EXPECT_EQ(MarkIntervalAround(marks, c.sample, c.shownBegin, c.shownEnd, b, e), c.found);
        EXPECT_EQ(b, c.begin);
        EXPECT_EQ(e, c.end);
    }
}

TEST(SegmentationMarks, NoMarksPlayNothing)
{
    uint32_t b = 1, e = 1;
    EXPECT_FALSE(MarkIntervalAround({}, 500, 0, 1000, b, e));
}

TEST(SegmentationMarks, ClearingKeepsWhatEachCommandKeeps)
{
    const std::vector<SEGMENTATION> marks = {Mark(100), Mark(200, 3), Mark(300), Mark(400, 0), Mark(500)};
    struct Case {
        const char* name;
        std::function<size_t(std::vector<SEGMENTATION>&)> clear;
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        {"all, free kept", [](auto& m) { return ClearSegmentationMarks(m, true); }, {100, 300, 500}},
        {"all with Ctrl", [](auto& m) { return ClearSegmentationMarks(m, false); }, {}},
        {"free only", [](auto& m) { return ClearFreeSegmentationMarks(m); }, {200, 400}},
        // The shown range (200, 400]: its start excluded, its end included.
        {"screen", [](auto& m) { return ClearSegmentationMarksInRange(m, 200, 400); }, {100, 200, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SEGMENTATION> m = marks;
        EXPECT_EQ(c.clear(m), marks.size() - c.left.size());
        EXPECT_EQ(Positions(m), c.left);
    }
}

TEST(SegmentationMarks, TheMarkNearAPositionIsTheFirstWithinNineSamples)
{
    const std::vector<SEGMENTATION> marks = {Mark(100), Mark(105), Mark(300)};
    EXPECT_EQ(MarkNear(marks, 106), 0); // the older mark comes first in position order
    EXPECT_EQ(MarkNear(marks, 110), 1);
    EXPECT_EQ(MarkNear(marks, 291), 2);
    EXPECT_EQ(MarkNear(marks, 290), -1);
    EXPECT_EQ(MarkNear({}, 0), -1);
}

TEST(RegularMarkers, BoundariesEveryStepNoneAtTheEnds)
{
    struct Case {
        uint64_t frames;
        uint32_t rate;
        int stepMs;
        bool ok;
        std::vector<int64_t> expected; // empty: only the count is checked
        size_t count;
    };
    const Case cases[] = {
        // 100 ms on one second: 100 .. 900 ms, two samples late.
        {22050, 22050, 100, true, {2207, 4412, 6617, 8822, 11027, 13232, 15437, 17642, 19847}, 9},
        {16000, 16000, 250, true, {4002, 8002, 12002}, 3},
        {16000, 16000, 1000, true, {}, 0}, // one step covers the sound
        {1000, 16000, 100, true, {}, 0},   // shorter than a step
        {16000, 16000, 0, false, {}, 0},
        {16000, 16000, 4, false, {}, 0},
        {16000, 16000, 1001, false, {}, 0},
        {16000, 16000, -100, false, {}, 0},
        {16000, 0, 100, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate << ", " << c.stepMs << " ms");
        std::vector<int64_t> positions = {7};
        EXPECT_EQ(RegularMarkerPositions(c.frames, c.rate, c.stepMs, positions), c.ok);
        EXPECT_EQ(positions.size(), c.count);
        if (!c.expected.empty()) {
            EXPECT_EQ(positions, c.expected);
        }
    }
}

TEST(RegularMarkers, ALongSoundDoesNotOverflow)
{
    // Three hours at 192 kHz: the positions pass 2^31, and i x rate x step passes 2^40.
    const uint32_t rate = 192000;
    const uint64_t frames = uint64_t(rate) * 3 * 3600;
    std::vector<int64_t> positions;
    ASSERT_TRUE(RegularMarkerPositions(frames, rate, 1000, positions));
    ASSERT_EQ(positions.size(), 3u * 3600 - 1);
    EXPECT_EQ(positions.back(), int64_t(rate) * (3 * 3600 - 1) + 2);
    for (size_t i = 1; i < positions.size(); ++i)
        ASSERT_EQ(positions[i] - positions[i - 1], int64_t(rate));
}

TEST(PauseShare, WholePercentOfTheWindowAskedFor)
{
    // Frames: pause, speech, pause, pause, noise, pause.
    const std::vector<int32_t> types = {0, 1, 0, 0, 2, 0};
    struct Case {
        int64_t first, count;
        int percent;
    };
    const Case cases[] = {
        {0, 6, 66}, // 4 of 6, truncated
        {0, 2, 50}, {2, 2, 100}, {1, 1, 0},
        {4, 1, 0},  {4, 4, 25},               // two frames past the end count as not pause
        {0, 0, 0},  {3, -2, 0},  {-2, 4, 25}, // before the start: only frames 0 and 1 exist
        {10, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.count);
        EXPECT_EQ(PauseFramePercentage(types, c.first, c.count), c.percent);
    }
    EXPECT_EQ(PauseFramePercentage({}, 0, 5), 0);
}
