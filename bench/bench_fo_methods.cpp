// Every Fo method and autocorrelation variant over ten minutes of speech, and Praat's To Pitch (ac)
// on the same file in the same run, so that each method's time can be set against Praat's. The
// speech is made once by espeak-ng (resampled to 22050 Hz 16-bit mono by sox) and repeated to ten
// minutes; the file is kept in the temporary folder for the Praat run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>

#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "bench/bench_speech.h"

namespace {
using namespace bench;

// Fo every half frame over the whole ten minutes through the dispatcher, as bench/fo_track does for
// every method but the comb. Arguments: method index, autocorrelation variant, log2 of the frame size.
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
    b->SetAnalysisParams(r, 0);
    b->AutoType = static_cast<int>(state.range(1));
    b->FZeroPreset = 1;
    if (r.FZeroTracking == FOMETHOD_PERIOD)
        b->DetectAllPeriodMarks(0, 0);
    bench::TimeFoEveryHalfFrame(state, *b, r);
}
BENCHMARK(BM_FoMethod)
    ->ArgNames({"method", "variant", "log2N"})
    ->Args({FOMETHOD_AMDF, 0, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 0, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 1, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 2, 10})
    ->Args({FOMETHOD_AUTOCORRELATION, 3, 10})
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

// Praat reading the same file and running To Pitch (ac) with its standard settings.
void BM_PraatToPitchAc(benchmark::State& state)
{
    const QString praat = QStandardPaths::findExecutable("praat");
    const QString file = SpeechFile();
    if (praat.isEmpty() || file.isEmpty()) {
        state.SkipWithError("praat, espeak-ng or sox missing");
        return;
    }
    const QString script = WorkDir() + "/pitch.praat";
    QFile f(script);
    f.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream(&f) << "form args\n  sentence in\nendform\n"
                       "s = Read from file: in$\n"
                       "p = To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600\n";
    f.close();
    for (auto _ : state) {
        if (!RunTool(praat, {"--run", script, file})) {
            state.SkipWithError("praat failed");
            return;
        }
    }
}
BENCHMARK(BM_PraatToPitchAc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
