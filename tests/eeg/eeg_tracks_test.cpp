// The layout of the EEG tracks: their spacing and unit, and the EEG sample of each pixel column.
#include <gtest/gtest.h>

#include "eeg/eeg_tracks.h"

// The height is divided by 24 in whole numbers before the factor 1.5 for trials: 500 gives 20 and
// then 30, where multiplying first would give 31. A height below 24, or a negative one, gives 0
// for both values.
TEST(EegTracks, SpacingFollowsTheKindOfTrack)
{
    const struct {
        int height;
        bool trials;
        int advance, unit;
    } cases[] = {
        {480, true, 30, 10},                       // 1.5 x 20, 480 / 48
        {480, false, 20, 20}, {500, true, 30, 10}, // 500 / 24 = 20 before the factor 1.5
        {23, false, 0, 0},    {-5, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << (c.trials ? " trials" : " channels"));
        const eeg::EegTrackSpacing s = eeg::EegTrackSpacingFor(c.height, c.trials);
        EXPECT_EQ(s.advance, c.advance);
        EXPECT_EQ(s.unit, c.unit);
    }
}

TEST(EegTracks, SampleOfAColumn)
{
    const struct {
        const char* what;
        int column, columns;
        uint32_t begin, end;
        // The ratio scales the whole position, the start of the range included: (200 + 50 x 1000 /
        // 100) x 0.5 = 350, not 200 + 250.
        double ratio;
        int rows, expected;
    } cases[] = {
        {"start of the range", 0, 100, 200, 1200, 1.0, 5000, 200},
        {"middle of the range", 50, 100, 200, 1200, 1.0, 5000, 700},
        {"the display sound at twice the EEG rate", 50, 100, 200, 1200, 0.5, 5000, 350},
        {"a range longer than the EEG repeats its last sample", 90, 100, 0, 10000, 1.0, 3000, 2999},
        {"never past 32000 samples", 99, 100, 0, 40000, 1.0, 40000, 32000},
        {"no rows", 10, 100, 0, 100, 1.0, 0, 0},
        {"no columns", 10, 0, 0, 100, 1.0, 50, 0},
    };
    // With no rows or no columns the result is 0, which also avoids a division by zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eeg::EegTrackSample(c.column, c.columns, c.begin, c.end, c.ratio, c.rows), c.expected);
    }
}

// A value of 25 spans one unit, and positive values go up, towards smaller rows. The offset is
// truncated before it is subtracted: 12 x 10 / 25 = 4.8 becomes 4, giving row 96 and not 95.
TEST(EegTracks, RowOfAValue)
{
    const struct {
        int y;
        double value;
        int unit, expected;
    } cases[] = {{100, 25.0, 10, 90},
                 {100, -25.0, 10, 110},
                 {100, 12.0, 10, 96},
                 {100, 0.0, 10, 100},
                 {50, 1.0, 20, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(eeg::EegTrackRow(c.y, c.value, c.unit), c.expected) << c.value;
}
