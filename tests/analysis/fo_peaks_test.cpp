// Spectral peak picking: the Fourier and all-pole pickers, the line spectrum, the retained-harmonics
// filter and the valley depth.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/peak_picking.h"
#include "app/audio_buffer.h"
#include "tests/common/signal_kit.h"

namespace {
// A flat -100 dB short spectrum of M/2 values with a few raised values.
std::vector<int16_t> FlatSpectrum(int half, std::initializer_list<std::pair<int, int>> raised)
{
    std::vector<int16_t> s(half, -100);
    s[5] = -110; // a valley ahead of the peaks
    for (auto [i, v] : raised)
        s[i] = static_cast<int16_t>(v);
    return s;
}
} // namespace

TEST(FftPicker, PeaksCarryTheFrequencyOfTheSpectrumTheyWereReadFrom)
{
    // Value 10 of a 256-point spectrum at 22050 Hz lies at 861 Hz; a symmetric peak stays there.
    CFoSettings s;
    HARMONICPEAKLIST list;
    const auto spec = FlatSpectrum(128, {{9, -40}, {10, -20}, {11, -40}});
    PickFftPeaksFromSpectrum(spec, 22050, s, list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.peaks[0].frequency, static_cast<int>(10 * 22050.0 / 256));
    EXPECT_EQ(list.peaks[0].level, -35); // shaped: (x - 15) x 10 / 10
}

TEST(FftPicker, EqualUpperNeighbourMovesThePeakUpHalfABin)
{
    CFoSettings s;
    HARMONICPEAKLIST list;
    const auto spec = FlatSpectrum(128, {{9, -40}, {10, -20}, {11, -20}, {12, -40}});
    PickFftPeaksFromSpectrum(spec, 22050, s, list);
    ASSERT_EQ(list.count, 1u);
    const double bin = 22050.0 / 256;
    EXPECT_EQ(list.peaks[0].frequency, static_cast<int>(std::trunc(10 * bin + 0.5 * bin)));
}

TEST(FftPicker, FlatOrSilentFrameGivesNoPeak)
{
    CFoSettings s;
    HARMONICPEAKLIST list;
    list.count = 5;
    PickFftPeaksFromSpectrum(FlatSpectrum(128, {}), 22050, s, list);
    EXPECT_EQ(list.count, 0u);
    std::vector<int16_t> cells(256, 7);
    WriteLineSpectrum(list, cells, 22050.0 / 256);
    for (int16_t c : cells)
        EXPECT_EQ(c, 0);
}

TEST(FftPicker, BandLimitsApplyToTrueFrequencies)
{
    // With GenMaxHarm 1000 a peak at value 20 (1722 Hz) is outside the band and one at 10 inside.
    CFoSettings s;
    HARMONICPEAKLIST list;
    const auto spec = FlatSpectrum(128, {{10, -20}, {20, -20}});
    PickFftPeaksFromSpectrum(spec, 22050, s, list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_LT(list.peaks[0].frequency, 1000);
}

TEST(FftPicker, SineThroughTheBufferForUnequalFrameSizes)
{
    // N = 512 and M = 256: the picked peak is the sine's frequency, not half of it.
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Sine(861.0, 1.0, 22050), 22050);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 9;
    b.SetAnalysisParams(r, 0);
    b.m_nSpectrumSize = 256;
    ASSERT_EQ(b.BuildAnalysisWindows(), 1);
    b.PickFftPeaks(11025);
    b.ReleaseAnalysisWindows();
    ASSERT_GE(b.HarmonicPeakList.count, 1u);
    HARMONIC strongest = b.HarmonicPeakList.peaks[0];
    for (uint32_t i = 1; i < b.HarmonicPeakList.count; ++i)
        if (b.HarmonicPeakList.peaks[i].level > strongest.level)
            strongest = b.HarmonicPeakList.peaks[i];
    EXPECT_NEAR(strongest.frequency, 861, 45);
}

TEST(LineSpectrum, LevelsAreLiftedBy60)
{
    HARMONICPEAKLIST list;
    list.peaks[0] = {300, -61};
    list.peaks[1] = {500, -60};
    list.peaks[2] = {700, -50};
    list.count = 3;
    std::vector<int16_t> cells(64, 0);
    WriteLineSpectrum(list, cells, 20.0);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.peaks[0].frequency, 500);
    EXPECT_EQ(cells[15], 0); // 300 Hz: dropped
    EXPECT_EQ(cells[25], 0); // 500 Hz: drawn with value 0
    EXPECT_EQ(cells[35], 10 * 16);
}

TEST(LpcPicker, PeaksNeedProminenceAndEntryZeroStays)
{
    // Powers with a valley first, then a strong and a weak peak.
    CFoSettings s;
    s.GenMinHarm = 0;
    s.GenMaxHarm = 10000;
    s.ProcessZeroTreshold = 0;
    std::vector<double> p = {1e6, 1e4, 1e8, 1e4, 2e4, 1e4, 1e4};
    HARMONICPEAKLIST list;
    PickLpcPeaksFromPowers(p, 100.0, 10, s, list);
    // Extrema: valley @1, peak @2, valley @3, peak @4 (weak, cleared), valley @5 (dropped as last).
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.peaks[0].frequency, 0); // the leading valley entry
    EXPECT_GT(list.peaks[1].frequency, 150);
    EXPECT_LT(list.peaks[1].frequency, 250);
}

TEST(RetainedHarmonics, NoThresholdsKeepsEveryPeak)
{
    CFoSettings s;
    const unsigned per = 8, columns = 10;
    std::vector<HARMONIC> e(per * columns);
    for (unsigned c = 0; c < columns; ++c)
        for (unsigned k = 0; k < 3; ++k)
            e[c * per + k] = {int(200 * (k + 1) + c), 20};
    const auto before = e;
    EXPECT_EQ(SelectHarmonicPeaks(e.data(), columns, per, 10.0, s), 1);
    for (unsigned c = 0; c < columns; ++c)
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(e[c * per + k].frequency, before[c * per + k].frequency);
}

TEST(RetainedHarmonics, UnsupportedPeaksAreDropped)
{
    CFoSettings s;
    s.RetainMinSupport = 1;
    const unsigned per = 8, columns = 10;
    std::vector<HARMONIC> e(per * columns);
    for (unsigned c = 0; c < columns; ++c) {
        e[c * per + 0] = {200, 20};
        e[c * per + 1] = {400, 20};
        if (c == 0)
            e[c * per + 2] = {3000, 20}; // an isolated peak in the first column only
    }
    SelectHarmonicPeaks(e.data(), columns, per, 10.0, s);
    EXPECT_EQ(e[0].frequency, 200);
    EXPECT_EQ(e[1].frequency, 400);
    EXPECT_EQ(e[2].frequency, 0);
}

TEST(ValleyDepth, MeanDepthBelowTheLastPeak)
{
    const std::vector<int16_t> v = {0, -10, -30, -5, -25, -5, 0};
    // Valley -30 before any peak counts 0 - (-30) = 30; valley -25 after the peak -5 counts 20.
    EXPECT_EQ(SpectralValleyDepth(v), 25);
    EXPECT_EQ(SpectralValleyDepth(std::vector<int16_t>{1, 2, 3}), 0);
}
