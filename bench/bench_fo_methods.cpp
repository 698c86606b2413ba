// Every Fo method and autocorrelation variant over ten minutes of speech, and Praat's To Pitch (ac)
// on the same file in the same run, so that each method's time can be set against Praat's. The
// speech is made once by espeak-ng (resampled to 22050 Hz 16-bit mono by sox) and repeated to ten
// minutes; the file is kept in the temporary folder for the Praat run.
//
// The method rows time the analysis in this process on a sound already loaded. Praat's row gives
// its analysis alone (its start-up and its reading of the file, timed in a second run, taken off),
// with both whole runs as counters; BM_LoadSpeech gives our reading of the same file, so that whole
// runs can be compared too (a method row plus BM_LoadSpeech against whole_run_ms).
#include <benchmark/benchmark.h>

#include <QStandardPaths>

#include "analysis/fo_check.h"
#include "analysis/fo_method.h"
#include "analysis/spectral_brush.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "bench/bench_speech.h"
#include "display/screen_columns.h"

namespace {
using namespace bench;

// Fo every half frame over the whole ten minutes through the dispatcher, as bench/fo_track does.
// Arguments: method index, autocorrelation variant, log2 of the frame size. The preset row gives
// the two-tone test pattern (preset 1). Before timing, the method must find voiced frames in the
// first ten seconds: a method giving no Fo would be timed doing nothing.
void BM_FoMethod(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    TRACKINGSELECTION r;
    b->GetAnalysisParams(r);
    r.LogNbPointProcess = static_cast<int>(state.range(2));
    r.ProcessMultFactor = 18;
    r.FZeroTracking = static_cast<int>(state.range(0));
    // The preset is one of the record's settings: the dispatcher applies the record at every call.
    r.FZeroPreset = 1;
    b->SetAnalysisParams(r, 0);
    b->AutoType = static_cast<int>(state.range(1));
    if (r.FZeroTracking == FOMETHOD_PERIOD)
        b->DetectAllPeriodMarks(0, 0);
    // The brush reads the peak lists of a pass's columns, made first (as the pane does for its
    // screen): one column per half frame here, timed apart as the counter peaks_ms.
    if (r.FZeroTracking == FOMETHOD_BRUSH) {
        const int columns = int(b->m_nValidFrames / (b->m_nFrameSize / 2));
        b->m_globalSettings.FZeroTracking = FOMETHOD_BRUSH; // the sound's method, as the method choice sets it
        QElapsedTimer clock;
        clock.start();
        ComputeBrushPeaks(*b, 0, b->m_nValidFrames, columns);
        state.counters["peaks_ms"] = double(clock.nsecsElapsed()) * 1e-6;
    }
    const int64_t voiced = VoicedFramesAtStart(*b, r, 10.0);
    if (voiced == 0) {
        state.SkipWithError("the method gives no Fo on the voiced speech");
        return;
    }
    bench::TimeFoEveryHalfFrame(state, *b, r);
    if (r.FZeroTracking == FOMETHOD_BRUSH)
        FreeBrushPeaks(*b);
}
BENCHMARK(BM_FoMethod)
    ->ArgNames({"method", "variant", "log2N"})
    ->Args({FOMETHOD_COMB, 0, 10})
    ->Args({FOMETHOD_AMDF, 0, 10})
    ->Args({FOMETHOD_HARMONIC_SELECTION, 0, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 0, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 1, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 2, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 3, 10})
    ->Args({FOMETHOD_BRUSH, 0, 10})
    ->Args({FOMETHOD_PERIOD, 0, 10})
    ->Args({FOMETHOD_CEPSTRUM, 0, 10})
    ->Args({FOMETHOD_CEPSTRUM, 0, 11})
    ->Args({FOMETHOD_PRESET, 0, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The period marks of the whole ten minutes (the comb pass included).
void BM_DetectAllPeriodMarks(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    for (auto _ : state) {
        b->DetectAllPeriodMarks(0, 0);
        benchmark::DoNotOptimize(b->m_nPeriodMarks);
    }
    state.counters["marks"] = double(b->m_nPeriodMarks);
}
BENCHMARK(BM_DetectAllPeriodMarks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The Fo check's frame mode over the whole ten minutes (10 ms steps, the running smoother) with the
// sound's method: the spectral comb (argument 0) or the AMDF (argument 1).
void BM_FoCheckByFrames(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    TRACKINGSELECTION r;
    b->GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.FZeroTracking = static_cast<int>(state.range(0));
    b->SetAnalysisParams(r, 0);
    b->m_globalSettings = r;
    FoCheckSettings s;
    s.samplingMs = 10;
    int windows = 0;
    for (auto _ : state) {
        FoCheckResult result;
        CheckFoByFrames(*b, 0, b->ValidSampleFrames(), b->m_nSampleRate / 100, s, {}, result);
        windows = result.windows;
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_FoCheckByFrames)
    ->ArgName("method")
    ->Arg(FOMETHOD_COMB)
    ->Arg(FOMETHOD_AMDF)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
BENCHMARK(BM_PraatToPitchAc)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

namespace {
// The analysis pane's column pass without the painting (what a full repaint of bench_analysis_pane
// spends most of its time in): ten seconds of speech-like sound over 1538 columns, the frame size and
// settings of that pane, the least-jump join (post 1) or the smoothing ring (post 0), on one thread
// or on every thread of the pool (threads 0). The columns are the same either way.
void BM_ScreenColumnPass(benchmark::State& state)
{
    static const std::unique_ptr<CAudioBuffer> a = [] {
        auto b = std::make_unique<CAudioBuffer>();
        const int rate = 22050;
        const std::vector<int16_t> s = SpeechLike(10.0, rate);
        b->FreeSampleBuffers();
        b->SetFormatAndAllocate(0, rate, 1, 2, 11);
        std::memcpy(b->Samples(), s.data(), s.size() * 2);
        b->m_whdr.dwBytesRecorded = uint32_t(s.size() * 2);
        b->m_nValidFrames = uint32_t(s.size());
        b->ResetFrameEngineForRate(rate);
        TRACKINGSELECTION r;
        b->GetAnalysisParams(r);
        r.LogNbPointProcess = 10;
        r.ProcessMultFactor = 18;
        b->SetAnalysisParams(r, 0);
        b->ComputePeakLevel(0, b->m_nValidFrames);
        return b;
    }();
    CAudioBufferColumnAnalysis analysis(*a);
    static CScreenColumns columns;
    if (columns.size() == 0 && !columns.Allocate(4096)) {
        state.SkipWithError("no memory for the columns");
        return;
    }
    FramePassRequest r;
    r.begin = 0;
    r.end = a->m_nValidFrames;
    r.width = 1538;
    r.postProcessing = int(state.range(0));
    r.threads = int(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeScreenColumnsByMode(analysis, r, columns));
}
} // namespace
BENCHMARK(BM_ScreenColumnPass)
    ->ArgNames({"post", "threads"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
