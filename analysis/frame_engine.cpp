#include "analysis/frame_engine.h"

#include <algorithm>
#include <cmath>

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

int DecibelFloor(double v)
{
    return static_cast<int>(10.0 * std::log10(std::max(v, 1e-14)));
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
