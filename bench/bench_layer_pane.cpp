// Repainting the lower pane: eight rows of 2,000 segments each over a one-hour sound, 1600 pixels of
// strip. "Default" shows the default 30 seconds; "WholeSound" shows the whole hour, so that every
// segment of every row is laid out and drawn. Each iteration is a full paint: waveform strip from the
// min/max summary (its backing image dropped first), time scale, rows, overlays.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "app/ui/quavelon_doc.h"
#include "layers/segment_rules.h"
#include "layers/ui/layer_pane.h"

namespace {
struct Pane {
    std::unique_ptr<CQuavelonDoc> doc;
    std::unique_ptr<CLayerPane> view;
    QImage target;
};

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_layer_pane";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

Pane& OneHourPane()
{
    static Pane pane = [] {
        App();
        Pane p;
        p.doc = std::make_unique<CQuavelonDoc>();
        const uint32_t rate = 22050, frames = 3600 * rate;
        CZeroedBlock<uint8_t> block;
        block.AssignZeroed(size_t(frames) * 2);
        auto* s = reinterpret_cast<int16_t*>(block.data());
        for (uint32_t i = 0; i < frames; ++i)
            s[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05) * std::sin(i * 0.00002));
        p.doc->m_audio.AdoptSamples(std::move(block), rate, 1, 2);
        for (int layer = 0; layer < 8; ++layer) {
            CLayerTable& table = p.doc->m_audio.LayerTables[layer];
            for (int i = 0; i < 2000; ++i) {
                const double start = i * 1.8, end = start + 1.8;
                table.Add(MakeSegment(layer, QStringLiteral("seg%1 ʃəˈl").arg(i), SecondsToTimeText(start),
                                      SecondsToTimeText(end), QStringLiteral("M")));
            }
        }
        p.view = std::make_unique<CLayerPane>(p.doc.get());
        p.view->m_geometry.rows = 8;
        p.view->m_geometry.rowHeight = 24;
        p.view->m_geometry.stripHeight = 120;
        const int width = 1600 + p.view->m_geometry.iconWidth + 20 + 10;
        const int height = 8 * 24 + 120 + 31;
        p.view->resize(width, height);
        p.view->m_geometry.rows = 8;
        p.target = QImage(width, height, QImage::Format_RGB32);
        return p;
    }();
    return pane;
}

void Paint(benchmark::State& state, bool wholeSound)
{
    Pane& p = OneHourPane();
    p.view->m_geometry.rows = 8;
    p.view->SetSound(p.doc->m_audio.m_nValidFrames, 22050);
    p.view->ScrollToSampleModel(0, wholeSound);
    p.doc->m_audio.GetWaveformSummary(); // the summary is built once, when the sound is loaded
    for (auto _ : state) {
        p.view->InvalidateBackingImage();
        QPainter painter(&p.target);
        p.view->PaintPane(painter);
        benchmark::DoNotOptimize(p.target.bits());
    }
    state.counters["P"] = p.view->m_geometry.P();
    state.counters["segments_drawn"] = [&] {
        double n = 0;
        for (const ROWLAYOUT& row : p.view->LastRowLayouts())
            n += double(row.boxes.size());
        return n;
    }();
}

void BM_LayerPaneFullPaint_Default(benchmark::State& state)
{
    Paint(state, false);
}
void BM_LayerPaneFullPaint_WholeSound(benchmark::State& state)
{
    Paint(state, true);
}
BENCHMARK(BM_LayerPaneFullPaint_Default)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPaneFullPaint_WholeSound)->Unit(benchmark::kMillisecond);

void BM_WaveformSummaryBuildOneHour(benchmark::State& state)
{
    Pane& p = OneHourPane();
    for (auto _ : state) {
        p.doc->m_audio.NoteSamplesChanged();
        benchmark::DoNotOptimize(p.doc->m_audio.GetWaveformSummary().Frames());
    }
}
BENCHMARK(BM_WaveformSummaryBuildOneHour)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
