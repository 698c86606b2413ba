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

namespace {
constexpr int kRate = 22050;
constexpr int kSeconds = 600;

bool RunTool(const QString& program, const QStringList& args, int timeoutMs = 600000)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString WorkDir()
{
    const QString dir = QDir::tempPath() + "/quavelon_bench_fo_methods";
    QDir().mkpath(dir);
    return dir;
}

// The ten-minute file, made on first use. Empty when espeak-ng or sox is missing.
QString SpeechFile()
{
    static QString path = [] {
        const QString dir = WorkDir();
        const QString out = dir + "/speech10min.wav";
        if (QFile::exists(out))
            return out;
        const QString raw = dir + "/raw.wav", wav = dir + "/speech.wav";
        const QString text =
            "Every analysis pass builds the window tables it needs at its start and releases them at its "
            "end. Speech melody rises and falls, and the listener hears stress and intonation in the voice. "
            "The quick brown fox jumps over the lazy dog while phoneticians measure the fundamental "
            "frequency.";
        if (!RunTool(QStandardPaths::findExecutable("espeak-ng"), {"-w", raw, text}) ||
            !RunTool(QStandardPaths::findExecutable("sox"), {raw, "-r", "22050", "-b", "16", "-c", "1", wav}))
            return QString();
        CAudioBuffer b;
        CWave wave;
        wave.SetShowMessages(false);
        if (!wave.Load(wav, b) || b.m_nValidFrames == 0)
            return QString();
        const uint32_t once = b.m_nValidFrames;
        std::vector<uint8_t> all(size_t(kRate) * kSeconds * 2);
        for (size_t at = 0; at < all.size(); at += size_t(once) * 2)
            std::memcpy(all.data() + at, b.Samples(), std::min(all.size() - at, size_t(once) * 2));
        if (WriteWaveFile(out, b.GetWaveFormat(), all.data(), static_cast<uint32_t>(all.size())) != 0)
            return QString();
        return out;
    }();
    return path;
}

CAudioBuffer* LoadedSpeech()
{
    static CAudioBuffer* buffer = []() -> CAudioBuffer* {
        const QString file = SpeechFile();
        if (file.isEmpty())
            return nullptr;
        auto* b = new CAudioBuffer;
        CWave wave;
        wave.SetShowMessages(false);
        if (!wave.Load(file, *b))
            return nullptr;
        b->ResetFrameEngineForRate(b->m_nSampleRate);
        b->ComputePeakLevel(0, b->m_nValidFrames);
        return b;
    }();
    return buffer;
}

// Fo every half frame (1024-point frames) over the whole ten minutes through the dispatcher, as
// bench/fo_track does for every method but the comb. Arguments: method index, autocorrelation variant.
void BM_FoMethod(benchmark::State& state)
{
    CAudioBuffer* b = LoadedSpeech();
    if (!b) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    TRACKINGSELECTION r;
    b->GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = static_cast<int>(state.range(0));
    b->SetAnalysisParams(r, 0);
    b->AutoType = static_cast<int>(state.range(1));
    b->FZeroPreset = 1;
    if (r.FZeroTracking == FOMETHOD_PERIOD)
        b->DetectAllPeriodMarks(0, 0);
    const uint32_t n = b->m_nFrameSize, lead = b->m_nSampleRate / 70;
    int64_t frames = 0, voiced = 0;
    for (auto _ : state) {
        frames = voiced = 0;
        for (uint64_t start = 0; start + n + lead < b->m_nValidFrames; start += n / 2) {
            int intensity = 0, zeroCrossings = 0, used = 0;
            const int fo = b->ComputeFZeroAtPosition(int(start + lead), intensity, zeroCrossings, r, used);
            ++frames;
            voiced += fo > 0;
        }
        b->ReleaseAnalysisWindows();
    }
    state.counters["frames"] = double(frames);
    state.counters["voiced"] = double(voiced);
}
BENCHMARK(BM_FoMethod)
    ->ArgNames({"method", "variant"})
    ->Args({FOMETHOD_AMDF, 0})
    ->Args({FOMETHOD_AUTOCORRELATION, 0})
    ->Args({FOMETHOD_AUTOCORRELATION, 1})
    ->Args({FOMETHOD_AUTOCORRELATION, 2})
    ->Args({FOMETHOD_AUTOCORRELATION, 3})
    ->Args({FOMETHOD_PERIOD, 0})
    ->Args({FOMETHOD_CEPSTRUM, 0})
    ->Args({FOMETHOD_PRESET, 0})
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
