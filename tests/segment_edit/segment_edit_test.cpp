/*
 * Checks the segment editing rules on small tables held in memory, from merging, splitting and
 * dividing to deleting with undo, dragging boundaries, pasting layers and comparing list cells,
 * then the tag and keyboard table files through a temporary folder. Segments are built from time
 * texts with three decimals, and results are mostly compared as texts, so a difference of one
 * millisecond fails. Refused operations are checked as closely as accepted ones: the return value
 * reports the refusal and the data must stay as it was. The drag tests share a fixture in which
 * Begin collects the boundaries to move and each Step then applies one position to them and fills
 * the undo bank.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "app/audio_buffer.h"
#include "layers/keyboard_table.h"
#include "layers/segment_edit.h"
#include "layers/segment_rules.h"
#include "platform/rtf_store.h"

namespace {
// Times are texts in seconds. The default channel is the same for each segment, so a merge is
// refused for its channel only where a test passes different ones.
TABLEITEM Seg(const char* start, const char* end, const char* text = "", const char* channel = "M")
{
    // The texts go through fromUtf8 because the arguments are plain char strings, which lets a
    // test pass characters outside ASCII.
    return MakeSegment(0, QString::fromUtf8(text), QString::fromUtf8(start), QString::fromUtf8(end),
                       QString::fromUtf8(channel));
}

// Joins the stored time texts without converting them, so "0.100" and "0.1" would count as
// different and no floating-point tolerance enters the comparison.
QStringList Spans(const CLayerTable& table)
{
    QStringList out;
    for (const TABLEITEM& item : table)
        out << item.start + QLatin1Char('-') + item.end;
    return out;
}

// Adds the segments in the order listed; the tests then address them by that position.
CLayerTable Table(std::initializer_list<TABLEITEM> items)
{
    CLayerTable table;
    for (const TABLEITEM& item : items)
        table.Add(item);
    return table;
}

// The word test handed to Divide. It looks at the first character only and knows lower-case vowels
// only, so "ab" passes while "cdefg" and "hijk" do not.
bool StartsWithVowel(const QString& s)
{
    return QStringLiteral("aeiou").contains(s.left(1));
}
} // namespace

// Each case gives a table, a segment index and a direction, then the index Merge must return and
// the spans that must remain. A refusal returns -1 and leaves the spans as they were. Together the
// two gap cases place the limit: 10 ms is still bridged and 15 ms is not.
TEST(SegmentMerge, TableOfPairsAndRefusals)
{
    using D = CSegmentEdit::MergeDirection;
    struct Case {
        const char* name;
        std::vector<TABLEITEM> items;
        int k;
        D direction;
        int merged; // index of the merged segment, -1 none
        QStringList spans;
    };
    // Right on the last segment has no right neighbour and falls back to the pair before it: k = 2
    // of three segments joins 1 and 2, and the result sits at index 1. Left on the first has no
    // such fallback. Pair01 joins segments 0 and 1 whatever k is, as k = 1 shows, but only in a
    // table of exactly two.
    const std::vector<Case> cases = {
        {"right on the last merges with the previous",
         {Seg("0.000", "0.100", "a"), Seg("0.100", "0.200", "b"), Seg("0.200", "0.300", "c")},
         2,
         D::Right,
         1,
         {"0.000-0.100", "0.100-0.300"}},
        {"left on the last", {Seg("0.000", "0.100"), Seg("0.100", "0.200")}, 1, D::Left, 0, {"0.000-0.200"}},
        {"left on the first does nothing",
         {Seg("0.000", "0.100"), Seg("0.100", "0.200")},
         0,
         D::Left,
         -1,
         {"0.000-0.100", "0.100-0.200"}},
        {"gap of 10 ms merges",
         {Seg("0.000", "0.100"), Seg("0.110", "0.200")},
         0,
         D::Right,
         0,
         {"0.000-0.200"}},
        {"gap of 15 ms does not",
         {Seg("0.000", "0.100"), Seg("0.115", "0.200")},
         0,
         D::Right,
         -1,
         {"0.000-0.100", "0.115-0.200"}},
        {"different channels do not",
         {Seg("0.000", "0.100", "", "1"), Seg("0.100", "0.200", "", "2")},
         0,
         D::Right,
         -1,
         {"0.000-0.100", "0.100-0.200"}},
        {"pair 0-1 needs exactly two",
         {Seg("0.000", "0.100"), Seg("0.100", "0.200"), Seg("0.200", "0.300")},
         2,
         D::Pair01,
         -1,
         {"0.000-0.100", "0.100-0.200", "0.200-0.300"}},
        {"pair 0-1", {Seg("0.000", "0.100"), Seg("0.100", "0.200")}, 1, D::Pair01, 0, {"0.000-0.200"}},
        {"single segment", {Seg("0.000", "0.100")}, 0, D::Right, -1, {"0.000-0.100"}},
    };
    for (const Case& c : cases) {
        // Merge edits the table in place, so each case builds its own.
        CLayerTable table;
        for (const TABLEITEM& item : c.items)
            table.Add(item);
        // The empty last argument gives no replacement text, which leaves Merge to join the two
        // texts itself.
        EXPECT_EQ(CSegmentEdit::Merge(table, c.k, c.direction, QString()), c.merged) << c.name;
        // The spans are compared for refused merges too, since a return of -1 alone would not show
        // that the table was left untouched.
        EXPECT_EQ(Spans(table), c.spans) << c.name;
    }
}

TEST(SegmentMerge, TextDurationAndMergeText)
{
    CLayerTable table = Table({Seg("0.000", "0.120", "bon"), Seg("0.121", "0.400", "jour[x] ")});
    // Marks only the first segment, so the checks below show that the tag and the creation value
    // of the left one survive the merge.
    table[0].tag = QStringLiteral("N");
    table[0].creation = 7;
    ASSERT_EQ(CSegmentEdit::Merge(table, 0, CSegmentEdit::MergeDirection::Right, QString()), 0);
    ASSERT_EQ(table.GetSize(), 1);
    EXPECT_EQ(table[0].end, QStringLiteral("0.400"));
    EXPECT_EQ(table[0].duration, QStringLiteral("0.400"));
    // One blank is put between the two texts, and the trailing blank of the second is kept rather
    // than trimmed.
    EXPECT_EQ(table[0].text, QStringLiteral("bon jour[x] "));
    EXPECT_EQ(table[0].tag, QStringLiteral("N"));
    EXPECT_EQ(table[0].creation, 7);

    CLayerTable other = Table({Seg("1.000", "1.500", "a"), Seg("1.500", "2.000", "b")});
    // A merge text that is not empty replaces both texts instead of being joined to them.
    CSegmentEdit::Merge(other, 0, CSegmentEdit::MergeDirection::Right, QStringLiteral("joined"));
    EXPECT_EQ(other[0].text, QStringLiteral("joined"));
}

// The last argument of SplitAtMidpoint is the distance in milliseconds within which a boundary
// found near the middle takes the place of the middle. Each half must get a duration computed from
// its own start and end, because after such a move the halves are no longer equal.
TEST(SegmentSplit, HalvesKeepTheirOwnDurations)
{
    // Without a boundary near the middle: 0.500 each.
    CLayerTable table = Table({Seg("1.000", "2.000", "ab")});
    ASSERT_TRUE(CSegmentEdit::SplitAtMidpoint(table, 0, QStringLiteral("a"), QStringLiteral("b"), 5));
    ASSERT_EQ(table.GetSize(), 2);
    EXPECT_EQ(Spans(table), (QStringList{"1.000-1.500", "1.500-2.000"}));
    EXPECT_EQ(table[0].text, QStringLiteral("a"));
    EXPECT_EQ(table[1].text, QStringLiteral("b"));
    EXPECT_EQ(table[0].duration, QStringLiteral("0.500"));
    EXPECT_EQ(table[1].duration, QStringLiteral("0.500"));

    // A boundary 3 ms from the middle moves the split; each half measures its own span.
    CLayerTable snapped = Table({Seg("1.000", "2.000", "ab"), Seg("1.503", "1.800", "other", "2")});
    // The boundary at 1.503 belongs to a segment of channel 2, so the search is not limited to the
    // channel of the segment being split. The halves then measure 1.503 - 1.000 = 0.503 and 2.000
    // - 1.503 = 0.497.
    ASSERT_TRUE(CSegmentEdit::SplitAtMidpoint(snapped, 0, QStringLiteral("a"), QStringLiteral("b"), 5));
    EXPECT_EQ(snapped[0].end, QStringLiteral("1.503"));
    EXPECT_EQ(snapped[0].duration, QStringLiteral("0.503"));
    EXPECT_EQ(snapped[1].start, QStringLiteral("1.503"));
    EXPECT_EQ(snapped[1].duration, QStringLiteral("0.497"));

    // A short segment never snaps onto its own edges.
    CLayerTable shortOne = Table({Seg("1.000", "1.006", "ab")});
    // The middle is 1.003, and both edges of the segment lie 3 ms from it, within the 5 ms reach.
    // Taking one of them would leave a half of zero length.
    ASSERT_TRUE(CSegmentEdit::SplitAtMidpoint(shortOne, 0, QStringLiteral("a"), QStringLiteral("b"), 5));
    EXPECT_EQ(Spans(shortOne), (QStringList{"1.000-1.003", "1.003-1.006"}));
}

// A word weighs its letters plus one for the separator, and the boundaries fall at the running sum
// of the weights. Of 1.300 s, 3/14 is 0.2786 and 9/14 is 0.8357, giving 2.278 and 2.835: the times
// are cut to whole milliseconds, not rounded. The last piece takes the segment's own end, so what
// was cut off goes to it.
TEST(SegmentDivide, PiecesTileTheSegmentExactly)
{
    // 13 characters, words of 2, 5 and 4 letters over 2.000-3.300 s: weights 3, 6 and 5 of 14.
    CLayerTable table = Table({Seg("0.000", "2.000", "before"), Seg("2.000", "3.300", "ab cdefg  hijk")});
    // Single blanks replace the double one given above, so the text has the 13 characters counted
    // here; runs of blanks are tested further down.
    table[1].text = QStringLiteral("ab cdefg hijk");
    TABLEITEM result;
    ASSERT_TRUE(CSegmentEdit::Divide(table, 1, StartsWithVowel, &result));
    EXPECT_EQ(Spans(table), (QStringList{"0.000-2.000", "2.000-2.278", "2.278-2.835", "2.835-3.300"}));
    EXPECT_EQ(table[1].text, QStringLiteral("ab"));
    EXPECT_EQ(table[3].text, QStringLiteral("hijk"));
    // 3.300 - 2.835, measured from the cut boundary, so the durations of the pieces add up to that
    // of the segment.
    EXPECT_EQ(table[3].duration, QStringLiteral("0.465"));
    // The result describes the word that passed the test function, here the only one starting with
    // a vowel.
    EXPECT_EQ(result.text, QStringLiteral("ab"));

    // Runs of blanks count as one separator; the last piece still ends at the segment's end.
    CLayerTable blanks = Table({Seg("1.000", "2.000", "x   y")});
    // The three blanks add no weight of their own: x and y weigh the same, so the boundary falls
    // in the middle.
    ASSERT_TRUE(CSegmentEdit::Divide(blanks, 0, StartsWithVowel, &result));
    EXPECT_EQ(Spans(blanks), (QStringList{"1.000-1.500", "1.500-2.000"}));
    EXPECT_EQ(result.tag, QStringLiteral("?")) << "no word starts with a vowel";

    // With one word or none there is nothing to divide. The segment keeps its span, but the result
    // is still written, with an empty text and the tag "?", so a caller does not read a result
    // left from an earlier call.
    for (const char* text : {"word", ""}) {
        CLayerTable one = Table({Seg("1.000", "2.000", text)});
        EXPECT_FALSE(CSegmentEdit::Divide(one, 0, StartsWithVowel, &result)) << text;
        EXPECT_EQ(Spans(one), QStringList{"1.000-2.000"});
        EXPECT_TRUE(result.text.isEmpty());
        EXPECT_EQ(result.tag, QStringLiteral("?"));
    }
}

TEST(SegmentDelete, FillsTheUndoBankFirstAndUndoRestoresIt)
{
    // The sound buffer's own banks and its Undo (the undo bank copied back), with the only segment
    // of the highest layer deleted: Undo must bring back that layer and leave the others as they were.
    CAudioBuffer audio;
    // The highest valid index. A copy loop that stopped one layer short would lose exactly this
    // one.
    const int top = kLayerCount - 1;
    audio.LayerTables[top].Add(Seg("0.000", "1.000", "only"));
    audio.LayerTables[1].Add(Seg("0.000", "0.500", "x"));
    // A leftover in a layer the delete does not touch. It must disappear, which shows that the
    // undo bank is replaced as a whole and not just in the edited layer.
    audio.UndoLayerTables[5].Add(Seg("9.000", "9.500", "stale"));
    const CLayerBank before = audio.LayerTables;
    ASSERT_TRUE(CSegmentEdit::DeleteSegment(audio.LayerTables, audio.UndoLayerTables, top, 0));
    EXPECT_TRUE(audio.LayerTables[top].IsEmpty());
    EXPECT_EQ(audio.LayerTables[1].GetSize(), 1);
    EXPECT_EQ(audio.UndoLayerTables, before) << "the whole bank is the state before the delete";
    audio.RestoreLayersFromUndoBank();
    EXPECT_EQ(audio.LayerTables, before);
    ASSERT_EQ(audio.LayerTables[top].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[top][0].text, QStringLiteral("only"));

    // Refused deletes (no such segment, no such layer) leave both banks alone.
    audio.UndoLayerTables[5].Add(Seg("9.000", "9.500", "stale"));
    // The leftover is put back first, because a refused delete that had already filled the undo
    // bank would wipe it and be noticed here.
    const CLayerBank undoBefore = audio.UndoLayerTables;
    // The layer holds one segment, so index 1 is just past its end; kLayerCount and -1 below are
    // the nearest invalid layers on either side.
    EXPECT_FALSE(CSegmentEdit::DeleteSegment(audio.LayerTables, audio.UndoLayerTables, top, 1));
    EXPECT_FALSE(CSegmentEdit::DeleteSegment(audio.LayerTables, audio.UndoLayerTables, kLayerCount, 0));
    EXPECT_FALSE(CSegmentEdit::DeleteSegment(audio.LayerTables, audio.UndoLayerTables, -1, 0));
    EXPECT_EQ(audio.LayerTables, before);
    EXPECT_EQ(audio.UndoLayerTables, undoBefore);
}

// One star anywhere makes the call remove every star; without one, a single star goes to the end.
// Two calls therefore need not give back the first text: "a*b*" becomes "ab" and then "ab*".
TEST(SegmentStar, TogglesTheMark)
{
    EXPECT_EQ(CSegmentEdit::ToggleStarMark(QStringLiteral("a*b*")), QStringLiteral("ab"));
    EXPECT_EQ(CSegmentEdit::ToggleStarMark(QStringLiteral("ab")), QStringLiteral("ab*"));
    EXPECT_EQ(CSegmentEdit::ToggleStarMark(QString()), QStringLiteral("*"));
}

namespace {
// Two shown layers: row 0 shows layer 0, row 1 shows layer 1.
class Drag : public ::testing::Test {
protected:
    // rowLayers tells which layer a screen row shows, and link holds one flag per layer. All 96
    // are linked here, so a test that wants a layer left out clears its flag.
    CBoundaryDrag::Context Context(int deltaLock)
    {
        CBoundaryDrag::Context c;
        c.rowLayers = {0, 1};
        c.link.assign(96, 1);
        c.deltaLockMs = deltaLock;
        return c;
    }
    // live is the bank being edited and undo receives the state before each accepted step. The
    // drag object keeps the list of grabbed boundaries from Begin to the following steps, so a
    // Step depends on the Begin before it.
    CLayerBank live, undo;
    CBoundaryDrag drag;
};
} // namespace

// The other layer's boundary at 1.003 lies 3 ms from the grabbed one at 1.000. A DeltaLock of 5 ms
// takes it along and gives 4 items, two per layer; one of 2 ms leaves it behind and gives the 2
// items of layer 0.
TEST_F(Drag, CoincidentBoundariesWithinDeltaLockMoveTogether)
{
    live[0].Add(Seg("0.000", "1.000", "a"));
    live[0].Add(Seg("1.000", "2.000", "b"));
    live[1].Add(Seg("0.000", "1.003", "x"));
    live[1].Add(Seg("1.003", "2.000", "y"));
    struct Case {
        int deltaLock;
        size_t items;
        const char* otherLayerBoundary;
    };
    for (const Case& c : {Case{5, 4, "1.200"}, Case{2, 2, "1.003"}}) {
        // A copy, so the second case starts again from the boundary at 1.000. The drag object
        // itself is reused, and Begin has to replace the list of the first case.
        CLayerBank bank = live;
        // The start of layer 0's segment 1 is grabbed and moved to 1.200 s.
        EXPECT_EQ(drag.Begin(bank, Context(c.deltaLock), 0, 1, 1, false, false), 1);
        EXPECT_EQ(drag.Items().size(), c.items) << c.deltaLock;
        // The arguments after the banks are the new start, the new end and the shortest length
        // allowed, in seconds. Only the grabbed side counts: other tests pass 0 for the side that
        // is not being moved.
        ASSERT_TRUE(drag.Step(bank, undo, 1.2, 2.0, 0.020));
        EXPECT_EQ(bank[0][1].start, QStringLiteral("1.200"));
        EXPECT_EQ(bank[0][0].end, QStringLiteral("1.200")) << "the same layer's shared boundary";
        EXPECT_EQ(bank[0][1].duration, QStringLiteral("0.800"));
        EXPECT_EQ(bank[1][0].end, QString::fromLatin1(c.otherLayerBoundary)) << c.deltaLock;
        EXPECT_EQ(bank[1][1].start, QString::fromLatin1(c.otherLayerBoundary)) << c.deltaLock;
        EXPECT_EQ(undo[0][1].start, QStringLiteral("1.000")) << "the step filled the undo bank";
    }
}

TEST_F(Drag, ListEntriesNameTheKindOfEachCoincidentBoundary)
{
    live[0].Add(Seg("1.000", "2.000"));
    live[1].Add(Seg("0.500", "1.001"));
    live[1].Add(Seg("1.002", "1.500"));
    drag.Begin(live, Context(5), 0, 0, 1, false, false);
    const auto& items = drag.Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ((std::vector<int>{items[1].row, items[1].segment, items[1].column, items[1].kind}),
              (std::vector<int>{1, 0, 3, 3}));
    EXPECT_EQ((std::vector<int>{items[2].row, items[2].segment, items[2].column, items[2].kind}),
              (std::vector<int>{1, 1, 2, 1}));

    // A mirrored axis: the left edge on the screen is the end in time.
    EXPECT_EQ(drag.Begin(live, Context(5), 0, 0, 1, true, false), 3);
    EXPECT_EQ(drag.Items()[0].kind, 3);
    // Shift or an unlinked layer: nothing moves.
    drag.Begin(live, Context(5), 0, 0, 1, false, true);
    // The Begin before this one had filled the list, so an empty list also shows that a refused
    // grab drops the old entries; otherwise the next Step would move them.
    EXPECT_TRUE(drag.Items().empty());
    CBoundaryDrag::Context unlinked = Context(5);
    unlinked.link[0] = 0;
    drag.Begin(live, unlinked, 0, 0, 1, false, false);
    EXPECT_TRUE(drag.Items().empty());
}

// The middle segment ends at 1.100, so its start may move to 1.050 (50 ms left) and 1.075 (25 ms
// left), but not to 1.090 (10 ms left) while the minimum is 20 ms.
TEST_F(Drag, TwentyMillisecondMinimumRefusesAndRestores)
{
    live[0].Add(Seg("0.000", "1.000"));
    live[0].Add(Seg("1.000", "1.100", "mid"));
    live[0].Add(Seg("1.200", "2.000"));
    drag.Begin(live, Context(5), 0, 1, 1, false, false);
    EXPECT_TRUE(drag.Step(live, undo, 1.050, 0, 0.020));
    EXPECT_TRUE(drag.Step(live, undo, 1.075, 0, 0.020));
    const CLayerBank before = live;
    const CLayerBank undoBefore = undo;
    EXPECT_FALSE(drag.Step(live, undo, 1.090, 0, 0.020)) << "10 ms left, shorter than the last step";
    EXPECT_EQ(live, before) << "the refused step restored the layers";
    EXPECT_EQ(undo, undoBefore) << "and left the undo bank alone";
    // The undo bank holds the state before the last accepted step, which is the result of the step
    // before it, not the state at the grab.
    EXPECT_EQ(undo[0][1].start, QStringLiteral("1.050"));
    EXPECT_TRUE(drag.Step(live, undo, 1.090, 0, 0.0)) << "no minimum";
    EXPECT_EQ(live[0][1].start, QStringLiteral("1.090"));
    EXPECT_FALSE(drag.Step(live, undo, 1.150, 0, 0.0)) << "a start never passes the end";
    // From 1.090 back to 1.060 the segment grows from 10 to 40 ms, so a segment already below the
    // minimum can still be made longer.
    EXPECT_TRUE(drag.Step(live, undo, 1.060, 0, 0.020)) << "growing is always allowed";
}

// The next segment starts at 2.500. An end at 2.504 overlaps it by 4 ms and is accepted under a
// DeltaLock of 5 ms; one at 2.506 overlaps by 6 ms and is refused, which leaves the end at 2.000.
TEST_F(Drag, NeighbourOverlapToleranceIsDeltaLock)
{
    for (const auto& [end, accepted] : {std::pair{2.504, true}, std::pair{2.506, false}}) {
        CLayerBank bank;
        bank[0].Add(Seg("0.000", "1.000"));
        bank[0].Add(Seg("1.000", "2.000", "mid"));
        bank[0].Add(Seg("2.500", "3.000"));
        drag.Begin(bank, Context(5), 0, 1, 3, false, false);
        ASSERT_EQ(drag.Items().size(), 1u) << "the next start is not within DeltaLock at the grab";
        EXPECT_EQ(drag.Step(bank, undo, 0, end, 0.020), accepted) << end;
        EXPECT_EQ(bank[0][1].end, accepted ? CSegmentEdit::TimeText(end) : QStringLiteral("2.000"));
    }
    // The first segment of a layer is never tested against a neighbour.
    CLayerBank bank;
    bank[0].Add(Seg("0.000", "1.000"));
    bank[0].Add(Seg("1.500", "2.000"));
    drag.Begin(bank, Context(5), 0, 0, 3, false, false);
    // This end passes the next start at 1.500 by 100 ms, far beyond DeltaLock, and is still
    // accepted.
    EXPECT_TRUE(drag.Step(bank, undo, 0, 1.6, 0.020));
    EXPECT_EQ(bank[0][0].end, QStringLiteral("1.600"));
}

// A tag list is stored as its entries, each followed by ';'. Save writes that text as RTF, and
// Load reads both RTF and plain text. AddTag keeps only the first line of a value and refuses an
// empty or a repeated one, while a single blank counts as a value.
TEST(TagFiles, RoundTripInBothFormsAndRefuseDuplicates)
{
    QStringList list;
    EXPECT_TRUE(CTagList::AddTag(list, QStringLiteral("Noun")));
    EXPECT_TRUE(CTagList::AddTag(list, QStringLiteral("Verbe ü\nsecond line")));
    EXPECT_FALSE(CTagList::AddTag(list, QStringLiteral("Noun"))) << "a value added twice is listed once";
    EXPECT_FALSE(CTagList::AddTag(list, QString()));
    EXPECT_TRUE(CTagList::AddTag(list, QStringLiteral(" ")));
    ASSERT_EQ(list, (QStringList{"Noun", "Verbe ü", " "}));
    EXPECT_EQ(CTagList::ToText(list), QStringLiteral("Noun;Verbe ü; ;"));

    QTemporaryDir dir;
    const QString rtfPath = dir.filePath(QStringLiteral("POS.tag"));
    ASSERT_TRUE(CTagList::Save(rtfPath, list));
    QFile written(rtfPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Checks the raw bytes, because a round trip alone would also succeed if the file had been
    // written as plain text.
    EXPECT_TRUE(qv::RtfStore::IsRtf(written.readAll()));
    QStringList loaded;
    ASSERT_TRUE(CTagList::Load(rtfPath, loaded));
    EXPECT_EQ(loaded, list);
    EXPECT_EQ(CTagList::CategoryOfPath(rtfPath), QStringLiteral("POS"));
    // A path with backslashes gives its category on every platform, without the folder and the
    // extension.
    EXPECT_EQ(CTagList::CategoryOfPath(QStringLiteral("C:\\tags\\Gram.tag")), QStringLiteral("Gram"));

    const QString plainPath = dir.filePath(QStringLiteral("plain.tag"));
    QFile plain(plainPath);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The byte fc is the ü of a single-byte Western encoding and not valid UTF-8, so the plain
    // form must not be read as UTF-8.
    plain.write("Noun;Verbe \xfc; ;trailing");
    plain.close();
    QStringList fromPlain;
    ASSERT_TRUE(CTagList::Load(plainPath, fromPlain));
    EXPECT_EQ(fromPlain, list) << "text after the last ';' is ignored";

    // Load must leave the caller's list as it was when the file cannot be read.
    QStringList untouched = list;
    EXPECT_FALSE(CTagList::Load(dir.filePath(QStringLiteral("missing.tag")), untouched));
    EXPECT_EQ(untouched, list);
}

// Columns 0, 2 and 3 compare as numbers: as text, "10.000" would come before "9.500". Column 1
// compares as text by character code, so the capital "B" comes before "a".
TEST(LayerList, ColumnComparisons)
{
    struct Case {
        int column;
        const char* a;
        const char* b;
        int sign;
    };
    for (const Case& c : {Case{2, "10.000", "9.500", 1}, Case{3, "0.100", "0.100", 0}, Case{0, "10", "9", 1},
                          Case{1, "B", "a", -1}, Case{1, "a", "a", 0}}) {
        const int r = CompareLayerListCells(c.column, QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.column << " " << c.a << " " << c.b;
    }
    EXPECT_FALSE(LayerListColumnSorts(4));
    EXPECT_TRUE(LayerListColumnSorts(2));
}

TEST(LayerPaste, ReplaceScreenOnlyAndSilence)
{
    const CLayerTable source =
        Table({Seg("0.000", "1.000", "SIL"), Seg("1.000", "2.000", "a"), Seg("2.000", "3.000", "SIL")});
    CLayerTable target = Table({Seg("5.000", "6.000", "old")});
    // With the screen-only flag set, 10000 to 30000 at 10000 per second is 1.000 to 3.000 s. The
    // two segments inside are appended after the old one, and the first, which only touches the
    // window at 1.000, is left out.
    PasteLayerSegments(source, target, 4, true, 10000, 30000, 10000);
    ASSERT_EQ(Spans(target), (QStringList{"5.000-6.000", "1.000-2.000", "2.000-3.000"}));
    EXPECT_EQ(target[1].layer, 4);
    // Without the flag the whole target is replaced: the old segment goes, the window 0 to 0 does
    // not restrict anything, and the count is again 3.
    PasteLayerSegments(source, target, 4, false, 0, 0, 10000);
    EXPECT_EQ(target.GetSize(), 3);
    EXPECT_EQ(target[0].text, QStringLiteral("SIL"));

    CLayerTable silence;
    silence.Add(Seg("4.000", "5.000", "b"));
    silence[0].tag = QStringLiteral("t");
    CLayerTable withTags = source;
    withTags[0].tag = QStringLiteral("x");
    // Only the two SIL segments are copied, so the target grows from 1 to 3, and they arrive
    // without their tags.
    EXPECT_TRUE(PasteSilenceSegments(withTags, silence, 2));
    EXPECT_EQ(silence.GetSize(), 3);
    EXPECT_TRUE(silence[1].tag.isEmpty());
    EXPECT_FALSE(PasteSilenceSegments(withTags, silence, 2)) << "the target holds a SIL segment already";
    EXPECT_EQ(silence.GetSize(), 3);
}

// A table is 96 characters of two bytes each, hence exactly 192 bytes, and Load refuses a file of
// another size without touching the caller's string.
TEST(KeyboardTables, RoundTripQuestionMarksAndBadSizes)
{
    QTemporaryDir dir;
    QString map(96, QLatin1Char(' '));
    map[0] = QChar(0x0259);
    map[45] = QLatin1Char('x');
    map[50] = QChar(0x02D0);
    const QString path = dir.filePath(QStringLiteral("ipa.syl"));
    ASSERT_TRUE(CKeyboardTable::Save(path, map));
    EXPECT_EQ(QFileInfo(path).size(), 192);
    QString loaded;
    ASSERT_TRUE(CKeyboardTable::Load(path, loaded));
    EXPECT_EQ(loaded, map);

    QString withMark = map;
    withMark[3] = QLatin1Char('?');
    ASSERT_TRUE(CKeyboardTable::Save(path, withMark));
    ASSERT_TRUE(CKeyboardTable::Load(path, loaded));
    // Slot 3 was blank before the mark was set, so the loaded table equals the first one again.
    EXPECT_EQ(loaded, map) << "a key being defined reads back unmapped";

    QFile shortFile(dir.filePath(QStringLiteral("short.syl")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, 'a'));
    shortFile.close();
    QString untouched = QStringLiteral("keep");
    EXPECT_FALSE(CKeyboardTable::Load(shortFile.fileName(), untouched));
    EXPECT_EQ(untouched, QStringLiteral("keep"));
}
