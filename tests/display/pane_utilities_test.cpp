// Colour utilities, the black-and-white switch and the record sort orders of the analysis pane.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "display/pane_utilities.h"
#include "display/spectrogram_colors.h"

TEST(PaneColours, GreysDarkeningAndPalette)
{
    struct Case {
        int level;
        COLORREF grey;
    };
    for (const Case& c :
         {Case{0, 0xFFFFFF}, Case{55, 0xC8C8C8}, Case{254, 0x010101}, Case{255, 0}, Case{300, 0}})
        EXPECT_EQ(InvertedGrey(c.level), c.grey) << c.level;
    EXPECT_EQ(DarkenColor(0, 0x80FF40), 0x80FF40u);
    EXPECT_EQ(DarkenColor(255, 0x80FF40), 0u);
    EXPECT_EQ(DarkenColor(51, 0x0000FF), 0x0000CCu); // 255 - 51 x 255 / 255
    EXPECT_EQ(GetSpectroPaletteColor(253), SpectroColorTable[126]);
    EXPECT_EQ(GetSpectroPaletteColor(254), SpectroColorTable[127]);
    EXPECT_EQ(GetSpectroPaletteColor(255), SpectroColorTable[127]);
}

TEST(PaneColours, BlackAndWhiteTurnsCurvesBlackAndBackRestoresTheDefaults)
{
    CAnalysisPaneSettings defaults;
    defaults.FZeroColor = 0x123456;
    CAnalysisPaneSettings s = defaults;
    s.IntensityColor = 0x00AA00; // a user's colour, not the default
    SetBlackAndWhite(s, defaults, true);
    EXPECT_EQ(s.BackgroundColor, 0xFFFFFFu);
    for (COLORREF c : {s.FZeroColor, s.FZero2Color, s.IntensityColor, s.WaveColor, s.Wave1Color, s.TimeColor,
                       s.FZeroAmdfColor, s.FZero2BrushColor, s.Time2SpectroCombColor})
        EXPECT_EQ(c, 0u);
    EXPECT_EQ(s.IntensityFull, 0);
    EXPECT_EQ(s.BlackAndWhite, 1);
    // Colours the switch does not cover stay.
    EXPECT_EQ(s.FZero2AmdfColor, defaults.FZero2AmdfColor);
    SetBlackAndWhite(s, defaults, false);
    EXPECT_EQ(s.BackgroundColor, defaults.BackgroundColor);
    EXPECT_EQ(s.FZeroColor, 0x123456u);
    EXPECT_EQ(s.IntensityColor, defaults.IntensityColor);
    EXPECT_EQ(s.IntensityFull, defaults.IntensityFull);
    EXPECT_EQ(s.BlackAndWhite, 0);
}

TEST(PaneSortOrders, SortBySignedIntAtTheirPosition)
{
    using Record = std::array<int32_t, 8>;
    struct Case {
        int (*compare)(const void*, const void*);
        int position;
    };
    for (const Case& c : {Case{CompareThirdInt, 2}, Case{CompareFifthInt, 4}, Case{CompareSeventhInt, 6}}) {
        std::vector<Record> records(5);
        const int32_t keys[] = {7, -3, 2000000000, -2000000000, 0};
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].fill(int32_t(i));
            records[i][size_t(c.position)] = keys[i];
        }
        std::qsort(records.data(), records.size(), sizeof(Record), c.compare);
        for (size_t i = 1; i < records.size(); ++i)
            EXPECT_LE(records[i - 1][size_t(c.position)], records[i][size_t(c.position)]) << c.position;
        EXPECT_EQ(c.compare(&records[0], &records[0]), 0);
    }
}

#include "display/time_curve.h"

TEST(TimeCurve, StepsSpanTheirMarksAtTheDurationOnTheFoScale)
{
    CAnalysisPaneSettings s;
    s.FZeroSize = 0;
    s.FZeroPosition = 100;
    PaneGeometry g;
    g.CurveWidth = 1000;
    const ValueAxes axes{&s, 500, 500, 10000, 0};
    // Marks at 0.1, 0.2, 0.45 and 0.5 s of a 10 kHz sound, shown over [0, 1 s).
    const std::vector<uint32_t> marks = {1000, 2000, 4500, 5000};
    for (int rtl : {0, 1}) {
        g.RightToLeft = rtl;
        const auto steps = TimeCurveSteps(marks, g, axes, 0, 10000, 10000);
        ASSERT_EQ(steps.size(), 3u);
        const int ms[] = {100, 250, 50};
        const int x1[] = {100, 200, 450}, x2[] = {200, 450, 500};
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(steps[k].ms, ms[k]);
            // 100 ms stands where 100 Hz does: the full height is 500 Hz over 500 rows.
            EXPECT_EQ(steps[k].y, FZeroToY(axes, ms[k]));
            EXPECT_EQ(steps[k].y, 500 - ms[k]);
            EXPECT_EQ(steps[k].x1, rtl ? 1000 - x2[k] : x1[k]);
            EXPECT_EQ(steps[k].x2, rtl ? 1000 - x1[k] : x2[k]);
        }
    }
    g.RightToLeft = 0;
    // Only pairs with a mark strictly inside the range; the range's edges clamp the columns.
    const auto part = TimeCurveSteps(marks, g, axes, 2000, 4000, 10000);
    ASSERT_EQ(part.size(), 0u);
    const auto edge = TimeCurveSteps(marks, g, axes, 1500, 4600, 10000);
    ASSERT_EQ(edge.size(), 3u);
    EXPECT_EQ(edge[0].x1, 0);
    EXPECT_EQ(edge[2].x2, 1000);
    EXPECT_TRUE(TimeCurveSteps(marks, g, axes, 5000, 5000, 10000).empty());
}

TEST(TimeCurve, ASelectedMarkKeepsOnlyTheStepsItBounds)
{
    CAnalysisPaneSettings s;
    s.FZeroSize = 0;
    PaneGeometry g;
    g.CurveWidth = 1000;
    const ValueAxes axes{&s, 500, 500, 10000, 0};
    const std::vector<uint32_t> marks = {1000, 2000, 4500, 5000};
    struct Case {
        int selected;
        std::vector<int> ms; // the durations of the steps kept
    };
    const Case cases[] = {
        {-1, {100, 250, 50}}, {0, {100}}, {1, {100, 250}}, {2, {250, 50}}, {3, {50}}, {4, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> ms;
        for (const TimeCurveStep& step : TimeCurveSteps(marks, g, axes, 0, 10000, 10000, c.selected))
            ms.push_back(step.ms);
        EXPECT_EQ(ms, c.ms) << c.selected;
    }
}

TEST(TimeCurve, SmoothedChainsBreakOnlyAtIntervalsLongerThanThePause)
{
    struct Case {
        std::vector<int> ms;
        std::vector<size_t> chainSizes;
    };
    const Case cases[] = {
        {{100, 200, 150}, {3}},         {{100, 500, 150}, {3}}, // exactly the pause duration is still drawn
        {{100, 501, 150, 120}, {1, 2}}, // a longer interval breaks the curve and is left out
        {{600, 100, 700}, {1}},         {{900}, {}},
    };
    for (const Case& c : cases) {
        std::vector<TimeCurveStep> steps;
        for (size_t i = 0; i < c.ms.size(); ++i)
            steps.push_back({int(i) * 100, int(i) * 100 + 100, 300 - c.ms[i] / 10, c.ms[i]});
        const auto chains = TimeCurveKnotChains(steps, 500);
        std::vector<size_t> sizes;
        for (const auto& chain : chains)
            sizes.push_back(chain.size());
        EXPECT_EQ(sizes, c.chainSizes) << c.ms.size();
        // Each knot is the middle of its step at the step's row.
        if (!chains.empty())
            EXPECT_EQ(chains[0][0],
                      (CurvePoint{steps[c.ms[0] > 500 ? 1 : 0].x1 + 50, steps[c.ms[0] > 500 ? 1 : 0].y}));
    }
}

TEST(TimeCurve, SmoothPiecesPassThroughTheKnotsWithMatchingSlopes)
{
    EXPECT_TRUE(SmoothCurvePieces({}).empty());
    EXPECT_TRUE(SmoothCurvePieces({{5, 5}}).empty());
    // Two knots: one piece, its first control a third of the way.
    const auto two = SmoothCurvePieces({{0, 0}, {300, 90}});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].control1, (CurvePoint{100, 30}));
    EXPECT_EQ(two[0].control2, (CurvePoint{200, 60}));
    // Knots on a straight line give controls on that line; at every inner knot the second control
    // of the piece before and the first control of the piece after are mirror images.
    const std::vector<CurvePoint> line{{0, 0}, {100, 50}, {200, 100}, {300, 150}, {400, 200}};
    const auto pieces = SmoothCurvePieces(line);
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].from, line[i]);
        EXPECT_EQ(pieces[i].to, line[i + 1]);
        EXPECT_NEAR(pieces[i].control1.y * 2, pieces[i].control1.x, 2) << i;
        EXPECT_NEAR(pieces[i].control2.y * 2, pieces[i].control2.x, 2) << i;
    }
    const std::vector<CurvePoint> bumpy{{0, 100}, {100, 20}, {200, 140}, {300, 60}};
    const auto curve = SmoothCurvePieces(bumpy);
    ASSERT_EQ(curve.size(), 3u);
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        EXPECT_NEAR(curve[i].control2.x + curve[i + 1].control1.x, 2 * bumpy[i + 1].x, 2) << i;
        EXPECT_NEAR(curve[i].control2.y + curve[i + 1].control1.y, 2 * bumpy[i + 1].y, 2) << i;
    }
}
