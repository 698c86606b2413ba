// The autocorrelation Fo variants over ten minutes of speech, set against Praat's To Pitch (ac) on
// the same file in the same run. Praat is timed twice, once reading the file only, so that its own
// start-up and reading can be taken off; each row reports the frames it computed.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "bench/bench_speech.h"

namespace {
using namespace bench;

// Prepares the buffer for the variant with the settings of a freshly opened 22050 Hz sound.
TRACKINGSELECTION AutocorrelationRecord(CAudioBuffer& b, int variant)
{
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = FOMETHOD_AUTOCORRELATION;
    b.SetAnalysisParams(r, 0);
    b.AutoType = variant;
    return r;
}

// Fo every half frame through the dispatcher (frame measurement included), as bench/fo_track does.
void BM_AutocorrelationDispatched(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    TRACKINGSELECTION r = AutocorrelationRecord(*b, static_cast<int>(state.range(0)));
    bench::TimeFoEveryHalfFrame(state, *b, r);
}
BENCHMARK(BM_AutocorrelationDispatched)
    ->ArgName("AutoType")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The variant alone at the same positions, without the dispatcher's frame measurement.
void BM_AutocorrelationVariant(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    AutocorrelationRecord(*b, static_cast<int>(state.range(0)));
    const CFoSettings settings = *b;
    const PcmChannelView view = b->ChannelView(b->m_nAnalysisChannel);
    const int rate = static_cast<int>(b->m_nSampleRate);
    const uint32_t n = b->m_nFrameSize, lead = b->m_nSampleRate / 70;
    std::vector<double> curve;
    int64_t frames = 0, voiced = 0;
    for (auto _ : state) {
        frames = voiced = 0;
        for (uint64_t start = 0; start + n + lead < b->m_nValidFrames; start += n / 2) {
            const int fo =
                AutocorrelationVariantFo(view, rate, int(start + lead), settings.AutoLength, settings, curve);
            ++frames;
            voiced += fo > 0;
        }
    }
    state.counters["frames"] = double(frames);
    state.counters["voiced"] = double(voiced);
}
BENCHMARK(BM_AutocorrelationVariant)
    ->ArgName("AutoType")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Praat's To Pitch (ac) with its standard settings (time step 0: 0.75 / pitch floor); argument 1
// reads the file only. The row's CPU column is this process's, which only waits: Praat's own CPU
// time (all its threads) is the counter praat_cpu_ms.
void BM_Praat(benchmark::State& state)
{
    const QString praat = QStandardPaths::findExecutable("praat");
    if (praat.isEmpty() || SpeechFile().isEmpty()) {
        state.SkipWithError("praat, espeak-ng or sox missing");
        return;
    }
    const bool readOnly = state.range(0) == 1;
    const QString script = readOnly ? PraatScript("read_only.praat", "writeInfoLine: 0\n")
                                    : PraatScript("pitch_ac.praat", kPraatPitchAc);
    QString frames;
    double cpu = 0;
    for (auto _ : state) {
        if (script.isEmpty() || RunPraatScript(praat, script, &frames, &cpu) < 0) {
            state.SkipWithError("praat failed");
            return;
        }
    }
    state.counters["frames"] = frames.toDouble();
    state.counters["praat_cpu_ms"] = cpu * 1e3;
}
BENCHMARK(BM_Praat)
    ->ArgName("readOnly")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
} // namespace
