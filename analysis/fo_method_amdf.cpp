// Fo method 1, the average magnitude difference function: the lag whose centre-clipped
// difference between two stretches of the analysis channel is smallest.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"

namespace {
int SampleAt(const PcmChannelView& v, int64_t frame)
{
    return static_cast<int>(PcmSampleValue(v, frame, 1.0));
}

// Sum of |a[i] - b[i]| over n values of at most 16 bits (each difference at most 65535). Eight
// differences at a time in 32-bit lanes, emptied into the 64-bit total before a lane could overflow,
// so the sum is exactly the one a plain loop gives; an AVX2 copy is chosen at load time where the
// processor has it.
using AmdfLanes = int32_t __attribute__((vector_size(32)));
constexpr int kLaneWidth = 8;
constexpr int kLaneSteps = 16384; // 16384 x 65535 < 2^31

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("avx2", "default")))
#endif
int64_t AbsoluteDifferenceSum(const int* a, const int* b, int n)
{
    int64_t total = 0;
    int i = 0;
    while (n - i >= kLaneWidth) {
        AmdfLanes lanes = {};
        for (int steps = 0; steps < kLaneSteps && n - i >= kLaneWidth; ++steps, i += kLaneWidth) {
            AmdfLanes x, y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            const AmdfLanes d = x - y;
            const AmdfLanes sign = d >> 31;
            lanes += (d ^ sign) - sign;
        }
        for (int k = 0; k < kLaneWidth; ++k)
            total += lanes[k];
    }
    for (; i < n; ++i)
        total += std::abs(a[i] - b[i]);
    return total;
}

// Both stretches of the lag lie inside the sound.
bool AmdfFits(const PcmChannelView& v, int p, int lag, int count)
{
    return count > 0 && lag >= 0 && int64_t(p) - count >= lag / 2 &&
           int64_t(p) + lag + count < int64_t(v.frames);
}
} // namespace

double AmdfAtLag(const PcmChannelView& v, int p, int lag, int clipping, int count)
{
    if (!AmdfFits(v, p, lag, count))
        return 0.0;
    const int64_t half = lag / 2;
    const int64_t a = int64_t(p) - half;
    const int64_t b = a + lag;
    double sum = 0.0;
    if (v.bytesPerSample == 1) {
        for (int i = 0; i < count; ++i)
            sum += std::abs(SampleAt(v, a + i) - SampleAt(v, b + i));
        return sum / count;
    }
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(SampleAt(v, int64_t(p) + i)));
    const int level = static_cast<int>(int64_t(clipping) * peak / 100);
    const auto clip = [level](int x) { return std::abs(x) < level ? 0 : x; };
    for (int i = 0; i < count; ++i)
        sum += std::abs(clip(SampleAt(v, a + i)) - clip(SampleAt(v, b + i)));
    return sum / count;
}

int AmdfLagSearch(const PcmChannelView& v, int rate, int p, const CFoSettings& s, int step)
{
    const FoLagRange lags = FoLagRangeOf(s, rate);
    const int n = s.AmdfLength;
    if (n <= 0 || lags.longest <= std::max(lags.shortest, 1))
        return 0;
    // The samples every lag reads, read once and centre clipped once (the clipping level depends on
    // the n samples from p only), as AmdfAtLag reads them one lag at a time.
    const int64_t from = int64_t(p) - (lags.longest - 1) / 2;
    const int64_t to = int64_t(p) + lags.longest + n;
    std::vector<int> x(size_t(to - from));
    for (int64_t k = from; k < to; ++k)
        x[size_t(k - from)] = SampleAt(v, k);
    if (v.bytesPerSample != 1) {
        int peak = 0;
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::abs(x[size_t(int64_t(p) + i - from)]));
        const int level = static_cast<int>(int64_t(s.AmdfClipping) * peak / 100);
        for (int& value : x)
            if (std::abs(value) < level)
                value = 0;
    }
    double best = 10000.0;
    int bestLag = 0;
    for (int lag = std::max(lags.shortest, 1); lag < lags.longest; lag += std::max(step, 1)) {
        // A difference of exactly 0 inside the sound is a perfect match, not a lag out of reach.
        if (!AmdfFits(v, p, lag, n))
            continue;
        const int* a = x.data() + (int64_t(p) - lag / 2 - from);
        const double d = double(AbsoluteDifferenceSum(a, a + lag, n)) / n;
        if (d < best) {
            best = d;
            bestLag = lag;
        }
    }
    return bestLag;
}

int FoMethodAmdf(const FoMethodInput& in, CFoSettings s, CAudioBufferFo&)
{
    // An unvoiced frame gives 0 whatever lag fits best, so its lags are not searched.
    if (!FoFrameVoiced(s, in.intensity, in.zeroCrossings))
        return 0;
    const int lag = AmdfLagSearch(in.samples, in.rate, in.position, s, 1);
    return lag > 0 ? in.rate / lag : 0;
}

int CAudioBufferFo::ComputeFoAmdf(int position)
{
    if (!BuildAnalysisWindows())
        return 0;
    int intensity = 0, zeroCrossings = 0;
    MeasureFrameAt(static_cast<uint32_t>(std::max(position, 0)), intensity, zeroCrossings);
    FoMethodInput in = FrameMethodInput(*this, position, intensity, zeroCrossings);
    in.samples = ChannelView(m_nAnalysisChannel);
    const int fo = FoMethodAmdf(in, *this, *this);
    ReleaseAnalysisWindows();
    return fo;
}
