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
        {3000, 0, 10000, true, 3000, 6000},  // a mark at the sample starts the stretch
        {500, 0, 10000, true, 0, 1000},      // before the first mark: from the shown start
        {9500, 0, 10000, true, 9000, 10000}, // after the last: to the shown end
        {4000, 3500, 5000, true, 3500, 5000}, // marks off the shown range do not count
        {100, 200, 200, false, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        uint32_t b = 0, e = 0;
        EXPECT_EQ(MarkIntervalAround(marks, c.sample, c.shownBegin, c.shownEnd, b, e), c.found);
        EXPECT_EQ(b, c.begin);
        EXPECT_EQ(e, c.end);
    }
}
