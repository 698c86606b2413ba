#include "analysis/frame_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// The sample at an index of the interleaved block (inside the view).
inline double DecodeSample(const PcmChannelView& view, size_t index, double scale8)
{
    if (view.bytesPerSample == 1)
        return (double(view.data[index]) - 128.0) * scale8;
    const uint8_t* p = view.data + 2 * index;
    return double(int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8));
}
} // namespace

double PcmSampleValue(const PcmChannelView& view, int64_t frame, double scale8)
{
    if (!view.data || frame < 0 || frame >= int64_t(view.frames) || view.channels == 0)
        return 0.0;
    const uint32_t channel = std::min(view.channel, view.channels - 1);
    return DecodeSample(view, size_t(frame) * view.channels + channel, scale8);
}

void ReadWindowedFrame(const PcmChannelView& view, int64_t start, double scale8,
                       std::span<const double> window, std::span<double> out)
{
    std::fill(out.begin(), out.end(), 0.0);
    if (!view.data || view.channels == 0)
        return;
    // Only the frames inside the view are read; the sample format is decided once per frame.
    const int64_t n = int64_t(out.size());
    const int64_t first = std::max<int64_t>(0, -start);
    const int64_t last = std::min<int64_t>(n, int64_t(view.frames) - start); // exclusive
    const uint32_t channel = std::min(view.channel, view.channels - 1);
    const size_t stride = view.channels;
    const bool weighted = !window.empty();
    for (int64_t i = first; i < last; ++i) {
        const double v = DecodeSample(view, size_t(start + i) * stride + channel, scale8);
        out[size_t(i)] = weighted ? v * window[size_t(i)] : v;
    }
}

double FrameEnergy(std::span<const double> x)
{
    double e = 0.0;
    for (double v : x)
        e += v * v;
    return e;
}

namespace {
// The defining formula, kept as the reference the table below is built from.
int DecibelFloorByLog(double v)
{
    return static_cast<int>(10.0 * std::log10(std::max(v, 1e-14)));
}

uint64_t BitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double DoubleOf(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// DecibelFloor is taken for every bin of every frame spectrum, and the logarithm was the largest
// single cost of a screen of Fo. Its value is a whole number that changes only at a few hundred
// powers (the steps), found once by bisection on the formula itself (positive doubles sort as their
// bit patterns). The powers are cut into buckets of a sixteenth of an octave (0.19 dB, less than the
// 1 dB between steps) by the exponent and the top four mantissa bits of their bit pattern; a bucket
// holds the value at its start and the step inside it, if any, so a power is placed by one look-up
// and one comparison. Powers within a millionth of a millionth of a step, and powers outside the
// table, are given to the formula, so the result is the formula's to the last value.
class DecibelSteps {
public:
    DecibelSteps()
    {
        const int low = DecibelFloorByLog(kLowest);
        const int high = DecibelFloorByLog(kHighest);
        const uint64_t lo = BitsOf(kLowest), hi = BitsOf(kHighest);
        std::vector<double> steps; // steps[j]: smallest power giving low + j + 1
        for (int k = low + 1; k <= high; ++k) {
            uint64_t a = lo, b = hi; // formula(a) < k <= formula(b)
            while (b - a > 1) {
                const uint64_t m = a + (b - a) / 2;
                if (DecibelFloorByLog(DoubleOf(m)) >= k)
                    b = m;
                else
                    a = m;
            }
            steps.push_back(DoubleOf(b));
        }
        m_first = lo >> kShift;
        const uint64_t last = hi >> kShift;
        m_buckets.resize(size_t(last - m_first + 1));
        size_t next = 0; // first step above the bucket's start
        double previous = 0.0;
        for (uint64_t b = m_first; b <= last; ++b) {
            const double start = DoubleOf(b << kShift), end = DoubleOf((b + 1) << kShift);
            while (next < steps.size() && steps[next] <= start)
                previous = steps[next++];
            Bucket& bucket = m_buckets[size_t(b - m_first)];
            bucket.value = low + int(next);
            bucket.below = previous;
            bucket.step = next < steps.size() && steps[next] < end ? steps[next] : kHighest;
            if (next + 1 < steps.size() && steps[next + 1] < end)
                bucket.step = -1.0; // two steps in one bucket: never so, but then the formula decides
        }
    }
    int operator()(double v) const
    {
        if (!(v > kLowest && v < kHighest))
            return DecibelFloorByLog(v);
        const Bucket& bucket = m_buckets[size_t((BitsOf(v) >> kShift) - m_first)];
        const double edge = 1e-12 * v;
        if (bucket.step < 0.0 || v - bucket.below <= edge || std::abs(v - bucket.step) <= edge)
            return DecibelFloorByLog(v);
        return bucket.value + (v >= bucket.step ? 1 : 0);
    }

private:
    static constexpr double kLowest = 1e-14; // below it the formula is constant
    static constexpr double kHighest = 1e30;
    static constexpr int kShift = 48; // 52 mantissa bits less the top 4
    struct Bucket {
        int value = 0;      // the formula at the bucket's start
        double below = 0.0; // the last step at or before the bucket's start (0: none)
        double step = 0.0;  // the step inside the bucket (kHighest: none)
    };
    uint64_t m_first = 0;
    std::vector<Bucket> m_buckets;
};
} // namespace

int DecibelFloor(double v)
{
    static const DecibelSteps steps;
    return steps(v);
}

int RecordIntensity(double energy)
{
    return std::max(0, DecibelFloor(energy) - 57);
}

int CountSignChanges(std::span<const double> x)
{
    int count = 0;
    const size_t n = x.size();
    // Without branches: the signs of speech change too irregularly for a branch to be predicted.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double a = x[i - 1], b = x[i];
        count += int((a < 0.0) & (b > 0.0)) | int((a > 0.0) & (b < 0.0));
    }
    return count;
}

int ZeroCrossingsPer256(int count, int n)
{
    if (n <= 0)
        return 0;
    if (n < 256)
        return count * (256 / n);
    return count / (n / 256);
}

void PowerSpectrumDb(const double* transformed, int n, int16_t* out, int firstBin)
{
    const double scale = 10.0 * double(n) * double(n);
    for (int k = std::max(firstBin, 0); k < n / 2; ++k) {
        double p = transformed[k] * transformed[k];
        if (k > 0)
            p += transformed[n - k] * transformed[n - k];
        out[k] = static_cast<int16_t>(DecibelFloor(p / scale));
    }
}
