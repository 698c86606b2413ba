// Steps and ticks of the pane's scales.
#include <gtest/gtest.h>

#include "display/scale_steps.h"

// Checks how the pane's scales choose their spacing and where their ticks land. The step functions
// map a shown span to a round step; the tick functions then place values with the same conversions
// the curves use, FZeroToY and IntensityHeight among them. Comparing ticks with those conversions
// keeps the labels level with the curves when either side changes.
TEST(ScaleSteps, StepsFollowTheShownSpan)
{
    struct Case {
        int (*step)(int64_t);
        int64_t span;
        int expected;
    };
    // Narrows the argument to int so that FZeroScaleStepHz fits the int64_t function pointer of
    // the table.
    auto fo = [](int64_t m) { return FZeroScaleStepHz(static_cast<int>(m)); };
    // Neighbouring rows pin the limits: a Fo span of 500 still gets steps of 50, while 501 moves
    // on to 100.
    const Case cases[] = {
        {TimeScaleStepMs, 1, 10},
        {TimeScaleStepMs, 10, 100},
        {TimeScaleStepMs, 11, 200},
        {TimeScaleStepMs, 100, 1000},
        {TimeScaleStepMs, 5000, 50000},
        {TimeScaleStepMs, 9000, 100000},
        {SpectroScaleStepHz, 11025, 1000},
        {SpectroScaleStepHz, 8000, 500},
        {SpectroScaleStepHz, 100, 10},
        {SpectroScaleStepHz, 90000, 10000},
        {fo, 500, 50},
        {fo, 501, 100},
        {fo, 450, 50},
        {fo, 80, 5},
        {fo, 20000, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.step(c.span), c.expected) << c.span;
}

TEST(ScaleSteps, TimeTicksOfOneSecondEvery100Ms)
{
    PaneGeometry g;
    g.CurveWidth = 1000;
    // Samples 22050 to 44100 at 22050 Hz are 1.0 to 2.0 s over 1000 pixels, so 100 ms takes 100
    // pixels. The ticks run from 1000 to 1900 ms; 2000, at the range's end, gets none.
    const auto ticks = TimeScaleTicks(g, 22050, 44100, 22050);
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_EQ(ticks[0].value, 1000);
    EXPECT_EQ(ticks[0].pos, 0);
    EXPECT_EQ(ticks[3].value, 1300);
    EXPECT_EQ(ticks[3].pos, 300);
    g.RightToLeft = 1;
    EXPECT_EQ(TimeScaleTicks(g, 22050, 44100, 22050)[3].pos, 700);
}

TEST(ScaleSteps, ValueTicksSitOnTheCurveRows)
{
    CAnalysisPaneSettings s;
    s.FZeroSize = 0;
    // The axes hold a pointer to s, so setting ScaleSemitone further down changes what this same
    // object computes.
    ValueAxes a{&s, 500, 500, 22050, 0};
    const auto fo = FZeroScaleTicks(a);
    ASSERT_EQ(fo.size(), 10u); // 0 .. 450 by 50 (the top value is left to the unit label)
    for (const ScaleTick& t : fo)
        EXPECT_EQ(t.pos, FZeroToY(a, double(t.value))) << t.value;
    // Rows inside the intensity label zone are left out.
    const auto zoned = FZeroScaleTicks(a, 300, 420);
    EXPECT_LT(zoned.size(), fo.size());
    for (const ScaleTick& t : zoned)
        EXPECT_FALSE(t.pos > 300 && t.pos < 420);

    const auto st = SemitoneScaleTicks(a);
    ASSERT_GE(st.size(), 5u);
    // -12 semitones is one octave below 100 Hz, that is 50 Hz, which lies on the baseline at row
    // 500.
    EXPECT_EQ(st[0].value, -12);
    EXPECT_EQ(st[0].pos, 500);
    s.ScaleSemitone = 1;
    EXPECT_NEAR(YToFZero(a, st[2].pos), 100, 1); // 0 St is 100 Hz

    const auto in = IntensityScaleTicks(a);
    // The last entry is the unit label "dB"; entry 1 is the 10 dB tick, which must sit at the
    // curve's own height for 10 dB.
    ASSERT_EQ(in.size(), 6u);
    EXPECT_EQ(in.back().label, QStringLiteral("dB"));
    EXPECT_EQ(in[1].pos, 500 - IntensityHeight(a, 10));

    const auto sp = SpectroScaleTicks(a, 532, 32);
    ASSERT_FALSE(sp.empty());
    EXPECT_EQ(sp[1].value, 1000);
    // At 22050 Hz the spectrum ends at 11025 Hz, yet the last 1000 Hz tick must be 10000.
    EXPECT_EQ(sp.back().value, 10000);
}
