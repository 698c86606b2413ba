// Fo method 3, autocorrelation, in four variants chosen by AutoType: 0 classic cross-correlation of
// a windowed frame with the following samples, 1 normalised autocorrelation of a windowed frame,
// 2 cumulative-mean-normalised squared difference, 3 autocorrelation through the power spectrum.
// Each variant leaves its curve (value per lag) in the sound buffer for the page's preview.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"
#include "analysis/transforms.h"

namespace {
// An 8-bit sample enters the autocorrelation as (byte - 128) x 256 x 1000.
constexpr double kAutoScale8 = 256.0 * 1000.0;

std::vector<double> ReadSamples(const PcmChannelView& v, int64_t start, int count)
{
    std::vector<double> x(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        x[size_t(i)] = PcmSampleValue(v, start + i, kAutoScale8);
    return x;
}

// Removes the mean of the values and scales them by their largest value; false when nothing is
// left to scale (a constant or silent stretch).
bool CentreAndNormalise(std::vector<double>& x)
{
    if (x.empty())
        return false;
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= double(x.size());
    double largest = 0.0;
    for (double& v : x) {
        v -= mean;
        largest = std::max(largest, v);
    }
    if (!(largest > 0.0))
        return false;
    for (double& v : x)
        v /= largest;
    return true;
}

std::vector<double> WindowTable(int windowIndex, int n)
{
    std::vector<double> w(size_t(std::max(n, 0)) + 1);
    BuildWindowTable(windowIndex, std::span<double>(w.data(), size_t(std::max(n, 0))));
    if (n >= 0)
        w[size_t(n)] = w.empty() || n == 0 ? 1.0 : w[size_t(n) - 1];
    return w;
}

void ResetCurve(std::vector<double>& curve, size_t size)
{
    curve.assign(size, 0.0);
}

// The strongest positive value of kernel(m) over the lag range, the curve filled on the way, and the
// refined Fo of that lag; 0 when no lag gives a positive value.
template <class Kernel> int PeakLagFo(int rate, FoLagRange lags, Kernel kernel, std::vector<double>& curve)
{
    double best = 0.0;
    int bestLag = 0;
    for (int m = std::max(lags.shortest, 1); m < lags.longest; ++m) {
        const double r = kernel(m);
        if (r > best && r != 0.0) {
            best = r;
            bestLag = m;
        }
        if (r != 0.0 && size_t(m) < curve.size())
            curve[size_t(m)] = r;
    }
    if (bestLag == 0)
        return 0;
    return RefineLagFo(rate, bestLag, std::abs(best - kernel(bestLag - 1)),
                       std::abs(best - kernel(bestLag + 1)));
}

int Classic(const PcmChannelView& v, int rate, int p, int lengthMs, const CFoSettings& s,
            std::vector<double>& curve)
{
    const FoLagRange lags = FoLagRangeOf(s, rate);
    if (lags.longest <= 0)
        return 0;
    ResetCurve(curve, size_t(lags.longest) + 1);
    const int n = static_cast<int>(int64_t(rate) * lengthMs / 1000);
    const int count = lags.longest + 1;
    const int t = n + count;
    if (n <= 0 || int64_t(p) - t < 0 || int64_t(p) + n >= int64_t(v.frames))
        return 0;
    const std::vector<double> w = WindowTable(s.AutoWindowType, n);
    std::vector<double> x = ReadSamples(v, p, t);
    if (!CentreAndNormalise(x))
        return 0;
    std::vector<double> y(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        y[size_t(k)] = x[size_t(k)] * w[size_t(k)];
    const auto kernel = [&](int m) -> double {
        if (m < 0 || n < m || m + n > t || w[size_t(m)] == 0.0)
            return 0.0;
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += x[size_t(k + m)] * y[size_t(k)];
        return sum / w[size_t(m)];
    };
    return PeakLagFo(rate, lags, kernel, curve);
}

int PraatLike(const PcmChannelView& v, int rate, int p, int lengthMs, const CFoSettings& s,
              std::vector<double>& curve)
{
    const FoLagRange lags = FoLagRangeOf(s, rate);
    if (lags.longest <= 0)
        return 0;
    ResetCurve(curve, size_t(lags.longest) + 1);
    const int n = static_cast<int>(int64_t(rate) * lengthMs / 1000);
    const int shift = rate / 50;
    if (n <= 0 || int64_t(p) + shift - n < 0 || int64_t(p) + shift + n >= int64_t(v.frames))
        return 0;
    const std::vector<double> w = WindowTable(s.AutoWindowType, n);
    std::vector<double> frame = ReadSamples(v, int64_t(p) + shift, n);
    if (!CentreAndNormalise(frame))
        return 0;
    std::vector<double> y(size_t(n) + size_t(lags.longest) + 2, 0.0);
    for (int k = 0; k < n; ++k)
        y[size_t(k)] = frame[size_t(k)] * w[size_t(k)];
    double r0 = 1.0;
    const auto kernel = [&](int j) -> double {
        if (j < 0 || n < j || size_t(j) + size_t(n) > y.size())
            return 0.0;
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += y[size_t(k)] * y[size_t(k + j)];
        return sum / r0;
    };
    r0 = kernel(0);
    if (!(r0 > 0.0))
        return 0;
    return PeakLagFo(rate, lags, kernel, curve);
}

int YinLike(const PcmChannelView& v, int rate, int p, int lengthMs, const CFoSettings& s,
            std::vector<double>& curve)
{
    const FoLagRange lags = FoLagRangeOf(s, rate);
    if (lags.longest <= 0)
        return 0;
    ResetCurve(curve, size_t(lags.longest) + 1);
    if (lengthMs > 100)
        lengthMs = 40;
    const int n = static_cast<int>(int64_t(rate) * lengthMs / 1000);
    const int shift = rate / 50;
    if (n <= 2 || int64_t(p) + shift - n < 0 || int64_t(n) + shift + p >= int64_t(v.frames))
        return 0;
    const std::vector<double> w = WindowTable(s.AutoWindowType, n);
    std::vector<double> y(size_t(n) + size_t(lags.longest) + 2, 0.0);
    double energy = 0.0;
    for (int k = 0; k < n; ++k) {
        const double x = PcmSampleValue(v, int64_t(p) + shift + k, kAutoScale8);
        energy += x * x;
        y[size_t(k)] = x * w[size_t(k)];
    }
    const int silenceLevel = std::max(DecibelFloor(energy), 0);
    const auto difference = [&](int tau) -> double {
        if (n < tau)
            return 1.0;
        double sum = 0.0;
        for (int k = 1; k < n; ++k) {
            const double d = y[size_t(k)] - y[size_t(k + tau)];
            sum += d * d;
        }
        return sum;
    };
    // Cumulative sums of the differences and the normalised difference over the lag range.
    std::vector<double> d(size_t(lags.longest), 0.0), normalised(size_t(lags.longest) + 1, 0.0);
    double cumulative = 0.0;
    for (int tau = 1; tau < lags.longest; ++tau) {
        d[size_t(tau)] = difference(tau);
        cumulative += d[size_t(tau)];
        if (tau >= lags.shortest) {
            normalised[size_t(tau)] = cumulative > 0.0 ? d[size_t(tau)] * tau / cumulative : 1.0;
            curve[size_t(tau)] = normalised[size_t(tau)];
        }
    }
    double minimum = 10000.0, maximum = 0.0;
    int at = 0;
    for (int tau = lags.shortest + 1; tau <= lags.longest - 2; ++tau) {
        const double value = normalised[size_t(tau)];
        if (value < minimum) {
            minimum = value;
            at = tau;
        }
        maximum = std::max(maximum, value);
    }
    if (at == 0)
        return 0;
    const int fo =
        RefineLagFo(rate, at, normalised[size_t(at - 1)] - minimum, normalised[size_t(at + 1)] - minimum);
    const int crossings = static_cast<int>(
        int64_t(CountSignChanges(std::span<const double>(y.data(), size_t(n)))) * rate / (int64_t(n) * 43));
    if (normalised[size_t(at + 1)] < minimum || crossings > s.VoisSeuil || minimum > maximum / 2 ||
        silenceLevel < s.AutoSilenceTreshold)
        return 0;
    return fo;
}

int ThroughSpectrum(const PcmChannelView& v, int rate, int p, int lengthMs, const CFoSettings& s,
                    std::vector<double>& curve)
{
    if (s.FZeroMin <= 0 || s.FZeroMax <= 0)
        return 0;
    const int top = rate / (2 * s.FZeroMin);
    ResetCurve(curve, size_t(std::max(top, 0)) + 1);
    int n = static_cast<int>((int64_t(lengthMs) + 1) * rate / 1000);
    n = std::clamp(n, 0, 16384);
    int size = 32;
    while (size < n)
        size *= 2;
    if (n <= 0 || int64_t(p) + size >= int64_t(v.frames))
        return 0;
    std::vector<double> buf(size_t(size), 0.0);
    for (int k = 0; k < n; ++k)
        buf[size_t(k)] = PcmSampleValue(v, int64_t(p) + k, kAutoScale8);
    RealFftInPlace(size, buf.data());
    const int half = size / 2;
    for (int j = 0; j < half; ++j) {
        buf[size_t(j)] = buf[size_t(j)] * buf[size_t(j)];
        buf[size_t(half + j)] = -(buf[size_t(half + j)] * buf[size_t(half + j)]);
    }
    ComplexFftByHartley(half, buf.data(), buf.data() + half);
    int bestLag = 0;
    double best = 0.0;
    bool found = false;
    const int bottom = rate / (2 * s.FZeroMax) + 1;
    for (int j = std::min(top, half - 2); j >= std::max(bottom, 1); --j) {
        const double here = buf[size_t(j)];
        if (buf[size_t(j - 1)] < here && here >= buf[size_t(j + 1)] && (!found || here > best)) {
            best = here;
            bestLag = j;
            found = true;
        }
        if (here != 0.0 && size_t(j) < curve.size())
            curve[size_t(j)] = here;
    }
    if (!found)
        return 0;
    // The peak of this transform lies at 1000/1024 of half the period.
    return static_cast<int>(uint32_t(rate) * 1000u / (uint32_t(bestLag) * 2048u));
}
} // namespace

int AutocorrelationVariantFo(const PcmChannelView& v, int rate, int position, int lengthMs,
                             const CFoSettings& s, std::vector<double>& curve)
{
    // The analysis starts 30 ms before the position, inside the sound.
    const int64_t window = int64_t(rate) * lengthMs / 1000;
    int64_t p = int64_t(position) - int64_t(rate) * 30 / 1000;
    const int64_t atStart = std::max<int64_t>(p, 0);
    p = std::clamp<int64_t>(p, 0, std::max<int64_t>(int64_t(v.frames) - window, 0));
    switch (s.AutoType) {
    case 0:
        return Classic(v, rate, static_cast<int>(p), lengthMs, s, curve);
    case 1:
        return PraatLike(v, rate, static_cast<int>(p), lengthMs, s, curve);
    case 2:
        return YinLike(v, rate, static_cast<int>(p), lengthMs, s, curve);
    case 3:
        return ThroughSpectrum(v, rate, static_cast<int>(atStart), lengthMs, s, curve);
    default:
        return 0;
    }
}

int FoMethodAutocorrelation(const FoMethodInput& in, CFoSettings s, CAudioBufferFo& work)
{
    return AutocorrelationVariantFo(in.samples, in.rate, in.position, s.AutoLength, s, work.m_autoCurve);
}

int CAudioBufferFo::ComputeFoAutocorrelationDefault(int position)
{
    return ComputeFoAutocorrelation(position, AutoLength, AutoSpan, AutoVoicingTreshold, AutoSilenceTreshold);
}

int CAudioBufferFo::ComputeFoAutocorrelation(int position, int lengthMs, int, int, int)
{
    return AutocorrelationVariantFo(ChannelView(m_nAnalysisChannel), static_cast<int>(m_nSampleRate),
                                    position, lengthMs, *this, m_autoCurve);
}
