// The rules behind the segmentation controls: band limits, the defaults, the counts, the pause
// calibration, and what a run records for drawing its curves.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/audio_buffer_segmentation.h"
#include "app/audio_buffer.h"
#include "seg_fixtures.h"

namespace {

SEGMENTATION Mark(int32_t position, int32_t layer = -1)
{
    return {position, 0, 0, layer, -1, 0};
}

} // namespace

// Band limits: 100 Hz steps, the minimum at least a bandwidth below the maximum and the maximum a
// bandwidth above the minimum, the maximum capped at min(rate / 2, 10000).
TEST(SegmentationControls, BandLimitRules)
{
    struct Case {
        bool maximum;
        int position;
        uint32_t rate;
        int expectMin, expectMax;
    };
    const Case cases[] = {
        {false, 1234, 22050, 1200, 8000}, {false, 7800, 22050, 7500, 8000}, {false, 50, 22050, 0, 8000},
        {true, 400, 22050, 300, 800},     {true, 12000, 22050, 300, 10000}, {true, 9999, 16000, 300, 8000},
        {true, 5678, 44100, 300, 5600},
    };
    for (const Case& c : cases) {
        CSegmentationData d = CSegmentationData::WithBand(300, 8000);
        if (c.maximum)
            MoveSegmentationMaximum(d, c.position, c.rate);
        else
            MoveSegmentationMinimum(d, c.position);
        EXPECT_EQ(d.BandPassMinFreq, c.expectMin) << c.position;
        EXPECT_EQ(d.BandPassMaxFreq, c.expectMax) << c.position;
    }
    EXPECT_EQ(BandSliderCap(22050), 10000);
    EXPECT_EQ(BandSliderCap(16000), 8000);
    EXPECT_EQ(RoundBandWidth(1299), 1200);
}

// The Intensity bands: 100 Hz steps and at least 100 Hz wide; a locked band keeps its width (the
// maximum no higher than half the rate, the minimum no lower than 100 Hz), an unlocked one records
// its new width.
TEST(SegmentationControls, IntensityBandLimitRules)
{
    struct Case {
        bool maximum;
        bool locked;
        int position;
        uint32_t rate;
        IntensityBand expect;
        int expectWidth;
    };
    // Start: 300 .. 1000 Hz, locked width 700.
    const Case cases[] = {
        {false, false, 456, 22050, {400, 1000}, 600},  {false, false, 990, 22050, {900, 1000}, 100},
        {false, true, 456, 22050, {400, 1100}, 700},   {false, true, 800, 2000, {800, 1000}, 700},
        {true, false, 1789, 22050, {300, 1700}, 1400}, {true, false, 150, 22050, {300, 400}, 100},
        {true, true, 1789, 22050, {1000, 1700}, 700},  {true, true, 600, 22050, {100, 600}, 700},
    };
    for (const Case& c : cases) {
        IntensityBand band{300, 1000};
        int width = 700;
        if (c.maximum)
            MoveIntensityMaximum(band, width, c.locked, c.position);
        else
            MoveIntensityMinimum(band, width, c.locked, c.position, c.rate);
        EXPECT_EQ(band, c.expect) << c.maximum << c.locked << " " << c.position;
        EXPECT_EQ(width, c.expectWidth) << c.maximum << c.locked << " " << c.position;
    }
    // A new buffer: Intensity 1 from the band-0 low edge to 1000 Hz, Intensity 2 from 2000 Hz to
    // the band-0 high edge.
    const CSegmentationData d = CSegmentationData::WithBand(250, 7000);
    EXPECT_EQ(d.intensity[0], (IntensityBand{250, 1000}));
    EXPECT_EQ(d.intensity[1], (IntensityBand{2000, 7000}));
}

// "Default": the smallest power of two of at least 20 ms, the run parameters of the buffer's
// defaults, and the lock, the "By pixel" flag and the transfer layer left alone.
TEST(SegmentationControls, DefaultsFollowTheRateAndKeepTheLock)
{
    for (auto [rate, log] : {std::pair{22050, 9}, std::pair{44100, 10}, std::pair{16000, 9}}) {
        CAudioBuffer buffer;
        testkit::FillBuffer(buffer, testkit::Sine(1000, 0.5, rate), rate);
        SegmentationSettings& s = buffer.m_segmentation.settings;
        s.PeakTreshold = 17;
        s.ParWidthMs = 90;
        s.Lock = 0;
        s.TransferLayer = 4;
        buffer.m_segmentation.BandPassMinFreq = 1000;
        ApplySegmentationDefaults(buffer);
        EXPECT_EQ(buffer.LogBandPassNbPoint, log) << rate;
        EXPECT_EQ(buffer.BandPassNbPoint, 1 << log) << rate;
        EXPECT_EQ(s.PeakTreshold, SegmentationSettings{}.PeakTreshold);
        EXPECT_EQ(s.ParWidthMs, SegmentationSettings{}.ParWidthMs);
        EXPECT_EQ(s.Lock, 0);
        EXPECT_EQ(s.TransferLayer, 4);
        EXPECT_EQ(buffer.m_segmentation.BandPassMinFreq, buffer.m_profile.BandPassMinFreq);
    }
}

// The screen count is the number of segments between the marks of the range: one fewer than the
// marks when the list holds more than one; the layer count takes the segments wholly inside.
TEST(SegmentationControls, Counts)
{
    const std::vector<SEGMENTATION> marks = {Mark(100), Mark(200), Mark(300), Mark(900)};
    EXPECT_EQ(CountScreenSegments(marks, 0, 1000), 3);
    EXPECT_EQ(CountScreenSegments(marks, 150, 350), 1);
    EXPECT_EQ(CountScreenSegments(marks, 400, 800), 0);
    EXPECT_EQ(CountScreenSegments({Mark(500)}, 0, 1000), 1);

    CLayerTable table;
    for (auto [start, end] : {std::pair{"0.1", "0.2"}, std::pair{"0.2", "0.5"}, std::pair{"0.9", "1.2"}}) {
        TABLEITEM item;
        item.start = QString::fromLatin1(start);
        item.end = QString::fromLatin1(end);
        table.Add(item);
    }
    EXPECT_EQ(CountLayerSegments(table, 1000, 0, 1000), 2);
    EXPECT_EQ(CountLayerSegments(table, 1000, 150, 1000), 1);
}

// "Calibrate pauses" takes the mean band level of the selected pause as the pause level; a range
// shorter than one step leaves the level as it was.
TEST(SegmentationControls, CalibratePauseLevel)
{
    constexpr int rate = 16000;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::Noise(2.0, rate, 300.0), rate);
    CPauseData& pauses = buffer.m_segmentation.pauses;
    pauses.pauseLevel = 3;
    EXPECT_FALSE(CalibratePauseLevel(buffer, 20, 1000, 1100));
    EXPECT_EQ(pauses.pauseLevel, 3);
    ASSERT_TRUE(CalibratePauseLevel(buffer, 20, 0, rate));
    const std::optional<int> mean =
        MeanBandIntensity(buffer.ChannelView(0), rate, buffer.ProcessWindowType, 20, 0, rate);
    ASSERT_TRUE(mean.has_value());
    EXPECT_EQ(pauses.pauseLevel, *mean);
    EXPECT_NE(pauses.pauseLevel, 3);
}

// A run records where its curves stand, so that they are drawn under the samples they measured; the
// differential curve likewise.
TEST(SegmentationControls, RunsRecordTheirCurvePlacement)
{
    constexpr int rate = 16000;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, segtest::Bursts({{0.3, 0.7}, {1.0, 1.4}}, 2.0, rate), rate);
    RunSegmentationCommand(buffer, 8000, 24000, 800, 0);
    const ScreenSegmentCurves& curves = buffer.m_segmentation.curves;
    EXPECT_EQ(curves.begin, 8000u);
    EXPECT_DOUBLE_EQ(curves.hop, 16000.0 / 800);
    EXPECT_EQ(curves.sum.size(), 801u);

    ASSERT_GT(ComputeDifferentialBandIntensity(buffer, 1600, 30000, 1, 16, 10), 0);
    EXPECT_EQ(buffer.m_segmentation.differentialBegin, 1600u);
    EXPECT_EQ(buffer.m_segmentation.differentialStep, 160);
    EXPECT_EQ(ComputeDifferentialBandIntensity(buffer, 1600, 30000, 1, 16, 0), 0);
    EXPECT_TRUE(buffer.m_segmentation.differential.empty());
    EXPECT_EQ(buffer.m_segmentation.differentialStep, 0);
}
