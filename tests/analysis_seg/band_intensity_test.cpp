#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/band_intensity.h"
#include "app/audio_buffer.h"
#include "seg_fixtures.h"

namespace {
const double kFloorDb = 10.0 * std::log10(1e-14) - 30.0; // -170
}

TEST(MelBands, EdgesOfTheTwentyFourBands)
{
    const std::vector<BANDFREQUENCY> bands = BuildMelBands(300, 8000);
    ASSERT_EQ(bands.size(), 24u);
    EXPECT_EQ(bands[0].low, 300);
    EXPECT_EQ(bands[0].high, 8000);
    const int expected[23][2] = {{96, 251},      {207, 408},     {334, 587},    {481, 794},    {650, 1031},
                                 {845, 1306},    {1070, 1623},   {1329, 1987},  {1627, 2407},  {1971, 2893},
                                 {2367, 3450},   {2824, 4094},   {3350, 4834},  {3956, 5689},  {4655, 6672},
                                 {5460, 7806},   {6388, 9113},   {7457, 10619}, {8689, 12354}, {10108, 14353},
                                 {11745, 16657}, {13629, 19312}, {15802, 22371}};
    for (int i = 1; i < 24; ++i) {
        EXPECT_EQ(bands[i].low, expected[i - 1][0]) << i;
        EXPECT_EQ(bands[i].high, expected[i - 1][1]) << i;
    }
}

// A sine puts its energy in the bands that hold its frequency: the loudest of bands 1..23 contains
// it, and bands well away from it lie far below.
TEST(MelBands, SineEnergyFallsInItsBand)
{
    constexpr int rate = 22050;
    const std::vector<BANDFREQUENCY> edges = BuildMelBands(300, 8000);
    for (double f : {180.0, 500.0, 1000.0, 2200.0, 4000.0, 7000.0}) {
        const std::vector<int16_t> s = testkit::Sine(f, 0.5, rate);
        CBandMeter meter;
        ASSERT_TRUE(meter.Prepare(1024, 2));
        std::vector<BANDFREQUENCY> bands = edges;
        meter.Measure(segtest::View16(s), rate, 5000, bands);
        int loudest = 1;
        for (int b = 2; b < 24; ++b)
            if (bands[b].level > bands[loudest].level)
                loudest = b;
        EXPECT_LE(bands[loudest].low, f) << f;
        EXPECT_GE(bands[loudest].high, f) << f;
        for (int b = 1; b < 24; ++b)
            if (bands[b].high < f / 2 || bands[b].low > f * 2)
                EXPECT_LT(bands[b].level, bands[loudest].level - 30.0) << f << " band " << b;
        // Bands above the Nyquist frequency have no bins: the floor.
        EXPECT_DOUBLE_EQ(bands[23].level, kFloorDb);
    }
}

TEST(MelBands, SilenceAndPositionsThatMeasureNothing)
{
    constexpr int rate = 16000;
    const std::vector<int16_t> silence = testkit::Silence(0.5, rate);
    CBandMeter meter;
    ASSERT_TRUE(meter.Prepare(256, 2));
    std::vector<BANDFREQUENCY> bands = BuildMelBands(300, 8000);
    EXPECT_EQ(meter.Measure(segtest::View16(silence), rate, 1000, bands), -170);
    for (const BANDFREQUENCY& b : bands)
        EXPECT_DOUBLE_EQ(b.level, kFloorDb);

    const std::vector<int16_t> tone = testkit::Sine(1000, 0.5, rate);
    bands[0].level = 7.0;
    EXPECT_EQ(meter.Measure(segtest::View16(tone), rate, 0, bands), 0); // position below 1
    EXPECT_DOUBLE_EQ(bands[0].level, 7.0);
    std::vector<BANDFREQUENCY> none;
    EXPECT_EQ(meter.Measure(segtest::View16(tone), rate, 1000, none), 0);
    EXPECT_FALSE(meter.Prepare(300, 2)); // not a power of two
}

// A position below N/2 reads its frame from sample 0: the same frame as position N/2.
TEST(MelBands, EarlyPositionReadsFromTheStart)
{
    constexpr int rate = 16000;
    const std::vector<int16_t> s = testkit::Sine(700, 0.2, rate);
    CBandMeter meter;
    ASSERT_TRUE(meter.Prepare(512, 2));
    std::vector<BANDFREQUENCY> a = BuildMelBands(300, 8000), b = a;
    meter.Measure(segtest::View16(s), rate, 10, a);
    meter.Measure(segtest::View16(s), rate, 256, b);
    for (int i = 0; i < 24; ++i)
        EXPECT_DOUBLE_EQ(a[i].level, b[i].level);
}

TEST(MeanBandIntensity, RefusesARangeShorterThanOneStep)
{
    constexpr int rate = 22050;
    const std::vector<int16_t> s = testkit::Sine(1000, 2.0, rate);
    const PcmChannelView view = segtest::View16(s);
    EXPECT_FALSE(MeanBandIntensity(view, rate, 2, 100, 1000, 1000 + rate / 10 - 1).has_value());
    EXPECT_FALSE(MeanBandIntensity(view, rate, 2, 0, 1000, 30000).has_value());
    EXPECT_FALSE(MeanBandIntensity(view, rate, 2, 100, 30000, 1000).has_value());
    const std::optional<int> mean = MeanBandIntensity(view, rate, 2, 100, 5000, 40000);
    ASSERT_TRUE(mean.has_value());
    CBandMeter meter;
    ASSERT_TRUE(meter.Prepare(8192, 2));
    std::vector<BANDFREQUENCY> bands = BuildMelBands(300, 5000);
    const int one = meter.Measure(view, rate, 20000, bands);
    EXPECT_NEAR(*mean, one, 1);
}

// The pause-level measurements use their own 300 to 5000 Hz, 8192-point band: the user's band
// settings stay as they were.
TEST(MeanBandIntensity, KeepsTheUsersBandSettings)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::Sine(1000, 2.0, 22050), 22050);
    buffer.BandPassNbPoint = 512;
    buffer.m_segmentation.BandPassMinFreq = 200;
    buffer.m_segmentation.BandPassMaxFreq = 6000;
    GenerateBandPauses(buffer, 10, 0, 40000, 100);
    EXPECT_EQ(buffer.BandPassNbPoint, 512);
    EXPECT_EQ(buffer.m_segmentation.BandPassMinFreq, 200);
    EXPECT_EQ(buffer.m_segmentation.BandPassMaxFreq, 6000);
}

// The differential curve peaks where the spectrum changes and stays zero on a steady sound and on a
// range of fewer than five steps.
TEST(DifferentialBandIntensity, PeaksAtTheChange)
{
    constexpr int rate = 16000;
    const std::vector<int16_t> s = segtest::Bursts({{0.5, 1.5}}, 2.0, rate);
    const PcmChannelView view = segtest::View16(s);
    const BandPassSettings settings{512, 300, 8000};
    const std::vector<double> d =
        DifferentialBandIntensity(view, rate, settings, 2, 10, 0, 2 * rate - 1, 1, 16);
    ASSERT_EQ(d.size(), size_t((2 * rate - 1) / 160 + 1));
    const auto onset = std::max_element(d.begin(), d.begin() + 100) - d.begin(); // first second
    EXPECT_NEAR(double(onset) * 10.0, 500.0, 30.0);
    EXPECT_DOUBLE_EQ(d[0], 0.0);
    EXPECT_DOUBLE_EQ(d[1], 0.0);
    for (size_t k = 70; k < 90; ++k) // inside the steady burst
        EXPECT_LT(d[k], d[onset] / 10.0) << k;

    const std::vector<double> shortCurve =
        DifferentialBandIntensity(view, rate, settings, 2, 10, 8000, 8000 + 3 * 160, 1, 16);
    ASSERT_EQ(shortCurve.size(), 4u);
    for (double v : shortCurve)
        EXPECT_DOUBLE_EQ(v, 0.0);
    EXPECT_TRUE(DifferentialBandIntensity(view, rate, settings, 2, 0, 0, 8000, 1, 16).empty());
}

// The steps are measured in blocks on several threads, each block with a meter of its own: the
// curve is the same to the last bit as one thread in order gives, for ranges of one block and less
// (one thread) and of many blocks, from the start of the sound or from inside it.
TEST(DifferentialBandIntensity, SameCurveOnAnyNumberOfThreads)
{
    constexpr int rate = 16000;
    const std::vector<int16_t> s = segtest::Bursts({{0.3, 0.9}, {1.4, 2.2}, {2.6, 3.5}}, 4.0, rate);
    const PcmChannelView view = segtest::View16(s);
    const BandPassSettings settings{512, 300, 8000};
    struct Case {
        uint32_t start, end;
        int stepMs;
    };
    for (const Case& c : {Case{0, 4 * rate - 1, 10}, Case{1234, 3 * rate + 77, 5}, Case{8000, 8000 + 40 * 160, 10}}) {
        const std::vector<double> inOrder = DifferentialBandIntensity(view, rate, settings, 2, c.stepMs, c.start, c.end, 1, 16, 1);
        ASSERT_GT(*std::max_element(inOrder.begin(), inOrder.end()), 1.0) << c.start;
        for (int threads : {2, 3, 8})
            EXPECT_EQ(DifferentialBandIntensity(view, rate, settings, 2, c.stepMs, c.start, c.end, 1, 16, threads), inOrder)
                << "from " << c.start << " threads " << threads;
    }
}
