/*
 * Checks the editing, sorting, saving and text rules of the layer segment tables. Segment builds a
 * table item from a few fields, while Texts and Ranks flatten a table into lists so that one
 * comparison covers both content and order. The plain tests work on single tables or free
 * functions. The LayerBanks tests each get a fresh buffer and move segments between its live bank
 * and its undo and snapshot banks. What a restore yields depends on the save before it, so the
 * order of calls inside those tests matters.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

#include "layers/audio_buffer_layers.h"

namespace {
// Fields that are not set here, such as the tag, keep the value a new TABLEITEM gives them.
TABLEITEM Segment(const char* text, const char* start, int rank = 0, int layer = 0)
{
    TABLEITEM item;
    item.text = QString::fromUtf8(text);
    item.start = QString::fromUtf8(start);
    item.rank = rank;
    item.layer = layer;
    return item;
}

QStringList Texts(const CLayerTable& table)
{
    QStringList out;
    for (const TABLEITEM& item : table)
        out << item.text;
    return out;
}

std::vector<int> Ranks(const CLayerTable& table)
{
    std::vector<int> out;
    for (const TABLEITEM& item : table)
        out.push_back(item.rank);
    return out;
}

// The layers' part alone, without the analysis parts above it.
class LayerBanks : public ::testing::Test {
protected:
    CAudioBufferLayers buffer;
};

TEST(TableItem, CopiesEveryField)
{
    TABLEITEM a;
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_TRUE(a.tag.isEmpty());
    a = {3, 4, 5, 6, 7, "t", "1.000", "2.000", "M", "1.000", "tag"};
    const TABLEITEM b = a;
    EXPECT_EQ(b, a);
    // The reserved fields are read one by one, so their copy is checked even if the comparison
    // above passes over them.
    EXPECT_EQ(b.reserved1, 6);
    EXPECT_EQ(b.reserved2, 7);
}

TEST(LayerTable, PrimitivesEditTheTable)
{
    CLayerTable table;
    EXPECT_EQ(table.Add(Segment("b", "1")), 0);
    EXPECT_EQ(table.Add(Segment("d", "3")), 1);
    table.InsertAt(0, Segment("a", "0"));
    // The table is a, b, d at this point, so index 2 puts c in front of d.
    table.InsertAt(2, Segment("c", "2"));
    table.InsertAt(4, Segment("e", "4")); // at the count: appends
    EXPECT_EQ(Texts(table), (QStringList{"a", "b", "c", "d", "e"}));
    table.RemoveAt(1);
    // Removing b left a, c, d, e; two items from index 2 are d and e.
    table.RemoveAt(2, 2);
    EXPECT_EQ(Texts(table), (QStringList{"a", "c"}));
    // Growing from 2 to 4 fills the new places with default items, and shrinking drops items from
    // the tail.
    table.SetSize(4);
    EXPECT_EQ(table.GetSize(), 4);
    EXPECT_EQ(table[3], TABLEITEM());
    table.SetSize(1);
    EXPECT_EQ(Texts(table), (QStringList{"a"}));
    table.SetAt(0, Segment("z", "9"));
    EXPECT_EQ(table.GetAt(0).text, "z");

    CLayerTable copy;
    copy.Add(Segment("old", "0"));
    copy.Copy(table);
    EXPECT_EQ(copy, table);
    // Copying a table onto itself must keep its items; clearing the target before reading the
    // source would lose them.
    copy.Copy(copy);
    EXPECT_EQ(copy, table);
    table.RemoveAll();
    EXPECT_TRUE(table.IsEmpty());
    // The copy owns its items, so emptying the source leaves it at one.
    EXPECT_EQ(copy.GetCount(), 1);
}

TEST(LayerTable, IndexOutsideTheTableThrowsAndChangesNothing)
{
    CLayerTable table;
    table.Add(Segment("a", "0"));
    table.Add(Segment("b", "1"));
    const CLayerTable before = table;
    const CLayerTable& constTable = table;
    EXPECT_THROW(table[2], std::out_of_range);
    EXPECT_THROW(table[-1], std::out_of_range);
    EXPECT_THROW(constTable[2], std::out_of_range);
    EXPECT_THROW(table.GetAt(5), std::out_of_range);
    EXPECT_THROW(table.ElementAt(-3), std::out_of_range);
    EXPECT_THROW(table.SetAt(2, Segment("x", "0")), std::out_of_range);
    // With two items, index 2 would still append; 3 is the first index refused.
    EXPECT_THROW(table.InsertAt(3, Segment("x", "0")), std::out_of_range);
    EXPECT_THROW(table.InsertAt(-1, Segment("x", "0")), std::out_of_range);
    EXPECT_THROW(table.RemoveAt(2), std::out_of_range);
    // The start index is valid here, but 1 + 2 = 3 runs past the count of 2. The whole range is
    // refused, and item 1 stays too.
    EXPECT_THROW(table.RemoveAt(1, 2), std::out_of_range);
    EXPECT_THROW(table.RemoveAt(0, -1), std::out_of_range);
    EXPECT_THROW(table.SetSize(-1), std::out_of_range);
    EXPECT_EQ(table, before);

    // A bank holds 96 tables, so 95 is the last valid index.
    CLayerBank bank;
    EXPECT_THROW(bank[96], std::out_of_range);
    EXPECT_THROW(bank[-1], std::out_of_range);
    EXPECT_NO_THROW(bank[95]);
}

TEST(LayerTable, SortOrdersByStartTimeAndRenumbers)
{
    struct Case {
        std::vector<const char*> starts;
        QStringList expected; // texts are the start texts
    };
    const Case cases[] = {
        {{"2.500", "0.100", "1.000"}, {"0.100", "1.000", "2.500"}},
        // Numbers, not texts: 10 comes after 9.
        {{"10.000", "9.000", "0.5"}, {"0.5", "9.000", "10.000"}},
        // Texts that are not numbers read as 0 and sort first; leading blanks are skipped.
        {{"1.000", "abc", "  0.500", "", "nan"}, {"abc", "", "nan", "  0.500", "1.000"}},
        {{"3"}, {"3"}},
    };
    for (const Case& c : cases) {
        CLayerTable table;
        // Rank 99 and layer 42 match no expected value, so the checks below fail unless the sort
        // overwrites both.
        for (const char* start : c.starts)
            table.Add(Segment(start, start, 99, 42));
        table.SortAndRenumber(7);
        // In the third case "abc", "" and "nan" all count as 0 and must keep the order in which
        // they were added.
        EXPECT_EQ(Texts(table), c.expected);
        for (int j = 0; j < table.GetSize(); ++j) {
            EXPECT_EQ(table[j].rank, j + 1);
            EXPECT_EQ(table[j].layer, 7);
        }
    }
}

TEST(LayerTable, EqualStartTimesAllGetRanks)
{
    CLayerTable table;
    table.Add(Segment("x", "1.000"));
    table.Add(Segment("y", "1.000"));
    table.Add(Segment("w", "0.000"));
    table.SortAndRenumber(0);
    EXPECT_EQ(table[0].text, "w");
    // The two segments at 1.000 get ranks 2 and 3: a tie neither shares a rank nor drops an item.
    EXPECT_EQ(Ranks(table), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(table[1].start, "1.000");
    EXPECT_EQ(table[2].start, "1.000");
}

TEST_F(LayerBanks, SortTouchesOnlyTheShownLayers)
{
    for (int layer : {0, 2, 5}) {
        buffer.LayerTables[layer].Add(Segment("late", "2.500", 9, 77));
        buffer.LayerTables[layer].Add(Segment("early", "0.100", 8, 77));
    }
    // A count of 3 covers layers 0, 1 and 2, so layer 5 must keep its order, its ranks and its
    // layer value 77.
    buffer.SortLayerSegments(3);
    for (int layer : {0, 2}) {
        EXPECT_EQ(Texts(buffer.LayerTables[layer]), (QStringList{"early", "late"})) << layer;
        EXPECT_EQ(Ranks(buffer.LayerTables[layer]), (std::vector<int>{1, 2})) << layer;
        // The sort replaces 77 with the index of the table in the bank.
        EXPECT_EQ(buffer.LayerTables[layer][0].layer, layer);
    }
    EXPECT_EQ(Texts(buffer.LayerTables[5]), (QStringList{"late", "early"}));
    EXPECT_EQ(Ranks(buffer.LayerTables[5]), (std::vector<int>{9, 8}));
    EXPECT_EQ(buffer.LayerTables[5][0].layer, 77);
}

TEST_F(LayerBanks, SortWithNoOrTooManyLayersIsSafe)
{
    buffer.LayerTables[0].Add(Segment("b", "2", 5));
    buffer.LayerTables[0].Add(Segment("a", "1", 6));
    // Zero and negative counts sort nothing, so b stays ahead of a.
    buffer.SortLayerSegments(0);
    EXPECT_EQ(Texts(buffer.LayerTables[0]), (QStringList{"b", "a"}));
    buffer.SortLayerSegments(-4);
    EXPECT_EQ(Texts(buffer.LayerTables[0]), (QStringList{"b", "a"}));
    buffer.LayerTables[95].Add(Segment("z", "1"));
    // A count above 96 is treated as the whole bank: table 95 is still reached, and its item's
    // layer changes from 0 to 95.
    buffer.SortLayerSegments(1000);
    EXPECT_EQ(Texts(buffer.LayerTables[0]), (QStringList{"a", "b"}));
    EXPECT_EQ(buffer.LayerTables[95][0].layer, 95);
}

TEST_F(LayerBanks, SnapshotRestoresTheShownLayers)
{
    buffer.LayerTables[0].Add(Segment("a", "0"));
    buffer.LayerTables[1].Add(Segment("b", "1"));
    buffer.LayerTables[1].Add(Segment("c", "2"));
    const CLayerBank original = buffer.LayerTables;
    buffer.SaveLayersForUndo(2);

    // The edits shorten one table, change a text and lengthen another table, so the restore has to
    // bring back item counts as well as contents.
    buffer.LayerTables[1].RemoveAt(0);
    buffer.LayerTables[1][0].text = "edited";
    buffer.LayerTables[0].Add(Segment("new", "5"));
    buffer.RestoreLayersFromUndo(2);
    EXPECT_EQ(buffer.LayerTables, original);
    // The snapshot is a copy, not shared with the live tables.
    buffer.LayerTables[1][0].text = "again";
    EXPECT_EQ(buffer.SnapshotLayerTables[1][0].text, "b");
}

TEST_F(LayerBanks, RestoreWithFewerShownLayersLeavesTheOthersAsEdited)
{
    buffer.LayerTables[1].Add(Segment("b", "1"));
    buffer.SaveLayersForUndo(2);
    buffer.LayerTables[1][0].text = "edited";
    // The snapshot holds layers 0 and 1, but a count of 1 restores layer 0 alone.
    buffer.RestoreLayersFromUndo(1);
    EXPECT_EQ(buffer.LayerTables[1][0].text, "edited");
}

TEST_F(LayerBanks, SnapshotKeepsTablesBeyondTheShownLayers)
{
    buffer.LayerTables[3].Add(Segment("kept", "1"));
    buffer.SaveLayersForUndo(4);
    buffer.LayerTables[3][0].text = "live";
    buffer.SaveLayersForUndo(2); // layers 0 and 1 only
    // The second save replaced tables 0 and 1 and left table 3 as the first save stored it.
    EXPECT_EQ(buffer.SnapshotLayerTables[3][0].text, "kept");
    buffer.SaveLayersForUndo(0);
    // With a count of 0 neither call copies a table; otherwise "live" would have turned back into
    // "kept".
    buffer.RestoreLayersFromUndo(0);
    EXPECT_EQ(buffer.LayerTables[3][0].text, "live");
}

TEST_F(LayerBanks, RestoreFromAnEmptySnapshotEmptiesTheShownLayers)
{
    for (int layer = 0; layer < 4; ++layer)
        buffer.LayerTables[layer].Add(Segment("x", "1"));
    // Nothing was saved before, so empty tables are copied over layers 0 to 2. Layer 3 lies beyond
    // the count and keeps its segment.
    buffer.RestoreLayersFromUndo(3);
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_TRUE(buffer.LayerTables[layer].IsEmpty()) << layer;
    EXPECT_EQ(buffer.LayerTables[3].GetSize(), 1);
}

TEST_F(LayerBanks, ClearAllLayersEmptiesOnlyTheLiveBank)
{
    buffer.ClearAllLayers(); // an empty document
    for (const CLayerTable& table : buffer.LayerTables)
        EXPECT_TRUE(table.IsEmpty());
    buffer.LayerTables[0].Add(Segment("a", "0"));
    buffer.LayerTables[95].Add(Segment("b", "0"));
    // This copy takes no count and covers the whole bank, which is why table 95 is found there
    // later. The snapshot below takes layer 0 alone.
    buffer.CopyLayersToUndoBank();
    buffer.SaveLayersForUndo(1);
    buffer.ClearAllLayers();
    for (const CLayerTable& table : buffer.LayerTables)
        EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(buffer.UndoLayerTables[95].GetSize(), 1);
    EXPECT_EQ(buffer.SnapshotLayerTables[0].GetSize(), 1);
}

TEST_F(LayerBanks, UndoBankRoundTripAndNewSound)
{
    buffer.LayerTables[7].Add(Segment("before", "1"));
    buffer.CopyLayersToUndoBank();
    buffer.LayerTables[7][0].text = "after";
    buffer.LayerTables[50].Add(Segment("added", "1"));
    buffer.RestoreLayersFromUndoBank();
    EXPECT_EQ(buffer.LayerTables[7][0].text, "before");
    // Layer 50 was empty when the bank was copied, so the restore must remove the segment added
    // since.
    EXPECT_TRUE(buffer.LayerTables[50].IsEmpty());

    // A count of 8 includes layer 7. With the spare segment added next, all four banks hold
    // something before they are emptied.
    buffer.SaveLayersForUndo(8);
    buffer.SpareLayerTables[0].Add(Segment("s", "0"));
    buffer.EmptyAllLayerBanks();
    for (const CLayerBank* bank : {&buffer.LayerTables, &buffer.UndoLayerTables, &buffer.SnapshotLayerTables,
                                   &buffer.SpareLayerTables})
        for (const CLayerTable& table : *bank)
            EXPECT_TRUE(table.IsEmpty());
}

TEST(SegmentText, DurationIsTheRoundedDifference)
{
    struct Case {
        double start, end;
        const char* expected;
    };
    // In binary, 0.3 - 0.1 falls just below 0.2, so cutting instead of rounding would give 0.199.
    // An end before the start gives 0.000, not a negative text.
    const Case cases[] = {
        {1.0, 1.25, "0.250"}, {0.1, 0.3, "0.200"}, {1.0, 1.2504, "0.250"},  {1.0, 1.2506, "0.251"},
        {2.0, 1.0, "0.000"},  {0.0, 0.0, "0.000"}, {0.0, 61.005, "61.005"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSegmentDuration(c.start, c.end), QString::fromLatin1(c.expected))
            << c.start << ".." << c.end;
}

TEST(SegmentText, ChannelAndSamplePositions)
{
    // One channel gives "M" whatever the index. Two channels give the index plus one, and an index
    // or channel count outside these cases gives an empty text.
    EXPECT_EQ(SegmentChannelText(1, 0), "M");
    EXPECT_EQ(SegmentChannelText(1, 1), "M");
    EXPECT_EQ(SegmentChannelText(2, 0), "1");
    EXPECT_EQ(SegmentChannelText(2, 1), "2");
    EXPECT_EQ(SegmentChannelText(2, 5), "");
    EXPECT_EQ(SegmentChannelText(4, 0), "");

    EXPECT_EQ(TimeToSample(ReadTimeText("1.000"), 44100), 44100u);
    EXPECT_EQ(TimeToSample(ReadTimeText(" 0.0000226"), 44100), 0u); // 0.9967 samples truncates
    EXPECT_EQ(TimeToSample(ReadTimeText("-1"), 44100), 0u);
    EXPECT_EQ(TimeToSample(ReadTimeText("x"), 44100), 0u);
    // The product, about 4.4e16, does not fit in 32 bits, so the result stops at the largest value
    // instead of wrapping.
    EXPECT_EQ(TimeToSample(1e12, 44100), UINT32_MAX);
}
} // namespace
