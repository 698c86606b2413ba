// The wavelet bank: kernel lengths, the usable positions, a sine's band, a rebuild for a new rate,
// and the stereo phase spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/transforms.h"
#include "analysis/wavelet_bank.h"
#include "tests/common/signal_kit.h"

namespace {
PcmChannelView ViewOf(const std::vector<int16_t>& samples, int channels = 1, int channel = 0)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(samples.data());
    v.frames = uint32_t(samples.size() / size_t(channels));
    v.channels = uint32_t(channels);
    v.bytesPerSample = 2;
    v.channel = uint32_t(channel);
    return v;
}

int LoudestBand(const std::vector<int16_t>& levels)
{
    return int(std::max_element(levels.begin() + 1, levels.end()) - levels.begin());
}
} // namespace

TEST(WaveletBank, KernelsHoldTheirCyclesOfTheBandFrequency)
{
    CWaveletBank bank;
    WaveletSettings s;
    ASSERT_TRUE(bank.Build(22050, s));
    EXPECT_EQ(bank.TopFrequency(), 11025);
    EXPECT_DOUBLE_EQ(bank.BandStep(), 43.06640625);
    EXPECT_EQ(bank.KernelLength(0), 0);
    EXPECT_EQ(bank.KernelLength(1), 7680);
    EXPECT_EQ(bank.KernelLength(255), 30);
    EXPECT_EQ(bank.KernelLength(256), 0);

    WaveletSettings fixed = s;
    fixed.fixedLength = 1;
    fixed.cycles = 2;
    fixed.multiplier = 3;
    ASSERT_TRUE(bank.Build(22050, fixed));
    // 70 ms per cycle, times the multiplier, for every band.
    EXPECT_EQ(bank.KernelLength(1), 3087 * 3);
    EXPECT_EQ(bank.KernelLength(200), 3087 * 3);

    WaveletSettings unusable = s;
    unusable.bands = 1;
    EXPECT_FALSE(bank.Build(22050, unusable));
    EXPECT_FALSE(bank.IsBuilt());
}

TEST(WaveletBank, PositionsTooCloseToAnEndGiveNoSpectrum)
{
    const std::vector<int16_t> sine = testkit::Sine(1000.0, 2.0, 22050);
    CWaveletBank bank;
    ASSERT_TRUE(bank.Build(22050, WaveletSettings{}));
    std::vector<int16_t> levels(256, 7);
    const uint32_t frames = uint32_t(sine.size());
    const struct {
        uint32_t position;
        bool ok;
    } cases[] = {
        {3839, false}, {3840, true}, {frames - 7681, true}, {frames - 7680, false}, {frames + 9, false}};
    for (const auto& c : cases) {
        std::fill(levels.begin(), levels.end(), int16_t(7));
        EXPECT_EQ(bank.Spectrum(ViewOf(sine), c.position, levels), c.ok) << c.position;
        EXPECT_EQ(levels[0], 0);
        if (!c.ok) {
            EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int16_t v) { return v == 0; }))
                << c.position;
        }
    }
}

TEST(WaveletBank, SineIsLoudestInItsBand)
{
    const std::vector<int16_t> sine = testkit::Sine(2000.0, 2.0, 22050);
    CWaveletBank bank;
    ASSERT_TRUE(bank.Build(22050, WaveletSettings{}));
    std::vector<int16_t> levels(256);
    std::vector<double> db(256);
    ASSERT_TRUE(bank.Spectrum(ViewOf(sine), 10000, levels, db.data()));
    EXPECT_NEAR(LoudestBand(levels), 2000.0 / bank.BandStep(), 1.0);
    EXPECT_NEAR(db[size_t(LoudestBand(levels))], levels[size_t(LoudestBand(levels))], 1.0);
}

// A sound of another rate gets kernels of its own rate, not those of the sound before.
TEST(WaveletBank, NewRateRebuildsTheKernels)
{
    CWaveletBank bank;
    ASSERT_TRUE(bank.Build(22050, WaveletSettings{}));
    const std::vector<int16_t> sine = testkit::Sine(3000.0, 2.0, 44100);
    ASSERT_TRUE(bank.Build(44100, WaveletSettings{}));
    EXPECT_EQ(bank.Rate(), 44100u);
    EXPECT_EQ(bank.TopFrequency(), 22050);
    std::vector<int16_t> levels(256);
    ASSERT_TRUE(bank.Spectrum(ViewOf(sine), 20000, levels));
    EXPECT_NEAR(LoudestBand(levels) * bank.BandStep(), 3000.0, bank.BandStep());
}

TEST(WaveletBank, ResponseRefusesFrequenciesOutsideTheBank)
{
    const std::vector<int16_t> sine = testkit::Sine(1000.0, 2.0, 22050);
    CWaveletBank bank;
    ASSERT_TRUE(bank.Build(22050, WaveletSettings{}));
    double phase = 9.0;
    EXPECT_TRUE(bank.Response(ViewOf(sine), 10000, 1000, phase));
    EXPECT_LE(std::abs(phase), 3.1416);
    EXPECT_FALSE(bank.Response(ViewOf(sine), 10000, 11025, phase));
    EXPECT_EQ(phase, 0.0);
    EXPECT_FALSE(bank.Response(ViewOf(sine), 10, 1000, phase));
}

TEST(StereoPhaseSpectrum, IdenticalChannelsAreInPhaseInEveryBin)
{
    const std::vector<int16_t> mono = testkit::HarmonicComplex(150.0, 0.5, 22050);
    const std::vector<int16_t> stereo = testkit::Interleave(mono, mono);
    std::vector<double> window(512, 1.0);
    BuildWindowTable(2, window);
    CStereoPhaseSpectrum phase;
    std::vector<int16_t> levels(256, -1);
    const uint32_t frames = uint32_t(mono.size());
    // Successive columns up to the last frame that fits, bin 0 included.
    for (uint32_t position : {1000u, 2000u, frames - 512u}) {
        ASSERT_TRUE(phase.Compute(ViewOf(stereo, 2, 0), ViewOf(stereo, 2, 1), window, position, levels));
        EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int16_t v) { return v == 63; })) << position;
    }
    EXPECT_FALSE(phase.Compute(ViewOf(stereo, 2, 0), ViewOf(stereo, 2, 1), window, frames - 511u, levels));
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int16_t v) { return v == 0; }));
}

TEST(StereoPhaseSpectrum, EachBinReadsItsOwnShiftBetweenTheChannels)
{
    // Cosines at whole bins of a 512-point frame at 16000 Hz (31.25 Hz apart), each with its own lead
    // of the right channel over the left; with a rectangular window every bin holds exactly one of
    // them, so each bin must read its own shift as 63 - 4 x |shift| (truncated). The frame starts fall on whole
    // periods of every cosine, so successive columns read the same.
    const int n = 512;
    const double pi = 3.14159265358979;
    struct Line {
        int bin;
        double shift;
        int16_t level;
    };
    // Shifts whose levels fall half-way between whole numbers, so that rounding in the samples
    // cannot move a level to the next number.
    const Line lines[] = {{8, 0.125, 62}, {16, 0.625, 60}, {32, 1.125, 58}, {48, 1.375, 57}, {64, 0.375, 61}};
    std::vector<int16_t> stereo;
    for (int i = 0; i < 4 * n; ++i) {
        double l = 0, r = 0;
        for (const Line& line : lines) {
            const double w = 2 * pi * line.bin * i / n;
            l += 6000 * std::cos(w);
            r += 6000 * std::cos(w + line.shift);
        }
        stereo.push_back(int16_t(std::lround(l)));
        stereo.push_back(int16_t(std::lround(r)));
    }
    const std::vector<double> window(size_t(n), 1.0);
    CStereoPhaseSpectrum phase;
    std::vector<int16_t> levels(size_t(n / 2), -1);
    for (uint32_t position : {0u, uint32_t(n), uint32_t(2 * n)}) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(phase.Compute(ViewOf(stereo, 2, 0), ViewOf(stereo, 2, 1), window, position, levels));
        for (const Line& line : lines)
            EXPECT_EQ(levels[size_t(line.bin)], line.level) << "bin " << line.bin;
    }
    // The channels the other way round: the shifts are the same size.
    std::vector<int16_t> swapped(stereo.size());
    for (size_t i = 0; i < stereo.size(); i += 2) {
        swapped[i] = stereo[i + 1];
        swapped[i + 1] = stereo[i];
    }
    CStereoPhaseSpectrum other;
    ASSERT_TRUE(other.Compute(ViewOf(swapped, 2, 0), ViewOf(swapped, 2, 1), window, 0, levels));
    for (const Line& line : lines)
        EXPECT_EQ(levels[size_t(line.bin)], line.level) << "bin " << line.bin << " swapped";
}

TEST(StereoPhaseSpectrum, MonoSoundGivesNothing)
{
    const std::vector<int16_t> mono = testkit::Sine(440.0, 0.5, 22050);
    std::vector<double> window(256, 1.0);
    CStereoPhaseSpectrum phase;
    std::vector<int16_t> levels(128, 5);
    EXPECT_FALSE(phase.Compute(ViewOf(mono), ViewOf(mono), window, 100, levels));
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int16_t v) { return v == 5; }));
}

// The column forms of the two-channel spectra: each column stands alone, so the display may compute
// its columns in any order. In phase gives 63 in every bin; a quarter-period shift lowers the
// sine's bin by 4 x pi/2; the product of two sines peaks at their sum and difference frequencies.
TEST(StereoPhaseAgreement, ColumnsStandAloneAndFollowThePhaseShift)
{
    const int rate = 16000;
    const std::vector<int16_t> a = testkit::Sine(1000.0, 0.5, rate);
    const std::vector<int16_t> shifted = testkit::Sine(1000.0, 0.5, rate, 10000.0, 3.14159265358979 / 2);
    const std::vector<int16_t> same = testkit::Interleave(a, a), quarter = testkit::Interleave(a, shifted);
    std::vector<double> window(512, 1.0);
    BuildWindowTable(2, window);
    std::vector<double> work;
    std::vector<int16_t> levels(256, -1), again(256, -1);
    ASSERT_TRUE(StereoPhaseAgreement(ViewOf(same, 2, 0), ViewOf(same, 2, 1), window, 3000, levels, work));
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int16_t v) { return v == 63; }));
    // Bin of 1000 Hz with N = 512 at 16000 Hz: 32.
    ASSERT_TRUE(
        StereoPhaseAgreement(ViewOf(quarter, 2, 0), ViewOf(quarter, 2, 1), window, 3000, levels, work));
    EXPECT_EQ(levels[32], int16_t(63.0 - 4.0 * 3.14159265358979 / 2));
    // The same column computed after others gives the same values.
    StereoPhaseAgreement(ViewOf(quarter, 2, 0), ViewOf(quarter, 2, 1), window, 5000, again, work);
    StereoPhaseAgreement(ViewOf(quarter, 2, 0), ViewOf(quarter, 2, 1), window, 3000, again, work);
    EXPECT_EQ(again, levels);
    // Past the end: zeros; mono: nothing.
    EXPECT_FALSE(StereoPhaseAgreement(ViewOf(same, 2, 0), ViewOf(same, 2, 1), window,
                                      uint32_t(a.size()) - 100, levels, work));
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int16_t v) { return v == 0; }));
    std::fill(levels.begin(), levels.end(), int16_t(7));
    EXPECT_FALSE(StereoPhaseAgreement(ViewOf(a), ViewOf(a), window, 3000, levels, work));
    EXPECT_EQ(levels[10], 7);

    // Product of 1000 Hz and 1500 Hz: lines at 500 Hz (bin 16) and 2500 Hz (bin 80), not at 1000 Hz.
    const std::vector<int16_t> b = testkit::Sine(1500.0, 0.5, rate);
    const std::vector<int16_t> pair = testkit::Interleave(a, b);
    ASSERT_TRUE(ChannelProductSpectrum(ViewOf(pair, 2, 0), ViewOf(pair, 2, 1), window, 3000, levels, work));
    EXPECT_GT(levels[16], levels[32] + 20);
    EXPECT_GT(levels[80], levels[32] + 20);
    EXPECT_FALSE(ChannelProductSpectrum(ViewOf(a), ViewOf(a), window, 3000, levels, work));
}

// The inter-channel phase curve: two identical channels at the same frequency give 0 everywhere;
// a right channel a quarter period behind gives a difference of at least pi/2 in every column.
TEST(ChannelPhaseCurve, DifferenceOfTheTwoChannelsPhases)
{
    const int rate = 8000;
    const std::vector<int16_t> a = testkit::Sine(40.0, 4.0, rate);
    const std::vector<int16_t> late = testkit::Sine(40.0, 4.0, rate, 10000.0, -3.14159265358979 / 2);
    const std::vector<int16_t> same = testkit::Interleave(a, a), shifted = testkit::Interleave(a, late);
    WaveletSettings settings;
    settings.bands = 256;
    settings.cycles = 4;
    settings.fixedLength = 1;
    CWaveletBank bank;
    ASSERT_TRUE(bank.Build(rate, settings));
    const uint32_t first = 8000, last = 24000;
    const std::vector<int> flat =
        ChannelPhaseDifferenceCurve(bank, ViewOf(same, 2, 0), ViewOf(same, 2, 1), first, last, 100, 40, 40);
    ASSERT_EQ(flat.size(), 100u);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](int v) { return v == 0; }));
    const std::vector<int> curve = ChannelPhaseDifferenceCurve(
        bank, ViewOf(shifted, 2, 0), ViewOf(shifted, 2, 1), first, last, 100, 40, 40);
    EXPECT_EQ(curve[0], 0); // column 0 is not computed
    for (int c = 1; c < 100; ++c)
        EXPECT_GE(std::abs(curve[size_t(c)]), 1) << c;
    // Without a bank nothing is computed.
    CWaveletBank empty;
    const std::vector<int> none = ChannelPhaseDifferenceCurve(
        empty, ViewOf(shifted, 2, 0), ViewOf(shifted, 2, 1), first, last, 100, 40, 40);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](int v) { return v == 0; }));
}
