#include "audio_io/time_stretch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<int16_t> TimeStretch(std::span<const int16_t> in, uint32_t rate, int speedPercent)
{
    const int speed = std::clamp(speedPercent, kMinPlaySpeed, kMaxPlaySpeed);
    const size_t outLength = size_t(uint64_t(in.size()) * 100 / uint64_t(speed));
    std::vector<int16_t> out(outLength, 0);
    if (in.empty() || outLength == 0)
        return out;
    if (speed == 100) {
        std::copy_n(in.begin(), outLength, out.begin());
        return out;
    }

    // 30 ms frames laid down every half frame: the Hann windows of neighbours sum to one.
    const int64_t n = std::max<int64_t>(int64_t(rate) * 30 / 1000 & ~int64_t(1), 16);
    const int64_t hop = n / 2;
    const int64_t tolerance = n / 4;
    std::vector<double> window(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n));
    std::vector<double> sum(outLength + size_t(n), 0.0);
    const int64_t length = int64_t(in.size());
    auto sample = [&](int64_t i) -> double { return i >= 0 && i < length ? in[size_t(i)] : 0.0; };

    int64_t previous = 0; // where the last frame was taken from
    for (int64_t k = 0; k * hop < int64_t(outLength); ++k) {
        // The frame's nominal place in the input, moved within the tolerance to where it resembles
        // most what the previous frame would have continued with.
        const int64_t nominal = k * hop * speed / 100;
        int64_t best = nominal;
        if (k > 0) {
            const int64_t natural = previous + hop;
            double bestScore = -1e300;
            for (int64_t d = -tolerance; d <= tolerance; ++d) {
                const int64_t at = nominal + d;
                if (at < 0 || at >= length)
                    continue;
                double score = 0.0;
                for (int64_t i = 0; i < hop; i += 2)
                    score += sample(natural + i) * sample(at + i);
                if (score > bestScore) {
                    bestScore = score;
                    best = at;
                }
            }
        }
        previous = best;
        const int64_t base = k * hop;
        for (int64_t i = 0; i < n && base + i < int64_t(sum.size()); ++i)
            sum[size_t(base + i)] += window[size_t(i)] * sample(best + i);
    }
    // The first half frame has a single window over it: it is taken as it stands.
    for (int64_t i = 0; i < hop && i < int64_t(outLength); ++i)
        sum[size_t(i)] = sample(i);
    for (size_t i = 0; i < outLength; ++i)
        out[i] = int16_t(std::clamp(std::lround(sum[i]), long(INT16_MIN), long(INT16_MAX)));
    return out;
}
