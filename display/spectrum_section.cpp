/*
 * Turns a section's level array into bar heights, frequency readouts and marker columns, and picks
 * array sizes, grid steps and labels for the windows around it. The functions keep no state and
 * work in integers, so divisions truncate. Bars, readouts and cross-section points depend on the
 * analysis kind, because FFT, LPC and wavelet levels spread differently over frequency. The bar,
 * readout and marker formulas share one range and position scale, so they must change together.
 */
#include "display/spectrum_section.h"

#include <algorithm>

int SectionPointCount(int kind, int frameSize, int bands)
{
    switch (kind) {
    case kSectionLpc:
        return 512;
    case kSectionWavelet:
        return std::max(0, bands);
    default:
        return std::max(0, frameSize);
    }
}

int SectionArraySize(int kind, int frameSize, int spectrumSize, int bands)
{
    // The array must hold both what the section reads and what the analysis writes. With an FFT
    // frame of 256 and a spectrum of 1024, n is 256 but 512 values are written, so 512 is
    // returned.
    const int n = SectionPointCount(kind, frameSize, bands);
    const int written = kind == kSectionFft ? std::max(0, spectrumSize / 2) : n;
    return std::max(n, written);
}

int SectionFullBandCount(int kind, int n)
{
    // The 512 LPC points span 0 Hz to the Nyquist frequency, as the N/2 bins of an N-point FFT do.
    return kind == kSectionLpc ? 2 * n : n;
}

std::vector<int> SectionBars(std::span<const int16_t> levels, int kind, int n, const SectionGeometry& g)
{
    std::vector<int> bars;
    if (g.width <= 0 || n <= 0)
        return bars;
    // From here n is the full-band count, so LPC and FFT share one formula. At range 100, position
    // 0 and width 400, the last LPC column reads 100 x 399 x 1024 / 80000 = 510, inside the 512
    // points.
    n = SectionFullBandCount(kind, n);
    const int64_t size = int64_t(levels.size());
    for (int i = 0; i < g.width; ++i) {
        int64_t k;
        int v;
        if (kind == kSectionWavelet) {
            // At least 1, since it divides the index below.
            const int p = std::max(1, g.topPercent);
            k = int64_t(g.range) * i * n / (int64_t(p) * g.width) + int64_t(g.position) * n / 200;
            // The index does not fall as i grows, so the first one past the end finishes the list,
            // which may then be shorter than the width.
            if (k >= n || k >= size)
                break;
            v = 2 * levels[size_t(k)] / 3;
        } else {
            k = int64_t(g.range) * i * n / (200 * int64_t(g.width)) + int64_t(g.position) * n / 200;
            if (k >= n / 2 || k >= size)
                break;
            v = levels[size_t(k)];
        }
        bars.push_back(v);
    }
    return bars;
}

SectionReadouts ComputeSectionReadouts(std::span<const int16_t> levels, int kind, int n,
                                       const SectionGeometry& g, uint32_t rate, int spectroFMax,
                                       int cursorFrequency, uint32_t bankRate, bool suppressLevel)
{
    SectionReadouts r;
    r.low = int(int64_t(g.position) * rate / 200);
    if (kind == kSectionWavelet)
        r.high = int(int64_t(spectroFMax) * rate / 200 + r.low);
    else
        r.high = int(std::min<int64_t>(int64_t(g.range) * rate / 200 + r.low, rate / 2));
    r.cursor = cursorFrequency;
    // A cursor frequency beyond the stored spectrum gives level 0 instead of an out-of-range read.
    auto at = [&](int64_t k) { return k >= 0 && k < int64_t(levels.size()) ? int(levels[size_t(k)]) : 0; };
    if (kind == kSectionWavelet) {
        const int64_t T = int64_t(bankRate) * g.topPercent / 200;
        r.level = T > 0 ? at(int64_t(cursorFrequency) * n / T) : 0;
    } else if (!suppressLevel && rate > 0) {
        // For LPC at 44100 Hz, a cursor at 1000 Hz reads 1000 x 1024 / 44100 = point 23.
        r.level = at(int64_t(cursorFrequency) * SectionFullBandCount(kind, n) / rate);
    }
    return r;
}

int SectionMarkerX(int cursorFrequency, int low, const SectionGeometry& g, uint32_t rate)
{
    if (g.range <= 0 || rate == 0)
        return -1;
    // Inverts the FFT and LPC column mapping. The first factor is 64-bit, which keeps the whole
    // product from overflowing. Column 0 is rejected too, because slightly negative positions also
    // truncate to 0.
    const int64_t x = (int64_t(cursorFrequency) - low) * g.width * 200 / (int64_t(g.range) * rate);
    return x > 0 && x < g.width ? int(x) : -1;
}

int LpcLengthSliderMaximum(uint32_t rate)
{
    return int(std::max<uint64_t>(1024, uint64_t(rate) * 60 / 1000));
}

std::string BandwidthName(int exponent, uint32_t rate)
{
    // The integer division shifts the scale with the rate: exponent 10 at 44100 Hz gives 10 - 4 =
    // 6, "Medium Wide".
    const int d = exponent - int(rate / 11025);
    switch (d) {
    case -1:
    case 0:
    case 1:
        return "Too Wide!";
    case 2:
    case 3:
        return "Extemely Wide";
    case 4:
        return "Very Wide";
    case 5:
        return "Wide";
    case 6:
        return "Medium Wide";
    case 7:
        return "Medium";
    case 8:
        return "Medium Narrow";
    case 9:
        return "Narrow";
    case 10:
        return "Very Narrow";
    case 11:
        return "Extremely Narrow";
    case 12:
    case 13:
        return "Too Narrow!";
    default:
        return "?";
    }
}

int CrossSectionFrequencyStep(int span)
{
    // Pairs of exclusive upper limit and step, in ascending order because the first match wins: a
    // span of 1000 takes 100.
    static const int limits[][2] = {{11, 1},     {21, 2},       {51, 5},       {101, 10},
                                    {201, 20},   {501, 50},     {1001, 100},   {2001, 200},
                                    {8001, 500}, {16001, 1000}, {32001, 2000}, {50001, 5000}};
    for (const auto& l : limits)
        if (span < l[0])
            return l[1];
    return 10;
}

int CrossSectionStemStep(int points)
{
    if (points > 2000)
        return 16;
    if (points > 1000)
        return 8;
    if (points > 500)
        return 4;
    if (points > 250)
        return 2;
    return 1;
}

int WindowedWaveReduction(int windowLength, int clientWidth)
{
    // The larger threshold is tested first, as it also satisfies the smaller one.
    if (windowLength >= 2 * clientWidth)
        return 4;
    if (windowLength >= clientWidth)
        return 2;
    return 1;
}

int CrossSectionBins(int kind, int fftSize, int waveletBands, int topPercent)
{
    switch (kind) {
    case kSectionLpc:
        return 512;
    case kSectionWavelet:
        // B bands from 0 Hz to p % of the Nyquist frequency.
        return topPercent > 0 ? int(int64_t(std::max(0, waveletBands)) * 100 / topPercent) : 0;
    default:
        return std::max(0, fftSize / 2);
    }
}
