// The list form of highlights and the steps between the document and the Highlight page's rows:
// times shown and read back, features and styles, the fields the list does not show, sections and
// the definition table.
#include <gtest/gtest.h>

#include "annotation/highlight_list.h"

namespace {
HIGHLIGHT Sample(const QString& name, int32_t start, int32_t end)
{
    HIGHLIGHT h;
    h.Name = name;
    h.StartIndex = start;
    h.EndIndex = end;
    h.FZeroWidth = 6;
    h.FZeroOn = 1;
    h.FZeroColor = 255;
    h.BackgroundOn = 1;
    h.BackgroundColor = 0xC00000;
    return h;
}
} // namespace

TEST(HighlightList, ComputedTimesShowMillisecondsAndStoringTruncatesToThem)
{
    // 1000 and 2000 samples at 22050 Hz are 45.35 and 90.70 ms: shown as whole milliseconds, and
    // stored back as the sample of that time.
    const HIGHLIGHT h = Sample(QStringLiteral("word"), 1000, 2000);
    const HighlightColumns c = HighlightToColumns(h, 22050, 1);
    EXPECT_EQ(c[HL_START], QStringLiteral("0.045 s"));
    EXPECT_EQ(c[HL_END], QStringLiteral("0.090 s"));
    EXPECT_EQ(c[HL_CHANNEL], QStringLiteral("M"));
    EXPECT_EQ(c[HL_FZERO], QStringLiteral("RGB(255,0,0)"));
    EXPECT_EQ(c[HL_INTENSITY], QStringLiteral("X"));
    EXPECT_EQ(c[HL_BACKGROUND], QStringLiteral("RGB(0,0,192)"));
    EXPECT_EQ(c[HL_STYLE], QStringLiteral("Solid"));
    const HIGHLIGHT back = ColumnsToHighlight(c, {}, 22050, 1);
    EXPECT_EQ(back.StartIndex, 992);
    EXPECT_EQ(back.EndIndex, 1984);
    EXPECT_EQ(back.FZeroColor, 255u);
    EXPECT_EQ(back.BackgroundColor, 0xC00000u);
    EXPECT_EQ(back.IntensityOn, 0);
    // Stored once, the time texts keep the index fixed from then on.
    const HIGHLIGHT again = ColumnsToHighlight(HighlightToColumns(back, 22050, 1), {}, 22050, 1);
    EXPECT_EQ(again.StartIndex, 992);
    EXPECT_EQ(again.EndIndex, 1984);
}

TEST(HighlightList, ColumnTextsReadBackAsTheListShowsThem)
{
    struct Case {
        const char* column5;
        const char* style;
        const char* channel;
        uint32_t channels;
        int32_t on;
        COLORREF color;
        int32_t dotted;
        int32_t side;
    };
    const Case cases[] = {
        {"X", "Solid", "M", 1, 0, 0, 0, 0},
        {"x", "Solid", "M", 1, 1, 0, 0, 0},                         // lower-case x is a colour text: on, black
        {"RGB(10,20,30)", "Dotted", "2", 2, 1, 10 + 256 * 20 + 65536 * 30, 1, 1},
        {"RGB(1,2,3)", "dotted", "1", 2, 1, 1 + 256 * 2 + 65536 * 3, 0, 0}, // the style is case-sensitive
        {"garbage", "Solid", "2", 1, 1, 0, 0, 0},                   // mono: the side is 0 whatever the text
    };
    for (const Case& k : cases) {
        HighlightColumns c;
        c[HL_NAME] = QStringLiteral("n");
        c[HL_START] = QStringLiteral("1.000");
        c[HL_END] = QStringLiteral("2.000 s");
        c[HL_CHANNEL] = QString::fromLatin1(k.channel);
        c[HL_WIDTH] = QStringLiteral("3");
        c[HL_FZERO] = QString::fromLatin1(k.column5);
        for (int col : {HL_INTENSITY, HL_WAVE, HL_SPECTRO, HL_BACKGROUND})
            c[size_t(col)] = QStringLiteral("X");
        c[HL_STYLE] = QString::fromLatin1(k.style);
        const HIGHLIGHT h = ColumnsToHighlight(c, {}, 10000, k.channels);
        SCOPED_TRACE(k.column5);
        EXPECT_EQ(h.FZeroOn, k.on);
        EXPECT_EQ(h.FZeroColor, k.color);
        EXPECT_EQ(h.DottedOn, k.dotted);
        EXPECT_EQ(h.StereoSide, k.side);
        EXPECT_EQ(h.StartIndex, 10000);
        EXPECT_EQ(h.EndIndex, 20000);
        EXPECT_EQ(h.FZeroWidth, 3);
    }
}

TEST(HighlightList, TheFieldsTheListDoesNotShowTravelWithTheRow)
{
    // A language-lab take and a stress-group highlight carry a take index, an imitation count, a
    // link and a text; storing the list keeps them.
    HIGHLIGHT h = Sample(QStringLiteral("STUDENT"), 100, 400);
    h.RecordIndex = 3;
    h.NbImitation = 2;
    h.Glissando = 17;
    h.GlissandoThreshold = 25;
    h.URL = QStringLiteral("http://example.org/a");
    h.Text = QStringLiteral("bonjour");
    const HIGHLIGHT back = ColumnsToHighlight(HighlightToColumns(h, 1000, 1), HighlightExtra(h), 1000, 1);
    EXPECT_EQ(back.RecordIndex, 3);
    EXPECT_EQ(back.NbImitation, 2);
    EXPECT_EQ(back.Glissando, 17);
    EXPECT_EQ(back.GlissandoThreshold, 25);
    EXPECT_EQ(back.URL, h.URL);
    EXPECT_EQ(back.Text, h.Text);
}

TEST(HighlightList, SectionsRunBetweenLimitHighlights)
{
    const std::vector<HighlightRowSpan> rows = {
        {"LIMIT", "1.000", "1.100"},  {"word", "1.200", "1.300"}, {"limit", "1.500", "1.600"},
        {"LIMIT", "2.000 s", "2.050"}, {"3LIMIT", "3.000", "3.010"},
    };
    const std::vector<LIMITSEGMENT> expected = {{0, 10000}, {11000, 20000}, {20500, 30000}};
    EXPECT_EQ(BuildSections(rows, 10000), expected);
}

TEST(HighlightList, DefinitionsAreFoundIgnoringCaseAndRebuiltInReverseNameOrder)
{
    std::vector<HIGHLIGHT> defs = {Sample("Word", 0, 0), Sample("WORD", 0, 0), Sample("pause", 0, 0)};
    defs[1].FZeroWidth = 9;
    EXPECT_EQ(FindDefinition(defs, QStringLiteral("word")), 0);
    EXPECT_EQ(FindDefinition(defs, QStringLiteral("PAUSE")), 2);
    EXPECT_EQ(FindDefinition(defs, QStringLiteral("none")), -1);

    const std::vector<HIGHLIGHT> doc = {Sample("a", 10, 20), Sample("B", 30, 40), Sample("a", 50, 60)};
    const std::vector<HIGHLIGHT> table = RebuildDefinitionTable({"    ", "A", "b", "c"}, doc);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Name, QStringLiteral("B"));
    EXPECT_EQ(table[1].Name, QStringLiteral("a"));
    EXPECT_EQ(table[1].StartIndex, 10); // the first highlight of that name
}

TEST(HighlightList, ANewSpanRetimesTheFirstRowAroundIt)
{
    const std::vector<std::pair<QString, QString>> rows = {
        {"0.500", "0.900"}, {"1.000", "3.000 s"}, {"1.500", "2.500"}, {"4.000", "5.000"}};
    EXPECT_EQ(FindEnclosingRow(rows, 1.6, 2.4), 1);
    EXPECT_EQ(FindEnclosingRow(rows, 0.6, 0.8), 0);
    EXPECT_EQ(FindEnclosingRow(rows, 3.5, 3.6), -1);
    // The search stops at the first row that starts after the span.
    EXPECT_EQ(FindEnclosingRow({{"2.000", "3.000"}, {"0.000", "9.000"}}, 1.0, 1.5), -1);
}

TEST(HighlightList, SortingByNameOrTimeKeepsEqualRowsInOrder)
{
    std::vector<HighlightColumns> rows(3);
    rows[0][HL_NAME] = "b";
    rows[0][HL_START] = "10.000";
    rows[1][HL_NAME] = "B";
    rows[1][HL_START] = "9.5 s";
    rows[2][HL_NAME] = "b";
    rows[2][HL_START] = "1.000";
    EXPECT_EQ(SortedRowOrder(rows, HL_NAME), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(SortedRowOrder(rows, HL_START), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(SortedRowOrder(rows, HL_WIDTH), (std::vector<int>{0, 1, 2}));

    std::vector<HIGHLIGHT> hs = {Sample("x", -1, 0), Sample("y", 5, 0), Sample("z", 5, 0), Sample("w", 2, 0)};
    SortHighlightsByStart(hs);
    // Unsigned comparison: -1 is the largest position.
    EXPECT_EQ(hs[0].Name, QStringLiteral("w"));
    EXPECT_EQ(hs[1].Name, QStringLiteral("y"));
    EXPECT_EQ(hs[2].Name, QStringLiteral("z"));
    EXPECT_EQ(hs[3].Name, QStringLiteral("x"));
}
