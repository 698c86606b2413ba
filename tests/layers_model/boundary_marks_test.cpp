#include <gtest/gtest.h>

#include "layers/boundary_marks.h"
#include "layers/segment_numbers.h"
#include "layers/segment_rules.h"

TEST(BoundaryMarks, RebuildKeepsFreeMarksAndMergesTouchingBoundaries)
{
    // 10 000 Hz; segments 0.000-1.000 and 1.000-2.500 on layer 2; a free mark at 5000 and a bound mark
    // of layer 4.
    CLayerTable table;
    table.Add(MakeSegment(2, "a", "0.000", "1.000", "M"));
    table.Add(MakeSegment(2, "b", "1.000", "2.500", "M"));
    std::vector<SEGMENTATION> marks{{5000, 0, 0, -1, 7, 8}, {12000, 1, 0, 4, 3, 9}};
    RebuildLayerMarks(marks, table, 2, 10000);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0], (SEGMENTATION{5000, 0, 0, -1, 7, 8}));
    EXPECT_EQ(marks[1].position, 10000);
    EXPECT_EQ(marks[1].layer, 2);
    EXPECT_EQ(marks[2].position, 25000);
    EXPECT_EQ(marks[2].end, 1);
    // New marks carry the values of the old array's last mark.
    EXPECT_EQ(marks[2].value1, 3);
    EXPECT_EQ(marks[2].value2, 9);
}

TEST(BoundaryMarks, EmptyLayerLeavesOnlyFreeMarks)
{
    std::vector<SEGMENTATION> marks{{300, 1, 0, 1, 0, 0}, {100, 0, 0, -1, 0, 0}};
    RebuildLayerMarks(marks, CLayerTable(), 1, 10000);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].position, 100);
}

TEST(BoundaryMarks, RemoveTakesOnlyTheChosenKind)
{
    // Free marks at 100 and 700; marks of layers 0 and 3 between and after them.
    const std::vector<SEGMENTATION> start{
        {100, 0, 0, -1, 0, 0}, {300, 1, 0, 0, 0, 0}, {500, 0, 1, 3, 0, 0}, {700, 0, 0, -1, 0, 0}, {900, 1, 0, 0, 0, 0}};
    struct Case {
        bool bound;
        std::vector<int32_t> kept;
    };
    for (const Case& c : {Case{false, {300, 500, 900}}, Case{true, {100, 700}}}) {
        std::vector<SEGMENTATION> marks = start;
        RemoveMarks(marks, c.bound);
        std::vector<int32_t> positions;
        for (const SEGMENTATION& m : marks)
            positions.push_back(m.position);
        EXPECT_EQ(positions, c.kept) << "bound " << c.bound;
    }
}

// The segment numbers of the aligned-text window: written before each segment that a separator
// ends (after a group header, the previous separator or a line break), removed again whatever
// they were, and the same text after a second numbering.
TEST(SegmentNumbers, NumbersFollowTheSeparatorsAndComeOffAgain)
{
    struct Case {
        const char* name;
        QString text;
        bool number;
        QString expected;
    } cases[] = {
        {"a group header, two segments", QStringLiteral("*ABC: one$ two$"), true,
         QStringLiteral("*ABC: [1] one$[2]  two$")},
        {"old numbers replaced", QStringLiteral("*ABC: [7] one$[12]  two$"), true,
         QStringLiteral("*ABC: [1] one$[2]  two$")},
        {"old numbers removed, none written", QStringLiteral("*ABC: [1] one$[2]  two$"), false,
         QStringLiteral("*ABC: one$ two$")},
        {"lines without headers", QStringLiteral("one$\ntwo$"), true, QStringLiteral("[1] one$\n[2] two$")},
        {"a bracket that is no number stays", QStringLiteral("[noise] a$"), true,
         QStringLiteral("[1] [noise] a$")},
        {"words after the last separator get no number", QStringLiteral("a$ rest"), true,
         QStringLiteral("[1] a$ rest")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SEGMENTNUMBERING once = NumberAlignedSegments(c.text, u'$', c.number);
        EXPECT_EQ(once.text, c.expected);
        EXPECT_EQ(NumberAlignedSegments(once.text, u'$', c.number).text, c.expected);
        for (const auto& [at, length] : once.labels) {
            ASSERT_LE(at + length, once.text.size());
            EXPECT_EQ(once.text[at], u'[');
            EXPECT_EQ(once.text.mid(at + length - 2, 2), QStringLiteral("] "));
        }
        if (c.number)
            EXPECT_EQ(int(once.labels.size()), int(c.text.count(u'$')));
    }
}
