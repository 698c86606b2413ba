// One quarter-second block of resynthesis of espeak-ng speech (bench_speech.h), block after block as
// streamed playback computes them: overlap-add with a flat 150 Hz target, the same at half speed, the
// phase vocoder at half speed, and bypass. The Fo of each block's input is computed inside the block,
// as it is during playback. "of_real_time" is the block's time over its 250 ms of sound.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_speech.h"
#include "synthesis/resynthesis_engine.h"

namespace {
void Resynthesis(benchmark::State& state, int method, int speed, bool target)
{
    CAudioBuffer* b = bench::LoadedSpeech();
    if (!b) {
        state.SkipWithError("no speech (espeak-ng and sox are needed)");
        return;
    }
    TRACKINGSELECTION r;
    b->GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = 0;
    b->SetAnalysisParams(r, 0);
    std::vector<SEGMENTITEM> segments;
    if (target) {
        SEGMENTITEM s;
        s.Type = SEGMENT_FZERO;
        s.StartSampleIndex = 0;
        s.EndSampleIndex = int32_t(b->m_nValidFrames);
        s.StartValue = s.EndValue = 150;
        segments.push_back(s);
    }
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedMethod = method;
    settings.m_nSpeedPercent = speed;
    CResynthesisEngine engine;
    uint64_t k = 0;
    const auto prepare = [&] {
        engine.Prepare(*b, segments, settings, 0, b->m_nValidFrames);
        k = 0;
    };
    prepare();
    double seconds = 0.0;
    for (auto _ : state) {
        if (engine.Finished()) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.ResynthesizeBlock(k++));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Wall time of one block over the 250 ms it lasts.
    const double blockSeconds = double(engine.BlockLength()) / b->m_nSampleRate;
    if (state.iterations() > 0)
        state.counters["of_real_time"] = seconds / double(state.iterations()) / blockSeconds;
}
} // namespace

BENCHMARK_CAPTURE(Resynthesis, psola_fo150, RESYNTH_PSOLA, 100, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resynthesis, psola_fo150_half_speed, RESYNTH_PSOLA, 50, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resynthesis, phase_vocoder_half_speed, RESYNTH_PHASE, 50, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resynthesis, bypass, RESYNTH_PSOLA, 100, false)->Unit(benchmark::kMillisecond);
