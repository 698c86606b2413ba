// Alignment of two recordings by dynamic time warping: two 30-second utterances (synthetic vowels
// and pauses at two speaking rates) at 22050 Hz, the grid of every frame pair filled and traced.
// The peak memory of the run is reported as a counter (the process's high-water mark, in MB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "synthesis/dtw_transfer.h"

namespace {

// Synthesises two signals, wraps them in views and times their alignment. Both signals go through
// the same sequence of vowels and pitches, and rateScale only stretches the words and pauses;
// since both are cut to the same length, the slower one holds fewer words.
std::vector<int16_t> Utterance(double seconds, double rateScale, int rate)
{
    std::vector<int16_t> out;
    out.reserve(size_t(seconds * rate));
    uint32_t seed = 7;
    const double formants[4][2] = {{700, 1200}, {300, 2300}, {400, 800}, {500, 1800}};
    int word = 0;
    while (double(out.size()) < seconds * rate) {
        // Word 0 lasts 0.15 s, or 3307 samples at 22050 Hz with scale 1.0, and 4299 samples with
        // scale 1.3.
        const double length = (0.15 + 0.05 * (word % 4)) * rateScale;
        const double fo = 100.0 + 15.0 * (word % 5);
        const double* f = formants[word % 4];
        for (int i = 0; i < int(length * rate); ++i) {
            const double t = double(i) / rate;
            // The three amplitudes add up to 6000 at most, well within 16 bits.
            const double v = std::sin(2 * M_PI * fo * t) * 3000 + std::sin(2 * M_PI * f[0] * t) * 2000 +
                             std::sin(2 * M_PI * f[1] * t) * 1000;
            out.push_back(int16_t(v));
        }
        for (int i = 0; i < int(0.05 * rateScale * rate); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The top byte of the generator, shifted to -128 to 127, fills the pauses with faint
            // noise.
            out.push_back(int16_t(int(seed >> 24) - 128));
        }
        ++word;
    }
    // The loop stops only after a whole word and pause, so the surplus is cut off here.
    out.resize(size_t(seconds * rate));
    return out;
}

// Takes the kilobytes from the VmHWM line and divides by 1024, so 204800 kB gives 200. The result
// is 0 where that file or line does not exist.
long PeakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return 0;
}

void BM_DtwThirtySeconds(benchmark::State& state)
{
    const int rate = 22050;
    const std::vector<int16_t> slow = Utterance(30.0, 1.3, rate), fast = Utterance(30.0, 1.0, rate);
    // The view only points into the vector, so slow and fast must outlive the alignments.
    auto view = [](const std::vector<int16_t>& s) {
        PcmChannelView v;
        v.data = reinterpret_cast<const uint8_t*>(s.data());
        v.frames = uint32_t(s.size());
        return v;
    };
    const DTWSOUND source{view(slow), uint32_t(rate), 0, uint32_t(slow.size())};
    const DTWSOUND target{view(fast), uint32_t(rate), 0, uint32_t(fast.size())};
    for (auto _ : state) {
        DTWALIGNMENT alignment;
        if (!AlignByDtw(source, target, DTWSETTINGS{}, alignment))
            state.SkipWithError("the alignment failed");
        benchmark::DoNotOptimize(alignment.frameMap.data());
        // Counts the frame pairs of the grid, multiplied as double to avoid integer overflow.
        state.counters["frames"] = double(alignment.nS) * alignment.nT;
    }
    state.counters["peak_MB"] = double(PeakResidentMb());
}
BENCHMARK(BM_DtwThirtySeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
