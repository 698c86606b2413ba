// Spectral comb Fo over ten minutes of speech, timed in this process, against Praat's To Pitch (ac)
// on the same file. The speech is made once by espeak-ng (resampled to 22050 Hz 16-bit mono by sox)
// and repeated to ten minutes; the file is kept in the temporary folder for the Praat run. Praat's
// row is its analysis alone (start-up and reading, timed in a second run, taken off), with the
// whole runs as counters; BM_LoadSpeech is our reading of the same file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "bench/bench_speech.h"

namespace {
using namespace bench;

// The ten minutes in a buffer of the comb's own with the settings of a freshly opened 22050 Hz sound,
// 1024-point frames without tracking, and the peak level of the whole sound as the comb's level
// reference.
CAudioBuffer* LoadedCombSpeech()
{
    static CAudioBuffer* buffer = []() -> CAudioBuffer* {
        CAudioBuffer* b = LoadSpeechBuffer().release();
        if (!b)
            return nullptr;
        TRACKINGSELECTION r;
        b->GetAnalysisParams(r);
        r.LogNbPointProcess = 10;
        r.ProcessMultFactor = 18;
        r.FZeroTracking = 0;
        b->SetAnalysisParams(r, 0);
        return b;
    }();
    return buffer;
}

void BM_CombFrameFZero(benchmark::State& state)
{
    CAudioBuffer* b = LoadedCombSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    for (auto _ : state) {
        const int ok = b->ComputeFrameFZero(0, static_cast<int>(b->m_nValidFrames));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["frames"] = double(b->m_nValidFrames) / b->m_nHop;
    state.counters["audio_s"] = double(b->m_nValidFrames) / b->m_nSampleRate;
}
BENCHMARK(BM_CombFrameFZero)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CombTrackingRange(benchmark::State& state)
{
    CAudioBuffer* b = LoadedCombSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    for (auto _ : state) {
        const int ok = b->ComputeFZeroRange(FZERORANGE{0, 0, static_cast<int>(b->m_nValidFrames)});
        benchmark::DoNotOptimize(ok);
        b->DropFrameSpectra();
    }
}
BENCHMARK(BM_CombTrackingRange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The interactive tracking pass over the whole ten minutes, which keeps the spectra of the records
// within the buffer's budget as it goes (no progress sink; no event loop to pump).
void BM_CombTrackingSelection(benchmark::State& state)
{
    CAudioBuffer* b = LoadedCombSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    for (auto _ : state) {
        const int ok = b->ComputeFZeroSelection(FZERORANGE{0, 0, static_cast<int>(b->m_nValidFrames)});
        benchmark::DoNotOptimize(ok);
        b->DropFrameSpectra();
    }
    state.counters["frames"] = double(b->m_nValidFrames) / b->m_nHop;
}
BENCHMARK(BM_CombTrackingSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading the ten-minute file into a sound buffer ready for analysis.
void BM_LoadSpeech(benchmark::State& state)
{
    TimeSpeechLoad(state);
}
BENCHMARK(BM_LoadSpeech)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Praat reading the same file and running To Pitch (ac) with its standard settings; the row's time
// is the analysis alone.
void BM_PraatToPitchAc(benchmark::State& state)
{
    TimePraatAnalysis(state, "pitch_ac.praat", kPraatPitchAc);
}
BENCHMARK(BM_PraatToPitchAc)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
