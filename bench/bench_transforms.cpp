// Speed of the transforms and of one frame analysis, by size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/lpc.h"
#include "analysis/transforms.h"

namespace {

// Times two in-place FFTs over a range of sizes and one LPC frame at a fixed size. Each benchmark
// builds its input here, before the timed loop, from a fixed formula, so repeated runs work on
// identical data.
std::vector<double> Signal(int n)
{
    std::vector<double> x(n);
    // The product starts from the double 0.01, so i * i is never formed as an int, which would
    // overflow from i = 46341; the largest complex run reaches i = 131071.
    for (int i = 0; i < n; ++i)
        x[i] = 1000.0 * std::sin(0.01 * i * i) + 300.0 * std::cos(0.3 * i);
    return x;
}

void BM_RealFftInPlace(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<double> x = Signal(n);
    std::vector<double> work(n);
    for (auto _ : state) {
        // The transform overwrites work, so each pass needs fresh input; this copy is part of the
        // measured time.
        work = x;
        RealFftInPlace(n, work.data());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealFftInPlace)->RangeMultiplier(4)->Range(64, 65536);

void BM_ComplexFftRadix2(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<double> x = Signal(2 * n);
    std::vector<double> work(2 * n);
    for (auto _ : state) {
        work = x;
        ComplexFftRadix2(work.data(), n, -1);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Sizes are 64, 256, 1024, 4096, 16384 and 65536, all powers of two as radix 2 requires.
BENCHMARK(BM_ComplexFftRadix2)->RangeMultiplier(4)->Range(64, 65536);

void BM_LpcBurgAndSpectrum(benchmark::State& state)
{
    // One column of an LPC spectrogram: Burg of order 24 on 1024 samples, 512 model points.
    const std::vector<double> x = Signal(1024);
    std::vector<double> a(24);
    for (auto _ : state) {
        double residual = 0;
        LpcBurg(x, a, residual);
        double sum = 0;
        for (int k = 0; k < 512; ++k)
            sum += LpcPowerAt(k / 1024.0, a, residual);
        // Keeping the sum stops the compiler from dropping the 512 evaluations.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LpcBurgAndSpectrum);

} // namespace
