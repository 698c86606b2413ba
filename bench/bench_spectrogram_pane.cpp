// The spectrogram of the analysis pane at 1600 x 600 pixels over ten seconds of speech-like sound:
// a full repaint with the Fourier spectrogram (every column analysed, on all cores), a scroll by a
// tenth of the range (only the new columns analysed), Praat's "To Spectrogram" over the same ten
// seconds with a comparable window and time step (its own stopwatch, so its start-up is not
// counted), and one wavelet column of 1024 bands.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/wavelet_bank.h"
#include "app/ui/quavelon_doc.h"
#include "display/spectrogram_columns.h"
#include "display/ui/analysis_pane.h"
#include "bench/bench_speech.h"
#include "layers/ui/layer_pane.h"

namespace {
using bench::SpeechLike;
constexpr int kRate = 22050;

struct Pane {
    Pane()
    {
        static int argc = 1;
        static char name[] = "bench_spectrogram_pane";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        }
        samples = SpeechLike(10.0, kRate);
        doc = std::make_unique<CQuavelonDoc>();
        layer = std::make_unique<CLayerPane>(doc.get());
        view = std::make_unique<CAnalysisPane>(doc.get());
        view->SetLayerView(layer.get());
        view->SetResizeDelay(0);
        CAudioBuffer& a = doc->m_audio;
        a.FreeSampleBuffers();
        a.SetFormatAndAllocate(0, kRate, 1, 2, 11);
        std::memcpy(a.Samples(), samples.data(), samples.size() * 2);
        a.m_whdr.dwBytesRecorded = uint32_t(samples.size() * 2);
        a.m_nValidFrames = uint32_t(samples.size());
        a.ResetFrameEngineForRate(kRate);
        a.m_nSpectrumSize = 256;
        ShowRange(0, a.m_nValidFrames);
        view->SpectroMode = 1;
        view->FZeroOn = view->IntensityOn = view->WaveOn = 0;
        view->resize(1600, 600);
        image = QImage(1600, 600, QImage::Format_RGB32);
    }
    void ShowRange(uint32_t begin, uint32_t end)
    {
        layer->m_nFirstSample = begin;
        layer->m_nShownWidth = end - begin;
        layer->m_nShownBegin = begin;
        layer->m_nShownEnd = end;
    }
    void Paint() { view->render(&image); }
    std::unique_ptr<QApplication> app;
    std::vector<int16_t> samples;
    std::unique_ptr<CQuavelonDoc> doc;
    std::unique_ptr<CLayerPane> layer;
    std::unique_ptr<CAnalysisPane> view;
    QImage image;
};

Pane& SharedPane()
{
    static Pane pane;
    return pane;
}
} // namespace

// Every column analysed again: the column cache is emptied before each paint.
static void BM_SpectrogramFullRepaint(benchmark::State& state)
{
    Pane& p = SharedPane();
    p.ShowRange(0, uint32_t(p.samples.size()));
    for (auto _ : state) {
        p.view->ClearSpectroCache();
        p.view->m_bFullRedraw = 1;
        p.Paint();
    }
    state.counters["columns"] = p.view->m_nSpectroColumnsComputed;
}
BENCHMARK(BM_SpectrogramFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the waveform, Fo and intensity curves drawn over the spectrogram.
static void BM_SpectrogramFullRepaintWithCurves(benchmark::State& state)
{
    Pane& p = SharedPane();
    p.ShowRange(0, uint32_t(p.samples.size()));
    p.view->FZeroOn = p.view->IntensityOn = p.view->WaveOn = 1;
    for (auto _ : state) {
        p.view->ClearSpectroCache();
        p.view->m_bFullRedraw = 1;
        p.Paint();
    }
    p.view->FZeroOn = p.view->IntensityOn = p.view->WaveOn = 0;
}
BENCHMARK(BM_SpectrogramFullRepaintWithCurves)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scroll by a tenth of a five-second range: the columns already made are reused.
static void BM_SpectrogramScroll(benchmark::State& state)
{
    Pane& p = SharedPane();
    const uint32_t span = 5 * kRate, shift = span / 10;
    uint32_t begin = 0;
    p.view->ClearSpectroCache();
    p.ShowRange(begin, begin + span);
    p.Paint();
    int64_t computed = 0;
    for (auto _ : state) {
        begin += shift;
        if (begin + span > p.samples.size()) {
            // Back at the start with an empty cache (not timed): every timed paint is a true scroll.
            state.PauseTiming();
            begin = 0;
            p.view->ClearSpectroCache();
            p.ShowRange(begin, begin + span);
            p.Paint();
            begin = shift;
            state.ResumeTiming();
        }
        p.ShowRange(begin, begin + span);
        p.Paint();
        computed += p.view->m_nSpectroColumnsComputed;
    }
    state.counters["new_columns"] = benchmark::Counter(double(computed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpectrogramScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Praat's spectrogram of the same ten seconds: window 0.005 s (Gaussian, about 11 ms long, our 256
// points at 22050 Hz), one frame per pixel column of the pane (10 s / 1550), 86 Hz frequency step.
static void BM_PraatToSpectrogram(benchmark::State& state)
{
    const QString praat = QStandardPaths::findExecutable(QStringLiteral("praat"));
    if (praat.isEmpty()) {
        state.SkipWithError("praat is not installed");
        return;
    }
    Pane& p = SharedPane();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav")),
                  script = dir.filePath(QStringLiteral("s.praat"));
    {
        QFile f(wav);
        f.open(QIODevice::WriteOnly);
        auto le32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto le16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t bytes = uint32_t(p.samples.size() * 2);
        f.write("RIFF");
        le32(36 + bytes);
        f.write("WAVEfmt ");
        le32(16);
        le16(1);
        le16(1);
        le32(kRate);
        le32(kRate * 2);
        le16(2);
        le16(16);
        f.write("data");
        le32(bytes);
        f.write(reinterpret_cast<const char*>(p.samples.data()), bytes);
    }
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream(&f) << "form args\n  sentence in\nendform\n"
                           "s = Read from file: in$\n"
                           "stopwatch\n"
                           "g = To Spectrogram: 0.005, 11025, 0.00645, 86, \"Gaussian\"\n"
                           "t = stopwatch\n"
                           "writeInfoLine: fixed$(t, 6)\n";
    }
    for (auto _ : state) {
        QProcess run;
        run.start(praat, {QStringLiteral("--run"), script, wav});
        run.waitForFinished(60000);
        const double seconds = QString::fromUtf8(run.readAllStandardOutput()).trimmed().toDouble();
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PraatToSpectrogram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One wavelet column of 1024 bands (15 cycles per kernel).
static void BM_WaveletColumn1024Bands(benchmark::State& state)
{
    Pane& p = SharedPane();
    CWaveletBank bank;
    WaveletSettings s;
    s.bands = 1024;
    bank.Build(kRate, s);
    SpectroPassRequest r;
    r.kind = SpectroKind::Wavelet;
    r.view = r.reference = p.doc->m_audio.ChannelView(0);
    r.rate = kRate;
    r.wavelet = &bank;
    SpectroColumn column;
    uint32_t position = 5 * kRate;
    for (auto _ : state) {
        ComputeSpectroColumn(r, position, column);
        benchmark::DoNotOptimize(column.levels.data());
        position += 97;
    }
}
BENCHMARK(BM_WaveletColumn1024Bands)->Unit(benchmark::kMicrosecond);
