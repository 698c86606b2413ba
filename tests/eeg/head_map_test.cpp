// The head map's per-channel values: spectral level, spectral similarity and correlation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/spectrogram_colors.h"
#include "eeg/head_map.h"

namespace {

const std::vector<double> kFlat8(8, 1.0);

std::vector<double> Cosine(int samples, double frequency, int rate)
{
    std::vector<double> v(size_t(samples), 0.0);
    for (int i = 0; i < samples; ++i)
        v[size_t(i)] = std::cos(2 * std::numbers::pi * frequency * i / rate);
    return v;
}

} // namespace

TEST(EegHeadMap, ChannelLevel)
{
    const std::vector<double> constant(20, 2.0), silent(20, 0.0);
    const std::vector<double> flat16(16, 1.0);
    const std::vector<double> cosine = Cosine(32, 8.0, 64);
    struct Case {
        const char* what;
        const std::vector<double>* channel;
        const std::vector<double>* window;
        int rows, start, frequency, rate;
        int level;
    };
    const Case cases[] = {
        // 8 x 400 x 2 at bin 0, over 8 x 8: 100, 200 x log10(100).
        {"constant at 0 Hz", &constant, &kFlat8, 20, 0, 0, 100, 400},
        {"last start that fits", &constant, &kFlat8, 20, 12, 0, 100, 400},
        {"too close to the end", &constant, &kFlat8, 20, 13, 0, 100, 0},
        {"above half the rate", &constant, &kFlat8, 20, 0, 51, 100, 0},
        {"silent channel: the floor", &silent, &kFlat8, 20, 0, 0, 100, -2800},
        // Two whole periods in 16 samples: bin 8 x 16 / 64 = 2 holds 400 x 16 / 2 over 16 x 16.
        {"cosine at its bin", &cosine, &flat16, 32, 0, 8, 64, int(200 * std::log10(12.5))},
        {"rows beyond the block", &constant, &kFlat8, 40, 0, 0, 100, 0},
        {"window not a power of two", &constant, &constant, 20, 0, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eeg::EegChannelLevelAt(*c.channel, c.rows, c.start, c.frequency, c.rate, *c.window),
                  c.level);
    }
    // Away from the cosine's bin only rounding noise is left.
    EXPECT_LT(eeg::EegChannelLevelAt(cosine, 32, 0, 16, 64, flat16), -2000);
}

TEST(EegHeadMap, SpectralSimilarity)
{
    const std::vector<double> reference(12, 1.0), silent(12, 0.0);
    // Reference log spectrum: bin 0 log10(8 / 64), bins 1-3 the floor -14.
    const double r0 = std::log10(0.125);
    std::vector<int> values{7, 7, 7, 7};
    ASSERT_TRUE(eeg::EegSpectralSimilarity(reference, {reference, silent}, 12, 4, kFlat8, values));
    EXPECT_EQ(values[0], int((r0 * r0 + 3 * 196) / 50));
    EXPECT_EQ(values[1], int((r0 * -14 + 3 * 196) / 50));
    EXPECT_EQ(values[2], 7); // beyond the channels: untouched
    // Too close to the end: nothing changes.
    values = {1, 2};
    EXPECT_FALSE(eeg::EegSpectralSimilarity(reference, {reference, silent}, 12, 5, kFlat8, values));
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
}

TEST(EegHeadMap, ComponentCorrelation)
{
    const std::vector<double> reference{1, 2, 3};
    struct Case {
        const char* what;
        std::vector<std::vector<double>> channels;
        int rows;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"the most correlated channel gets 255", {{1, 1, 1}, {2, 2, 2}, {-1, -1, -1}}, 3, {127, 255, -127}},
        {"no positive sum: unscaled", {{-1, -1, -1}, {0, 0, 0}}, 3, {-6, 0}},
        {"only the rows given", {{1, 1, 100}, {0, 1, 0}}, 2, {255, 170}},
        {"a short channel sums what it holds", {{1}, {1, 1}}, 3, {85, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> values;
        eeg::EegComponentCorrelation(reference, c.channels, c.rows, values);
        EXPECT_EQ(values, c.values);
    }
}

TEST(EegHeadMap, CellsOfTheSites)
{
    const std::vector<eeg::HeadPoint> sites{{2, 5}, {8, 5}};
    const std::vector<int> cells = eeg::NearestSiteCells(sites, 11, 11);
    ASSERT_EQ(cells.size(), 121u);
    const auto owner = [&](int x, int y) { return cells[size_t(y * 11 + x)]; };
    EXPECT_EQ(owner(0, 0), 0);
    EXPECT_EQ(owner(4, 10), 0);
    EXPECT_EQ(owner(5, 5), 0); // halfway: the lower index
    EXPECT_EQ(owner(6, 0), 1);
    EXPECT_EQ(owner(10, 10), 1);
    EXPECT_TRUE(eeg::NearestSiteCells(sites, 0, 5).empty());
}

TEST(EegHeadMap, PictureFillsTheCellsOfTheCheckedSites)
{
    const std::vector<eeg::HeadPoint> sites{{2, 5}, {8, 5}};
    const std::vector<int> cells = eeg::NearestSiteCells(sites, 11, 11);
    const eeg::HeadEllipse whole{-20, -20, 30, 30};
    // Site 1 lies outside this outline: its cell is filled outside it.
    const eeg::HeadEllipse left{0, 0, 4, 10};
    const uint32_t white = 0xFFFFFF, first = SpectroColorTable[50], black = SpectroColorTable[0];
    struct Case {
        const char* what;
        std::vector<bool> checked;
        std::vector<int> values;
        int count;
        eeg::HeadEllipse outline;
        uint32_t at1, at9, corner; // pixels (1, 5), (9, 5) and (0, 0)
    };
    const Case cases[] = {
        {"both cells; a negative value is the first colour",
         {true, true},
         {100, -5},
         2,
         whole,
         first,
         black,
         first},
        {"a value above 255 is the last entry",
         {true, true},
         {100, 300},
         2,
         whole,
         first,
         SpectroColorTable[127],
         first},
        {"the count stops the fill", {true, true}, {100, 100}, 1, whole, first, white, first},
        {"values follow the checked sites", {false, true}, {100}, 1, whole, white, first, white},
        {"a missing value reads 0", {true, true}, {100}, 2, whole, first, black, first},
        {"each cell on its centre's side of the outline",
         {true, true},
         {100, 100},
         2,
         left,
         first,
         first,
         white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> picture =
            eeg::ComposeHeadMap(cells, 11, 11, sites, c.checked, c.values, c.count, c.outline);
        ASSERT_EQ(picture.size(), 121u);
        EXPECT_EQ(picture[5 * 11 + 1], c.at1);
        EXPECT_EQ(picture[5 * 11 + 9], c.at9);
        EXPECT_EQ(picture[0], c.corner);
        // The boundary between the cells is a line.
        EXPECT_EQ(picture[5 * 11 + 5], eeg::kHeadMapLine);
    }
    EXPECT_TRUE(eeg::ComposeHeadMap(cells, 10, 11, sites, {true}, {1}, 1, whole).empty());
}

// Similarity values as smooth EEG gives them (a narrow band near 290) would all take the palette's
// white last entry; spread over the coloured entries, each cell shows where its channel's value
// stands between the lowest and the highest.
TEST(EegHeadMap, SimilarityValuesAreSpreadOverThePalette)
{
    const uint32_t white = 0xFFFFFF;
    struct Case {
        const char* what;
        std::vector<int> values;
        size_t count;
        std::vector<int> spread;
        std::vector<uint32_t> colours; // of the cells of the first `count` values
    };
    const Case cases[] = {
        {"the usual band",
         {290, 275, 305},
         3,
         {104, 0, 208},
         {SpectroColorTable[52], SpectroColorTable[0], SpectroColorTable[104]}},
        {"all alike: the top colour",
         {288, 288},
         2,
         {208, 208},
         {SpectroColorTable[104], SpectroColorTable[104]}},
        {"negative and positive",
         {-100, 0, 100},
         3,
         {0, 104, 208},
         {SpectroColorTable[0], SpectroColorTable[52], SpectroColorTable[104]}},
        {"only the channels shown",
         {10, 20, 999},
         2,
         {0, 208, 999},
         {SpectroColorTable[0], SpectroColorTable[104]}},
        {"a count beyond the values", {5, 7}, 9, {0, 208}, {SpectroColorTable[0], SpectroColorTable[104]}},
        {"far apart", {-2000000000, 2000000000}, 2, {0, 208}, {SpectroColorTable[0], SpectroColorTable[104]}},
        {"no values", {}, 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> values = c.values;
        eeg::SpreadSimilarityValues(values, c.count);
        EXPECT_EQ(values, c.spread);
        // One site per value in a row, each with a cell of its own.
        std::vector<eeg::HeadPoint> sites;
        for (size_t i = 0; i < c.colours.size(); ++i)
            sites.push_back({int(5 + 10 * i), 5});
        if (sites.empty())
            continue;
        const int width = int(10 * sites.size());
        const std::vector<uint32_t> picture = eeg::ComposeHeadMap(
            eeg::NearestSiteCells(sites, width, 11), width, 11, sites, std::vector<bool>(sites.size(), true),
            values, int(sites.size()), eeg::HeadEllipse{-50, -50, width + 50, 60});
        for (size_t i = 0; i < sites.size(); ++i) {
            const uint32_t colour = picture[size_t(5 * width + sites[i].x)];
            EXPECT_EQ(colour, c.colours[i]) << i;
            EXPECT_NE(colour, white) << i;
        }
    }
    // As they stand, the usual values all draw the last entry, white.
    EXPECT_EQ(GetSpectroPaletteColor(275), white);
    EXPECT_EQ(GetSpectroPaletteColor(305), white);
}

// The correlation's most correlated channel (255) would take the palette's white last entry, the
// map's background; fitted, the positive values end on the same top colour as the similarity map.
TEST(EegHeadMap, CorrelationIsFittedToTheColouredEntries)
{
    const struct {
        int value, fitted;
        uint32_t colour;
    } cases[] = {
        {255, eeg::kSimilarityTop, SpectroColorTable[104]},
        {127, 103, SpectroColorTable[51]},
        {1, 0, SpectroColorTable[0]},
        {0, 0, SpectroColorTable[0]},
        {-127, -127, SpectroColorTable[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<int> values{c.value};
        eeg::FitCorrelationToColours(values);
        EXPECT_EQ(values[0], c.fitted);
        EXPECT_EQ(GetSpectroPaletteColor(values[0]), c.colour);
        EXPECT_NE(GetSpectroPaletteColor(values[0]), 0xFFFFFFu);
    }
    EXPECT_EQ(GetSpectroPaletteColor(255), 0xFFFFFFu);
}
