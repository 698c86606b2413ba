#pragma once
// Comparison of a decoded sound with its source, in the test kit, which is built optimised.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkit {

// Best signal-to-noise ratio (dB) of `got` against `ref` over lags -maxLag..maxLag: `length` samples
// of ref from refStart against those of got from gotStart + lag, a lag counting only when at least
// half of them lie inside both sounds. 200 dB when they are equal; -1e9 when no lag counts. bestLag,
// when given, receives the lag of the best ratio. Built with the kit's optimisation: a decoder test
// searches thousands of lags over seconds of sound.
double BestSnr(const std::vector<int16_t>& ref, size_t refStart, const std::vector<int16_t>& got, size_t gotStart,
               size_t length, int maxLag, int* bestLag = nullptr);

} // namespace testkit
