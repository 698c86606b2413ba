// Repaints of the analysis pane at 1600 x 600 pixels over ten seconds of speech-like sound with the
// waveform, the Fo curve and the intensity curve: the full repaint (every column analysed) and the
// repaint from the backing image (scrolling, cursor moves).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/ui/quavelon_doc.h"
#include "display/ui/analysis_pane.h"
#include "bench/bench_speech.h"
#include "layers/ui/layer_pane.h"

namespace {
using bench::SpeechLike;
struct Pane {
    explicit Pane(double seconds = 10.0)
    {
        static int argc = 1;
        static char name[] = "bench_analysis_pane";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        }
        doc = std::make_unique<CQuavelonDoc>();
        layer = std::make_unique<CLayerPane>(doc.get());
        view = std::make_unique<CAnalysisPane>(doc.get());
        view->SetLayerView(layer.get());
        view->SetResizeDelay(0);
        const int rate = 22050;
        const std::vector<int16_t> s = SpeechLike(seconds, rate);
        CAudioBuffer& a = doc->m_audio;
        a.FreeSampleBuffers();
        a.SetFormatAndAllocate(0, rate, 1, 2, uint32_t(seconds) + 1);
        std::memcpy(a.Samples(), s.data(), s.size() * 2);
        a.m_whdr.dwBytesRecorded = uint32_t(s.size() * 2);
        a.m_nValidFrames = uint32_t(s.size());
        a.ResetFrameEngineForRate(rate);
        TRACKINGSELECTION r;
        a.GetAnalysisParams(r);
        r.LogNbPointProcess = 10;
        r.ProcessMultFactor = 18;
        a.SetAnalysisParams(r, 0);
        layer->m_nFirstSample = 0;
        layer->m_nShownWidth = a.m_nValidFrames;
        layer->m_nShownBegin = 0;
        layer->m_nShownEnd = a.m_nValidFrames;
        view->resize(1600, 600);
        image = QImage(1600, 600, QImage::Format_RGB32);
    }
    void Paint() { view->render(&image); }
    std::unique_ptr<QApplication> app;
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

// Ten minutes of sound shown whole: each of the 1600 columns stands for about 8,300 samples.
Pane& SharedLongPane()
{
    static Pane pane(600.0);
    return pane;
}
} // namespace

static void BM_FullRepaint(benchmark::State& state)
{
    Pane& p = SharedPane();
    for (auto _ : state) {
        p.view->m_bFullRedraw = 1;
        p.Paint();
    }
    state.counters["columns"] = p.view->CurveWidth();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

static void BM_FastPathRepaint(benchmark::State& state)
{
    Pane& p = SharedPane();
    p.view->m_bFullRedraw = 1;
    p.Paint();
    int x = 100;
    for (auto _ : state) {
        // A cursor move: new overlay state, same data.
        p.view->LastPointerX = 100 + (x++ % 1000);
        p.Paint();
    }
    if (!p.view->IsBackingValid())
        state.SkipWithError("the backing image was not kept");
}
BENCHMARK(BM_FastPathRepaint)->Unit(benchmark::kMillisecond);

// The column pass alone (what statistics and exports call), without painting.
static void BM_ColumnPass(benchmark::State& state)
{
    Pane& p = SharedPane();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.view->ComputeColumns(0, p.layer->m_nShownEnd, 1548));
}
BENCHMARK(BM_ColumnPass)->Unit(benchmark::kMillisecond);

// A height change (splitter drag): every unit draws again from the columns already computed.
static void BM_HeightChangeRepaint(benchmark::State& state)
{
    Pane& p = SharedPane();
    p.view->m_bFullRedraw = 1;
    p.Paint();
    int k = 0;
    for (auto _ : state) {
        p.view->resize(1600, 600 - (k++ % 2) * 20);
        p.Paint();
    }
    p.view->resize(1600, 600);
}
BENCHMARK(BM_HeightChangeRepaint)->Unit(benchmark::kMillisecond);

// The full repaint with the column drawer (smoothing ring per column) instead of the least-jump path.
static void BM_FullRepaintInterpolation(benchmark::State& state)
{
    Pane& p = SharedPane();
    p.view->FoPostProcessing = 0;
    for (auto _ : state) {
        p.view->m_bFullRedraw = 1;
        p.Paint();
    }
    p.view->FoPostProcessing = 1;
}
BENCHMARK(BM_FullRepaintInterpolation)->Unit(benchmark::kMillisecond);

// The repaints that change no data over a ten-minute sound at 1600 columns: a cursor move, and a
// selection being dragged (the overlays move over the copied backing image).
static void BM_FastPathRepaintLongSound(benchmark::State& state)
{
    Pane& p = SharedLongPane();
    p.view->m_bFullRedraw = 1;
    p.Paint();
    const int fullPaints = p.view->m_nFullPaints;
    int x = 100;
    const bool selection = state.range(0) != 0;
    for (auto _ : state) {
        const int at = 100 + (x++ % 1000);
        if (selection) {
            p.view->m_bSelectionActive = 1;
            p.view->m_rcSelection = QRect(QPoint(200, 0), QPoint(at + 200, 599));
        } else {
            p.view->LastPointerX = at;
        }
        p.Paint();
    }
    p.view->m_bSelectionActive = 0;
    p.view->m_rcSelection = QRect();
    if (!p.view->IsBackingValid() || p.view->m_nFullPaints != fullPaints)
        state.SkipWithError("the repaint did not take the fast path");
    state.counters["columns"] = p.view->CurveWidth();
}
BENCHMARK(BM_FastPathRepaintLongSound)->Arg(0)->Arg(1)->ArgNames({"selection"})->Unit(benchmark::kMillisecond);
