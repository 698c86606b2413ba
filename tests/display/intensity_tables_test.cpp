// The sources that can replace the intensity of a column: the band-pass level, the Grooming page's
// intensity table, the selected band curve (or the level table) and the band difference, in that
// order, the last one switched on winning.
#include <gtest/gtest.h>

#include "display/screen_columns.h"
#include "tests/common/scripted_analysis.h"

namespace {

// A band's level is a tenth of its lower edge, so each band gives a known value.
class BandAnalysis final : public ScriptedAnalysis {
public:
    int BandLevelAt(int, int low, int) override { return low / 10; }
};

} // namespace

TEST(IntensityTables, GroomingEntryFollowsTheStepFromTheShownBegin)
{
    const std::vector<int> table = {40, 41, 42, 43};
    // 10 ms at 22050 Hz is 220 samples a step; the range shown begins at 1000.
    struct Case {
        int64_t sample;
        int stepMs;
        int expected;
    };
    const Case cases[] = {{1000, 10, 40}, {1219, 10, 40}, {1220, 10, 41}, {1000 + 3 * 220, 10, 43},
                          {1000 + 4 * 220, 10, 0}, // past the table
                          {999, 10, 0},            // before the shown begin
                          {1500, 0, 0}};           // no step
    for (const Case& c : cases)
        EXPECT_EQ(GroomingTableEntry(table, c.stepMs, 22050, c.sample, 1000), c.expected) << c.sample;
}

TEST(IntensityTables, BandCurveEntryIsTheColumnOfTheSample)
{
    const std::vector<double> curve = {10.9, 20.2, 30.5, 40.0};
    const std::vector<int> levels = {100, 204, 309};
    ColumnIntensitySource s;
    s.bandCurve = 1;
    s.curve = &curve;
    s.levels = &levels;
    // 4000 samples over 400 columns: 10 samples a column.
    const ColumnPlace place{2000, 6000, 400};
    struct Case {
        const char* name;
        int useLevels;
        const std::vector<double>* curve;
        int64_t sample;
        int expected;
    };
    const Case cases[] = {{"first column", 0, &curve, 2000, 10},  {"truncated", 0, &curve, 2019, 20},
                          {"third", 0, &curve, 2025, 30},         {"past the curve", 0, &curve, 2040, 0},
                          {"before the begin", 0, &curve, 1999, 0}, {"none selected", 0, nullptr, 2000, 0},
                          {"level table / 5", 1, &curve, 2012, 40}, {"past the levels", 1, &curve, 2031, 0}};
    for (const Case& c : cases) {
        s.useLevelTable = c.useLevels;
        s.curve = c.curve;
        EXPECT_EQ(BandCurveEntry(s, c.sample, place), c.expected) << c.name;
    }
    // A range shorter than the width still gives whole columns, never a division by zero.
    EXPECT_EQ(BandCurveEntry(s, 100, ColumnPlace{100, 150, 400}), 20);
}

TEST(IntensityTables, TheLastSourceSwitchedOnWins)
{
    BandAnalysis analysis;
    analysis.rate = 22050;
    const std::vector<int> grooming = {55, 56, 57};
    const std::vector<double> curve = {33.0, 34.0};
    const ColumnPlace place{0, 1000, 100};
    struct Case {
        const char* name;
        int bandPass, grooming, bandCurve, difference;
        int expected;
    };
    const Case cases[] = {
        {"frame intensity", 0, 0, 0, 0, 61},
        {"band pass", 1, 0, 0, 0, 30},
        {"grooming over band pass", 1, 1, 0, 0, 55},
        {"band curve over grooming", 1, 1, 1, 0, 33},
        {"difference over everything", 1, 1, 1, 1, 30 - 200},
        {"grooming alone", 0, 1, 0, 0, 55},
    };
    for (const Case& c : cases) {
        ColumnIntensitySource s;
        s.bandPass = c.bandPass;
        s.band[0] = 300;
        s.band[1] = 1000;
        s.second[0] = 2000;
        s.second[1] = 8000;
        s.groomingTable = c.grooming;
        s.grooming = &grooming;
        s.groomingStepMs = 10;
        s.bandCurve = c.bandCurve;
        s.curve = &curve;
        s.bandDifference = c.difference;
        EXPECT_EQ(ColumnIntensityAt(analysis, s, 5, 61, place), c.expected) << c.name;
    }
}

TEST(IntensityTables, FramePassFillsTheColumnsFromTheGroomingTable)
{
    ScriptedAnalysis analysis;
    analysis.frames = 100000;
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(1024));
    // 22050 samples over 441 columns: 50 samples a column; steps of 10 ms are 220 samples.
    std::vector<int> table(101);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = int(k);
    FramePassRequest r;
    r.begin = 22050;
    r.end = 44100;
    r.width = 441;
    r.intensitySource.groomingTable = 1;
    r.intensitySource.grooming = &table;
    r.intensitySource.groomingStepMs = 10;
    ASSERT_GT(ComputeScreenColumnsFromFrames(analysis, r, columns), 0);
    for (int i : {1, 4, 5, 100, 440}) {
        const int sample = columns[size_t(i)].ColumnSample;
        EXPECT_EQ(columns[size_t(i)].ColumnIntensity, (sample - 22050) / 220) << i;
    }
}
