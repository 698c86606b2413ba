// Geometry of the analysis pane: zoom layout, sample and pixel conversions, the selection
// rectangle, scrolling, and the rows of the Fo, intensity and waveform values.
#include <gtest/gtest.h>

#include <cmath>

#include "display/pane_geometry.h"
#include "display/spectrogram_rows.h"

namespace {
PaneGeometry Layout(int clientWidth, int clientHeight, int zoom = 1, bool bitmap = true, int rtl = 0)
{
    PaneGeometry g;
    g.RightToLeft = rtl;
    LayoutPane(g, clientWidth, clientHeight, 32, 48, zoom, bitmap);
    return g;
}
} // namespace

TEST(PaneLayout, ZoomedWidthScrollRangeAndPage)
{
    struct Case {
        int clientWidth, zoom;
        bool bitmap;
        int zoomedWidth, maxScroll, origin;
    };
    const Case cases[] = {
        {810, 2, true, 1600, 800, 0},
        {810, 1, true, 800, 0, 0},
        {1610, 1, false, 1600, 0, 52},
    };
    for (const Case& c : cases) {
        PaneGeometry g = Layout(c.clientWidth, 600, c.zoom, c.bitmap);
        EXPECT_EQ(g.LeftMargin, 52);
        EXPECT_EQ(g.BottomBand, 32);
        EXPECT_EQ(g.CurveWidth, c.zoomedWidth - g.LeftMargin) << c.clientWidth;
        EXPECT_EQ(g.MaxScrollOffset, c.maxScroll);
        EXPECT_EQ(g.CurveOriginX, c.origin);
        EXPECT_EQ(g.CurveHeight, 600 - 32);
    }
    const PaneGeometry z = Layout(810, 600, 2);
    EXPECT_EQ(ScrollPage(z.CurveWidth, 2), z.CurveWidth / 2 - 10);
    // The scroll offset is kept within the zoomed range.
    PaneGeometry g;
    g.ScrollOffset = 5000;
    LayoutPane(g, 810, 600, 32, 48, 2, true);
    EXPECT_EQ(g.ScrollOffset, 800);
}

TEST(PaneLayout, SampleToPixelMirrorsAndRejectsOutside)
{
    PaneGeometry g = Layout(1010, 400);
    g.CurveWidth = 1000;
    struct Case {
        int rtl;
        uint32_t sample;
        int x;
    };
    const Case cases[] = {{0, 1000, 0}, {0, 1500, 500},  {0, 2000, 1000}, {0, 999, 0},
                          {0, 2001, 0}, {1, 1000, 1000}, {1, 2000, 0},    {1, 1250, 750}};
    for (const Case& c : cases) {
        g.RightToLeft = c.rtl;
        EXPECT_EQ(SampleToPixel(g, 1000, 2000, c.sample), c.x) << c.rtl << " " << c.sample;
    }
}

TEST(PaneLayout, PixelToSampleAndSelectionBothWays)
{
    PaneGeometry g = Layout(1062, 400);
    g.CurveWidth = 1000;
    g.ShownBegin = 10000;
    g.ShownEnd = 20000;
    EXPECT_EQ(PixelToSample(g, g.LeftMargin + 250, 1000000), 12500u);
    // Past the end of the sound: the middle of the shown range.
    EXPECT_EQ(PixelToSample(g, g.LeftMargin + 900, 15000), 15000u);

    for (int rtl : {0, 1}) {
        g.RightToLeft = rtl;
        uint32_t a1, b1, a2, b2;
        PixelsToSamples(g, g.LeftMargin + 100, g.LeftMargin + 300, 10000, 20000, true, a1, b1);
        PixelsToSamples(g, g.LeftMargin + 300, g.LeftMargin + 100, 10000, 20000, true, a2, b2);
        EXPECT_EQ(a1, a2);
        EXPECT_EQ(b1, b2);
        EXPECT_EQ(b1 - a1, 2000u);
        EXPECT_EQ(a1, rtl ? 17000u : 11000u);
        PixelsToSamples(g, g.LeftMargin + 100, g.LeftMargin + 300, 10000, 20000, false, a1, b1);
        EXPECT_EQ(a1 + b1, 0u);
    }
    // The rectangle of a sample selection lands on the same columns.
    g.RightToLeft = 0;
    QRect r;
    ASSERT_TRUE(SelectionRectFromSamples(g, 10000, 20000, 11000, 13000, r));
    EXPECT_EQ(r.left(), g.LeftMargin + 100 + 1);
    EXPECT_EQ(r.right(), g.LeftMargin + 300 + 1);
    EXPECT_EQ(r.top(), kScrollBand);
    QRect untouched(1, 2, 3, 4);
    EXPECT_FALSE(SelectionRectFromSamples(g, 5, 5, 0, 0, untouched));
    EXPECT_EQ(untouched, QRect(1, 2, 3, 4));
}

TEST(PaneLayout, ScrollCodesAndWheelStayInRange)
{
    PaneGeometry g = Layout(810, 400, 2);
    g.ScrollOffset = 10;
    const int v = g.ClientWidth - g.LeftMargin;
    EXPECT_EQ(ScrollPosition(g, PaneScrollCode::LineLeft, 0), 0);
    EXPECT_EQ(ScrollPosition(g, PaneScrollCode::LineRight, 0), 10 + v / 32);
    EXPECT_EQ(ScrollPosition(g, PaneScrollCode::PageRight, 0), 10 + v / 2);
    EXPECT_EQ(ScrollPosition(g, PaneScrollCode::Track, 700), 700);
    EXPECT_EQ(ScrollPosition(g, PaneScrollCode::Track, 5000), g.MaxScrollOffset);
    EXPECT_EQ(WheelScrollOffset(g, 120), 70);
    EXPECT_EQ(WheelScrollOffset(g, -1), 10);
    EXPECT_EQ(WheelScrollOffset(g, -1200), 0);
}

TEST(ValueRows, FoSemitoneAndIntensityRowsMatchTheirScales)
{
    CAnalysisPaneSettings s;
    s.FZeroSize = 0;
    s.FZeroPosition = 100;
    ValueAxes a{&s, 500, 500, 22050, 0};
    struct Case {
        int semitone;
        int y;
        int fo;
    };
    // Linear: 500 Hz over the 500 rows above the baseline; semitone: 50 Hz at the baseline, one
    // semitone per 25 rows (h / 20).
    const Case cases[] = {{0, 500, 0},  {0, 400, 100}, {0, 0, 500}, {0, 600, 0},
                          {1, 500, 50}, {1, 200, 100}, {1, 0, 158}};
    for (const Case& c : cases) {
        s.ScaleSemitone = c.semitone;
        EXPECT_NEAR(YToFZero(a, c.y), c.fo, 1) << c.semitone << " " << c.y;
        if (c.fo > 0 && c.y <= 500) {
            // The curve's height of the value lands back on the row.
            EXPECT_NEAR(FZeroToY(a, YToFZero(a, c.y)), c.y, 3) << c.semitone << " " << c.y;
        }
    }
    // Unclamped values follow the row on both scales, also below the baseline.
    for (int semitone : {0, 1}) {
        s.ScaleSemitone = semitone;
        EXPECT_NE(YToFZeroUnclamped(a, 100), YToFZeroUnclamped(a, 300)) << semitone;
        EXPECT_EQ(YToFZeroUnclamped(a, 200), YToFZero(a, 200)) << semitone;
        EXPECT_LT(YToFZeroUnclamped(a, 550), YToFZero(a, 500)) << semitone;
    }
    s.ScaleSemitone = 0;
    // Intensity: 80 dB over the curve's height (30 % of 500 rows above row 500).
    EXPECT_EQ(YToIntensity(a, 500), 0);
    EXPECT_EQ(YToIntensity(a, 500 - 150), 80);
    EXPECT_EQ(IntensityHeight(a, 80), 150);
    EXPECT_EQ(YToIntensity(a, 520), 0);
    EXPECT_EQ(YToWave(a, 450), 0);
    s.IntensitySize = 0;
    EXPECT_EQ(YToIntensity(a, 10), 0);
    EXPECT_EQ(YToIntensityCentered(a, 10), 100);
}

TEST(ValueRows, SpectrogramFrequencyUnderARowIsTheFrequencyDrawnThere)
{
    // Every row of the band reads the frequency its pixels were drawn from, wherever Size and
    // Position put the band and with or without the second harmonic; rows outside it read 0.
    struct Case {
        int size, position, secondHarmonic, fmin, fmax;
        uint32_t rate;
        int curveHeight;
    };
    const Case cases[] = {
        {50, 100, 0, 0, 100, 22050, 500}, // the lower half of the pane
        {50, 50, 0, 0, 100, 22050, 500},  // the upper half
        {40, 80, 1, 0, 50, 16000, 600},   // the second harmonic doubles the span
        {30, 90, 0, 10, 60, 44100, 437},  // from a lower limit above 0 Hz
        {100, 100, 1, 5, 40, 22050, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CAnalysisPaneSettings s;
        s.Size = c.size;
        s.Position = c.position;
        s.SecondHarmonic = c.secondHarmonic;
        s.SpectroFMin = c.fmin;
        s.SpectroFMax = c.fmax;
        const ValueAxes a{&s, c.curveHeight, 500, c.rate, 0};
        const SpectroBand band = ComputeSpectroBand(c.size, c.position, c.curveHeight, c.curveHeight,
                                                    c.secondHarmonic != 0);
        const SpectroFrequencySpan span = BandFrequencySpan(band, c.fmin, c.fmax, c.rate);
        ASSERT_GT(band.height, 0);
        int previous = -1;
        for (int y = band.bottom - 1; y >= band.top; --y) {
            const int f = YToSpectroFrequency(a, y);
            EXPECT_GE(f, span.low) << y;
            EXPECT_LT(f, span.high) << y;
            EXPECT_GT(f, previous) << y; // higher rows, higher frequencies
            previous = f;
            if (f > 0)
                EXPECT_EQ(SpectroFrequencyY(band, span, f), y) << y << " " << f;
        }
        for (int y : {band.top - 1, band.bottom, band.bottom + 5})
            EXPECT_EQ(YToSpectroFrequency(a, y), 0) << y;
    }
}

TEST(ValueRows, SpectrogramBandInTheLowerHalfReadsItsOwnFrequencies)
{
    // Size 50, Position 100: the band fills the lower half; the row showing 2000 Hz reads 2000 Hz
    // (within one row), not 0.
    CAnalysisPaneSettings s;
    s.Size = 50;
    s.Position = 100;
    s.SpectroFMin = 0;
    s.SpectroFMax = 100;
    const ValueAxes a{&s, 500, 500, 22050, 0};
    const SpectroBand band = ComputeSpectroBand(50, 100, 500, 500, false);
    const SpectroFrequencySpan span = BandFrequencySpan(band, 0, 100, 22050);
    const int y = SpectroFrequencyY(band, span, 2000.0);
    ASSERT_GE(y, 250);
    EXPECT_NEAR(YToSpectroFrequency(a, y), 2000, 11025.0 / 250 + 1);
}

// The automatic Fo scale: its top at 2.5 times the mean Fo, size = 1000 - mean x 2500 / FZeroMax;
// a ceiling below 2.5 times the mean leaves the size at 0 (top at the ceiling) where the unsigned
// formula would wrap round; no ceiling, or a mean of 70 Hz or less, leaves the size as it was.
TEST(ValueRows, AutomaticFoScaleStaysInRange)
{
    struct Case {
        int mean, fmax, size, expected;
    };
    const Case cases[] = {
        {120, 800, 10, 625},  // 1000 - 300000 / 800
        {200, 800, 10, 375},  // top 500 Hz
        {200, 500, 10, 0},    // exactly 2.5 times: top at the ceiling
        {200, 499, 10, 0},    // just below: 1000 - 1002 would wrap
        {200, 300, 10, 0},
        {400, 100, 10, 0},
        {71, 100000, 10, 999}, // the top a thousandth of the ceiling at most
        {70, 800, 123, 123},   // no voiced mean
        {0, 800, 123, 123},
        {200, 0, 123, 123},    // no ceiling
        {2000000, 800, 10, 0}, // no overflow of mean x 2500
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutomaticFZeroSize(c.mean, c.fmax, c.size), c.expected) << c.mean << " " << c.fmax;
    // With the size given, the scale's top lies at 2.5 times the mean or at the ceiling, whichever is
    // lower, and the mean's own row stays inside the curve's height.
    CAnalysisPaneSettings s;
    for (const int fmax : {300, 450, 800, 1500}) {
        s.FZeroSize = AutomaticFZeroSize(200, fmax, s.FZeroSize);
        s.FZeroPosition = 100;
        const ValueAxes a{&s, 400, fmax, 22050, 0};
        EXPECT_NEAR(a.FZeroTop(), std::min(500.0, double(fmax)), 1.0) << fmax;
        EXPECT_GT(FZeroToY(a, 200), 0) << fmax;
        EXPECT_LT(FZeroToY(a, 200), 400) << fmax;
    }
}
