// The event matching of the stereo channels finds the delay between them.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/stereo_band_filter.h"
#include "tests/common/signal_kit.h"

TEST(StereoEvents, DelayedChannelMatchesWithItsDelay)
{
    // At 200 Hz a period is 8000 / 200 = 40 samples, so a 5-sample delay stays well inside one
    // period.
    const int rate = 8000, delay = 5;
    const std::vector<int16_t> base = testkit::Sine(200.0, 0.2, rate, 8000.0);
    std::vector<int16_t> late(base.size(), 0);
    for (size_t i = delay; i < base.size(); ++i)
        late[i] = base[i - delay];
    const std::vector<int16_t> sound = testkit::Interleave(base, late);
    // The length counts frames per channel, half the values in the interleaved array.
    const StereoEvents e = AnalyseStereoEvents(sound.data(), base.size());
    ASSERT_GT(e.left.size(), 20u);
    // With no matches the loop below would pass without checking anything.
    ASSERT_GT(e.matches.size(), 20u);
    for (const DIFFPHASE& m : e.matches)
        EXPECT_EQ(m.lag, delay) << m.left;
}
