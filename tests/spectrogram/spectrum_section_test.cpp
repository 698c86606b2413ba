// The spectrum section at the cursor and the grids of its windows.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "display/spectrum_section.h"

TEST(SpectrumSection, BarsSpanTheChosenPartOfTheBand)
{
    std::vector<int16_t> levels(512);
    std::iota(levels.begin(), levels.end(), int16_t(0));
    const int n = 512;
    const struct {
        int range, position;
        int firstIndex, lastIndex;
    } cases[] = {{100, 0, 0, 255}, {50, 50, 128, 255}, {50, 0, 0, 127}};
    for (const auto& c : cases) {
        SectionGeometry g;
        g.width = 256;
        g.height = 100;
        g.range = c.range;
        g.position = c.position;
        const std::vector<int> bars = SectionBars(levels, kSectionFft, n, g);
        ASSERT_FALSE(bars.empty());
        EXPECT_EQ(bars.front(), c.firstIndex) << c.range << "/" << c.position;
        EXPECT_EQ(bars.back(), c.lastIndex) << c.range << "/" << c.position;
    }
}

TEST(SpectrumSection, WaveletBarsShowEveryBandAtTwoThirds)
{
    std::vector<int16_t> levels(256, 30);
    SectionGeometry g;
    g.width = 255;
    g.range = 100;
    g.topPercent = 100;
    const std::vector<int> bars = SectionBars(levels, kSectionWavelet, 256, g);
    EXPECT_EQ(bars.size(), 255u);
    EXPECT_EQ(bars.front(), 20);
}

TEST(SpectrumSection, ReadoutsAndMarker)
{
    std::vector<int16_t> levels(256, 0);
    levels[46] = 33; // 1000 Hz x 512 / 11025
    SectionGeometry g;
    g.width = 200;
    g.range = 100;
    g.position = 0;
    SectionReadouts r = ComputeSectionReadouts(levels, kSectionFft, 512, g, 11025, 100, 1000, 0, false);
    EXPECT_EQ(r.low, 0);
    EXPECT_EQ(r.high, 5512);
    EXPECT_EQ(r.level, 33);
    r = ComputeSectionReadouts(levels, kSectionFft, 512, g, 11025, 100, 1000, 0, true);
    EXPECT_EQ(r.level, 0);
    // A frequency past the array reads 0 instead of memory beyond it.
    r = ComputeSectionReadouts(levels, kSectionFft, 512, g, 11025, 100, 9000, 0, false);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(SectionMarkerX(2757, 0, g, 11025), 100);
    EXPECT_EQ(SectionMarkerX(6000, 0, g, 11025), -1);
    g.range = 50;
    g.position = 50;
    r = ComputeSectionReadouts(levels, kSectionFft, 512, g, 11025, 100, 1000, 0, false);
    EXPECT_EQ(r.low, 2756);
    EXPECT_EQ(SectionMarkerX(1000, r.low, g, 11025), -1);
}

// The FFT section's analysis writes half the spectrum size, which may exceed the frame size the
// section counts its points by: the array is sized for what is written.
TEST(SpectrumSection, ArrayHoldsWhatTheAnalysisWrites)
{
    const struct {
        int kind, frameSize, spectrumSize, bands, size;
    } cases[] = {{kSectionFft, 512, 256, 0, 512},
                 {kSectionFft, 256, 2048, 0, 1024},
                 {kSectionLpc, 256, 4096, 0, 512},
                 {kSectionWavelet, 256, 4096, 1024, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(SectionArraySize(c.kind, c.frameSize, c.spectrumSize, c.bands), c.size)
            << c.kind << " " << c.frameSize << " " << c.spectrumSize;
}

TEST(SpectrumSection, BandwidthNames)
{
    const struct {
        int e;
        uint32_t rate;
        const char* name;
    } cases[] = {{9, 22050, "Medium"},    {5, 22050, "Extemely Wide"}, {12, 22050, "Very Narrow"},
                 {5, 44100, "Too Wide!"}, {12, 8000, "Too Narrow!"},   {12, 11025, "Extremely Narrow"},
                 {4, 96000, "?"}};
    for (const auto& c : cases)
        EXPECT_EQ(BandwidthName(c.e, c.rate), c.name) << c.e << " " << c.rate;
}

TEST(SpectrumSection, WindowGridSteps)
{
    const struct {
        int span, step;
    } steps[] = {{10, 1}, {11, 2}, {100, 10}, {11025, 1000}, {8000, 500}, {40000, 5000}, {60000, 10}};
    for (const auto& c : steps)
        EXPECT_EQ(CrossSectionFrequencyStep(c.span), c.step) << c.span;
    // 0..11025 Hz: lines at 0, 1000, ..., 11000.
    EXPECT_EQ(11025 / CrossSectionFrequencyStep(11025) + 1, 12);
    const struct {
        int points, stem;
    } stems[] = {{250, 1}, {251, 2}, {501, 4}, {1001, 8}, {2001, 16}};
    for (const auto& c : stems)
        EXPECT_EQ(CrossSectionStemStep(c.points), c.stem) << c.points;
    EXPECT_EQ(WindowedWaveReduction(100, 600), 1);
    EXPECT_EQ(WindowedWaveReduction(600, 600), 2);
    EXPECT_EQ(WindowedWaveReduction(1200, 600), 4);
}

// The LPC section's 512 points span 0 Hz to the Nyquist frequency: the full range shows all of
// them and the readout at a frequency reads the point of that frequency (point k at k rate / 1024).
TEST(SpectrumSection, LpcSectionSpansTheWholeBand)
{
    std::vector<int16_t> levels(512);
    std::iota(levels.begin(), levels.end(), int16_t(0));
    SectionGeometry g;
    g.width = 512;
    g.range = 100;
    std::vector<int> bars = SectionBars(levels, kSectionLpc, 512, g);
    ASSERT_EQ(bars.size(), 512u);
    EXPECT_EQ(bars.back(), 511);
    g.range = 50;
    g.position = 50;
    bars = SectionBars(levels, kSectionLpc, 512, g);
    EXPECT_EQ(bars.front(), 256);
    const SectionReadouts r = ComputeSectionReadouts(levels, kSectionLpc, 512, g, 11025, 100, 2756, 0, false);
    EXPECT_EQ(r.level, 255); // 2756 Hz x 1024 / 11025
}

// The cross-section window places every kind's points on the same 0..Nyquist axis.
TEST(SpectrumSection, CrossSectionBinsPerKind)
{
    const struct {
        int kind, fftSize, bands, top, bins;
    } cases[] = {{kSectionFft, 1024, 256, 100, 512},
                 {kSectionLpc, 1024, 256, 100, 512},
                 {kSectionWavelet, 1024, 256, 100, 256},
                 {kSectionWavelet, 1024, 256, 50, 512},
                 {kSectionWavelet, 1024, 256, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CrossSectionBins(c.kind, c.fftSize, c.bands, c.top), c.bins) << c.kind << "/" << c.top;
}
