// One step of a drag of the lower pane's time bar over a one-hour sound, with 30 seconds on screen:
// both panes of a split frame in the main frame, as the program shows them (the analysis pane with
// its default curves over about 1,600 columns, the layer pane's strip, time band and rows). Each
// iteration moves the pressed handle 25 pixels to the right, which shows a range never shown before
// (25 pixels of the bar are about a minute of the hour), and waits until both panes have painted.
// A run of 40 steps starts at the left, a few pixels off the positions of the runs before; a sweep
// that reaches the end of the groove starts again there, outside the timed steps.
//
// Wall time is the time per step; CPU time is the whole process's (the column pass measures on
// the thread pool); the counter ui_cpu_ms is the interface thread's own CPU time per step, the
// steadier figure on a busy machine. Run: QT_QPA_PLATFORM=offscreen build/bench/bench_scroll_pane
// --benchmark_repetitions=5
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "app/wave_file.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui/interface_services.h"

namespace {
constexpr int kRate = 22050;

// CPU time of the calling thread (the interface thread that paints), in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
constexpr int kSeconds = 3600;
constexpr int kStepPixels = 25;

// A voiced, speech-like hour: pulses at a slowly wandering Fo through three formant resonators, with
// a pause of 0.2 s every 0.8 s and a level that changes from phrase to phrase, so that no two screens
// hold the same samples.
std::vector<int16_t> VoicedHour()
{
    std::vector<int16_t> out(size_t(kSeconds) * kRate, 0);
    const double formants[3][2] = {{650, 80}, {1100, 90}, {2500, 120}};
    double r[3], c[3];
    for (int k = 0; k < 3; ++k) {
        r[k] = std::exp(-M_PI * formants[k][1] / kRate);
        c[k] = 2 * r[k] * std::cos(2 * M_PI * formants[k][0] / kRate);
    }
    double y[3][2] = {};
    double phase = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kRate;
        const double cycle = std::fmod(t, 0.8);
        const double fo = 110 + 50 * std::sin(2 * M_PI * t / 1.7) + 25 * std::sin(2 * M_PI * t / 37.0) + 30 * cycle;
        phase += fo / kRate;
        double x = 0;
        if (cycle < 0.6 && phase >= 1.0) {
            phase -= 1.0;
            x = 3000 * (0.6 + 0.4 * std::sin(2 * M_PI * t / 11.3));
        }
        if (phase >= 1.0)
            phase -= 1.0;
        for (int k = 0; k < 3; ++k) {
            const double v = x + c[k] * y[k][0] - r[k] * r[k] * y[k][1];
            y[k][1] = y[k][0];
            y[k][0] = v;
            x = v * (1 - r[k]);
        }
        out[n] = int16_t(std::clamp(x * 40, -30000.0, 30000.0));
    }
    return out;
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Program {
    Program()
    {
        static int argc = 1;
        static char name[] = "bench_scroll_pane";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        qv::InstallInterfaceServices();
        qv::Profile::UseFile(dir.path() + QStringLiteral("/profile.ini"));
        qv::MessageLog::StartRecording();
        CSplashWnd::EnableSplash(false);
        frame = std::make_unique<CMainFrame>(QRect(0, 0, 2030, 1000));
        split = frame->OpenSplitFrame();
        if (!split)
            return;
        split->GetAnalysisView()->SetResizeDelay(0);
        frame->resize(2030, 1000);
        frame->show();
        split->showMaximized();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        // The sound is opened from a WAVE file, as a user opens one.
        const std::vector<int16_t> samples = VoicedHour();
        WAVEFORMATEX format;
        format.wFormatTag = 1;
        format.nChannels = 1;
        format.nSamplesPerSec = kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = kRate * 2;
        QString path = dir.path() + QStringLiteral("/hour.wav");
        if (WriteWaveFile(path, format, reinterpret_cast<const uint8_t*>(samples.data()),
                          uint32_t(samples.size() * 2)) != 0)
            return;
        if (!split->GetDocument()->OpenSoundByPath(path))
            return;
        QFile::remove(path);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        CWaveView* layers = split->GetLayerView();
        bar = layers->findChild<QScrollBar*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_TIMEBAR));
        split->GetAnalysisView()->installEventFilter(&analysisPaints);
        layers->installEventFilter(&layerPaints);
    }
    ~Program()
    {
        if (split && split->GetDocument())
            split->GetDocument()->SetModifiedFlag(FALSE);
        frame.reset();
        QApplication::processEvents();
    }
    QRect Handle() const
    {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.subControls = QStyle::SC_None;
        opt.activeSubControls = QStyle::SC_None;
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    }
    QRect Groove() const
    {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    }
    void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    // Events are handled until both panes have painted since the counts were taken; false when
    // one of them did not paint.
    bool WaitForBothPaints(int analysisBefore, int layerBefore)
    {
        for (int k = 0; k < 50; ++k) {
            QApplication::processEvents();
            if (analysisPaints.paints > analysisBefore && layerPaints.paints > layerBefore)
                return true;
        }
        return false;
    }
    // Presses the handle and drags it so that its centre is at x; the drag stays held.
    void PressAndMoveTo(double x)
    {
        const QPointF from = Handle().center();
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        held = QPointF(x, from.y());
        Send(QEvent::MouseMove, held, Qt::NoButton, Qt::LeftButton);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }
    void Release()
    {
        Send(QEvent::MouseButtonRelease, held, Qt::LeftButton, Qt::NoButton);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CMainFrame> frame;
    CSplitFrame* split = nullptr;
    QScrollBar* bar = nullptr;
    PaintCounter analysisPaints, layerPaints;
    QPointF held;
    int sweep = 0;
};

Program& TheProgram()
{
    static Program program;
    return program;
}
} // namespace

static void BM_ScrollStepOneHour(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.bar || !p.split) {
        state.SkipWithError("the split frame or its sound did not open");
        return;
    }
    CQuavelonView& view = *p.split->GetAnalysisView();
    CWaveView& layers = *p.split->GetLayerView();
    const QRect groove = p.Groove();
    const double halfHandle = p.Handle().width() / 2.0;
    const double left = groove.left() + halfHandle + 1, right = groove.right() - halfHandle - 1;
    int steps = 0, lost = 0;
    double advanced = 0; // frames
    double uiCpuMs = 0;  // the interface thread's CPU time over the timed steps
    const uint32_t shownWidth = layers.m_nShownWidth;
    // Each run (and each repetition) sweeps a few pixels off the sweeps before it.
    p.PressAndMoveTo(left + (++p.sweep * 7) % kStepPixels);
    for (auto _ : state) {
        if (p.held.x() + kStepPixels > right) {
            state.PauseTiming();
            p.Release();
            p.PressAndMoveTo(left + (++p.sweep * 7) % kStepPixels);
            state.ResumeTiming();
        }
        const double cpuBefore = ThreadCpuMs();
        const int analysisBefore = p.analysisPaints.paints, layerBefore = p.layerPaints.paints;
        const uint32_t firstBefore = layers.m_nFirstSample;
        p.held.rx() += kStepPixels;
        p.Send(QEvent::MouseMove, p.held, Qt::NoButton, Qt::LeftButton);
        if (!p.WaitForBothPaints(analysisBefore, layerBefore) || layers.m_nFirstSample == firstBefore)
            ++lost;
        uiCpuMs += ThreadCpuMs() - cpuBefore;
        advanced += double(layers.m_nFirstSample) - double(firstBefore);
        ++steps;
    }
    p.Release();
    if (lost > 0)
        state.SkipWithError("a step did not scroll or did not paint both panes");
    if (layers.m_nShownWidth != shownWidth)
        state.SkipWithError("the drag changed the shown width");
    state.counters["columns"] = view.CurveWidth();
    state.counters["shown_s"] = double(layers.m_nShownWidth) / kRate;
    state.counters["s_per_step"] = steps > 0 ? advanced / steps / kRate : 0.0;
    state.counters["ui_cpu_ms"] = steps > 0 ? uiCpuMs / steps : 0.0;
}
// 40 steps a run, as a drag across most of the groove.
BENCHMARK(BM_ScrollStepOneHour)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(40);
