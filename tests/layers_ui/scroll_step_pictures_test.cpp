// A drag of the lower pane's time bar redraws both panes at every step; what each pane shows after a
// step is what it shows when painted afresh at the same place: the lower pane rendered whole with
// its strip image dropped, the upper pane after the View menu's Refresh (every column analysed and
// drawn again). Both pictures of a pane come from the same widget, so fonts do not matter.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "app/ui/page_index.h"
#include "layers/segment_rules.h"
#include "tests/common/frame_fixture.h"

namespace {

constexpr int kVowelRate = 11025;
constexpr int kViewRefreshCommand = 32801; // View > "&Refresh"

class ScrollStepPictures : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        // Four minutes of vowels at changing Fo with pauses between them, so that every screen has
        // its own waveform, Fo and intensity.
        std::vector<int16_t> sound;
        const std::vector<testkit::Formant> formants{{650, 80}, {1100, 90}, {2500, 120}};
        for (int k = 0; sound.size() < size_t(240) * kVowelRate; ++k) {
            const std::vector<int16_t> vowel = testkit::Vowel(90.0 + (k * 37) % 160, formants, 0.7 + (k % 5) * 0.2,
                                                              kVowelRate, 6000.0 + (k % 7) * 1000.0);
            sound.insert(sound.end(), vowel.begin(), vowel.end());
            const std::vector<int16_t> pause = testkit::Silence(0.15 + (k % 3) * 0.1, kVowelRate);
            sound.insert(sound.end(), pause.begin(), pause.end());
        }
        OpenGeneratedWave(QStringLiteral("vowels.wav"), sound, kVowelRate);
        if (HasFatalFailure())
            return;
        // Two layers of labelled segments, so that the rows change with the range too.
        for (int layer = 0; layer < 2; ++layer) {
            const double length = layer == 0 ? 1.3 : 4.1;
            for (int i = 0; (i + 1) * length < 240; ++i)
                Doc().m_audio.LayerTables[layer].Add(MakeSegment(layer, QStringLiteral("w%1").arg(i),
                                                                 SecondsToTimeText(i * length),
                                                                 SecondsToTimeText((i + 1) * length),
                                                                 QStringLiteral("M")));
        }
        Layers().ResortLayers();
        Layers().ScrollToSample(0);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        m_bar = Layers().findChild<QScrollBar*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_TIMEBAR));
    }

    // What the window shows where the widget lies.
    QImage Shown(QWidget& widget)
    {
        QWidget* window = widget.window();
        const QPoint at = widget.mapTo(window, QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QPointF HandleCentre() const
    {
        QStyleOptionSlider opt;
        opt.initFrom(m_bar);
        opt.orientation = m_bar->orientation();
        opt.minimum = m_bar->minimum();
        opt.maximum = m_bar->maximum();
        opt.sliderPosition = m_bar->sliderPosition();
        opt.sliderValue = m_bar->value();
        opt.singleStep = m_bar->singleStep();
        opt.pageStep = m_bar->pageStep();
        return m_bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, m_bar).center();
    }

    void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, at, m_bar->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(m_bar, &e);
    }

    QScrollBar* m_bar = nullptr;
};

TEST_F(ScrollStepPictures, EachStepOfADragShowsWhatAFreshPaintShows)
{
    ASSERT_NE(m_bar, nullptr);
    ASSERT_EQ(Layers().m_nShownWidth, uint32_t(30 * kVowelRate)) << "the default 30 s on screen";
    QPointF at = HandleCentre();
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QImage before = Shown(Layers());
    ASSERT_EQ(before.size(), Layers().size()) << "the window's picture cannot be read";
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const uint32_t first = Layers().m_nFirstSample;
        at.rx() += 25;
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        ASSERT_GT(Layers().m_nFirstSample, first) << "the step did not scroll";
        const QImage upper = Shown(View()), lower = Shown(Layers());
        ASSERT_EQ(upper.size(), View().size());
        EXPECT_FALSE(lower == before) << "the lower pane shows the range it showed before the step";
        before = lower;

        // The lower pane drawn whole again, its strip from the samples.
        Layers().InvalidateBackingImage();
        const QImage lowerFresh = Layers().grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(lower == lowerFresh) << "the lower pane after the step differs from a fresh paint";

        // The upper pane refreshed: columns analysed and drawn again at the same range.
        TriggerAction(kViewRefreshCommand);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        const QImage upperFresh = Shown(View());
        EXPECT_TRUE(upper == upperFresh) << "the upper pane after the step differs from a refresh";
        EXPECT_EQ(Shown(Layers()), lower) << "the refresh changed the lower pane";
    }
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Every other way the shown range or the pane's picture changes — the wheel, Ctrl+wheel and the Up key
// (zoom), a step of the layer rows' bar, a resize of the window, and the same again in the
// right-to-left mode of the Align page — leaves on screen what a fresh paint of the pane shows,
// around and under its bars and buttons too.
TEST_F(ScrollStepPictures, EveryRangeChangeShowsWhatAFreshPaintShows)
{
    auto settle = [] {
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    };
    auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at = QRectF(Layers().m_geometry.Strip()).center();
        QWheelEvent e(at, Layers().mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Layers(), &e);
    };
    auto key = [this](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&Layers(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(&Layers(), &release);
    };
    QScrollBar* layerBar = Layers().findChild<QScrollBar*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_LAYERBAR));
    ASSERT_NE(layerBar, nullptr);
    auto check = [&](const char* what) {
        settle();
        const QImage shown = Shown(Layers());
        Layers().InvalidateBackingImage();
        const QImage fresh = Layers().grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == fresh) << what << ": the pane differs from a fresh paint";
    };
    // Each action must change what the pane shows: its range, its rows or its size.
    auto state = [&] {
        return std::make_tuple(Layers().m_nFirstSample, Layers().m_nShownWidth, layerBar->value(), Layers().size());
    };
    auto act = [&](const char* what, const std::function<void()>& action) {
        const auto before = state();
        action();
        settle();
        EXPECT_NE(state(), before) << what << " changed nothing";
        check(what);
    };
    auto run = [&] {
        act("wheel scroll", [&] { wheel(120, Qt::NoModifier); });
        act("second wheel scroll", [&] { wheel(120, Qt::NoModifier); });
        act("Ctrl+wheel zoom in", [&] { wheel(120, Qt::ControlModifier); });
        act("Down key zoom out", [&] { key(Qt::Key_Down); });
        act("Right key", [&] { key(Qt::Key_Right); });
        act("layer rows one down", [&] { layerBar->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
        act("scroll after the layer rows moved", [&] { wheel(120, Qt::NoModifier); });
        act("layer rows back", [&] { layerBar->triggerAction(QAbstractSlider::SliderSingleStepSub); });
        act("a narrower window", [&] { m_frame->resize(m_frame->size() - QSize(90, 40)); });
        act("scroll in the narrower window", [&] { wheel(120, Qt::NoModifier); });
        act("the window back", [&] { m_frame->resize(m_frame->size() + QSize(90, 40)); });
        act("Home key", [&] { key(Qt::Key_Home); });
    };
    {
        SCOPED_TRACE("left to right");
        run();
    }
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    settle();
    auto* rtl = m_frame->findChild<QCheckBox*>(QStringLiteral("IDC_1495"));
    ASSERT_NE(rtl, nullptr);
    rtl->click();
    settle();
    ASSERT_NE(View().m_bRightToLeft, 0) << "the Align page's box did not turn right to left on";
    check("right to left turned on");
    {
        SCOPED_TRACE("right to left");
        run();
    }
}

} // namespace
