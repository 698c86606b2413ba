// Text items of the Text page: cutting a text into items, the likeness test, deletion, the Edit rule,
// font steps and the conversions between items and layer segments.
#include <gtest/gtest.h>

#include "alignment/text_item_edit.h"

namespace {
TEXTITEM Item(const QString& text, int sample)
{
    TEXTITEM item;
    item.Text = text;
    item.SampleIndex = sample;
    item.Font.lfHeight = 26;
    item.Color = 0xFF0000;
    return item;
}
} // namespace

TEST(TextItemPieces, SplitModesGiveTheItemsOfATable)
{
    struct Case {
        const char* text;
        TextSplitMode mode;
        QStringList pieces;
    };
    const Case cases[] = {
        {"hello world", TextSplitMode::Word, {"hello", "world"}},
        {"two  blanks", TextSplitMode::Word, {"two", "", "blanks"}},
        {"abc", TextSplitMode::Character, {"a", "b", "c"}},
        {"ab cd", TextSplitMode::Character, {"a", "b", "", "", "c", "d"}}, // the blank is a character too
        {"hello world", TextSplitMode::Group, {"hello world"}},
        {"end ", TextSplitMode::Word, {"end"}},
        {"", TextSplitMode::Word, {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QStringList pieces;
        switch (c.mode) {
        case TextSplitMode::Group:
            pieces = {text};
            break;
        case TextSplitMode::Character:
            pieces = SplitTextPieces(SpaceOutCharacters(text));
            break;
        case TextSplitMode::Word:
            pieces = SplitTextPieces(text);
            break;
        }
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(TextItemArray, AlikeItemsAreAddedOnceAndSampleZeroIsAnItem)
{
    std::vector<TEXTITEM> items;
    EXPECT_TRUE(AddTextItemIfNew(items, Item("la", 1000)));
    EXPECT_FALSE(AddTextItemIfNew(items, Item("la", 1000)));
    TEXTITEM bold = Item("la", 1000);
    bold.Font.lfWeight = 700; // the weight takes no part in the likeness
    EXPECT_FALSE(AddTextItemIfNew(items, bold));
    TEXTITEM italic = Item("la", 1000);
    italic.Font.lfItalic = 1;
    EXPECT_TRUE(AddTextItemIfNew(items, italic));
    // An erased item does not stand in the way.
    items[0].Erased = 1;
    EXPECT_TRUE(AddTextItemIfNew(items, Item("la", 1000)));
    // The first sample of the sound holds items like any other; a negative one none.
    EXPECT_TRUE(AddTextItemIfNew(items, Item("start", 0)));
    EXPECT_FALSE(AddTextItemIfNew(items, Item("before", -1)));
    EXPECT_EQ(items.size(), 4u);
}

TEST(TextItemArray, DeletingThreeOfFiveKeepsTheOthersInOrder)
{
    std::vector<TEXTITEM> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(Item(QString::number(i), 100 * (i + 1)));
    items[0].Selected = items[2].Selected = items[3].Selected = 1;
    EXPECT_EQ(DeleteSelectedTextItems(items), 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text, "1");
    EXPECT_EQ(items[1].Text, "4");
    EXPECT_EQ(items.capacity(), 2u);
}

TEST(TextItemArray, EditRuleFollowsThePlaybackCounts)
{
    struct Case {
        int itemCount, pageCount;
        TextItemEditAction action;
    };
    const Case cases[] = {
        {2, 0, TextItemEditAction::ClearPlayback},
        {0, 3, TextItemEditAction::SetPlayback},
        {0, 0, TextItemEditAction::Recreate},
        {2, 3, TextItemEditAction::Recreate},
    };
    for (const Case& c : cases) {
        TEXTITEM item = Item("x", 10);
        item.NbPlayback = c.itemCount;
        EXPECT_EQ(EditActionFor(item, c.pageCount), c.action) << c.itemCount << " " << c.pageCount;
    }
}

TEST(TextItemArray, FontStepsNeverShrinkAHeightToTheStepOrBelow)
{
    struct Case {
        int height;
        bool larger, ctrl;
        int after;
    };
    const Case cases[] = {
        {26, true, false, 34}, {26, true, true, 58}, {26, false, false, 18}, {8, false, false, 8},
        {9, false, false, 1},  {32, false, true, 32}, {40, false, true, 8},  {-26, true, false, -34},
    };
    for (const Case& c : cases) {
        std::vector<TEXTITEM> items{Item("x", 1)};
        items[0].Font.lfHeight = c.height;
        ResizeTextItems(items, c.larger, c.ctrl);
        EXPECT_EQ(items[0].Font.lfHeight, c.after) << c.height << (c.larger ? " +" : " -") << c.ctrl;
    }
}

TEST(TextItemLayers, ItemsBecomeSegmentsCentredOnTheirSample)
{
    struct Case {
        const char* text;
        int sample;
        uint32_t channels;
        int side;
        const char *start, *end, *channel;
    };
    const Case cases[] = {
        {"abcd", 22050, 1, 0, "0.940", "1.060", "M"},
        {"abcd", 22050, 2, 1, "0.940", "1.060", "2"},
        {"abcd", 22050, 2, 0, "0.940", "1.060", "1"},
        // Near the start of the sound the segment begins at 0, never before it.
        {"abcd", 441, 1, 0, "0.000", "0.080", "M"},
    };
    for (const Case& c : cases) {
        TEXTITEM item = Item(c.text, c.sample);
        item.StereoSide = c.side;
        TABLEITEM segment;
        QString message;
        ASSERT_TRUE(TextItemToSegment(item, 3, 22050, c.channels, segment, message)) << c.sample;
        EXPECT_EQ(segment.start, c.start);
        EXPECT_EQ(segment.end, c.end);
        EXPECT_EQ(segment.channel, c.channel);
        EXPECT_EQ(segment.text, c.text);
        EXPECT_EQ(segment.rank, 3);
    }
}

TEST(TextItemLayers, ShortSegmentsAreRefusedWithTheLimitInTheMessage)
{
    TABLEITEM segment;
    QString message;
    EXPECT_FALSE(TextItemToSegment(Item("", 22050), 1, 22050, 1, segment, message));
    EXPECT_TRUE(message.contains("20 ms")) << message.toStdString();
    // One character right at the start: 15 ms remain after the start is held at 0.
    EXPECT_FALSE(TextItemToSegment(Item("a", 10), 1, 22050, 1, segment, message));
    // A long text is cut to the segment's length.
    ASSERT_TRUE(TextItemToSegment(Item(QString(200, u'x'), 22050 * 5), 1, 22050, 1, segment, message));
    EXPECT_EQ(segment.text.size(), kTextItemSegmentLength);
}

TEST(TextItemLayers, SegmentsInsideTheShownRangeArePlacedAtTheirMiddle)
{
    EXPECT_EQ(SegmentMiddleSample(1.0, 2.0, 22050), 33075);
    // The test is strict: a segment starting at the first shown sample is not placed.
    EXPECT_FALSE(SegmentStrictlyInside(1.0, 2.0, 22050, 22050, 100000));
    EXPECT_TRUE(SegmentStrictlyInside(1.0, 2.0, 22050, 22049, 100000));
    EXPECT_FALSE(SegmentStrictlyInside(1.0, 2.0, 22050, 0, 44100));
}

TEST(TextItemFZeroCurve, SelectedItemsAreSplitIntoSpacedCharacters)
{
    std::vector<TEXTITEM> items{Item("abc", 1000), Item("xy", 5000), Item("q", 7000)};
    items[0].Selected = 1;
    items[0].Rect = {0, 0, 30, 20}; // 10 pixels per character
    items[2].Selected = 1;          // one character: stays as it is
    // 1000 samples over 100 pixels: 10 samples a pixel, so 100 samples between characters.
    EXPECT_EQ(SplitSelectedItemsIntoCharacters(items, 0, 1000, 100), 1);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].Text, "xy");
    EXPECT_EQ(items[0].Selected, 0);
    EXPECT_EQ(items[1].Text, "q");
    const char* const chars[] = {"a", "b", "c"};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(items[size_t(2 + j)].Text, chars[j]);
        EXPECT_EQ(items[size_t(2 + j)].SampleIndex, 1000 + j * 100);
        EXPECT_EQ(items[size_t(2 + j)].Selected, 1);
        EXPECT_EQ(items[size_t(2 + j)].Color, 0xFF0000u);
    }
    // No shown range or no width: nothing changes.
    EXPECT_EQ(SplitSelectedItemsIntoCharacters(items, 10, 10, 100), 0);
    EXPECT_EQ(SplitSelectedItemsIntoCharacters(items, 0, 1000, 0), 0);
    EXPECT_EQ(items.size(), 5u);
}

TEST(TextItemFZeroCurve, UpPutsTheItemAboveTheCurveAndDnBelowIt)
{
    struct Case {
        int lift, textHeight, size, direction, expected;
    };
    const Case cases[] = {
        {100, 20, 0, 0, 120},     // Up: the bottom on the curve
        {100, 20, 0, 1, 98},      // Dn: the top just below it
        {0, 20, 0, 0, 20},        // no Fo: on the baseline
        {99, 0, 10, 0, 100},      // the pane draws 990 / 1000 of a Position
        {50, 10, 2000, 0, 60000}, // a size beyond the scale cannot divide by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(FZeroCurveItemPosition(c.lift, c.textHeight, c.size, c.direction), c.expected)
            << c.lift << " " << c.direction;
    // Drawn back: the pane's offset of the item's top is (1000 - size) x Position / 1000 above the
    // baseline, so Up leaves the item's bottom on the curve.
    const int position = FZeroCurveItemPosition(137, 24, 10, 0);
    EXPECT_NEAR((1000 - 10) * position / 1000, 137 + 24, 1);
}
