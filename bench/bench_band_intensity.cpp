// Band-pass intensity, pause classification and automatic segmentation over ten minutes of
// espeak-ng speech (22050 Hz, 16-bit mono; see bench_speech.h).
#include <benchmark/benchmark.h>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/band_intensity.h"
#include "app/audio_buffer.h"
#include "bench/bench_speech.h"

namespace {
using namespace bench;

// The 24 mel bands measured every 10 ms with the default 256-point frame.
void BM_MelBandEnergies(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    const PcmChannelView view = b->ChannelView(0);
    const int step = int(b->m_nSampleRate / 100);
    for (auto _ : state) {
        CBandMeter meter;
        meter.Prepare(256, b->ProcessWindowType);
        std::vector<BANDFREQUENCY> bands = BuildMelBands(300, 8000);
        int64_t sum = 0;
        for (int p = 1; p < int(b->m_nValidFrames); p += step)
            sum += meter.Measure(view, b->m_nSampleRate, p, bands);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MelBandEnergies)->Unit(benchmark::kMillisecond)->Iterations(1);

// The differential band-intensity curve ("Diff I BP"): bands 1 to 16, 10 ms steps.
void BM_DifferentialBandIntensity(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeDifferentialBandIntensity(*b, 0, b->m_nValidFrames, 1, 16, 10));
}
BENCHMARK(BM_DifferentialBandIntensity)->Unit(benchmark::kMillisecond)->Iterations(1);

// Speech/pause labels by the level of the 300 to 5000 Hz band (8192 points every 20 ms), then the
// pauses of at least 100 ms.
void BM_BandPauses(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    int pauses = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pauses = GenerateBandPauses(*b, 20, 0, int(b->m_nValidFrames), 100));
    state.counters["pauses"] = pauses;
}
BENCHMARK(BM_BandPauses)->Unit(benchmark::kMillisecond)->Iterations(1);

// The automatic segmentation of the whole ten minutes, screen by screen as the Segmentation command
// runs it: "By pixel" over 3-second screens of 1000 columns (argument 0), or the time-step variant over
// the same screens with a 50 ms sampling interval (argument 1).
void BM_Segmentation(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    b->m_segmentation.settings.ByPixel = state.range(0) == 0 ? 1 : 0;
    const uint32_t screen = 3 * b->m_nSampleRate;
    size_t marks = 0;
    for (auto _ : state) {
        b->SegmentationMarks.clear();
        for (uint32_t first = 0; first + screen <= b->m_nValidFrames; first += screen)
            RunSegmentationCommand(*b, first, first + screen, 1000, 0);
        marks = b->SegmentationMarks.size();
    }
    state.counters["marks"] = double(marks);
}
BENCHMARK(BM_Segmentation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
