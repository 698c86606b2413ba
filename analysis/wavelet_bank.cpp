/*
 * Correlates sound with windowed sine and cosine kernels, one pair per frequency band, to give
 * band levels and phases, and compares the two channels of a stereo sound by FFT or through those
 * kernels. Build has to succeed before the bank answers; Spectrum and Response then check the
 * position and take their sums from BandSums. CStereoPhaseSpectrum carries each channel's phase
 * history from one Compute to the next, so its result depends on the order of the frames until
 * Reset. The free functions at the end keep nothing between calls.
 */
#include "analysis/wavelet_bank.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "analysis/transforms.h"

namespace {
constexpr double kTwoPi = 6.283185307;
constexpr double kHalfPi = 1.570796326795;
} // namespace

// Kernels are kept while rate and settings stay the same. Otherwise the old bank is freed before
// the new settings are checked, so a failed build leaves an empty bank with m_built false, and the
// next call tries again instead of taking the early return.
bool CWaveletBank::Build(uint32_t rate, const WaveletSettings& settings)
{
    if (m_built && m_rate == rate && m_settings == settings)
        return true;
    Free();
    m_settings = settings;
    m_rate = rate;
    const int bands = settings.bands;
    // topPercent counts from the Nyquist frequency, hence 200: 100 percent at 22050 Hz gives 11025
    // Hz, and 256 bands then lie 43.07 Hz apart.
    const int top = static_cast<int>(int64_t(settings.topPercent) * rate / 200);
    if (bands < 2 || settings.cycles < 1 || top <= 0 || rate == 0)
        return false;
    m_top = top;
    m_step = double(top) / bands;
    try {
        m_bank.resize(size_t(bands));
        for (int i = 1; i < bands; ++i) {
            int length;
            // Fixed kernels last 70 ms per cycle whatever the band; the others hold `cycles`
            // periods of their own band. With 10 cycles, 22050 Hz and 256 bands up to 11025 Hz,
            // band 1 gets 5120 samples and band 255 gets 20.
            if (settings.fixedLength)
                length = static_cast<int>((int64_t(70) * settings.cycles * rate / 1000) *
                                          std::max(1, settings.multiplier));
            else
                length = static_cast<int>(double(int64_t(rate) * settings.cycles) / (i * m_step));
            length = std::max(length, 1);
            WAVELET& w = m_bank[size_t(i)];
            w.sine.assign(size_t(length), 0.0);
            w.cosine.assign(size_t(length), 0.0);
            const double omega = kTwoPi * i * m_step / rate;
            for (int j = 0; j < length; ++j) {
                // Integer division puts t = 0 on sample length / 2, the sample BandSums aligns on,
                // so kernels of different lengths measure phase from the same instant.
                const double t = j - length / 2;
                w.sine[size_t(j)] = std::sin(omega * t);
                w.cosine[size_t(j)] = std::cos(omega * t);
            }
            ApplyAnalysisWindow(settings.windowIndex, w.sine.data(), length);
            ApplyAnalysisWindow(settings.windowIndex, w.cosine.data(), length);
            w.length = length;
        }
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    m_built = true;
    return true;
}

void CWaveletBank::Free()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<WAVELET>().swap(m_bank);
    m_built = false;
    m_top = 0;
    m_step = 0.0;
}

int CWaveletBank::KernelLength(int band) const
{
    if (band < 0 || band >= Bands())
        return 0;
    return m_bank[size_t(band)].length;
}

// Kernels are centred half the longest kernel after position, so that kernel reads from position
// to position + l1 - 1. The signed 64-bit sums let the start test go below zero instead of
// wrapping.
bool CWaveletBank::PositionUsable(const PcmChannelView& view, uint32_t position) const
{
    const int64_t l1 = LongestKernel();
    return m_built && Bands() >= 2 && int64_t(position) + l1 < int64_t(view.frames) &&
           int64_t(position) - l1 / 2 >= 0;
}

// Does no checks of its own: k must be a band with a kernel, and the caller must have passed
// PositionUsable for this view.
void CWaveletBank::BandSums(const PcmChannelView& view, uint32_t position, int k, double& s, double& c) const
{
    const WAVELET& w = m_bank[size_t(k)];
    const int64_t centre = int64_t(position) + LongestKernel() / 2;
    const int64_t start = centre - w.length / 2;
    s = 0.0;
    c = 0.0;
    for (int j = 0; j < w.length; ++j) {
        const double x = PcmSampleValue(view, start + j, 256.0);
        s += x * w.sine[size_t(j)];
        c += x * w.cosine[size_t(j)];
    }
}

// On failure levels is all zero and dbValues is untouched. On success dbValues needs room for as
// many entries as bands are computed, and its element 0 is not written.
bool CWaveletBank::Spectrum(const PcmChannelView& view, uint32_t position, std::span<int16_t> levels,
                            double* dbValues, bool phaseMode, const PcmChannelView* reference) const
{
    const int bands = std::min<int>(Bands(), int(levels.size()));
    std::fill(levels.begin(), levels.end(), int16_t(0));
    if (!PositionUsable(view, position))
        return false;
    double referencePhase = 0.0;
    // firstPhaseFreq is a percentage of the bank's top frequency. If Response finds no band for
    // it, the reference phase stays 0.
    if (phaseMode)
        Response(reference ? *reference : view, position, m_settings.firstPhaseFreq * m_top / 100,
                 referencePhase);
    for (int i = 1; i < bands; ++i) {
        double s = 0.0, c = 0.0;
        BandSums(view, position, i, s, c);
        const double l = m_bank[size_t(i)].length;
        // Dividing by the squared length keeps long low-band kernels from reading louder than
        // short ones. The floor of 1e-14 holds silence at -140 dB instead of minus infinity.
        const double db = 10.0 * std::log10(std::max((s * s + c * c) / (l * l), 1e-14));
        if (phaseMode) {
            const double phase = s != 0.0 ? std::atan(c / s) : (c == 0.0 ? 0.0 : std::copysign(kHalfPi, c));
            // Equal phases give 60, a difference of 0.25 rad gives 35, and 0.6 rad or more gives
            // 0.
            levels[size_t(i)] =
                static_cast<int16_t>(std::max(0.0, 60.0 - 100.0 * std::abs(phase - referencePhase)));
        } else {
            // The cast drops the fraction towards zero, while dbValues keeps it.
            levels[size_t(i)] = static_cast<int16_t>(db);
        }
        if (dbValues)
            dbValues[i] = db;
    }
    return true;
}

bool CWaveletBank::Response(const PcmChannelView& view, uint32_t position, int frequency, double& phase) const
{
    phase = 0.0;
    if (!PositionUsable(view, position) || m_top <= 0 || frequency < 0)
        return false;
    // Rounds down to a band: 1000 Hz with 256 bands up to 11025 Hz gives 23, whose kernel is tuned
    // to 990.5 Hz.
    const int k = static_cast<int>(int64_t(frequency) * Bands() / m_top);
    // Band 0 has no kernel, and a frequency at or above the top lies outside the bank.
    if (k < 1 || k >= Bands())
        return false;
    double s = 0.0, c = 0.0;
    BandSums(view, position, k, s, c);
    // A zero cosine sum reads as phase 0 even for a negative sine sum, where atan2 would return
    // pi.
    if (c == 0.0)
        phase = 0.0;
    else if (s == 0.0)
        phase = c > 0.0 ? kHalfPi : -kHalfPi;
    else
        phase = std::atan2(c, s);
    return true;
}

// ---------------------------------------------------------------------------------------------

void CStereoPhaseSpectrum::Reset()
{
    // Empty histories make the next Unwrap start again with no turns counted.
    m_left = Channel();
    m_right = Channel();
}

void CStereoPhaseSpectrum::Unwrap(Channel& ch, const std::vector<double>& x, int n)
{
    const size_t half = size_t(n / 2);
    // A new frame size changes the frequency each bin stands for, so the old history is dropped.
    if (ch.phase.size() != half) {
        for (auto* v : {&ch.phase, &ch.previousRaw, &ch.raw, &ch.wraps})
            v->assign(half, 0.0);
    }
    for (size_t k = 0; k < half; ++k) {
        // Bin 0 is real: its imaginary part is 0 (element n - 0 lies past the transformed frame).
        const double im = k == 0 ? 0.0 : x[size_t(n) - k];
        ch.raw[k] = std::atan2(x[k], im);
        // A step from negative to positive counts as a completed turn: -3.0 followed by 3.0
        // becomes 3.0 - 6.283 = -3.283, which continues the fall. The first frame counts none, as
        // previousRaw starts at 0.
        if (ch.previousRaw[k] < 0.0 && ch.raw[k] > 0.0)
            ch.wraps[k] += 1.0;
        ch.phase[k] = ch.raw[k] - ch.wraps[k] * 2.0 * 3.14159265359;
        ch.previousRaw[k] = ch.raw[k];
    }
}

bool CStereoPhaseSpectrum::Compute(const PcmChannelView& left, const PcmChannelView& right,
                                   std::span<const double> window, uint32_t position,
                                   std::span<int16_t> levels)
{
    // This refusal leaves levels as they were, whereas a frame running past the end zeroes them;
    // neither touches the phase histories.
    if (left.channels != 2 || left.bytesPerSample != 2 || right.channels != 2 || right.bytesPerSample != 2)
        return false;
    const int n = static_cast<int>(window.size());
    const size_t half = std::min(levels.size(), size_t(n / 2));
    if (n < 4 || int64_t(position) > int64_t(left.frames) - n) {
        std::fill(levels.begin(), levels.begin() + half, int16_t(0));
        return false;
    }
    std::vector<double> x(size_t(n), 0.0);
    ReadWindowedFrame(left, position, 1.0, window, x);
    RealFftInPlace(n, x.data());
    Unwrap(m_left, x, n);
    ReadWindowedFrame(right, position, 1.0, window, x);
    RealFftInPlace(n, x.data());
    Unwrap(m_right, x, n);
    for (size_t k = 0; k < half; ++k)
        levels[k] = static_cast<int16_t>(63.0 - 4.0 * std::abs(m_left.phase[k] - m_right.phase[k]));
    return true;
}

namespace {
bool IsStereo16(const PcmChannelView& left, const PcmChannelView& right)
{
    return left.channels == 2 && left.bytesPerSample == 2 && right.channels == 2 &&
           right.bytesPerSample == 2 && left.data && right.data;
}
} // namespace

// Transforms the sample-by-sample product of the channels, weighted once by the window. A 500 Hz
// tone in both therefore shows at 0 and 1000 Hz, not at 500. A refusal leaves out unchanged.
bool ChannelProductSpectrum(const PcmChannelView& left, const PcmChannelView& right,
                            std::span<const double> window, uint32_t position, std::span<int16_t> out,
                            std::vector<double>& work)
{
    const int n = static_cast<int>(window.size());
    if (!IsStereo16(left, right) || n < 4)
        return false;
    work.assign(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        work[size_t(i)] = PcmSampleValue(left, int64_t(position) + i, 1.0) *
                          PcmSampleValue(right, int64_t(position) + i, 1.0) * window[size_t(i)];
    RealFftInPlace(n, work.data());
    // The product grows with both amplitudes, so doubling both channels multiplies the magnitude
    // by four and raises the level by about 8.1.
    const double scale = 10.0 * double(n) * double(n);
    const size_t half = std::min(out.size(), size_t(n / 2));
    for (size_t k = 0; k < half; ++k) {
        double p = work[k] * work[k];
        if (k > 0)
            p += work[size_t(n) - k] * work[size_t(n) - k];
        out[k] = static_cast<int16_t>(13.5 * std::log10(std::max(std::sqrt(p) / scale, 1e-14)));
    }
    return true;
}

bool StereoPhaseAgreement(const PcmChannelView& left, const PcmChannelView& right,
                          std::span<const double> window, uint32_t position, std::span<int16_t> out,
                          std::vector<double>& work)
{
    const int n = static_cast<int>(window.size());
    if (!IsStereo16(left, right))
        return false;
    const size_t half = std::min(out.size(), size_t(std::max(0, n / 2)));
    if (n < 4 || int64_t(position) > int64_t(left.frames) - n) {
        std::fill(out.begin(), out.begin() + half, int16_t(0));
        return false;
    }
    std::vector<double> other(size_t(n), 0.0);
    work.assign(size_t(n), 0.0);
    ReadWindowedFrame(left, position, 1.0, window, work);
    ReadWindowedFrame(right, position, 1.0, window, other);
    RealFftInPlace(n, work.data());
    RealFftInPlace(n, other.data());
    constexpr double kPi = 3.14159265358979323846;
    for (size_t k = 0; k < half; ++k) {
        // Bin 0 is real: its imaginary part is 0.
        const double a = std::atan2(work[k], k == 0 ? 0.0 : work[size_t(n) - k]);
        const double b = std::atan2(other[k], k == 0 ? 0.0 : other[size_t(n) - k]);
        // Folding into half a turn either way ignores whole turns: phases 3.0 and -3.0 differ by
        // 0.283, not 6, and give 61. Levels thus stay between 50 and 63.
        const double d = std::remainder(a - b, 2.0 * kPi);
        out[k] = static_cast<int16_t>(63.0 - 4.0 * std::abs(d));
    }
    return true;
}

// Column 0 and skipped columns stay 0. The left channel is read at f1 and the right at f2, both
// around the same instant.
std::vector<int> ChannelPhaseDifferenceCurve(const CWaveletBank& bank, const PcmChannelView& left,
                                             const PcmChannelView& right, uint32_t first, uint32_t last,
                                             int columns, int f1, int f2)
{
    std::vector<int> curve(size_t(std::max(0, columns)), 0);
    if (!bank.IsBuilt() || bank.Bands() < 2 || columns < 2 || last <= first)
        return curve;
    constexpr double kPi = 3.14159265359;
    // Moves a phase by half a turn when it lies beyond a quarter turn on the other side of zero
    // from the previous one: 3.0 after -0.2 becomes -0.14.
    auto fold = [](double value, double previous) {
        if (value > kHalfPi && previous < 0.0)
            return value - kPi;
        if (value < -kHalfPi && previous > 0.0)
            return value + kPi;
        return value;
    };
    double previousA = 0.0, previousB = 0.0;
    for (int c = 1; c < columns; ++c) {
        const uint32_t s = first + uint32_t(uint64_t(last - first) * uint64_t(c) / uint64_t(columns));
        if (s >= last)
            break;
        if (s == 0)
            continue;
        double a = 0.0, b = 0.0;
        // Where Response fails it sets the phase to 0, which also becomes the previous phase, so
        // the next column is not folded.
        bank.Response(left, s, f1, a);
        bank.Response(right, s, f2, b);
        a = fold(a, previousA);
        b = fold(b, previousB);
        previousA = a;
        previousB = b;
        // Right minus left in whole radians, cut towards zero: 2.7 gives 2 and -0.9 gives 0.
        curve[size_t(c)] = static_cast<int>(b - a);
    }
    return curve;
}
