// The geometry of the Fo-method pages' previews and the bounds of their stored values: the waveform
// window never reads outside the sound, a short curve draws what it has, a curve whose scale is 0
// draws flat, and the Fo range stays a range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/fo_preview.h"
#include "analysis/fo_settings.h"

namespace {
PcmChannelView ViewOf(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}
} // namespace

TEST(FoPreview, WaveWindowStaysInsideTheSound)
{
    std::vector<int16_t> s(1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(i * 20);
    const PcmChannelView v = ViewOf(s);
    // Zoom 50: two columns per sample; 100 columns span 50 samples.
    std::vector<PreviewWaveStep> steps = PreviewWaveSteps(v, 0, 50, 100, 100, 500);
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps[3], (PreviewWaveStep{3, 1 * 20 * 100 / 20000, 2 * 20 * 100 / 20000}));
    // A window running past the end draws the columns it has.
    steps = PreviewWaveSteps(v, 980, 100, 100, 100, 500);
    EXPECT_EQ(steps.size(), 19u);
    // One starting before the sound skips the columns before it.
    steps = PreviewWaveSteps(v, -10, 100, 100, 100, 500);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().x, 10);
    // Far outside: nothing.
    EXPECT_TRUE(PreviewWaveSteps(v, 5000, 100, 100, 100, 500).empty());
    EXPECT_TRUE(PreviewWaveSteps(v, 0, 0, 100, 100, 500).empty());
    // Gain 0 is a flat line.
    for (const PreviewWaveStep& st : PreviewWaveSteps(v, 0, 100, 50, 0, 500))
        EXPECT_EQ(st.y1 | st.y2, 0);
}

TEST(FoPreview, EightBitSamplesScaleByTheGainMaximum)
{
    const std::vector<uint8_t> bytes = {128, 228, 28, 128};
    PcmChannelView v;
    v.data = bytes.data();
    v.frames = 4;
    v.bytesPerSample = 1;
    const std::vector<PreviewWaveStep> steps = PreviewWaveSteps(v, 0, 100, 3, 100, 500);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (PreviewWaveStep{0, 0, 100 * 100 / 500}));
    EXPECT_EQ(steps[1], (PreviewWaveStep{1, 20, -20}));
}

TEST(FoPreview, CurveStepsDrawWhatTheCurveHasAndFlatWithoutScale)
{
    const std::vector<double> curve = {0.0, 1.0, 0.5, -0.5, 1.0};
    // n = 5 slots over 100 pixels, scale 2: heights H x v / 2 with H = 40.
    std::vector<PreviewCurveStep> steps = PreviewCurveSteps(curve, 0, 4, 5, 100, 40, 2.0);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1], (PreviewCurveStep{20, 40, 20, 10}));
    EXPECT_EQ(steps[2].y2, -10);
    // Asking for more than the curve holds stops at its end instead of failing.
    steps = PreviewCurveSteps(curve, 2, 1000, 1000, 100, 40, 2.0);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_TRUE(PreviewCurveSteps({}, 0, 10, 10, 100, 40, 1.0).empty());
    // A full scale of 0 (all-zero curve, empty searched range) or not finite: flat, never a division.
    for (const double scale : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        steps = PreviewCurveSteps(curve, 0, 4, 5, 100, 40, scale);
        ASSERT_EQ(steps.size(), 4u);
        for (const PreviewCurveStep& s : steps)
            EXPECT_EQ(s.y1 | s.y2, 0);
    }
}

TEST(FoPreview, FullScales)
{
    EXPECT_DOUBLE_EQ(CepstrumFullScale(std::vector<double>{1.0, 3.0, 2.0}), 3.3);
    // All negative: the largest negative value, which turns the curve over.
    EXPECT_DOUBLE_EQ(CepstrumFullScale(std::vector<double>{-4.0, -2.0}), -2.2);
    EXPECT_EQ(CepstrumFullScale({}), 0.0);
    const std::vector<double> ac = {1.0, 0.2, -0.6, 0.4};
    EXPECT_DOUBLE_EQ(AutocorrelationFullScale(ac, 1), 1.8 * 0.6);
    EXPECT_DOUBLE_EQ(AutocorrelationFullScale(ac, 3), 1.8 * 0.4);
    // Searched range empty (the lag of the highest Fo past the list) or all zero: 0.
    EXPECT_EQ(AutocorrelationFullScale(ac, 10), 0.0);
    EXPECT_EQ(AutocorrelationFullScale(std::vector<double>(8, 0.0), 1), 0.0);
}

TEST(FoPreview, PeriodWindowAndMarkColumns)
{
    EXPECT_EQ(PeriodWindowStart(1000, 160, 200), 1000 - 160);
    EXPECT_EQ(PeriodWindowStart(100, 160, 200), 0);
    const std::vector<int32_t> marks = {50, 100, 200, 300, 400, 500, 700};
    // Window from 100, zoom 100, 300 pixels: marks after 100 up to the first at or past 400.
    EXPECT_EQ(PeriodMarkColumns(marks, 100, 100, 300), (std::vector<int>{100, 200, 300}));
    // Zoom 200: two samples per pixel.
    EXPECT_EQ(PeriodMarkColumns(marks, 0, 200, 100), (std::vector<int>{25, 50, 100}));
    EXPECT_TRUE(PeriodMarkColumns(marks, 800, 100, 100).empty());
    EXPECT_TRUE(PeriodMarkColumns({}, 0, 100, 100).empty());
}

TEST(FoPreview, StoredValuesStayInRange)
{
    struct Case {
        int value;
        FoPageBounds bounds;
        int stored;
    };
    const Case cases[] = {{0, kAutoLengthBounds, 1},      {500, kAutoLengthBounds, 100}, {-3, kAmdfClippingBounds, 0},
                          {0, kAmdfLengthBounds, 32},     {9000, kAmdfLengthBounds, 4096},
                          {41, kAutoVoicingBounds, 40},   {0, kAutoSpanBounds, 1},       {0, kZoomBounds, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BoundFoPageValue(c.value, c.bounds), c.stored) << c.value;

    CFoSettings s;
    s.FZeroMin = 60;
    s.FZeroMax = 400;
    EXPECT_EQ(StoreFZeroMin(s, 900), 399); // never at or above the highest Fo
    EXPECT_EQ(StoreFZeroMax(s, 100, false), 400); // never at or below the lowest
    EXPECT_EQ(StoreFZeroMin(s, 5), 20);
    EXPECT_EQ(StoreFZeroMax(s, 9000, false), 800);
    EXPECT_EQ(StoreFZeroMax(s, 9000, true), 6000);
    EXPECT_LT(s.FZeroMin, s.FZeroMax);
}
