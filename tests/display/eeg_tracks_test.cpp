// Layout of the EEG tracks and the EEG sample each column reads.
#include <gtest/gtest.h>

#include "display/eeg_tracks.h"

TEST(EegTracks, TrialsLieCloserThanAveragedChannels)
{
    struct Case {
        int height;
        bool trials, singleTrial;
        int step, unit, secondRow;
    };
    const Case cases[] = {
        {480, true, false, 30, 10, 72},  // trials: 1.5 x H/24 apart, H/48 per 25 uV
        {480, false, true, 30, 10, 72},  // channels of one trial: spaced as trials
        {480, false, false, 20, 20, 52}, // averaged channels: H/24 apart and per 25 uV
        {500, true, false, 30, 10, 72},  // H/24 is taken whole before the 3/2
        {23, false, false, 0, 0, 12},
    };
    for (const Case& c : cases) {
        const EegTrackSpacing s = EegTrackLayout(c.height, c.trials, c.singleTrial);
        EXPECT_EQ(s.step, c.step) << c.height << c.trials << c.singleTrial;
        EXPECT_EQ(s.unit, c.unit) << c.height << c.trials << c.singleTrial;
        EXPECT_EQ(EegTrackRow(s, 0), 12 + c.step);
        EXPECT_EQ(EegTrackRow(s, 1), c.secondRow) << c.height;
    }
}

TEST(EegTracks, ColumnsReadTheEegSampleOfTheirTime)
{
    struct Case {
        uint32_t begin, end;
        int column, columns;
        double eegRate;
        uint32_t soundRate;
        size_t length;
        int expected;
    };
    const Case cases[] = {
        {0, 1000, 500, 1000, 500, 500, 1000, 500},     // same rate
        {0, 1000, 500, 1000, 250, 500, 1000, 250},     // EEG at half the sound's rate
        {400, 1400, 0, 1000, 500, 500, 2000, 400},     // the range's start
        {0, 1000, 900, 1000, 500, 500, 600, 599},      // past the block: its last value
        {0, 64000, 999, 1000, 500, 500, 64000, 32000}, // never past 32,000
        {0, 1000, 10, 1000, 500, 500, 0, -1},          // empty block
    };
    for (const Case& c : cases)
        EXPECT_EQ(EegTrackIndex(c.begin, c.end, c.column, c.columns, c.eegRate, c.soundRate, c.length),
                  c.expected)
            << c.begin << " " << c.column << " " << c.length;
}
