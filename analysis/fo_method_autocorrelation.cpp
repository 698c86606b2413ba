// Fo method 3, autocorrelation, in four variants chosen by AutoType: 0 classic cross-correlation of
// a windowed frame with the following samples, 1 normalised autocorrelation of a windowed frame,
// 2 cumulative-mean-normalised squared difference, 3 autocorrelation through the power spectrum.
// Each variant leaves its curve (value per lag) in the sound buffer for the page's preview.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"
#include "analysis/transforms.h"

namespace {
// An 8-bit sample enters the autocorrelation as (byte - 128) x 256 x 1000.
constexpr double kAutoScale8 = 256.0 * 1000.0;

// Lags summed side by side by LagSums (at most); arrays it reads past their last lag are padded with
// this many zeros.
constexpr int kLagBlock = 32;

// The working arrays of one thread, kept from call to call: the display and the frame loops ask for
// thousands of neighbouring positions with the same lengths.
struct AutoScratch {
    std::vector<double> frame;   // samples read, centred and normalised
    std::vector<double> product; // the windowed frame
    std::vector<double> sums;    // one sum per lag
    // The window table of the last call and what it was built for.
    std::vector<double> window;
    int windowIndex = -1;
    int windowSize = -1;
};

AutoScratch& Scratch()
{
    thread_local AutoScratch scratch;
    return scratch;
}

// Reads `count` samples from `start` into values[0, count) and zeroes values[count, size).
void ReadSamples(const PcmChannelView& v, int64_t start, int count, std::vector<double>& values, size_t size)
{
    values.assign(size, 0.0);
    ReadWindowedFrame(v, start, kAutoScale8, {}, std::span<double>(values.data(), size_t(count)));
}

// Removes the mean of the values and scales them by their largest value; false when nothing is
// left to scale (a constant or silent stretch). The mean is summed in order; the subtraction, the
// largest value and the division are the same whatever the order, and are done two values at a time.
bool CentreAndNormalise(std::span<double> x)
{
    if (x.empty())
        return false;
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= double(x.size());
    using Pair = double __attribute__((vector_size(16)));
    const size_t pairs = x.size() / 2 * 2;
    Pair largestPair = {0.0, 0.0};
    for (size_t i = 0; i < pairs; i += 2) {
        Pair v;
        std::memcpy(&v, &x[i], sizeof v);
        v -= mean;
        std::memcpy(&x[i], &v, sizeof v);
        largestPair = v > largestPair ? v : largestPair;
    }
    double largest = std::max(largestPair[0], largestPair[1]);
    for (size_t i = pairs; i < x.size(); ++i) {
        x[i] -= mean;
        largest = std::max(largest, x[i]);
    }
    if (!(largest > 0.0))
        return false;
    for (size_t i = 0; i < pairs; i += 2) {
        Pair v;
        std::memcpy(&v, &x[i], sizeof v);
        v /= largest;
        std::memcpy(&x[i], &v, sizeof v);
    }
    for (size_t i = pairs; i < x.size(); ++i)
        x[i] /= largest;
    return true;
}

// The table of window `windowIndex` over n samples, with one more element repeating the last; built
// once for a run of calls with the same window and length.
const std::vector<double>& WindowTable(AutoScratch& scratch, int windowIndex, int n)
{
    if (scratch.windowIndex == windowIndex && scratch.windowSize == n)
        return scratch.window;
    std::vector<double>& w = scratch.window;
    w.assign(size_t(std::max(n, 0)) + 1, 0.0);
    BuildWindowTable(windowIndex, std::span<double>(w.data(), size_t(std::max(n, 0))));
    if (n >= 0)
        w[size_t(n)] = n == 0 ? 1.0 : w[size_t(n) - 1];
    scratch.windowIndex = windowIndex;
    scratch.windowSize = n;
    return w;
}

void ResetCurve(std::vector<double>& curve, size_t size)
{
    curve.assign(size, 0.0);
}

// The terms of the lag sums, added to a vector of sums: the product of the lagged values (read from
// `lagged`) and the frame value, and the square of their difference (frame value minus lagged value).
struct ProductTerm {
    template <class V> static void Add(V& sum, const double* lagged, double frame)
    {
        V v;
        std::memcpy(&v, lagged, sizeof v);
        sum += v * frame;
    }
};
struct SquaredDifferenceTerm {
    template <class V> static void Add(V& sum, const double* lagged, double frame)
    {
        V v;
        std::memcpy(&v, lagged, sizeof v);
        const V d = frame - v;
        sum += d * d;
    }
};

// out[i] = sum over k < count of Term(lagged[k + first + i], frame[k]) for i < lags. Each sum adds
// its terms in order of k from 0, exactly as a loop over one lag does, so the sums are the same to the
// last bit; the lags are computed eight vectors at a time, side by side, which keeps eight independent
// chains of additions in flight. `lagged` must be readable (padded) up to first + lags rounded up to
// kLagBlock + count - 1.
template <class Term, class Vec>
[[gnu::always_inline]] inline void LagSumsIn(const double* lagged, const double* frame, int count, int first,
                                             int lags, double* out)
{
    constexpr int kWidth = int(sizeof(Vec) / sizeof(double));
    constexpr int kBlock = 8 * kWidth;
    static_assert(kBlock <= kLagBlock);
    for (int i = 0; i < lags; i += kBlock) {
        const double* base = lagged + first + i;
        Vec s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
        for (int k = 0; k < count; ++k) {
            const double f = frame[k];
            const double* b = base + k;
            Term::Add(s0, b, f);
            Term::Add(s1, b + kWidth, f);
            Term::Add(s2, b + 2 * kWidth, f);
            Term::Add(s3, b + 3 * kWidth, f);
            Term::Add(s4, b + 4 * kWidth, f);
            Term::Add(s5, b + 5 * kWidth, f);
            Term::Add(s6, b + 6 * kWidth, f);
            Term::Add(s7, b + 7 * kWidth, f);
        }
        const Vec all[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
        double block[kBlock];
        std::memcpy(block, all, sizeof block);
        std::copy(block, block + std::min(kBlock, lags - i), out + i);
    }
}

// Pairs of lags in 128-bit registers (SSE2, which every x86-64 processor has), or quadruples in AVX
// registers where the processor has them (the same additions, so the same sums). GCC's loop
// vectoriser is kept off these loops: its rearrangement of the loads spills the sums to memory.
using Pair = double __attribute__((vector_size(16)));
#if defined(__GNUC__) && !defined(__clang__)
#define QV_LAG_SUMS_ATTRIBUTES gnu::optimize("no-tree-vectorize")
#else
#define QV_LAG_SUMS_ATTRIBUTES
#endif

template <class Term>
[[QV_LAG_SUMS_ATTRIBUTES]] void LagSumsPairs(const double* lagged, const double* frame, int count, int first,
                                             int lags, double* out)
{
    LagSumsIn<Term, Pair>(lagged, frame, count, first, lags, out);
}

#if defined(__x86_64__)
using Quad = double __attribute__((vector_size(32)));

template <class Term>
[[gnu::target("avx2"), QV_LAG_SUMS_ATTRIBUTES]] void LagSumsQuads(const double* lagged, const double* frame,
                                                                  int count, int first, int lags, double* out)
{
    LagSumsIn<Term, Quad>(lagged, frame, count, first, lags, out);
}
#endif

template <class Term>
void LagSums(const double* lagged, const double* frame, int count, int first, int lags, double* out)
{
#if defined(__x86_64__)
    static const bool quads = __builtin_cpu_supports("avx2");
    if (quads) {
        LagSumsQuads<Term>(lagged, frame, count, first, lags, out);
        return;
    }
#endif
    LagSumsPairs<Term>(lagged, frame, count, first, lags, out);
}

// Elements to allocate for `used` values that LagSums reads at lags up to `lags` past them.
size_t Padded(int used, int lags)
{
    return size_t(used) + size_t(lags) + 2 * kLagBlock;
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
    // The search reads the lags [first, longest - 1] and the refinement one on either side.
    const int first = std::max(lags.shortest, 1) - 1;
    if (first + 1 >= lags.longest)
        return 0;
    AutoScratch& sc = Scratch();
    const std::vector<double>& w = WindowTable(sc, s.AutoWindowType, n);
    std::vector<double>& x = sc.frame;
    ReadSamples(v, p, t, x, Padded(t, 0));
    if (!CentreAndNormalise(std::span<double>(x.data(), size_t(t))))
        return 0;
    std::vector<double>& y = sc.product;
    y.resize(size_t(n));
    for (int k = 0; k < n; ++k)
        y[size_t(k)] = x[size_t(k)] * w[size_t(k)];
    std::vector<double>& sums = sc.sums;
    sums.resize(size_t(lags.longest - first + 1));
    LagSums<ProductTerm>(x.data(), y.data(), n, first, lags.longest - first + 1, sums.data());
    const auto kernel = [&](int m) -> double {
        if (m < 0 || n < m || m + n > t || w[size_t(m)] == 0.0)
            return 0.0;
        return sums[size_t(m - first)] / w[size_t(m)];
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
    AutoScratch& sc = Scratch();
    const std::vector<double>& w = WindowTable(sc, s.AutoWindowType, n);
    std::vector<double>& frame = sc.frame;
    ReadSamples(v, int64_t(p) + shift, n, frame, size_t(n));
    if (!CentreAndNormalise(frame))
        return 0;
    // The windowed frame, zero beyond n (its last lag reads up to n + longest + 1).
    const size_t size = size_t(n) + size_t(lags.longest) + 2;
    std::vector<double>& y = sc.product;
    y.assign(Padded(n, lags.longest + 2), 0.0);
    for (int k = 0; k < n; ++k)
        y[size_t(k)] = frame[size_t(k)] * w[size_t(k)];
    // The search reads the lags [first, longest - 1] and the refinement one on either side.
    const int first = std::max(lags.shortest, 1) - 1;
    std::vector<double>& sums = sc.sums;
    sums.assign(size_t(std::max(lags.longest - first + 1, 0)), 0.0);
    if (!sums.empty())
        LagSums<ProductTerm>(y.data(), y.data(), n, first, int(sums.size()), sums.data());
    double r0 = 1.0;
    const auto kernel = [&](int j) -> double {
        if (j < 0 || n < j || size_t(j) + size_t(n) > size)
            return 0.0;
        if (j < first || j - first >= int(sums.size())) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += y[size_t(k)] * y[size_t(k + j)];
            return sum / r0;
        }
        return sums[size_t(j - first)] / r0;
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
    AutoScratch& sc = Scratch();
    const std::vector<double>& w = WindowTable(sc, s.AutoWindowType, n);
    // The windowed frame, zero beyond n.
    std::vector<double>& y = sc.product;
    y.assign(Padded(n, lags.longest + 2), 0.0);
    std::vector<double>& x = sc.frame;
    ReadSamples(v, int64_t(p) + shift, n, x, size_t(n));
    double energy = 0.0;
    for (int k = 0; k < n; ++k) {
        energy += x[size_t(k)] * x[size_t(k)];
        y[size_t(k)] = x[size_t(k)] * w[size_t(k)];
    }
    const int silenceLevel = std::max(DecibelFloor(energy), 0);
    // The squared differences d(tau) = sum over k in [1, n) of (y[k] - y[k + tau])^2 for tau in
    // [1, longest); 1 where the lag passes the frame.
    std::vector<double>& d = sc.sums;
    d.assign(size_t(std::max(lags.longest, 1)), 0.0);
    if (lags.longest > 1)
        LagSums<SquaredDifferenceTerm>(y.data() + 1, y.data() + 1, n - 1, 1, lags.longest - 1, d.data() + 1);
    for (int tau = n + 1; tau < lags.longest; ++tau)
        d[size_t(tau)] = 1.0;
    // Cumulative sums of the differences and the normalised difference over the lag range.
    std::vector<double> normalised(size_t(lags.longest) + 1, 0.0);
    double cumulative = 0.0;
    for (int tau = 1; tau < lags.longest; ++tau) {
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
    // The depths are distances from the minimum. The value just below the searched lags may lie under
    // it (the curve still falls there); a signed depth would then throw the refined Fo far outside the
    // lag's neighbourhood, even below zero.
    const int fo = RefineLagFo(rate, at, std::abs(normalised[size_t(at - 1)] - minimum),
                               std::abs(normalised[size_t(at + 1)] - minimum));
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
