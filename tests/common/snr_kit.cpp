#include "tests/common/snr_kit.h"

#include <algorithm>
#include <cmath>

namespace testkit {

double BestSnr(const std::vector<int16_t>& ref, size_t refStart, const std::vector<int16_t>& got, size_t gotStart,
               size_t length, int maxLag, int* bestLag)
{
    double best = -1e9;
    const int64_t refLeft = refStart < ref.size() ? int64_t(ref.size() - refStart) : 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        // The samples compared at this lag are one run: i from lo to hi, where both sounds hold them.
        const int64_t from = int64_t(gotStart) + lag;
        const int64_t lo = std::max<int64_t>(0, -from);
        const int64_t hi = std::min({int64_t(length), int64_t(got.size()) - from, refLeft});
        if (hi <= lo || uint64_t(hi - lo) < length / 2)
            continue;
        // Squares of 16-bit differences fit 32 bits unsigned and their sums 64 bits: exact integer sums.
        const int16_t* a = ref.data() + refStart;
        const int16_t* b = got.data() + from;
        uint64_t signal = 0, noise = 0;
        for (int64_t i = lo; i < hi; ++i) {
            const int32_t x = a[i], d = x - int32_t(b[i]);
            signal += uint32_t(x * x);
            noise += uint32_t(d) * uint32_t(d);
        }
        if (signal == 0)
            continue;
        const double snr = noise == 0 ? 200.0 : 10 * std::log10(double(signal) / double(noise));
        if (snr > best) {
            best = snr;
            if (bestLag)
                *bestLag = lag;
        }
    }
    return best;
}

} // namespace testkit
