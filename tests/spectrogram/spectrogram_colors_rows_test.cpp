// The colour tables of the spectrogram and the mapping of its pixel rows onto a column's spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/spectrogram_colors.h"
#include "display/spectrogram_rows.h"

namespace {
struct Rgb {
    int r, g, b;
};
Rgb Split(COLORREF c)
{
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}
} // namespace

TEST(SpectrogramColors, LevelsOfEachModeGiveTheirColours)
{
    const struct {
        int mode, level;
        Rgb want;
    } cases[] = {
        {1, 0, {255, 255, 255}},
        {1, 255, {0, 0, 0}},
        {1, 900, {0, 0, 0}},
        {1, 100, {155, 155, 155}},
        {2, 255, {0xC0, 0xE0, 0xE0}},
        {2, 0, {0, 0, 0}},
        {2, 0x41, {0x40, 0, 0x20}},
        {3, 254, {255, 255, 255}},
        {3, 255, {255, 255, 255}},
        {3, 5000, {255, 255, 255}},
        {3, 0, {0, 0, 0}},
        {3, 2 * 17, {0, 16, 255}},
        {3, 2 * 112, {240, 240, 240}},
    };
    for (const auto& c : cases) {
        const Rgb got = Split(SpectroLevelColor(c.mode, c.level));
        EXPECT_EQ(got.r, c.want.r) << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(got.g, c.want.g) << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(got.b, c.want.b) << "mode " << c.mode << " level " << c.level;
    }
}

TEST(SpectrogramColors, PaletteRunsRiseInSixteenSteps)
{
    // Eight runs of sixteen: each run's first entry and its last, as (red, green, blue).
    const Rgb firsts[8] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                           {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {240, 240, 240}};
    const Rgb lasts[8] = {{0, 0, 240},   {0, 240, 255},   {0, 255, 240},   {240, 255, 255},
                          {255, 0, 240}, {255, 240, 255}, {255, 255, 240}, {255, 255, 255}};
    for (int run = 0; run < 8; ++run) {
        const Rgb a = Split(SpectroColorTable[16 * run]), z = Split(SpectroColorTable[16 * run + 15]);
        EXPECT_EQ(std::vector<int>({a.r, a.g, a.b}),
                  std::vector<int>({firsts[run].r, firsts[run].g, firsts[run].b}))
            << "run " << run;
        EXPECT_EQ(std::vector<int>({z.r, z.g, z.b}),
                  std::vector<int>({lasts[run].r, lasts[run].g, lasts[run].b}))
            << "run " << run;
    }
    EXPECT_EQ(GetSpectroPaletteColor(-7), SpectroColorTable[0]);
}

TEST(SpectrogramColors, HighlightTintDarkensWithTheLevel)
{
    const COLORREF orange = COLORREF(200) | COLORREF(100) << 8 | COLORREF(50) << 16;
    const struct {
        int level;
        Rgb want;
    } cases[] = {{0, {200, 100, 50}}, {51, {160, 80, 40}}, {255, {0, 0, 0}}, {4000, {0, 0, 0}}};
    for (const auto& c : cases) {
        const Rgb got = Split(SpectroHighlightColor(orange, c.level));
        EXPECT_EQ(got.r, c.want.r) << c.level;
        EXPECT_EQ(got.g, c.want.g) << c.level;
        EXPECT_EQ(got.b, c.want.b) << c.level;
    }
}

TEST(SpectrogramRows, FullBandRowsReadTheirBins)
{
    const int N = 512, H = 300;
    const SpectroBand band = ComputeSpectroBand(80, 80, 375, 500, false);
    ASSERT_EQ(band.height, H);
    EXPECT_EQ(band.bottom, 400);
    EXPECT_EQ(band.top, 100);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, 0, 100, N / 2, N / 2, 22050, 3, -15, 28);
    ASSERT_EQ(map.rows.size(), size_t(H));
    EXPECT_EQ(map.rows[0].index, 0);
    EXPECT_EQ(map.rows[0].next, 1);
    EXPECT_DOUBLE_EQ(map.rows[0].frac, 0.0);
    for (int r : {1, 7, 150, 299})
        EXPECT_EQ(map.rows[size_t(r)].index, (N / 2) * r / H) << r;
    // Row 0 lies on the band's last pixel row.
    EXPECT_EQ(band.RowY(0), 399);
    EXPECT_EQ(band.RowY(H - 1), 100);
}

TEST(SpectrogramRows, EmphasisStartsAtOneHundredHertz)
{
    EXPECT_DOUBLE_EQ(SpectroEmphasis(99.0, 3), 0.0);
    EXPECT_DOUBLE_EQ(SpectroEmphasis(100.0, 3), 0.0);
    EXPECT_NEAR(SpectroEmphasis(1000.0, 3), 9.9, 1e-9);
    EXPECT_NEAR(SpectroEmphasis(10000.0, 2), 13.2, 1e-9);
}

TEST(SpectrogramRows, LevelIsInterpolatedShapedAndTruncated)
{
    const SpectroBand band = ComputeSpectroBand(100, 100, 100, 100, false);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, 0, 100, 64, 64, 8000, 0, -15, 28);
    std::vector<int16_t> spectrum(64, 0);
    spectrum[0] = 40;
    spectrum[1] = 60;
    // Row 0: (40 - 15) x 28 = 700 -> 140.
    EXPECT_EQ(map.Level(spectrum.data(), 0), 140);
    // Negative values show level 0.
    spectrum[0] = 5;
    EXPECT_EQ(map.Level(spectrum.data(), 0), 0);
}

TEST(SpectrogramRows, SecondHarmonicDoublesTheAnalysedRows)
{
    const SpectroBand band = ComputeSpectroBand(50, 100, 200, 200, true);
    ASSERT_EQ(band.height, 100);
    EXPECT_EQ(band.Rows(), 200);
    EXPECT_EQ(band.RowY(0), band.RowY(1));
    const SpectroRowMap map = BuildSpectroRowMap(SpectroKind::Fourier, band, 0, 50, 256, 256, 22050, 0, 0, 1);
    // The upper rows read twice as far up the spectrum: row 2H-2 reads the Nyquist region.
    EXPECT_EQ(map.rows[100].index, 128);
    EXPECT_EQ(map.rows[198].index, 253);
    const SpectroFrequencySpan span = BandFrequencySpan(band, 0, 50, 22050);
    EXPECT_DOUBLE_EQ(span.high, 11025.0);
}

// The all-pole spectrum has 512 points over the whole band: its rows map on that scale, so the
// band's top row shows the top of the displayed range and not half of it.
TEST(SpectrogramRows, LpcRowsUseTheirOwnScale)
{
    const SpectroBand band = ComputeSpectroBand(100, 100, 200, 200, false);
    const struct {
        int fmax;
        int topIndex;
    } cases[] = {{100, 509}, {50, 254}, {25, 127}};
    for (const auto& c : cases) {
        const SpectroRowMap map = BuildSpectroRowMap(SpectroKind::Lpc, band, 0, c.fmax, kLpcSpectrumPoints,
                                                     kLpcSpectrumPoints, 22050, 0, 0, 1);
        ASSERT_EQ(map.rows.size(), 200u);
        EXPECT_EQ(map.rows[199].index, c.topIndex) << c.fmax;
        // The frequency of that point, k x rate / 1024, lies at the top of the displayed range.
        const double f = map.rows[199].index * 22050.0 / 1024.0;
        EXPECT_NEAR(f, 11025.0 * c.fmax / 100.0, 11025.0 * c.fmax / 100.0 / 100.0) << c.fmax;
    }
}

// Marks sit in the band, measured from its bottom over its own frequency span, wherever the band is
// placed (Position and Size need not be equal) and whatever its lower limit.
TEST(SpectrogramRows, MarksArePlacedInTheBand)
{
    const struct {
        int size, position, fmin, fmax;
    } cases[] = {{80, 80, 0, 100}, {40, 60, 0, 100}, {50, 100, 20, 60}, {30, 45, 10, 40}};
    for (const auto& c : cases) {
        const SpectroBand band = ComputeSpectroBand(c.size, c.position, 500, 560, false);
        const SpectroFrequencySpan span = BandFrequencySpan(band, c.fmin, c.fmax, 22050);
        const double middle = (span.low + span.high) / 2;
        const int y = SpectroFrequencyY(band, span, middle);
        EXPECT_NEAR(y, (band.top + band.bottom) / 2, 1) << c.size << " " << c.position;
        EXPECT_EQ(SpectroFrequencyY(band, span, span.low + 1.0), band.bottom - 1);
        EXPECT_EQ(SpectroFrequencyY(band, span, span.high + 1), -1);
        EXPECT_EQ(SpectroFrequencyY(band, span, 0), -1);
        if (span.low > 1) {
            EXPECT_EQ(SpectroFrequencyY(band, span, span.low - 1), -1);
        }
    }
}

TEST(SpectrogramRows, WaveletRowsSpreadTheBands)
{
    const SpectroBand band = ComputeSpectroBand(100, 100, 128, 128, false);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Wavelet, band, 0, 100, 256, 256, 22050, 3, 0, 1);
    EXPECT_EQ(map.rows[0].index, 1);
    EXPECT_EQ(map.rows[1].index, 3);
    EXPECT_DOUBLE_EQ(map.rows[1].emphasis, 1.0);
    EXPECT_EQ(map.rows[127].index, 255);
}

TEST(SpectrogramColors, LevelOfAValueTruncatesTowardZero)
{
    EXPECT_EQ(SpectroLevelOf(-3.0), 0);
    EXPECT_EQ(SpectroLevelOf(9.99), 1);
    EXPECT_EQ(SpectroLevelOf(1275.4), 255);
    EXPECT_EQ(SpectroLevelOf(1275.4, 4), 318);
}
