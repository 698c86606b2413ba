// The parameter segments read at one position: coverage rules, first match per type, the value
// units, and how the outputs combine into the Fo target and the speed factor.
#include <gtest/gtest.h>

#include "synthesis/target_curves.h"

namespace {
// Checks which targets a list of parameter segments yields at one sample position, and how those
// targets then set the Fo and the speed. A table of cases runs through GetSynthesisTargets with a
// step of 512, and -1 stands for no output. Separate tests cover the ignore flag and the duration
// ratio, and the last one passes the targets on to TargetFZero and SpeedFactorAt.
SEGMENTITEM Segment(int type, int start, int end, int startValue, int endValue)
{
    SEGMENTITEM s;
    s.Type = type;
    s.StartSampleIndex = start;
    s.EndSampleIndex = end;
    s.StartValue = startValue;
    s.EndValue = endValue;
    return s;
}

// Rows are filled by position, so the field order counts. Pause stands before the absolute
// duration, although a pause is segment type 5 and a time segment type 4.
struct LookupCase {
    const char* name;
    std::vector<SEGMENTITEM> segments;
    uint32_t position;
    int fo, relativeFo, intensity, relativeDuration, pause, absoluteDuration, formant1;
};

class TargetLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TargetLookup, GivesTheOutputsOfTheCoveringSegments)
{
    const LookupCase& c = GetParam();
    SYNTHESISTARGETS t;
    GetSynthesisTargets(c.segments, c.position, 512, false, t);
    EXPECT_EQ(t.fo, c.fo);
    EXPECT_EQ(t.relativeFo, c.relativeFo);
    EXPECT_EQ(t.intensity, c.intensity);
    EXPECT_EQ(t.relativeDuration, c.relativeDuration);
    EXPECT_EQ(t.pause, c.pause);
    EXPECT_EQ(t.absoluteDuration, c.absoluteDuration);
    EXPECT_EQ(t.formant[0], c.formant1);
}

// Halfway through 1000 to 2000 the Fo line from 100 to 200 gives 100 + 100 * 500 / 1000 = 150. The
// pause ending at 2000 still counts at 2000 + 512 = 2512. A relative time value is an offset from
// 100 %, so 100 comes out as 200.
INSTANTIATE_TEST_SUITE_P(
    Segments, TargetLookup,
    ::testing::Values(
        LookupCase{"nothing", {}, 500, -1, -1, -1, -1, -1, -1, -1},
        LookupCase{"on the start is outside", {Segment(0, 1000, 2000, 100, 200)}, 1000, -1, -1, -1, -1, -1, -1, -1},
        LookupCase{"on the end is inside", {Segment(0, 1000, 2000, 100, 200)}, 2000, 200, -1, -1, -1, -1, -1, -1},
        LookupCase{"line is interpolated", {Segment(0, 1000, 2000, 100, 200)}, 1500, 150, -1, -1, -1, -1, -1, -1},
        LookupCase{"first of overlapping wins",
                   {Segment(0, 0, 4000, 120, 120), Segment(0, 0, 4000, 300, 300)}, 2000, 120, -1, -1, -1, -1, -1, -1},
        LookupCase{"pause reaches one step past its end", {Segment(5, 1000, 2000, 0, 300)}, 2512, -1, -1, -1, -1, 300,
                   -1, -1},
        LookupCase{"pause ends one step past its end", {Segment(5, 1000, 2000, 0, 300)}, 2513, -1, -1, -1, -1, -1, -1,
                   -1},
        LookupCase{"relative time segment is a duration percentage", {Segment(3, 0, 4000, 100, 100)}, 10, -1, -1, -1,
                   200, -1, -1, -1},
        LookupCase{"time segment gives its end value", {Segment(4, 0, 4000, 7, 500)}, 10, -1, -1, -1, -1, -1, 500, -1},
        LookupCase{"contours are skipped", {Segment(10, 0, 4000, 300, 300), Segment(1, 0, 4000, 150, 150)}, 10, -1, 150,
                   -1, -1, -1, -1, -1},
        LookupCase{"intensity and formant together",
                   {Segment(2, 0, 4000, 6, 6), Segment(6, 0, 4000, 500, 700)}, 2000, -1, -1, 6, -1, -1, -1, 600}),
    [](const auto& info) {
        // Googletest allows only letters, digits and underscores here, and two case names must not
        // become equal through the replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Without the flag this segment would give an Fo of 150 at position 100.
TEST(TargetLookup, IgnoreFlagReportsNothing)
{
    SYNTHESISTARGETS t;
    GetSynthesisTargets({Segment(0, 0, 4000, 150, 150)}, 100, 512, true, t);
    EXPECT_TRUE(t.Empty());
}

// A reference transcription twice as long stretches the stretch; it combines with a time segment.
TEST(TargetLookup, DurationRatioScalesTheRelativeDuration)
{
    const auto twice = [](uint32_t) { return 2.0; };
    SYNTHESISTARGETS t;
    GetSynthesisTargets({}, 100, 512, false, t, twice);
    EXPECT_EQ(t.relativeDuration, 200);
    // The offset of -50 leaves 50 %, which the ratio doubles to 100.
    GetSynthesisTargets({Segment(3, 0, 4000, -50, -50)}, 100, 512, false, t, twice);
    EXPECT_EQ(t.relativeDuration, 100);
    // t still holds 100 from the call before, so -1 also shows that old outputs are cleared.
    GetSynthesisTargets({}, 100, 512, false, t, [](uint32_t) { return 1.0; });
    EXPECT_EQ(t.relativeDuration, -1);
}

TEST(TargetCombination, FoTargetAndSpeedFactor)
{
    SYNTHESISTARGETS t;
    EXPECT_EQ(TargetFZero(t, 120), 120);
    t.relativeFo = 200;
    EXPECT_EQ(TargetFZero(t, 120), 120);
    // Relative Fo is centred on 200, so 150 shifts by -50: 120 becomes 70.
    t.relativeFo = 150;
    EXPECT_EQ(TargetFZero(t, 120), 70);
    // The shift of -50 is still set, so 30 would come to -20.
    t.fo = 30;
    EXPECT_EQ(TargetFZero(t, 120), 0); // floored

    // 500 ms asked of 250 ms of speech at 22050 Hz (5513 samples, 250 ms in whole ms): speed factor 50.
    const std::vector<SEGMENTITEM> abs{Segment(4, 0, 5513, 0, 500)};
    SYNTHESISTARGETS a;
    GetSynthesisTargets(abs, 100, 512, false, a);
    // 5513 is the smallest count that reaches 250 ms, as 5512 samples last 249.98 ms; 250 * 100 /
    // 500 = 50.
    EXPECT_EQ(SpeedFactorAt(abs, a, 100, 22050), 50);
    // A relative duration of 200 % is half speed; 0 ms leaves the speed.
    const std::vector<SEGMENTITEM> rel{Segment(3, 0, 5512, 100, 100)};
    GetSynthesisTargets(rel, 100, 512, false, a);
    EXPECT_EQ(SpeedFactorAt(rel, a, 100, 22050), 50);
    const std::vector<SEGMENTITEM> zero{Segment(4, 0, 5512, 0, 0)};
    GetSynthesisTargets(zero, 100, 512, false, a);
    EXPECT_EQ(SpeedFactorAt(zero, a, 100, 22050), 100);
}
} // namespace
