// The column pass: the cache it fills for a range at a fixed width, through the analysis engine.
#include <gtest/gtest.h>

#include <cmath>

#include "app/audio_buffer.h"
#include "display/screen_columns.h"
#include "display/wave_minmax.h"
#include "tests/common/signal_kit.h"

namespace {
// An analysis whose Fo is a known function of the sample and whose smoothing ring delays by a
// fixed number of values, so the pass's bookkeeping can be checked exactly.
class ScriptedAnalysis : public IColumnAnalysis {
public:
    bool HasSound() const override { return frames > 0; }
    uint32_t SampleFrames() const override { return frames; }
    uint32_t SampleRate() const override { return 22050; }
    int FftSize() const override { return 1024; }
    int FZeroMax() const override { return 500; }
    bool BeginPass() override { return ++passes, prepared; }
    void EndPass() override { ++ends; }
    TRACKINGSELECTION SettingsAt(uint32_t sample) override
    {
        TRACKINGSELECTION r;
        r.FZeroTracking = sample >= 50000 ? 3 : 0;
        return r;
    }
    int ComputeFZeroAtPosition(int position, int& intensity, int& zc, const TRACKINGSELECTION& r,
                               int& method) override
    {
        ++calls;
        intensity = 60;
        zc = 7;
        method = r.FZeroTracking;
        return 100 + position / 1000;
    }
    int PushSmoothingValue(int fo) override
    {
        ring.push_back(fo);
        if (int(ring.size()) <= delay)
            return 0;
        const int v = ring.front();
        ring.erase(ring.begin());
        return v;
    }
    int SmoothingDelay() const override { return delay; }

    uint32_t frames = 100000;
    int delay = 3;
    bool prepared = true;
    int calls = 0, passes = 0, ends = 0;
    std::vector<int> ring;
};
} // namespace

TEST(ScreenColumnPass, FillsEveryColumnAtItsOwnSampleUndelayed)
{
    for (int rtl : {0, 1}) {
        ScriptedAnalysis analysis;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(4096));
        ColumnPassRequest r;
        r.begin = 0;
        r.end = 100000;
        r.width = 1000;
        r.rightToLeft = rtl;
        EXPECT_EQ(ComputeScreenColumns(analysis, r, columns), 999);
        EXPECT_EQ(analysis.calls, 999);
        EXPECT_EQ(analysis.ends, 1);
        for (int i : {1, 2, 400, 499, 500, 995, 999}) {
            const SCREENCOLUMN& c = columns[size_t(rtl ? 1000 - i : i)];
            const int sample = i * 100;
            EXPECT_EQ(c.ColumnSample, sample) << i;
            EXPECT_EQ(c.ColumnRawFZero, 100 + sample / 1000) << i;
            // The smoothed value belongs to the column of its frame, the ring's delay removed.
            EXPECT_EQ(c.ColumnFZero, 100 + sample / 1000) << i;
            EXPECT_EQ(c.ColumnMethod, sample >= 50000 ? 3 : 0) << i;
            EXPECT_EQ(c.ColumnIntensity, 60);
            EXPECT_EQ(c.ColumnFftSize, 1024);
        }
    }
}

TEST(ScreenColumnPass, LeavesTheCacheAloneWhenNothingCanBeComputed)
{
    struct Case {
        const char* name;
        uint32_t frames;
        bool prepared;
        uint32_t begin, end;
        int width;
    };
    const Case cases[] = {{"no sound", 0, true, 0, 1000, 100},
                          {"pass not prepared", 100000, false, 0, 1000, 100},
                          {"empty range", 100000, true, 500, 500, 100},
                          {"no width", 100000, true, 0, 1000, 1}};
    for (const Case& c : cases) {
        ScriptedAnalysis analysis;
        analysis.frames = c.frames;
        analysis.prepared = c.prepared;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(256));
        columns[5].ColumnFZero = 321;
        ColumnPassRequest r{c.begin, c.end, c.width};
        EXPECT_EQ(ComputeScreenColumns(analysis, r, columns), 0) << c.name;
        EXPECT_EQ(columns[5].ColumnFZero, 321) << c.name;
        EXPECT_EQ(analysis.calls, 0) << c.name;
    }
}

TEST(ScreenColumnPass, RealEngineFindsTheFoOfAVowel)
{
    CAudioBuffer buffer;
    const auto vowel = testkit::Vowel(140.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 22050);
    testkit::FillBuffer(buffer, vowel, 22050);
    buffer.ResetFrameEngineForRate(22050);
    CAudioBufferColumnAnalysis analysis(buffer);
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(2048));
    ColumnPassRequest r{0, 22050, 400};
    ASSERT_EQ(ComputeScreenColumns(analysis, r, columns), 399);
    int near = 0, voiced = 0;
    for (int i = 60; i < 340; ++i) {
        if (columns[size_t(i)].ColumnFZero > 0) {
            ++voiced;
            near += std::abs(columns[size_t(i)].ColumnFZero - 140) <= 7;
        }
    }
    EXPECT_GT(voiced, 250);
    EXPECT_GT(near, voiced * 9 / 10);
    EXPECT_GT(MeanScreenFZero(columns, 400), 120);
}

TEST(WaveColumns, SteadyToneIsASolidBandOrAConnectedTraceAtEveryWidth)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::Sine(220.0, 10.0, 22050, 10000.0), 22050);
    CSummaryMinMax source(buffer);
    for (int width : {100, 333, 800, 1600, 2205, 4000}) {
        for (uint32_t span : {220500u, 22050u, 2205u}) {
            const auto cols = ComputeWaveColumns(source, 0, 0, span, width);
            ASSERT_EQ(int(cols.size()), width);
            const double perColumn = double(span) / width;
            for (size_t i = 1; i < cols.size(); ++i) {
                // Neighbouring columns always meet.
                EXPECT_LE(cols[i].minimum, cols[i - 1].maximum) << width << " " << span << " " << i;
                EXPECT_GE(cols[i].maximum, cols[i - 1].minimum) << width << " " << span << " " << i;
                if (perColumn >= 22050.0 / 220.0 + 1) {
                    // A column spans a period: the band reaches both peaks.
                    EXPECT_GT(cols[i].maximum, 9900) << width << " " << span << " " << i;
                    EXPECT_LT(cols[i].minimum, -9900) << width << " " << span << " " << i;
                }
            }
        }
    }
    // Past the sound's end no column is made.
    EXPECT_EQ(ComputeWaveColumns(source, 0, 220000, 240000, 100).size(), 3u);
}
