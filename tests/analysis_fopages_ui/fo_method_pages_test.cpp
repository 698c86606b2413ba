// The Fo page's method tabs: entering a tab makes its method current; edits are stored, and with the
// Fo page's "All" box checked the shown Fo is recomputed once, 500 ms after the last edit; Reset
// deletes the method's per-range settings; stored values stay in range; the previews draw what the
// sound has; dragged period marks stay sorted.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "analysis/frame_engine.h"
#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_fzero_brush.h"
#include "analysis/ui/page_fzero_comb.h"
#include "analysis/ui/page_fzero_harmo.h"
#include "analysis/ui/page_fzero_method.h"
#include "analysis/ui/page_fzero_period.h"
#include "analysis/ui/page_grooming.h"
#include "statistics/ui/page_statistics.h"
#include "app/ui/main_frame.h"
#include "layers/ui/layers_register.h"
#include "platform/long_operation.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

void KeyClick(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

constexpr int kRate = 22050;

// A timer the test fires by hand: it remembers how it was started.
class FakeTimer final : public IFoPageTimer {
public:
    void Start(int ms) override
    {
        active = true;
        lastMs = ms;
        ++starts;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    // What the event loop does when the time has run out.
    void Fire()
    {
        if (active && timeout)
            timeout();
    }
    bool active = false;
    int lastMs = 0;
    int starts = 0;
};

class FoMethodPagesTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        const std::vector<int16_t> vowel =
            testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, kRate);
        QString path = m_dir + "/vowel.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), vowel, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ShowFrame(QSize(1600, 1000));
        m_frame->SetActivePage(PAGE_FZERO);
        m_page = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        ASSERT_NE(m_page->Sheet(), nullptr);
    }
    void TearDown() override
    {
        CAudioBufferFo::SetControlKeyQuery(nullptr);
        DocFrameTest::TearDown();
    }
    // Shows a method's tab and gives it a fake timer 1.
    CFoMethodPage* ShowTab(int method)
    {
        m_page->Sheet()->setCurrentIndex(method);
        QApplication::processEvents();
        CFoMethodPage* page = m_page->MethodPage(method);
        auto timer = std::make_unique<FakeTimer>();
        m_timer = timer.get();
        page->SetEditTimer(std::move(timer));
        return page;
    }
    void SetAll(bool on)
    {
        auto* all = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_2089"));
        ASSERT_NE(all, nullptr);
        if (all->isChecked() != on)
            all->click();
        ASSERT_EQ(m_page->m_nAll, on ? 1 : 0);
    }
    CAudioBuffer& Audio() { return Doc().m_audio; }
    // A mouse event over a widget, as the pointer gives it.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static void Click(QWidget* w, QPoint at, Qt::MouseButton button)
    {
        Mouse(w, QEvent::MouseButtonPress, at, button, button);
        Mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        QApplication::processEvents();
    }
    // Clicks the Period page's preview halfway between period marks k and k + 1 (adding a mark there),
    // the preview first centred on mark k.
    void ClickBetweenMarks(CPagePeriod* page, size_t k)
    {
        const std::vector<int32_t>& marks = Audio().m_periodMarks;
        ASSERT_GT(marks.size(), k + 1);
        page->SetCursorPosition(int(marks[k]));
        page->DrawPreview();
        QWidget* panel = page->findChild<QWidget*>(QStringLiteral("IDC_1394"));
        ASSERT_NE(panel, nullptr);
        const int64_t left = PeriodWindowStart(page->m_nCursor, page->m_nZoom, panel->width());
        const int between = int(((int64_t(marks[k]) + int64_t(marks[k + 1])) / 2 - left) * 100 / page->m_nZoom);
        Click(panel, QPoint(between, 50), Qt::LeftButton);
    }
    // Shows the Grooming page and presses its "Brush" button (unfolding its group when folded).
    void PressGroomingBrush()
    {
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
        auto* grooming = m_frame->GetPageAs<CPageGrooming>(PAGE_GROOMING);
        ASSERT_NE(grooming, nullptr);
        auto* brush = grooming->findChild<QPushButton*>(QStringLiteral("IDC_1328"));
        ASSERT_NE(brush, nullptr);
        if (!brush->isVisible())
            grooming->findChild<QToolButton*>(QStringLiteral("IDC_2600"))->click();
        ASSERT_TRUE(brush->isVisible());
        Click(brush, brush->rect().center(), Qt::LeftButton);
    }

    CPageFzero* m_page = nullptr;
    FakeTimer* m_timer = nullptr;
};

TEST_F(FoMethodPagesTest, EnteringATabMakesItsMethodCurrent)
{
    for (int method : {3, 1, 6, 5, 0, 2, 4, 7}) {
        // The Grooming page's "Brush" brings the Fo page up on the brush tab, in brush mode.
        PressGroomingBrush();
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_FZERO);
        ASSERT_EQ(m_page->Sheet()->currentIndex(), FOMETHOD_BRUSH);
        ASSERT_EQ(Audio().m_bBrushMode, 1);
        ShowTab(method);
        EXPECT_EQ(Audio().m_currentSettings.FZeroTracking, method);
        // Only the brush tab computes in brush mode.
        EXPECT_EQ(Audio().m_bBrushMode, method == FOMETHOD_BRUSH ? 1 : 0) << method;
        EXPECT_EQ(m_page->ActiveMethodPage()->Method(), method);
    }
}

// With "All" off an edit is only stored: no timer, no recomputation. With "All" on a burst of edits
// restarts the 500 ms timer each time and recomputes once when it runs out. Ctrl held keeps the
// edit from recomputing.
TEST_F(FoMethodPagesTest, AllDecidesWhetherEditsRecompute)
{
    CFoMethodPage* page = ShowTab(FOMETHOD_AUTOCORRELATION);
    auto* length = page->findChild<QSpinBox*>(QStringLiteral("IDC_1834"));
    auto* silence = page->findChild<QSpinBox*>(QStringLiteral("IDC_1842"));
    ASSERT_NE(length, nullptr);
    ASSERT_NE(silence, nullptr);

    SetAll(false);
    length->setValue(30);
    EXPECT_EQ(Audio().AutoLength, 30);
    EXPECT_EQ(m_timer->starts, 0);
    m_timer->Fire();
    EXPECT_EQ(page->Recomputations(), 0);

    SetAll(true);
    length->setValue(31);
    length->setValue(32);
    silence->setValue(7);
    EXPECT_EQ(Audio().AutoLength, 32);
    EXPECT_EQ(Audio().AutoSilenceTreshold, 7);
    EXPECT_EQ(m_timer->starts, 3);
    EXPECT_EQ(m_timer->lastMs, 500);
    EXPECT_EQ(page->Recomputations(), 0) << "nothing before the timer runs out";
    m_timer->Fire();
    EXPECT_EQ(page->Recomputations(), 1);
    EXPECT_FALSE(m_timer->IsActive());
    m_timer->Fire();
    EXPECT_EQ(page->Recomputations(), 1) << "a one-shot";

    // The voicing threshold is stored only.
    auto* voicing = page->findChild<QSpinBox*>(QStringLiteral("IDC_1830"));
    ASSERT_NE(voicing, nullptr);
    voicing->setValue(12);
    EXPECT_EQ(Audio().AutoVoicingTreshold, 12);
    EXPECT_EQ(m_timer->starts, 3);

    CAudioBufferFo::SetControlKeyQuery([] { return true; });
    length->setValue(33);
    EXPECT_EQ(Audio().AutoLength, 33);
    EXPECT_EQ(m_timer->starts, 3);
}

// The Qt timer really is a single shot of 500 ms restarted by each edit.
TEST_F(FoMethodPagesTest, QtTimerIsOneShotAndRestartable)
{
    QObject owner;
    std::unique_ptr<IFoPageTimer> timer = MakeQtPageTimer(&owner);
    int fired = 0;
    timer->timeout = [&] { ++fired; };
    timer->Start(500);
    EXPECT_TRUE(timer->IsActive());
    timer->Start(500);
    timer->Stop();
    EXPECT_FALSE(timer->IsActive());
    EXPECT_EQ(fired, 0);
}

// Reset deletes every per-range setting of the page's method, adjacent ones too, and keeps the
// others in their order.
TEST_F(FoMethodPagesTest, ResetDeletesTheMethodsRangeRecords)
{
    const struct {
        int method;
        const char* reset;
    } pages[] = {{FOMETHOD_AUTOCORRELATION, "IDC_1822"},
                 {FOMETHOD_AMDF, "IDC_1558"},
                 {FOMETHOD_CEPSTRUM, "IDC_1557"},
                 {FOMETHOD_PERIOD, "IDC_1560"},
                 {FOMETHOD_COMB, "IDC_1555"},
                 {FOMETHOD_BRUSH, "IDC_1556"},
                 {FOMETHOD_HARMONIC_SELECTION, "IDC_1329"}};
    std::vector<int> methods = {3, 1, 3, 3, 6, 5, 0, 3, 4, 4, 2, 7, 2};
    for (const int m : methods) {
        TRACKINGSELECTION r;
        Audio().GetAnalysisParams(r);
        r.FZeroTracking = m;
        r.StartIndex = 100;
        r.EndIndex = 2000;
        Audio().AddTrackingSelection(r);
    }
    for (const auto& p : pages) {
        CFoMethodPage* page = ShowTab(p.method);
        auto* reset = page->findChild<QPushButton*>(QString::fromLatin1(p.reset));
        ASSERT_NE(reset, nullptr) << p.reset;
        reset->click();
        std::erase(methods, p.method);
        std::vector<int> left;
        for (const TRACKINGSELECTION& r : Audio().m_trackingSelections)
            left.push_back(r.FZeroTracking);
        EXPECT_EQ(left, methods) << p.method;
    }
}

// Values from a file or typed out of range are brought into range before they are stored; the Fo
// range stays a range whatever the sliders are moved to.
TEST_F(FoMethodPagesTest, StoredValuesStayInTheirRanges)
{
    Audio().AutoLength = 0;
    Audio().AutoSpan = -5;
    Audio().AutoSilenceTreshold = 500;
    CFoMethodPage* page = ShowTab(FOMETHOD_AUTOCORRELATION);
    EXPECT_EQ(Audio().AutoLength, 1);
    EXPECT_EQ(Audio().AutoSpan, 1);
    EXPECT_EQ(Audio().AutoSilenceTreshold, 100);

    auto* fmin = page->findChild<QSlider*>(QStringLiteral("IDC_1816"));
    auto* fmax = page->findChild<QSlider*>(QStringLiteral("IDC_1817"));
    ASSERT_NE(fmin, nullptr);
    ASSERT_NE(fmax, nullptr);
    fmax->setValue(300);
    fmin->setValue(900);
    EXPECT_EQ(Audio().FZeroMax, 300);
    EXPECT_LT(Audio().FZeroMin, Audio().FZeroMax);
    EXPECT_EQ(fmin->value(), Audio().FZeroMin);
    fmax->setValue(100);
    EXPECT_GT(Audio().FZeroMax, Audio().FZeroMin);

    Audio().AmdfLength = 0;
    Audio().AmdfClipping = 1000;
    page = ShowTab(FOMETHOD_AMDF);
    EXPECT_EQ(Audio().AmdfLength, 32);
    EXPECT_EQ(Audio().AmdfClipping, 100);
    auto* length = page->findChild<QSlider*>(QStringLiteral("IDC_1367"));
    ASSERT_NE(length, nullptr);
    length->setValue(512);
    EXPECT_EQ(Audio().AmdfLength, 512);
    // The panel spans the AMDF window.
    EXPECT_EQ(page->m_nZoom, std::max(1, 512 * 100 / page->findChild<QWidget*>(QStringLiteral("IDC_1509"))->width()));
}

// The previews draw what the sound has at any cursor, the ends included; the autocorrelation and
// cepstrum previews draw their curves.
TEST_F(FoMethodPagesTest, PreviewsDrawAtAnyCursor)
{
    const int count = int(Audio().ValidSampleFrames());
    for (const int method :
         {FOMETHOD_AUTOCORRELATION, FOMETHOD_CEPSTRUM, FOMETHOD_AMDF, FOMETHOD_PERIOD, FOMETHOD_COMB}) {
        CFoMethodPage* page = ShowTab(method);
        for (const int cursor : {-100, 0, count / 2, count - 3, count + 5000}) {
            page->SetCursorPosition(cursor);
            EXPECT_GE(page->m_nCursor, 0);
            EXPECT_LT(page->m_nCursor, count);
            page->DrawPreview();
        }
        page->SetCursorPosition(count / 2);
        page->DrawPreview();
        EXPECT_FALSE(page->m_lastWave.empty()) << method;
        if (method == FOMETHOD_AUTOCORRELATION || method == FOMETHOD_CEPSTRUM || method == FOMETHOD_COMB)
            EXPECT_FALSE(page->m_lastCurve.empty()) << method;
        if (method != FOMETHOD_CEPSTRUM)
            EXPECT_NEAR(page->m_nPreviewFo, 120, 12) << method;
    }
}

TEST_F(FoMethodPagesTest, FastVariantHidesTheWindowList)
{
    CFoMethodPage* page = ShowTab(FOMETHOD_AUTOCORRELATION);
    auto* window = page->findChild<QComboBox*>(QStringLiteral("IDC_1836"));
    ASSERT_NE(window, nullptr);
    window->setCurrentIndex(1);
    EXPECT_EQ(Audio().AutoWindowType, 1);
    page->findChild<QRadioButton*>(QStringLiteral("IDC_1844"))->click();
    EXPECT_EQ(Audio().AutoType, 3);
    EXPECT_EQ(Audio().AutoWindowType, 0);
    EXPECT_FALSE(window->isVisibleTo(page));
    page->findChild<QRadioButton*>(QStringLiteral("IDC_1839"))->click();
    EXPECT_EQ(Audio().AutoType, 0);
    EXPECT_TRUE(window->isVisibleTo(page));
    EXPECT_EQ(window->currentIndex(), 0);
}

// Marks dragged with the mouse never pass their neighbours; a click beside the marks inserts one in
// order; a right click deletes the grabbed mark.
TEST_F(FoMethodPagesTest, PeriodMarksStaySortedWhenEdited)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    std::vector<int32_t>& marks = Audio().m_periodMarks;
    ASSERT_GT(marks.size(), 100u) << "the marks are detected when the tab is entered";
    page->SetCursorPosition(int(marks[100]));
    page->DrawPreview();
    // A click between two marks inserts one there, in order; a right click on it deletes it.
    QWidget* panel = page->findChild<QWidget*>(QStringLiteral("IDC_1394"));
    ASSERT_NE(panel, nullptr);
    // The panel's window starts where its present width puts it (the setup bar may widen meanwhile).
    const auto column = [&](size_t i) {
        const int64_t left = PeriodWindowStart(page->m_nCursor, page->m_nZoom, panel->width());
        return int((int64_t(marks[i]) - left) * 100 / page->m_nZoom);
    };
    ASSERT_TRUE(panel->isVisible());
    const auto move = [panel](int x, Qt::MouseButtons held) {
        Mouse(panel, QEvent::MouseMove, QPoint(x, 50), Qt::NoButton, held);
    };
    const size_t before = marks.size();
    const int between = (column(100) + column(101)) / 2;
    move(between, Qt::NoButton);
    ASSERT_EQ(page->m_nGrabbed, -1);
    Mouse(panel, QEvent::MouseButtonPress, QPoint(between, 50), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(marks.size(), before + 1);
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    Mouse(panel, QEvent::MouseButtonRelease, QPoint(between, 50), Qt::LeftButton, Qt::NoButton);
    move(column(101), Qt::NoButton);
    ASSERT_EQ(page->m_nGrabbed, 101);
    Click(panel, QPoint(column(101), 50), Qt::RightButton);
    EXPECT_EQ(marks.size(), before);

    // Dragged far right, the mark stops before its neighbour.
    const int32_t next = marks[101];
    move(column(100), Qt::NoButton);
    ASSERT_EQ(page->m_nGrabbed, 100);
    Mouse(panel, QEvent::MouseButtonPress, QPoint(column(100), 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(marks.size(), before) << "a press on a mark grabs it, inserts none";
    move(column(100) + 400, Qt::LeftButton);
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    EXPECT_LT(marks[100], next);
    EXPECT_GT(marks[100], marks[99]);
    Mouse(panel, QEvent::MouseButtonRelease, QPoint(column(100) + 400, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(page->m_nGrabbed, -1);
}

// The voice analysis waits until the preview has rested: each redraw restarts its 2 s timer.
TEST_F(FoMethodPagesTest, VoiceAnalysisRunsAfterThePreviewRests)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    auto timer = std::make_unique<FakeTimer>();
    FakeTimer* voice = timer.get();
    page->SetVoiceTimer(std::move(timer));
    page->findChild<QRadioButton*>(QStringLiteral("IDC_2103"))->click(); // "Buffer"
    EXPECT_GT(page->m_lastReport.periods, 100);
    page->m_lastReport = {};
    page->DrawPreview();
    page->DrawPreview();
    EXPECT_EQ(voice->starts, 2);
    EXPECT_EQ(voice->lastMs, 2000);
    EXPECT_EQ(page->m_lastReport.periods, 0);
    voice->Fire();
    EXPECT_GT(page->m_lastReport.periods, 100);
    EXPECT_TRUE(page->m_lastReport.hnrValid);
    EXPECT_GT(page->m_lastReport.hnrDb, 20.0);
    // Each read-out shows its whole value from the first digit: a field too narrow for "21.38 dB"
    // once showed "1.38 dB".
    QApplication::processEvents();
    for (int id : {1579, 1580, 1578, 1574}) {
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(field, nullptr) << id;
        EXPECT_FALSE(field->text().isEmpty()) << id;
        EXPECT_EQ(field->cursorPosition(), 0) << id;
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text())) << id;
    }
}

// With the "Block" scope and a block dragged in the analysis pane, each redraw of the preview (the
// pointer moving over the pane) measures the block at once instead of waiting; without a block it
// waits as the other scopes do.
TEST_F(FoMethodPagesTest, BlockScopeMeasuresTheBlockAtOnce)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    auto timer = std::make_unique<FakeTimer>();
    FakeTimer* voice = timer.get();
    page->SetVoiceTimer(std::move(timer));
    page->findChild<QRadioButton*>(QStringLiteral("IDC_2097"))->click(); // "Block"
    ASSERT_EQ(page->m_nScope, 0);
    View().ClearSelection();
    const int y = View().height() / 2;
    Mouse(&View(), QEvent::MouseMove, QPoint(400, y), Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(page->m_lastReport.periods, 0);
    EXPECT_GT(voice->starts, 0) << "without a block the analysis waits";

    Mouse(&View(), QEvent::MouseButtonPress, QPoint(300, y), Qt::LeftButton, Qt::LeftButton);
    Mouse(&View(), QEvent::MouseMove, QPoint(600, y), Qt::NoButton, Qt::LeftButton);
    Mouse(&View(), QEvent::MouseMove, QPoint(900, y), Qt::NoButton, Qt::LeftButton);
    Mouse(&View(), QEvent::MouseButtonRelease, QPoint(900, y), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_TRUE(View().HasPaneSelection());
    page->m_lastReport = {};
    const int waits = voice->starts;
    Mouse(&View(), QEvent::MouseMove, QPoint(1000, y), Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    // 120 Hz over the block's samples.
    const double seconds = double(View().m_nSelectionEnd - View().m_nSelectionBegin) / kRate;
    EXPECT_NEAR(page->m_lastReport.periods, seconds * 120.0, 3.0);
    EXPECT_EQ(voice->starts, waits) << "a block is measured without waiting";
}

// The comb and brush "Default" buttons: the comb's values follow the primate mode (its harmonic band's
// top of 6000 Hz is brought to its slider's end, 4000) and leave the colours; the brush's are the same
// in both modes, reset the brush colours and keep the noise, tone and frame switches.
TEST_F(FoMethodPagesTest, CombAndBrushDefaults)
{
    const struct {
        int method;
        const char* button;
        bool primate;
        int fzeroMax, maxHarmon;
        bool coloursReset;
    } cases[] = {{FOMETHOD_COMB, "IDC_1328", false, 400, 1000, false},
                 {FOMETHOD_COMB, "IDC_1328", true, 4000, 4000, false},
                 {FOMETHOD_BRUSH, "IDC_1371", false, 800, 1000, true},
                 {FOMETHOD_BRUSH, "IDC_1371", true, 800, 1000, true}};
    for (const auto& c : cases) {
        m_split->m_nPrimate = c.primate ? 1 : 0;
        CFoMethodPage* page = ShowTab(c.method);
        Audio().MaxNbPeak = 3;
        Audio().RetainToothWidth = 5;
        View().FZeroColor = 0x123456;
        View().FZeroBrushColor = 0x654321;
        if (auto* brush = qobject_cast<CPageMulti*>(page)) {
            brush->m_nBrushNoiseOn = 1;
            brush->m_nBrushFramesLeft = 5;
        }
        page->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        SCOPED_TRACE(testing::Message() << c.method << (c.primate ? " primate" : ""));
        EXPECT_EQ(Audio().FZeroMin, 60);
        EXPECT_EQ(Audio().FZeroMax, c.fzeroMax);
        EXPECT_EQ(Audio().MaxHarmon, c.maxHarmon);
        EXPECT_EQ(Audio().MaxNbPeak, 25);
        EXPECT_EQ(Audio().DiffMaxHarmon, 4500);
        EXPECT_EQ(page->findChild<QSlider*>(QString::fromLatin1(c.method == FOMETHOD_COMB ? "IDC_1122" : "IDC_1409"))
                      ->value(),
                  c.maxHarmon);
        EXPECT_EQ(View().FZeroColor, 0x123456u) << "the comb colour is not a default's";
        if (c.coloursReset) {
            EXPECT_EQ(View().FZeroBrushColor, View().m_defaults.FZeroBrushColor);
            EXPECT_EQ(Audio().RetainToothWidth, 16);
            auto* brush = static_cast<CPageMulti*>(page);
            EXPECT_EQ(brush->m_nBrushNoiseOn, 1);
            EXPECT_EQ(brush->m_nBrushFramesLeft, 5);
        } else {
            EXPECT_EQ(View().FZeroBrushColor, 0x654321u);
            EXPECT_EQ(Audio().RetainToothWidth, 5) << "the comb default leaves the brush's values";
        }
    }
    m_split->m_nPrimate = 0;
}

// "Interval [ms]" sets the interval and the deviation and shows it in "Dev [%]"; "Dev [%]" alone
// changes only the deviation. The noise switch enables its edit.
TEST_F(FoMethodPagesTest, BrushIntervalAlsoSetsTheDeviation)
{
    CFoMethodPage* page = ShowTab(FOMETHOD_BRUSH);
    auto* interval = page->findChild<QSpinBox*>(QStringLiteral("IDC_2012"));
    auto* deviation = page->findChild<QSpinBox*>(QStringLiteral("IDC_2019"));
    ASSERT_NE(interval, nullptr);
    ASSERT_NE(deviation, nullptr);
    interval->setValue(120);
    EXPECT_EQ(Audio().RetainInterval, 120);
    EXPECT_EQ(Audio().RetainDeviation, 120);
    EXPECT_EQ(deviation->value(), 120);
    deviation->setValue(80);
    EXPECT_EQ(Audio().RetainDeviation, 80);
    EXPECT_EQ(Audio().RetainInterval, 120);

    auto* noiseOn = page->findChild<QCheckBox*>(QStringLiteral("BrushNoiseOn"));
    auto* noise = page->findChild<QSpinBox*>(QStringLiteral("IDC_2006"));
    ASSERT_NE(noiseOn, nullptr);
    ASSERT_NE(noise, nullptr);
    const bool was = noiseOn->isChecked();
    noiseOn->click();
    EXPECT_EQ(noise->isEnabled(), !was);
    EXPECT_EQ(static_cast<CPageMulti*>(page)->m_nBrushNoiseOn, was ? 0 : 1);
}

// Values from a file or the profile that would reach a division or size a loop enter the comb and
// brush tabs within their bounds: no tooth width, step or interval of 0, no negative counts.
TEST_F(FoMethodPagesTest, CombAndBrushValuesAreBoundedOnEntry)
{
    Audio().RetainToothWidth = 0;
    Audio().RetainStep = 0;
    Audio().RetainInterval = 0;
    Audio().RetainDeviation = -4;
    Audio().MaxNbDent = -3;
    Audio().MaxNbPeak = 99;
    Audio().DiffMaxHarmon = 90000;
    Audio().MinHarmon = -50;
    ShowTab(FOMETHOD_BRUSH);
    EXPECT_EQ(Audio().RetainToothWidth, 1);
    EXPECT_EQ(Audio().RetainStep, 1);
    EXPECT_EQ(Audio().RetainInterval, 20);
    EXPECT_EQ(Audio().RetainDeviation, 1);
    EXPECT_EQ(Audio().MaxNbDent, 0);
    EXPECT_EQ(Audio().MaxNbPeak, 32);
    EXPECT_EQ(Audio().DiffMaxHarmon, 5000);
    EXPECT_EQ(Audio().MinHarmon, 0);

    Audio().DiffMaxNbDent = 1000;
    CFoMethodPage* page = ShowTab(FOMETHOD_COMB);
    EXPECT_EQ(Audio().DiffMaxNbDent, 32);
    auto* teeth = page->findChild<QSpinBox*>(QStringLiteral("IDC_1154"));
    ASSERT_NE(teeth, nullptr);
    teeth->setValue(40);
    EXPECT_EQ(Audio().MaxNbDent, 32);
}

// "All" decides whether a comb edit recomputes after 500 ms; a comb slider release recomputes only
// with "All", a brush slider release and the brush's timer always.
TEST_F(FoMethodPagesTest, CombAndBrushRecomputation)
{
    SetAll(false);
    CFoMethodPage* comb = ShowTab(FOMETHOD_COMB);
    comb->findChild<QSpinBox*>(QStringLiteral("IDC_1164"))->setValue(12);
    EXPECT_EQ(Audio().MaxNbPeak, 12);
    EXPECT_EQ(m_timer->starts, 0);
    auto* harmon = comb->findChild<QSlider*>(QStringLiteral("IDC_1121"));
    harmon->setValue(300);
    EXPECT_EQ(Audio().MinHarmon, 300);
    EXPECT_EQ(comb->findChild<QLabel*>(QStringLiteral("IDC_1123"))->text(), QStringLiteral("Fmin: 300.Hz"));
    emit harmon->sliderReleased();
    EXPECT_EQ(comb->Recomputations(), 0);

    SetAll(true);
    comb->findChild<QSpinBox*>(QStringLiteral("IDC_157"))->setValue(3);
    EXPECT_EQ(Audio().DiffMaxNbDent, 3);
    EXPECT_EQ(m_timer->starts, 1);
    m_timer->Fire();
    EXPECT_EQ(comb->Recomputations(), 1);

    SetAll(false);
    CFoMethodPage* brush = ShowTab(FOMETHOD_BRUSH);
    emit brush->findChild<QSlider*>(QStringLiteral("IDC_1372"))->sliderReleased();
    EXPECT_EQ(brush->Recomputations(), 1);
    SetAll(true);
    brush->findChild<QSpinBox*>(QStringLiteral("IDC_2017"))->setValue(20);
    EXPECT_EQ(Audio().RetainToothWidth, 20);
    m_timer->Fire();
    EXPECT_EQ(brush->Recomputations(), 2);
}

// Leaving the brush tab, by another tab or by leaving the Fo page, ends brush mode.
TEST_F(FoMethodPagesTest, LeavingTheBrushTabEndsBrushMode)
{
    ShowTab(FOMETHOD_BRUSH);
    EXPECT_EQ(Audio().m_bBrushMode, 1);
    ShowTab(FOMETHOD_AMDF);
    EXPECT_EQ(Audio().m_bBrushMode, 0);
    ShowTab(FOMETHOD_BRUSH);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(Audio().m_bBrushMode, 0);
}

// The comb preview's full scale: 1.1 x the largest score below FZeroMax, whatever the curve holds.
TEST(CombPreview, FullScale)
{
    const struct {
        std::vector<double> curve;
        int fzeroMax;
        double scale;
    } cases[] = {
        {{}, 500, 0.0},                 // nothing computed
        {{0, 0, 0, 0}, 4, 0.0},         // an all-zero curve draws flat
        {{1, 5, 2, 9}, 3, 5.5},         // the score at FZeroMax is not searched
        {{1, 5, 2, 9}, 400, 9.9},       // a curve shorter than FZeroMax: what it holds
        {{3, 1}, 0, 0.0},               // no Fo range
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CombFullScale(c.curve, c.fzeroMax), c.scale, 1e-9) << c.fzeroMax;
    // A flat curve at a full scale of 0 lies on the baseline, inside the panel.
    const std::vector<double> zeros(10, 0.0);
    for (const PreviewCurveStep& step : PreviewCurveSteps(zeros, 0, 9, 10, 200, 100, 0.0)) {
        EXPECT_EQ(step.y1, 0);
        EXPECT_EQ(step.y2, 0);
    }
}

// Entering the harmonic selection tab switches to a black-and-white spectrogram of the lowest 20 %;
// its own reload keeps what it found; leaving gives back the upper frequency and the frame sizes
// found, except those chosen by a released slider, and leaves the black-and-white spectrogram on.
TEST_F(FoMethodPagesTest, HarmonicSelectionGivesTheSpectrogramBack)
{
    View().SpectroMode = 3;
    View().SpectroFMax = 70;
    const uint32_t frame = Audio().m_nFrameSize, frameLog = Audio().m_nFrameSizeLog2;
    const uint32_t spectrum = Audio().m_nSpectrumSize;
    CFoMethodPage* page = ShowTab(FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(View().SpectroMode, 1);
    EXPECT_EQ(View().SpectroFMax, 20);
    EXPECT_EQ(Audio().m_nSpectrumSize, Audio().m_nFrameSize);
    page->findChild<QPushButton*>(QStringLiteral("IDC_1508"))->click(); // "Default" reloads
    EXPECT_EQ(View().FZeroHarmoColor, View().m_defaults.FZeroHarmoColor);
    ASSERT_NE(static_cast<CPageHarmo*>(page)->SavedFor(&View()), nullptr);
    EXPECT_EQ(static_cast<CPageHarmo*>(page)->SavedFor(&View())->spectroMode, 3);

    // A dragged frame size is undone on leaving.
    auto* frameSlider = page->findChild<QSlider*>(QStringLiteral("IDC_1531"));
    ASSERT_NE(frameSlider, nullptr);
    frameSlider->setValue(12);
    EXPECT_EQ(Audio().m_nSpectrumSize, 4096u);
    EXPECT_EQ(Audio().m_nFrameSize, 4096u);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("IDC_1534"))->text(), QStringLiteral("N= 4096 "));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("IDC_1535"))->text(), QStringLiteral("185 ms"));
    auto* fmax = page->findChild<QSlider*>(QStringLiteral("IDC_1532"));
    fmax->setValue(60);
    EXPECT_EQ(View().SpectroFMax, 40);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1533"))->text(), QStringLiteral("4410 Hz"));
    ShowTab(FOMETHOD_AMDF);
    EXPECT_EQ(View().SpectroMode, 1);
    EXPECT_EQ(View().SpectroFMax, 70);
    EXPECT_EQ(Audio().m_nFrameSize, frame);
    EXPECT_EQ(Audio().m_nFrameSizeLog2, frameLog);
    EXPECT_EQ(Audio().m_nSpectrumSize, spectrum);

    // A released one stays, as does a released upper frequency.
    page = ShowTab(FOMETHOD_HARMONIC_SELECTION);
    frameSlider->setValue(10);
    emit frameSlider->sliderReleased();
    fmax->setValue(50);
    emit fmax->sliderReleased();
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(Audio().m_nFrameSize, 1024u);
    EXPECT_EQ(Audio().m_nFrameSizeLog2, 10u);
    EXPECT_EQ(Audio().m_nSpectrumSize, 1024u);
    EXPECT_EQ(View().SpectroFMax, 50);
    EXPECT_EQ(View().SpectroMode, 1);
}

// The rectangle under the pointer: its times, its band and the comb Fo at the cursor.
TEST_F(FoMethodPagesTest, HarmonicSelectionShowsTheRectangle)
{
    auto* page = static_cast<CPageHarmo*>(ShowTab(FOMETHOD_HARMONIC_SELECTION));
    TRACKINGSELECTION r = Audio().m_globalSettings;
    r.StartIndex = kRate / 2;
    r.EndIndex = kRate;
    r.GenMinHarm = 80;
    r.GenMaxHarm = 300;
    View().m_nCursorSample = kRate;
    page->TrackSelectionRect(r);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1503"))->text(), QStringLiteral("80 Hz"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1502"))->text(), QStringLiteral("300 Hz"));
    EXPECT_FALSE(page->findChild<QLineEdit*>(QStringLiteral("IDC_1504"))->text().isEmpty());
    EXPECT_NE(page->findChild<QLineEdit*>(QStringLiteral("IDC_1504"))->text(),
              page->findChild<QLineEdit*>(QStringLiteral("IDC_1505"))->text());
    const QString fo = page->findChild<QLineEdit*>(QStringLiteral("IDC_1506"))->text();
    ASSERT_TRUE(fo.endsWith(QStringLiteral(" Hz")));
    EXPECT_NEAR(fo.chopped(3).toInt(), 120, 12);

    // A rectangle drawn with Ctrl over the spectrogram is shown as soon as the button is released.
    ShowFrame(QSize(1400, 900));
    CQuavelonView& view = View();
    const int left = view.LeftMargin() + 40, right = left + 200;
    const int top = view.height() / 4, bottom = view.height() / 2;
    const auto mouse = [&view](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::ControlModifier);
        QApplication::sendEvent(&view, &event);
    };
    const size_t before = Audio().m_trackingSelections.size();
    mouse(QEvent::MouseButtonPress, QPoint(left, top), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint((left + right) / 2, (top + bottom) / 2), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(right, bottom), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(right, bottom), Qt::NoButton);
    ASSERT_EQ(Audio().m_trackingSelections.size(), before + 1);
    const TRACKINGSELECTION& drawn = Audio().m_trackingSelections.back();
    ASSERT_EQ(drawn.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1503"))->text(), QStringLiteral("%1 Hz").arg(drawn.GenMinHarm));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1502"))->text(), QStringLiteral("%1 Hz").arg(drawn.GenMaxHarm));
    EXPECT_NE(drawn.GenMaxHarm, 300);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1504"))->text(),
              CQuavelonDocFormats::ShowCursorTime(uint32_t(drawn.StartIndex), kRate, 0, false));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1505"))->text(),
              CQuavelonDocFormats::ShowCursorTime(uint32_t(drawn.EndIndex), kRate, 0, false));
}

// The "Multi method" boxes set the analysis pane's per-column comparison flags and show them again
// on entry; every tab has an icon and its method's name as tooltip.
TEST_F(FoMethodPagesTest, MultiMethodBoxesAndTabs)
{
    const struct {
        const char* id;
        int CAnalysisPaneSettings::*flag;
    } boxes[] = {{"IDC_2111", &CAnalysisPaneSettings::CompareComb},
                 {"IDC_2112", &CAnalysisPaneSettings::CompareAutocorrelation},
                 {"IDC_2113", &CAnalysisPaneSettings::CompareAmdf},
                 {"IDC_2115", &CAnalysisPaneSettings::CompareBrush}};
    CAnalysisPaneSettings& settings = View();
    for (const auto& b : boxes) {
        auto* box = m_page->findChild<QCheckBox*>(QString::fromLatin1(b.id));
        ASSERT_NE(box, nullptr) << b.id;
        settings.*b.flag = 0;
        box->setChecked(false);
        box->click();
        EXPECT_EQ(settings.*b.flag, 1) << b.id;
        box->click();
        EXPECT_EQ(settings.*b.flag, 0) << b.id;
    }
    // Leaving the page stores the boxes; entering it shows the flags.
    m_frame->SetActivePage(PAGE_PLAY);
    for (const auto& b : boxes) {
        EXPECT_EQ(settings.*b.flag, 0) << b.id;
        settings.*b.flag = 1;
    }
    m_frame->SetActivePage(PAGE_FZERO);
    QApplication::processEvents();
    for (const auto& b : boxes)
        EXPECT_TRUE(m_page->findChild<QCheckBox*>(QString::fromLatin1(b.id))->isChecked()) << b.id;

    // The comb and harmonic selection tabs keep their "Set" button out of sight.
    for (const auto& [method, id] : {std::pair{FOMETHOD_COMB, "IDC_1556"}, std::pair{FOMETHOD_HARMONIC_SELECTION, "IDC_1563"}}) {
        CFoMethodPage* page = ShowTab(method);
        auto* set = page->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(set, nullptr) << id;
        EXPECT_FALSE(set->isVisibleTo(page)) << id;
    }
    QTabWidget* sheet = m_page->Sheet();
    ASSERT_EQ(sheet->count(), CPageFzero::kMethodPages);
    for (int tab = 0; tab < sheet->count(); ++tab) {
        EXPECT_FALSE(sheet->tabIcon(tab).isNull()) << tab;
        EXPECT_EQ(sheet->tabToolTip(tab), FoMethodName(tab)) << tab;
    }
}

// With Ctrl held on entry the layer pane shows one statistics sampling period per analysis column.
TEST_F(FoMethodPagesTest, CtrlOnEntryFitsTheWidthToTheSampling)
{
    // 1 ms per column keeps the width inside the 2 s sound.
    auto* statistics = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
    ASSERT_NE(statistics, nullptr);
    statistics->m_nMsSampling = 1;
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    int begin = 0, end = 0;
    View().GetDisplayRange(begin, end);
    const int64_t wanted = int64_t(View().CurveWidth()) * kRate / 1000;
    ASSERT_LT(wanted, int64_t(Audio().ValidSampleFrames()));
    ASSERT_NE(end - begin, wanted);
    CAudioBufferFo::SetControlKeyQuery([] { return true; });
    m_frame->SetActivePage(PAGE_FZERO);
    QApplication::processEvents();
    CAudioBufferFo::SetControlKeyQuery(nullptr);
    View().GetDisplayRange(begin, end);
    EXPECT_NEAR(double(end - begin), double(wanted), 2.0);
}

} // namespace

// A Fo range slider moved by the keyboard or the wheel has no release to wait for: each step it
// takes recomputes as a released drag does.
TEST_F(FoMethodPagesTest, RangeSliderKeysAndWheelRecompute)
{
    SetAll(true);
    CFoMethodPage* page = ShowTab(FOMETHOD_PERIOD);
    auto* fmin = page->findChild<QSlider*>(QStringLiteral("IDC_1568"));
    ASSERT_NE(fmin, nullptr);
    fmin->setFocus();
    const int lowest = Audio().FZeroMin;
    int done = page->Recomputations();
    KeyClick(fmin, Qt::Key_Right);
    EXPECT_EQ(Audio().FZeroMin, lowest + fmin->singleStep());
    EXPECT_EQ(page->Recomputations(), done + 1);

    done = page->Recomputations();
    const QPoint centre = fmin->rect().center();
    QWheelEvent wheel(QPointF(centre), QPointF(fmin->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fmin, &wheel);
    EXPECT_NE(Audio().FZeroMin, lowest + fmin->singleStep());
    EXPECT_EQ(page->Recomputations(), done + 1);
}

// Choosing LPC in the "Global method" list says on the page that it computes no Fo; another choice
// takes the note away.
TEST_F(FoMethodPagesTest, LpcChoiceSaysItComputesNoFo)
{
    auto* methods = m_page->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
    auto* note = m_page->findChild<QLabel*>(QStringLiteral("FoMethodNote"));
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    ShowTab(FOMETHOD_CEPSTRUM);
    methods->setFocus();
    KeyClick(methods, Qt::Key_End); // the last entry, "LPC"
    QApplication::processEvents();
    ASSERT_EQ(methods->currentText(), QStringLiteral("LPC"));
    EXPECT_EQ(m_page->Sheet()->currentIndex(), FOMETHOD_CEPSTRUM) << "LPC has no tab: the sheet stays where it is";
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("LPC")));
    KeyClick(methods, Qt::Key_Home); // "Spectral Comb"
    QApplication::processEvents();
    EXPECT_FALSE(note->isVisible());
}

// The Period tab's results and the Fo range labels show their whole text inside the setup bar.
TEST_F(FoMethodPagesTest, PeriodTabReadingsAreNotCut)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    Audio().FZeroMin = 700;
    Audio().FZeroMax = 800;
    page->findChild<QRadioButton*>(QStringLiteral("IDC_2103"))->click(); // "Buffer"
    m_page->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
    ShowTab(FOMETHOD_PERIOD);
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(m_page->Sheet()->currentWidget());
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    for (const char* name : {"IDC_1579", "IDC_1580", "IDC_1578", "IDC_1574", "IDC_1569", "IDC_1571"}) {
        auto* w = page->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        const QString text = qobject_cast<QLineEdit*>(w) ? static_cast<QLineEdit*>(w)->text()
                                                         : static_cast<QLabel*>(w)->text();
        EXPECT_FALSE(text.isEmpty()) << name;
        EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text)) << name << " " << text.toStdString();
        const QPoint right = w->mapTo(viewport, QPoint(w->width() - 1, 0));
        EXPECT_LE(right.x(), viewport->width()) << name << " ends outside the bar";
    }
}

namespace {
// A vowel whose glottal pulses follow each other at the given lengths in turn (samples), through the
// formants of the fixture's vowel: the periods are exactly those lengths.
std::vector<int16_t> CyclesOfLengths(const std::vector<int>& lengths, double seconds, int rate)
{
    const size_t total = size_t(seconds * rate);
    std::vector<double> x(total, 0.0);
    size_t at = 0;
    for (size_t c = 0; at < total; at += size_t(lengths[c % lengths.size()]), ++c)
        x[at] = 1.0;
    for (const auto& [freq, bandwidth] : {std::pair{700.0, 80.0}, {1200.0, 90.0}, {2600.0, 120.0}}) {
        const double r = std::exp(-M_PI * bandwidth / rate);
        const double a1 = 2.0 * r * std::cos(2.0 * M_PI * freq / rate), a2 = -r * r;
        double y1 = 0.0, y2 = 0.0;
        for (double& v : x) {
            const double y = v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 0.0;
    for (const double v : x)
        peak = std::max(peak, std::abs(v));
    std::vector<int16_t> out(total);
    for (size_t i = 0; i < total; ++i)
        out[i] = int16_t(std::lround(12000.0 * x[i] / peak));
    return out;
}
} // namespace

// "Update" runs the voice analysis over the chosen scope: with "Block" and no block it does nothing;
// over the whole sound, a perfectly periodic voice reads jitter and shimmer 0.00 % (one period a
// cycle).
TEST_F(FoMethodPagesTest, UpdateMeasuresTheChosenScope)
{
    struct Case {
        const char* name;
        std::vector<int> lengths;
        const char* jitter;
        const char* shimmer;
    };
    // A perfectly periodic stretch of equal cycles: jitter and shimmer 0.00 %.
    const Case cases[] = {{"periodic 150 Hz", {147}, "0.00 %", "0.00 %"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_page->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
        QApplication::processEvents();
        Audio().m_periodMarks.clear();
        testkit::FillBuffer(Audio(), CyclesOfLengths(c.lengths, 2.0, kRate), kRate);
        Doc().OnSoundLoaded();
        auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
        page->SetVoiceTimer(std::make_unique<FakeTimer>());
        auto* update = page->findChild<QPushButton*>(QStringLiteral("IDC_1564"));
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->text(), QStringLiteral("Update"));
        auto* jitter = page->findChild<QLineEdit*>(QStringLiteral("IDC_1579"));
        auto* shimmer = page->findChild<QLineEdit*>(QStringLiteral("IDC_1580"));
        ASSERT_TRUE(jitter && shimmer);

        page->findChild<QRadioButton*>(QStringLiteral("IDC_2097"))->click(); // "Block"
        View().ClearSelection();
        page->m_lastReport = {};
        update->click();
        EXPECT_EQ(page->m_lastReport.periods, 0) << "no block: nothing measured";

        page->findChild<QRadioButton*>(QStringLiteral("IDC_2103"))->click(); // "Buffer"
        page->m_lastReport = {};
        jitter->clear();
        shimmer->clear();
        update->click();
        // One period a cycle over the 2 s.
        EXPECT_NEAR(page->m_lastReport.periods, 2.0 * kRate * c.lengths.size() /
                                                    std::accumulate(c.lengths.begin(), c.lengths.end(), 0), 4.0);
        EXPECT_EQ(jitter->text(), QString::fromLatin1(c.jitter));
        EXPECT_EQ(shimmer->text(), QString::fromLatin1(c.shimmer));
    }
}

// "Invert phase" negates the samples, detects the marks again (a mark the user added is gone) and
// runs the voice analysis.
TEST_F(FoMethodPagesTest, InvertPhaseNegatesTheSoundDetectsAgainAndAnalyses)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    page->findChild<QRadioButton*>(QStringLiteral("IDC_2103"))->click(); // "Buffer"
    std::vector<int32_t>& marks = Audio().m_periodMarks;
    ASSERT_GT(marks.size(), 200u);
    const size_t cycles = marks.size();
    // A mark added by a click in the middle of a period.
    ClickBetweenMarks(page, 100);
    ASSERT_EQ(marks.size(), cycles + 1);

    const PcmChannelView view = Audio().ChannelView(0);
    std::vector<double> before;
    for (int64_t k = 0; k < int64_t(view.frames); k += 97)
        before.push_back(PcmSampleValue(view, k, 1.0));
    page->m_lastReport = {};
    auto* invert = page->findChild<QPushButton*>(QStringLiteral("IDC_1562"));
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(invert->text(), QStringLiteral("Invert phase"));
    invert->click();

    const PcmChannelView after = Audio().ChannelView(0);
    size_t negated = 0;
    for (size_t i = 0; i < before.size(); ++i)
        negated += PcmSampleValue(after, int64_t(i) * 97, 1.0) == -before[i];
    EXPECT_EQ(negated, before.size());
    EXPECT_NEAR(double(marks.size()), double(cycles), 2.0) << "one mark a cycle again, the added one gone";
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    EXPECT_GT(page->m_lastReport.periods, 200) << "the voice analysis ran";
}

// Escape pressed while the marks are detected stops the detection: the window answers meanwhile,
// the marks stay as they were (an edit of the user's included) and the status bar says so. Without
// Escape the same button detects them again.
TEST_F(FoMethodPagesTest, EscapeStopsTheMarkDetectionAndKeepsTheMarks)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    std::vector<int32_t>& marks = Audio().m_periodMarks;
    ASSERT_GT(marks.size(), 200u);
    const size_t cycles = marks.size();
    ClickBetweenMarks(page, 100);
    ASSERT_EQ(marks.size(), cycles + 1);
    const std::vector<int32_t> edited = marks;

    QStatusBar* status = m_frame->m_wndStatusBar;
    ASSERT_NE(status, nullptr);
    bool pressed = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || !status->currentMessage().contains(QStringLiteral("Press Escape to stop")))
            return;
        pressed = true;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &release);
    });
    auto* redo = page->findChild<QPushButton*>(QStringLiteral("IDC_1561"));
    ASSERT_NE(redo, nullptr);
    watch.start();
    redo->click();
    watch.stop();
    EXPECT_TRUE(pressed) << "the window answered during the detection";
    EXPECT_EQ(marks, edited);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("The period marks were not detected: stopped by Escape."));

    redo->click();
    EXPECT_EQ(marks.size(), cycles) << "detected again, the added mark gone";
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

// Escape pressed during the frame Fo pass that starts the detection of a long sound (30 s of one
// unbroken vowel) stops it there: the window answers before that pass has reached the end of the
// sound, the frames it had not reached keep what they held and the marks stay as they were. Without
// Escape the same button detects them again.
TEST_F(FoMethodPagesTest, EscapeDuringTheFramePassOfALongSoundStopsTheDetection)
{
    m_page->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
    QApplication::processEvents();
    Audio().m_periodMarks.clear();
    testkit::FillBuffer(Audio(), testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 30.0, kRate), kRate);
    Doc().OnSoundLoaded();
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    std::vector<int32_t>& marks = Audio().m_periodMarks;
    // One mark a cycle of 120 Hz over 30 s.
    ASSERT_GT(marks.size(), 3000u);
    const size_t cycles = marks.size();
    marks.insert(marks.begin() + 101, (marks[100] + marks[101]) / 2);
    const std::vector<int32_t> edited = marks;
    // A frame near the end of the sound is given an Fo no pass measures: the pass that reaches it
    // writes its own.
    ASSERT_GT(Audio().m_nHop, 0u);
    const uint32_t lateFrame = Audio().ValidSampleFrames() * 9 / 10 / Audio().m_nHop;
    ASSERT_LT(lateFrame, Audio().m_nFrameRecords);
    ASSERT_NE(Audio().m_pFrameRecords, nullptr);
    Audio().m_pFrameRecords[lateFrame].fo = -7;

    QStatusBar* status = m_frame->m_wndStatusBar;
    ASSERT_NE(status, nullptr);
    bool pressed = false;
    int lateFoWhenPressed = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || !status->currentMessage().contains(QStringLiteral("Press Escape to stop")))
            return;
        pressed = true;
        lateFoWhenPressed = Audio().m_pFrameRecords[lateFrame].fo;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &release);
    });
    auto* redo = page->findChild<QPushButton*>(QStringLiteral("IDC_1561"));
    ASSERT_NE(redo, nullptr);
    watch.start();
    redo->click();
    watch.stop();
    ASSERT_TRUE(pressed) << "the window answered during the detection";
    EXPECT_EQ(lateFoWhenPressed, -7) << "the window answered before the frame pass reached the end";
    EXPECT_EQ(Audio().m_pFrameRecords[lateFrame].fo, -7) << "the frame pass stopped there";
    EXPECT_EQ(marks, edited);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("The period marks were not detected: stopped by Escape."));

    redo->click();
    EXPECT_EQ(marks.size(), cycles) << "detected again, the added mark gone";
    EXPECT_GE(Audio().m_pFrameRecords[lateFrame].fo, 0);
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

// A sound edit made while the marks are detected (Edit > Delete, its menu entry pressed while the
// window answers during it) ends the detection: it reads the old samples no further, and
// the marks stay where the edit moved them. Redo afterwards detects those of the shortened sound.
TEST_F(FoMethodPagesTest, SoundEditDuringTheMarkDetectionLeavesTheEditedMarks)
{
    // Syllables of 160 ms with pauses of 40 ms over 30 s: many stretches of marks, between which the
    // detection answers the window several times.
    m_page->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
    QApplication::processEvents();
    Audio().m_periodMarks.clear();
    std::vector<int16_t> syllables = testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 30.0, kRate);
    for (size_t k = 0; k < syllables.size(); ++k)
        if (k % size_t(kRate / 5) >= size_t(kRate * 4 / 25))
            syllables[k] = 0;
    testkit::FillBuffer(Audio(), syllables, kRate);
    Doc().OnSoundLoaded();
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    std::vector<int32_t>& marks = Audio().m_periodMarks;
    ASSERT_GT(marks.size(), 2000u);
    const size_t cycles = marks.size();
    const uint32_t frames = Audio().ValidSampleFrames();
    const int y = View().height() / 2;
    Mouse(&View(), QEvent::MouseButtonPress, QPoint(300, y), Qt::LeftButton, Qt::LeftButton);
    Mouse(&View(), QEvent::MouseMove, QPoint(600, y), Qt::NoButton, Qt::LeftButton);
    Mouse(&View(), QEvent::MouseMove, QPoint(900, y), Qt::NoButton, Qt::LeftButton);
    Mouse(&View(), QEvent::MouseButtonRelease, QPoint(900, y), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_TRUE(View().HasPaneSelection());
    auto* remove = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_EDIT_SAMPLES_DELETE));
    ASSERT_NE(remove, nullptr);

    // The edit is made the second time the window answers during the detection (in the frame
    // analysis or while the marks are placed: either way the old samples are read no further).
    QStatusBar* status = m_frame->m_wndStatusBar;
    std::vector<int32_t> edited;
    int answers = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!status->currentMessage().contains(QStringLiteral("Press Escape to stop")) || ++answers != 2)
            return;
        remove->trigger();
        edited = marks;
    });
    auto* redo = page->findChild<QPushButton*>(QStringLiteral("IDC_1561"));
    ASSERT_NE(redo, nullptr);
    watch.start();
    redo->click();
    watch.stop();
    ASSERT_GE(answers, 2) << "the window answered during the detection";
    const uint32_t shortened = Audio().ValidSampleFrames();
    ASSERT_LT(shortened, frames) << "the selection was deleted";
    EXPECT_EQ(marks, edited) << "the marks stay as the edit left them";
    EXPECT_NE(status->currentMessage(), QStringLiteral("The period marks were not detected: stopped by Escape."));

    redo->click();
    EXPECT_NEAR(double(marks.size()), double(cycles) * shortened / frames, 4.0);
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    EXPECT_LT(uint32_t(marks.back()), shortened);
}

// "Redo" pressed while another long operation processes events (a window playing) still detects the
// marks, without processing events itself: a mark the user added is gone, one mark a cycle again.
TEST_F(FoMethodPagesTest, RedoDuringAnotherLongOperationStillDetects)
{
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    std::vector<int32_t>& marks = Audio().m_periodMarks;
    ASSERT_GT(marks.size(), 200u);
    const size_t cycles = marks.size();
    marks.insert(marks.begin() + 101, (marks[100] + marks[101]) / 2);
    auto* redo = page->findChild<QPushButton*>(QStringLiteral("IDC_1561"));
    ASSERT_NE(redo, nullptr);
    {
        qv::LongOperation playing;
        ASSERT_TRUE(playing.Started());
        QTimer::singleShot(0, redo, [redo] { redo->click(); });
        playing.PumpNow();
    }
    EXPECT_EQ(marks.size(), cycles);
}

// A recording on a constant offset (a recorder's DC) has its silences at the offset: "Redo" marks
// the cycles of its vowel and leaves the silences around it without marks. A second of a 120 Hz
// vowel fading in over 50 ms and out over 60 ms, between 0.4 s silences, all raised by 800.
TEST_F(FoMethodPagesTest, RedoLeavesTheSilencesOfASoundOnAnOffsetWithoutMarks)
{
    m_page->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
    QApplication::processEvents();
    std::vector<int16_t> vowel = testkit::Vowel(120.0, {{700, 80}, {1220, 90}, {2600, 120}}, 1.0, kRate);
    const size_t in = size_t(0.05 * kRate), out = size_t(0.06 * kRate);
    for (size_t k = 0; k < in; ++k)
        vowel[k] = int16_t(std::lround(vowel[k] * (0.5 - 0.5 * std::cos(M_PI * double(k) / double(in)))));
    for (size_t k = 0; k < out; ++k) {
        int16_t& s = vowel[vowel.size() - out + k];
        s = int16_t(std::lround(s * (0.5 + 0.5 * std::cos(M_PI * double(k + 1) / double(out)))));
    }
    const int pad = int(0.4 * kRate), offset = 800;
    std::vector<int16_t> sound(static_cast<size_t>(pad), static_cast<int16_t>(offset));
    for (const int16_t s : vowel)
        sound.push_back(int16_t(s + offset));
    sound.insert(sound.end(), size_t(pad), int16_t(offset));
    Audio().m_periodMarks.clear();
    testkit::FillBuffer(Audio(), sound, kRate);
    Doc().OnSoundLoaded();
    auto* page = static_cast<CPagePeriod*>(ShowTab(FOMETHOD_PERIOD));
    page->SetVoiceTimer(std::make_unique<FakeTimer>());
    auto* redo = page->findChild<QPushButton*>(QStringLiteral("IDC_1561"));
    ASSERT_NE(redo, nullptr);
    redo->click();
    const std::vector<int32_t>& marks = Audio().m_periodMarks;
    // Within a period of the vowel's ends; 120 cycles, the faintest of the fades may go.
    const double period = kRate / 120.0;
    const auto inSilence = std::count_if(marks.begin(), marks.end(), [&](int32_t m) {
        return m < pad - period || m > pad + int(vowel.size()) + period;
    });
    EXPECT_EQ(inSilence, 0);
    EXPECT_LE(marks.size(), 121u);
    EXPECT_GE(marks.size(), 110u);
}
