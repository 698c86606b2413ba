/*
 * Checks how CSegmentRules edits layer tables: splitting, overlap-checked creation, snapping,
 * shifting times after a sound edit, moving records and judging labels. Tests build small tables
 * from text times with Seg, make one call and compare the spans as strings. The fixture tests also
 * read a shared message log, because a refusal is defined by its return value together with the
 * message it leaves or does not leave. Case tables rebuild their data each round, since an
 * accepted edit changes the table.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "layers/audio_buffer_layers.h"
#include "layers/segment_rules.h"
#include "platform/message_box.h"

namespace {
TABLEITEM Seg(const char* start, const char* end, const char* text = "", const char* channel = "M")
{
    return MakeSegment(0, QString::fromUtf8(text), QString::fromUtf8(start), QString::fromUtf8(end),
                       QString::fromUtf8(channel));
}

// Keeps table order and does not sort, so a comparison also catches a segment that landed at the
// wrong index.
QStringList Spans(const CLayerTable& table)
{
    QStringList out;
    for (const TABLEITEM& item : table)
        out << item.start + QLatin1Char('-') + item.end;
    return out;
}

// The log is reached through static calls and outlives a single test; without the clearing, a
// message from one test would fail the next one that expects silence.
class SegmentRules : public ::testing::Test {
protected:
    void SetUp() override { qv::MessageLog::Clear(); }
    CLayerTable table;
};
} // namespace

TEST_F(SegmentRules, SplitCutsTheContainingSegmentAndLabelsTheFirstPiece)
{
    table.Add(Seg("0.000", "2.000", "old"));
    // Returns the index of the first piece. That piece takes the new label without its trailing
    // newline, and the remainder keeps the old label.
    EXPECT_EQ(CSegmentRules::InsertSegmentAtTime(table, 0, QStringLiteral("new\n"), QStringLiteral("0.500"),
                                                 QStringLiteral("M")),
              0);
    table.SortAndRenumber(0);
    ASSERT_EQ(table.GetSize(), 2);
    EXPECT_EQ(Spans(table), (QStringList{"0.000-0.500", "0.500-2.000"}));
    EXPECT_EQ(table[0].text, QStringLiteral("new"));
    EXPECT_EQ(table[1].text, QStringLiteral("old"));
    EXPECT_EQ(table[0].duration, QStringLiteral("0.500"));
    EXPECT_EQ(table[1].duration, QStringLiteral("1.500"));
    EXPECT_EQ(table[0].rank, 1);
    EXPECT_EQ(table[1].rank, 2);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

TEST_F(SegmentRules, SplitRefusalsAndBoundaries)
{
    struct Case {
        const char* time;
        const char* channel;
        int result;
        int size;
        bool message;
    };
    // A result of -1 does not imply a message: the too-short piece reports one, while the wrong
    // channel and the time outside the segment are refused silently. Channel "M" may split a
    // segment of channel "2".
    const Case cases[] = {
        {"0.0005", "M", -1, 1, true}, // a piece of 0.5 ms is refused with the message
        {"0.001", "M", 0, 2, false},  // 0.0015 > 0.001: kept
        {"0.000", "M", 0, 1, false},  // an existing boundary: its segment, nothing changes
        {"2.000", "M", 0, 1, false},
        {"1.000", "1", -1, 1, false}, // channel "1" inside a channel "2" segment
        {"3.000", "M", -1, 1, false}, // no containing segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        qv::MessageLog::Clear();
        table.RemoveAll();
        table.Add(Seg("0.000", "2.000", "old", "2"));
        EXPECT_EQ(CSegmentRules::InsertSegmentAtTime(table, 0, QStringLiteral("x"), QString::fromUtf8(c.time),
                                                     QString::fromUtf8(c.channel)),
                  c.result);
        EXPECT_EQ(table.GetSize(), c.size);
        EXPECT_EQ(qv::MessageLog::Messages(), c.message ? QStringList{kMsgSegmentTooShort} : QStringList{});
    }
}

TEST_F(SegmentRules, SplitClosesTheGapBeforeTheSplitSegment)
{
    table.Add(Seg("0.000", "1.000", "a"));
    table.Add(Seg("1.500", "3.000", "b"));
    // The cut falls in the second segment, whose predecessor is stretched from 1.000 to 1.500 so
    // that the two meet. The new piece goes in at index 1, before the remainder, so the spans are
    // in time order without a sort.
    EXPECT_EQ(CSegmentRules::InsertSegmentAtTime(table, 0, QStringLiteral("p"), QStringLiteral("2.000"),
                                                 QStringLiteral("M")),
              1);
    EXPECT_EQ(Spans(table), (QStringList{"0.000-1.500", "1.500-2.000", "2.000-3.000"}));
    EXPECT_EQ(table[0].duration, QStringLiteral("1.500"));
}

TEST_F(SegmentRules, CheckedCreationOverlapRules)
{
    // The new segment is 1.000-2.000 in each case. On partial overlap it is the new one that is
    // trimmed, never the existing one: against 0.500-1.500 it becomes 1.500-2.000. Containment
    // either way is refused with a message, identical times without one.
    struct Case {
        const char* existingStart;
        const char* existingEnd;
        CSegmentRules::CheckedResult result;
        QStringList spans;
        QStringList messages;
    };
    const Case cases[] = {
        {"0.500", "1.500", CSegmentRules::CheckedResult::Created, {"0.500-1.500", "1.500-2.000"}, {}},
        {"1.500", "3.000", CSegmentRules::CheckedResult::Created, {"1.500-3.000", "1.000-1.500"}, {}},
        {"1.200",
         "1.800",
         CSegmentRules::CheckedResult::ExistingInsideNew,
         {"1.200-1.800"},
         {kMsgExistingInsideNew}},
        {"0.500",
         "3.000",
         CSegmentRules::CheckedResult::NewInsideExisting,
         {"0.500-3.000"},
         {kMsgNewInsideExisting}},
        {"1.000", "2.000", CSegmentRules::CheckedResult::Duplicate, {"1.000-2.000"}, {}},
        // A segment sharing one boundary with the new one is inside it (or holds it) all the same:
        // refused with the same messages, so that no two segments of the layer overlap.
        {"1.000", "1.500", CSegmentRules::CheckedResult::ExistingInsideNew, {"1.000-1.500"},
         {kMsgExistingInsideNew}},
        {"1.500", "2.000", CSegmentRules::CheckedResult::ExistingInsideNew, {"1.500-2.000"},
         {kMsgExistingInsideNew}},
        {"1.000", "3.000", CSegmentRules::CheckedResult::NewInsideExisting, {"1.000-3.000"},
         {kMsgNewInsideExisting}},
        {"0.500", "2.000", CSegmentRules::CheckedResult::NewInsideExisting, {"0.500-2.000"},
         {kMsgNewInsideExisting}},
        // Touching segments do not overlap.
        {"2.000", "3.000", CSegmentRules::CheckedResult::Created, {"2.000-3.000", "1.000-2.000"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existingStart);
        qv::MessageLog::Clear();
        table.RemoveAll();
        table.Add(Seg(c.existingStart, c.existingEnd));
        int index = -1;
        EXPECT_EQ(CSegmentRules::CreateSegmentChecked(table, 0, 1.0, 2.0, QStringLiteral("M"), 7, &index),
                  c.result);
        EXPECT_EQ(Spans(table), c.spans);
        EXPECT_EQ(qv::MessageLog::Messages(), c.messages);
        // The new record is appended, so its index is 1 even when it starts before the existing
        // one. Its rank is the 7 passed in, not its place in the table.
        if (c.result == CSegmentRules::CheckedResult::Created) {
            EXPECT_EQ(index, 1);
            EXPECT_EQ(table[1].rank, 7);
            EXPECT_EQ(table[1].creation, 2);
        }
    }
}

TEST_F(SegmentRules, SilentAppendAcceptsCoveringRefusesOverlapAndLeavesScratchEmpty)
{
    // Unlike CreateSegmentChecked, partial overlap is refused here instead of trimmed, and
    // covering is accepted. Both ends of 1.000-3.000 lie outside 1.500-2.000, so it passes;
    // 1.200-1.600 starts inside 1.000-1.500 and fails.
    struct Case {
        const char* existingStart;
        const char* existingEnd;
        const char* newStart;
        const char* newEnd;
        bool accepted;
    };
    const Case cases[] = {
        {"1.500", "2.000", "1.000", "3.000", true},  // the new segment covers the old one
        {"1.000", "1.500", "1.200", "1.600", false}, // starts inside
        {"1.000", "1.500", "0.500", "1.200", false}, // ends inside
        {"1.000", "1.500", "1.000", "1.500", false}, // same times
        {"1.000", "1.500", "1.500", "2.000", true},  // touching
    };
    for (const Case& c : cases) {
        CLayerTable scratch;
        // An unrelated leftover, to show that the call drops earlier scratch contents whether or
        // not the segment is accepted.
        scratch.Add(Seg("9.000", "9.500"));
        table.RemoveAll();
        table.Add(Seg(c.existingStart, c.existingEnd));
        EXPECT_EQ(CSegmentRules::AddSegmentIfFree(table, scratch, Seg(c.newStart, c.newEnd)), c.accepted);
        EXPECT_EQ(table.GetSize(), c.accepted ? 2 : 1);
        EXPECT_TRUE(scratch.IsEmpty());
    }
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

TEST_F(SegmentRules, MarkBoundaryNearUsesTenMillisecondsOfSamples)
{
    // 22050 Hz: tolerance 220 samples. 1.000 s is sample 22050.
    table.Add(Seg("1.000", "2.000"));
    int nearStart = 5, nearEnd = 5;
    // A hundredth of 22050 is 220.5, cut to 220, and the comparison is strict: 219 samples away is
    // near, 220 is not. Outputs with no match are reset to -1.
    CSegmentRules::MarkBoundaryNear(table, 22050, 22050 + 219, nearStart, nearEnd);
    EXPECT_EQ(nearStart, 0);
    EXPECT_EQ(nearEnd, -1);
    CSegmentRules::MarkBoundaryNear(table, 22050, 22050 + 220, nearStart, nearEnd);
    EXPECT_EQ(nearStart, -1);
    CSegmentRules::MarkBoundaryNear(table, 22050, 44100 - 100, nearStart, nearEnd);
    EXPECT_EQ(nearEnd, 0);
}

TEST_F(SegmentRules, SnapToMarkerMovesBoundariesButNeverCollapsesASegment)
{
    table.Add(Seg("1.000", "2.000"));
    table.Add(Seg("2.000", "2.005"));
    // Sample 10050 at 10000 Hz is 1.005 s. Index 0 selects the start of segment 0, and -1 stands
    // for no boundary, as in MarkBoundaryNear. The duration is rewritten too: 2.000 - 1.005 =
    // 0.995.
    EXPECT_TRUE(CSegmentRules::SnapBoundaryToMarker(table, 10000, 10050, 0, -1));
    EXPECT_EQ(table[0].start, QStringLiteral("1.005"));
    EXPECT_EQ(table[0].duration, QStringLiteral("0.995"));
    // The start of segment 1 lies within 10 ms of its own end: nothing changes.
    EXPECT_FALSE(CSegmentRules::SnapBoundaryToMarker(table, 10000, 20010, 1, -1));
    EXPECT_EQ(table[1].start, QStringLiteral("2.000"));
}

TEST_F(SegmentRules, SnapToBoundaryWithinDeltaLock)
{
    table.Add(Seg("1.000", "2.000"));
    double out = 0;
    // The tolerance is in milliseconds, the times in seconds. 1.0049 is 4.9 ms from the start and
    // snaps; 1.0051 is 5.1 ms away, so the call returns false and hands the time back unchanged.
    EXPECT_TRUE(CSegmentRules::SnapToBoundary(table, 5, 1.0049, &out));
    EXPECT_DOUBLE_EQ(out, 1.0);
    EXPECT_FALSE(CSegmentRules::SnapToBoundary(table, 5, 1.0051, &out));
    EXPECT_DOUBLE_EQ(out, 1.0051);
    EXPECT_TRUE(CSegmentRules::SnapToBoundary(table, 5, 1.996, &out));
    EXPECT_DOUBLE_EQ(out, 2.0);
}

// The mapping of a sound edit: every stored time stays on the same sound, pairs stay ordered.
TEST(SegmentShift, CutAndExtensionMapEveryPairToOrderedTimes)
{
    // Mode 0 removes 10 to 20 s; mode 1 inserts ten seconds at 10 s. After a cut, 22 becomes 22 -
    // 10 = 12, and a time inside it falls to 10. In mode 1, 12 becomes 22 but a time exactly at 10
    // stays, so a segment starting there is stretched.
    struct Case {
        const char* start;
        const char* end;
        int mode;
        const char* newStart;
        const char* newEnd;
    };
    const Case cases[] = {
        {"22.000", "30.000", 0, "12.000", "20.000"}, // wholly after the cut
        {"2.000", "5.000", 0, "2.000", "5.000"},     // wholly before
        {"5.000", "10.000", 0, "5.000", "10.000"},   // ends at the cut's start
        {"5.000", "15.000", 0, "5.000", "10.000"},   // straddles the start: ends where the cut was
        {"15.000", "25.000", 0, "10.000", "15.000"}, // straddles the end: starts where the cut was
        {"12.000", "18.000", 0, "10.000", "10.000"}, // inside the removed sound: empty at the cut
        {"20.000", "24.000", 0, "10.000", "14.000"}, // starts exactly at the cut's end
        {"5.000", "25.000", 0, "5.000", "15.000"},   // spans the whole cut: shortened by it
        {"22.000", "30.000", 1, "32.000", "40.000"}, // after an extension
        {"5.000", "15.000", 1, "5.000", "25.000"},   // straddles the insertion point: stretched
        {"10.000", "12.000", 1, "10.000", "22.000"}, // starts at the insertion point: stretched over it
        {"2.005", "5.000", 1, "2.005", "5.000"},     // untouched times keep their text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " mode " + std::to_string(c.mode));
        CLayerBank bank;
        TABLEITEM item = Seg(c.start, c.end, "w");
        // Taken before the shift, which leaves the stored duration text alone even where the
        // length changes, as when 5.000-25.000 becomes 5.000-15.000.
        const QString duration = item.duration;
        bank[3].Add(item);
        CSegmentRules::ShiftLayerTimes(bank, 10.0, 20.0, c.mode);
        EXPECT_EQ(bank[3][0].start, QString::fromUtf8(c.newStart));
        EXPECT_EQ(bank[3][0].end, QString::fromUtf8(c.newEnd));
        EXPECT_EQ(bank[3][0].duration, duration);
        // Compared as numbers, since "5.000" sorts after "10.000" as text. Equality is allowed
        // because a segment inside the cut collapses to 10.000-10.000.
        EXPECT_LE(ReadTimeText(bank[3][0].start), ReadTimeText(bank[3][0].end));
    }
}

TEST(SegmentShift, ReverseSpanMakesRoomForALongerBlock)
{
    double s = 22, e = 30;
    // With the first point later than the second, the removed length is 10 - 20 = -10, so 22 moves
    // on to 32. The pair is changed in place and must be set again before the next call.
    CSegmentRules::MapTimesAfterBlockEdit(20.0, 10.0, s, e, 0);
    EXPECT_DOUBLE_EQ(s, 32);
    EXPECT_DOUBLE_EQ(e, 40);
    s = 2;
    e = 5;
    CSegmentRules::MapTimesAfterBlockEdit(20.0, 10.0, s, e, 0);
    EXPECT_DOUBLE_EQ(s, 2);
    EXPECT_DOUBLE_EQ(e, 5);
}

TEST(SegmentShift, BufferShiftsLayersAndMarksTogether)
{
    CAudioBufferLayers buffer;
    // At 1000 samples a second, sample 10000 is 10 s, which lines up the sample positions of the
    // edit and the marks with the text times of the segments.
    buffer.m_nSampleRate = 1000;
    buffer.LayerTables[0].Add(Seg("22.000", "30.000"));
    buffer.SegmentationMarks.push_back({25000, 0, 0, -1, -1, 0});
    buffer.SegmentationMarks.push_back({5000, 0, 0, -1, -1, 0});
    buffer.ShiftLayersAfterBlockEdit(10000, 20000, 0);
    EXPECT_EQ(buffer.LayerTables[0][0].start, QStringLiteral("12.000"));
    EXPECT_EQ(buffer.SegmentationMarks[0].position, 15000);
    EXPECT_EQ(buffer.SegmentationMarks[1].position, 5000);
}

TEST(SegmentMove, MovesTheRecordUnchangedToTheEndOfTheTarget)
{
    CLayerBank bank;
    bank[0].Add(Seg("0.000", "1.000", "a"));
    bank[0].Add(Seg("1.000", "2.000", "b"));
    bank[4].Add(Seg("5.000", "6.000", "c"));
    CSegmentRules::MoveSegmentToLayer(bank, 0, 0, 4);
    EXPECT_EQ(bank[0].GetSize(), 1);
    ASSERT_EQ(bank[4].GetSize(), 2);
    EXPECT_EQ(bank[4][1].text, QStringLiteral("a"));
    EXPECT_EQ(bank[4][1].layer, 0); // until the next sort
    // An index past the end throws while the source has records, but an empty source returns
    // quietly even for index 0. The final size check shows that neither call added a record.
    EXPECT_THROW(CSegmentRules::MoveSegmentToLayer(bank, 0, 3, 4), std::out_of_range);
    CSegmentRules::MoveSegmentToLayer(bank, 7, 0, 4); // empty source: nothing
    EXPECT_EQ(bank[4].GetSize(), 2);
}

TEST(LayerText, WordLikeLabels)
{
    struct Case {
        QStringList labels;
        int result;
    };
    // Non-blank characters are divided by the number of non-blank labels plus one, and 2 or more
    // gives 1. Counting the blank inside "d f" would turn 5 / 3 into 6 / 3 and flip that result.
    const Case cases[] = {
        {{"a", "b", "c"}, 0},             // 3 / 4 < 2
        {{"hello", "world"}, 1},          // 10 / 3 >= 2
        {{"hello", " ", "", "world"}, 1}, // blank labels do not count
        {{"abc", "d f"}, 0},              // 5 / 3: the blank inside is not counted
        {{}, 0},
    };
    for (const Case& c : cases) {
        CLayerTable table;
        for (const QString& label : c.labels)
            table.Add(MakeSegment(0, label, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("M")));
        EXPECT_EQ(CSegmentRules::GetLayerText(table, 2), c.result)
            << c.labels.join(QLatin1Char('|')).toStdString();
    }
}
