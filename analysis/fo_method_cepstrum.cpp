// Fo method 6, cepstrum: the strongest peak of the spectrum of the whitened log-magnitude spectrum
// of one frame. The quefrency curve stays in the sound buffer for the page's preview.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"
#include "analysis/transforms.h"

namespace {
// An 8-bit sample enters the cepstrum as (byte - 128) x 1000.
constexpr double kCepstrumScale8 = 1000.0;
// Half-width of the moving average that estimates the spectral envelope, bins.
constexpr int kEnvelopeHalf = 32;
// Smallest magnitude taken into a logarithm: a bin of exactly zero inside a sounding frame stays
// finite.
constexpr double kMagnitudeFloor = 1e-12;

double LogMagnitude(double re, double im)
{
    return std::log10(std::max(std::sqrt(re * re + im * im), kMagnitudeFloor));
}

// Log magnitudes of a transformed n-point frame into out[0..n/2): bin 0 from its real part alone.
void LogSpectrum(const std::vector<double>& transformed, int n, std::vector<double>& out)
{
    const int half = n / 2;
    out.assign(size_t(half), 0.0);
    out[0] = LogMagnitude(transformed[0], 0.0);
    for (int k = 1; k < half; ++k)
        out[size_t(k)] = LogMagnitude(transformed[size_t(k)], transformed[size_t(n - k)]);
}
// The least-squares line through the cepstrum over the search range.
struct CepstrumTrend {
    double intercept = 0.0;
    double slope = 0.0;
    double At(int q) const { return intercept + slope * q; }
};

CepstrumTrend FitCepstrumTrend(const std::vector<double>& C, const CepstrumSearch& range)
{
    double sq = 0.0, sc = 0.0, sqq = 0.0, sqc = 0.0;
    int m = 0;
    for (int q = range.first; q <= range.last; ++q, ++m) {
        const double c = C[size_t(q)];
        sq += q;
        sc += c;
        sqq += double(q) * q;
        sqc += q * c;
    }
    CepstrumTrend t;
    const double d = m * sqq - sq * sq;
    if (m > 0 && d > 0.0) {
        t.slope = (m * sqc - sq * sc) / d;
        t.intercept = (sc - t.slope * sq) / m;
    } else if (m > 0) {
        t.intercept = sc / m;
    }
    return t;
}

// Whether a cepstral peak at a quefrency q is the period or its double is told by the spectrum: when
// the Fo belongs to q, every harmonic of rate / (2 q) stands out of the whitened log spectrum; when it
// belongs to q / m, the harmonics of rate / (2 q) that are not multiples of m fall between the true
// harmonics, where the whitened spectrum is low (the subharmonic-to-harmonic comparison).
//
// OwnHarmonicRise reads each harmonic k x low below kEvidenceTopHz as the highest value of W (n
// values, bins of binHz) in a small band around it, and gives the mean, over the harmonics whose k
// is not a multiple of m, of their height less the height interpolated between the nearest
// multiples of m on either side. The interpolation takes off the formant envelope that the moving
// average of the whitening leaves; near 0 when low is the Fo, clearly negative when m x low is.
constexpr double kEvidenceTopHz = 2500.0;
// The lower Fo is kept unless its own harmonics stand this much lower than their neighbours (log10
// units: about 5 dB).
constexpr double kOwnHarmonicDrop = 0.25;

double OwnHarmonicRise(const std::vector<double>& W, double binHz, double low, int m)
{
    const int n = int(W.size());
    const double top = std::min(kEvidenceTopHz, binHz * (n - 2));
    if (!(low > 0.0) || m < 2)
        return 0.0;
    std::vector<double> height{0.0}; // height[k] for harmonic k, from 1
    for (int k = 1; k * low < top; ++k) {
        const double centre = k * low / binHz;
        // The Fo is known to about 1 Hz, so the band widens with k, but stays within 0.15 x low
        // so that it never reaches a neighbouring harmonic.
        const double half = std::min(std::max(1.0, k / binHz), 0.15 * low / binHz);
        const int from = std::clamp(int(std::ceil(centre - half)), 0, n - 1);
        const int to = std::clamp(int(std::floor(centre + half)), from, n - 1);
        height.push_back(*std::max_element(W.begin() + from, W.begin() + to + 1));
    }
    const int last = int(height.size()) - 1;
    double sum = 0.0;
    int count = 0;
    for (int k = 1; k <= last; ++k) {
        const int left = (k / m) * m, right = left + m;
        if (k == left || (left == 0 && right > last))
            continue;
        double reference;
        if (left == 0)
            reference = height[size_t(right)];
        else if (right > last)
            reference = height[size_t(left)];
        else
            reference =
                height[size_t(left)] + (height[size_t(right)] - height[size_t(left)]) * double(k - left) / m;
        sum += height[size_t(k)] - reference;
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// How clearly the whitened log spectrum W (n values, bins of binHz) shows the harmonics of fo below
// kContrastTopHz: the mean, over the harmonics k fo, of the highest value within a bin of k fo less
// the value halfway to the next harmonic. The true Fo stands high at its harmonics and low between
// them; a multiple of it finds harmonics halfway as well, and a fraction of it troughs at its own
// multiples, so both score lower.
constexpr double kContrastTopHz = 2000.0;
double HarmonicContrast(const std::vector<double>& W, double binHz, double fo)
{
    const int n = int(W.size());
    const auto at = [&](double bin) {
        const int k = std::clamp(int(bin), 0, n - 2);
        const double f = std::clamp(bin - k, 0.0, 1.0);
        return W[size_t(k)] * (1.0 - f) + W[size_t(k) + 1] * f;
    };
    double sum = 0.0;
    int count = 0;
    for (double h = fo; h + 0.5 * fo < std::min(kContrastTopHz, binHz * (n - 2)); h += fo, ++count) {
        const double bin = h / binHz;
        const double top = std::max({at(bin - 1.0), at(bin), at(bin + 1.0)});
        sum += top - at((h + 0.5 * fo) / binHz);
    }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

CepstrumSearch CepstrumSearchRange(int rate, int frameSize, const CFoSettings& s)
{
    CepstrumSearch r{10, frameSize / 4 - 2};
    // Quefrency q is a period of 2 q samples: Fo = rate / (2 q).
    if (s.FZeroMax > 0)
        r.first = std::max(r.first, (rate + 2 * s.FZeroMax - 1) / (2 * s.FZeroMax));
    return r;
}

int CepstrumFo(const PcmChannelView& v, int rate, int position, int frameSize, int windowType,
               const CFoSettings& s, int intensity, int zeroCrossings, std::vector<double>& curve)
{
    const int N = frameSize;
    // The envelope's averages need 2 x 32 bins on each side of the half spectrum.
    if (N < 4 * kEnvelopeHalf || rate <= 0) {
        curve.assign(size_t(std::max(N / 4, 0)), 0.0);
        return 0;
    }
    const int n = N / 2;
    std::vector<double> w(static_cast<size_t>(N));
    BuildWindowTable(windowType, w);
    std::vector<double> o(static_cast<size_t>(N));
    double energy = 0.0;
    for (int i = 0; i < N; ++i) {
        o[size_t(i)] = PcmSampleValue(v, int64_t(position) + i, kCepstrumScale8) * w[size_t(i)];
        energy += o[size_t(i)] * o[size_t(i)];
    }
    // A silent frame has no log spectrum: no Fo, and an empty curve.
    if (!(energy > 0.0)) {
        curve.assign(size_t(N / 4), 0.0);
        return 0;
    }
    RealFftInPlace(N, o.data());
    std::vector<double> L;
    LogSpectrum(o, N, L);

    // Envelope by moving averages, then whitening.
    std::vector<double> prefix(size_t(n) + 1, 0.0);
    for (int k = 0; k < n; ++k)
        prefix[size_t(k) + 1] = prefix[size_t(k)] + L[size_t(k)];
    const auto mean = [&](int from, int to) {
        return (prefix[size_t(to)] - prefix[size_t(from)]) / (to - from);
    };
    const double head = mean(0, kEnvelopeHalf);
    const double tail = mean(n - kEnvelopeHalf, n);
    std::vector<double> white(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        double q;
        if (k < kEnvelopeHalf)
            q = head;
        else if (k >= n - kEnvelopeHalf)
            q = tail;
        else
            q = mean(k - kEnvelopeHalf, k + kEnvelopeHalf);
        white[size_t(k)] = L[size_t(k)] - q;
    }
    const std::vector<double> whitened = white;
    RealFftInPlace(n, white.data());
    std::vector<double> C(static_cast<size_t>(n));
    C[0] = LogMagnitude(white[0], 0.0);
    for (int k = 1; k < n; ++k)
        C[size_t(k)] = LogMagnitude(white[size_t(k)], white[size_t(n - k)]);
    curve.assign(C.begin(), C.begin() + N / 4);

    // Quefrencies shorter than the period of FZeroMax do not compete: the residual formant structure
    // of speech is strong there, and its maximum would hide the period's peak and then fail the
    // bounds, leaving a voiced frame without Fo. Longer ones do, so that a period below the floor
    // still wins and gives no Fo.
    const CepstrumSearch search = CepstrumSearchRange(rate, N, s);
    // The residue of the spectral envelope falls off with quefrency, so the short quefrencies of the
    // range stand high on it: a peak is chosen by its height above the curve's straight-line trend
    // over the range, not by its height alone. Without that choice the residue wins on speech and gives
    // 2.5 to 5 times the Fo. Only values above 0 count, and a peak stands above both neighbours (at the
    // edge of the range the curve may still be climbing towards the low quefrencies, which is no period).
    const CepstrumTrend trend = FitCepstrumTrend(C, search);
    double best = 0.0, bestRise = 0.0;
    int at = 0;
    const auto isPeak = [&C](int q) {
        const double c = C[size_t(q)];
        return c > 0.0 && c > C[size_t(q - 1)] && c >= C[size_t(q + 1)];
    };
    for (int q = search.first; q <= search.last; ++q) {
        if (!isPeak(q))
            continue;
        const double c = C[size_t(q)];
        const double rise = c - trend.At(q);
        if (rise > bestRise) {
            bestRise = rise;
            best = c;
            at = q;
        }
    }
    if (at == 0)
        return 0;
    // The highest peak within a quefrency of at / divisor whose rise above the trend is accepted, or 0.
    const auto highestPeakNear = [&](int from, int divisor, const auto& accepted) {
        const int centre = (from + divisor / 2) / divisor;
        int found = 0;
        for (int q = std::max(search.first, centre - 1); q <= std::min(search.last, centre + 1); ++q)
            if (isPeak(q) && accepted(C[size_t(q)] - trend.At(q)) &&
                (!found || C[size_t(q)] > C[size_t(found)]))
                found = q;
        return found;
    };
    const double binHz = double(rate) / N;
    // The period's multiples (rahmonics) rise too: on a clean periodic sound the second one may rise
    // above the period itself once the trend is taken off, and give an Fo below the floor. A chosen
    // quefrency longer than the floor's period gives way to a peak near its half (or third) that rises
    // at least half as high.
    if (s.FZeroMin > 0 && 2 * at > (rate + s.FZeroMin - 1) / s.FZeroMin)
        for (int divisor : {2, 3}) {
            const int found =
                highestPeakNear(at, divisor, [&](double rise) { return rise >= 0.5 * bestRise; });
            if (found) {
                at = found;
                best = C[size_t(found)];
                break;
            }
        }
    // The residue of the formants can still rise above the period at a fraction of its quefrency
    // (several times the Fo). A longer peak that rises above the trend and gives an Fo not below
    // FZeroMin takes over when the harmonics of its Fo stand out more clearly in the whitened
    // spectrum.
    {
        double contrast = HarmonicContrast(whitened, binHz, double(rate) / (2.0 * at));
        for (int q = at + 1; q <= search.last; ++q) {
            if (s.FZeroMin > 0 && 2 * q * s.FZeroMin > rate)
                break;
            if (!isPeak(q) || C[size_t(q)] - trend.At(q) <= 0.0)
                continue;
            const double c = HarmonicContrast(whitened, binHz, double(rate) / (2.0 * q));
            if (c > contrast) {
                contrast = c;
                at = q;
                best = C[size_t(q)];
            }
        }
    }
    // The rules above lean towards long quefrencies, and a voice whose harmonics stand far apart
    // (a high voice) shows a cepstral peak at twice its period as well: the chosen peak gives way to
    // a peak near its half (or third) that rises above the trend when its own harmonics, those
    // between the harmonics of the shorter peak's Fo, stand clearly lower than their neighbours.
    for (bool moved = true; moved;) {
        moved = false;
        const double low = RefineLagFo(rate, at, best - C[size_t(at - 1)], best - C[size_t(at + 1)]) / 2.0;
        for (int divisor : {2, 3}) {
            const int found = highestPeakNear(at, divisor, [](double rise) { return rise > 0.0; });
            if (found && OwnHarmonicRise(whitened, binHz, low, divisor) <= -kOwnHarmonicDrop) {
                at = found;
                best = C[size_t(found)];
                moved = true;
                break;
            }
        }
    }
    const int refined = RefineLagFo(rate, at, best - C[size_t(at - 1)], best - C[size_t(at + 1)]);
    // The second transform has n points: quefrency q is a period of 2 q samples.
    const int fo = refined / 2;
    if (fo < s.FZeroMin || fo > s.FZeroMax || !FoFrameVoiced(s, intensity, zeroCrossings))
        return 0;
    return fo;
}

int FoMethodCepstrum(const FoMethodInput& in, CFoSettings s, CAudioBufferFo& work)
{
    return CepstrumFo(in.samples, in.rate, in.position, static_cast<int>(work.m_nFrameSize),
                      work.ProcessWindowType, s, in.intensity, in.zeroCrossings, work.m_cepstrumCurve);
}

int CAudioBufferFo::ComputeFoCepstrum(int position)
{
    if (!BuildAnalysisWindows())
        return 0;
    std::vector<int16_t> spectrum(m_nFrameSize, 0);
    int intensity = 0, zeroCrossings = 0;
    MeasureFrameSpectrum(static_cast<uint32_t>(std::max(position, 0)), spectrum.data(), intensity,
                         zeroCrossings);
    ReleaseAnalysisWindows();
    FoMethodInput in = FrameMethodInput(*this, position, intensity, zeroCrossings);
    in.samples = ChannelView(m_nAnalysisChannel);
    return FoMethodCepstrum(in, *this, *this);
}
