// The stereo band filter of the Spectro page keeps the samples it replaces and gives them back;
// the event matching finds the delay between the channels.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/stereo_band_filter.h"
#include "tests/common/signal_kit.h"

TEST(StereoBandFilter, UncheckingRestoresTheOriginalSamples)
{
    const std::vector<int16_t> left = testkit::Noise(1.0, 8000, 3000, 1);
    const std::vector<int16_t> right = testkit::Noise(1.0, 8000, 3000, 2);
    const std::vector<int16_t> original = testkit::Interleave(left, right);
    std::vector<int16_t> sound = original;
    CStereoBandFilter filter;
    ASSERT_TRUE(filter.Apply(sound.data(), left.size(), 8000, 400.0, 1000.0));
    EXPECT_NE(sound, original);
    EXPECT_TRUE(filter.HasOriginal());
    // A sound of another length is not overwritten with the kept samples.
    std::vector<int16_t> shorter(sound.begin(), sound.end() - 200);
    EXPECT_FALSE(filter.Restore(shorter.data(), shorter.size() / 2));
    ASSERT_TRUE(filter.Restore(sound.data(), left.size()));
    EXPECT_EQ(sound, original);
    EXPECT_FALSE(filter.HasOriginal());
    EXPECT_FALSE(filter.Restore(sound.data(), left.size()));
}

TEST(StereoBandFilter, EachChannelTakesTheOtherChannelsBand)
{
    const int rate = 8000;
    const std::vector<int16_t> left = testkit::Sine(1000.0, 2.0, rate, 8000.0);
    const std::vector<int16_t> right = testkit::Sine(400.0, 2.0, rate, 8000.0);
    std::vector<int16_t> sound = testkit::Interleave(left, right);
    CStereoBandFilter filter;
    ASSERT_TRUE(filter.Apply(sound.data(), left.size(), rate, 400.0, 1000.0));
    // Right <- band at 1000 Hz of the left (the sine passes); left <- band at 400 Hz of the right.
    double leftPeak = 0, rightPeak = 0;
    for (size_t i = left.size() / 2; i < left.size(); ++i) {
        leftPeak = std::max(leftPeak, std::abs(double(sound[2 * i])));
        rightPeak = std::max(rightPeak, std::abs(double(sound[2 * i + 1])));
    }
    EXPECT_GT(leftPeak, 4000.0);
    EXPECT_GT(rightPeak, 4000.0);
}

TEST(StereoEvents, DelayedChannelMatchesWithItsDelay)
{
    const int rate = 8000, delay = 5;
    const std::vector<int16_t> base = testkit::Sine(200.0, 0.2, rate, 8000.0);
    std::vector<int16_t> late(base.size(), 0);
    for (size_t i = delay; i < base.size(); ++i)
        late[i] = base[i - delay];
    const std::vector<int16_t> sound = testkit::Interleave(base, late);
    const StereoEvents e = AnalyseStereoEvents(sound.data(), base.size());
    ASSERT_GT(e.left.size(), 20u);
    ASSERT_GT(e.matches.size(), 20u);
    for (const DIFFPHASE& m : e.matches)
        EXPECT_EQ(m.lag, delay) << m.left;
}
