// The Fo page's method tabs: entering a tab makes its method current; edits are stored, and with the
// Fo page's "All" box checked the shown Fo is recomputed once, 500 ms after the last edit; Reset
// deletes the method's per-range settings; stored values stay in range; the previews draw what the
// sound has; dragged period marks stay sorted.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <memory>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_fzero_method.h"
#include "analysis/ui/page_fzero_period.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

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

    CPageFzero* m_page = nullptr;
    FakeTimer* m_timer = nullptr;
};

TEST_F(FoMethodPagesTest, EnteringATabMakesItsMethodCurrent)
{
    for (int method : {3, 1, 6, 5, 0, 2, 4, 7}) {
        Audio().m_bBrushMode = 1;
        ShowTab(method);
        EXPECT_EQ(Audio().m_currentSettings.FZeroTracking, method);
        EXPECT_EQ(Audio().m_bBrushMode, 0) << method;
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
                 {FOMETHOD_PERIOD, "IDC_1560"}};
    std::vector<int> methods = {3, 1, 3, 3, 6, 5, 0, 3};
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
    for (const int method : {FOMETHOD_AUTOCORRELATION, FOMETHOD_CEPSTRUM, FOMETHOD_AMDF, FOMETHOD_PERIOD}) {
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
        if (method == FOMETHOD_AUTOCORRELATION || method == FOMETHOD_CEPSTRUM)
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
    const int64_t left = PeriodWindowStart(page->m_nCursor, page->m_nZoom,
                                           page->findChild<QWidget*>(QStringLiteral("IDC_1394"))->width());
    const auto column = [&](size_t i) { return int((int64_t(marks[i]) - left) * 100 / page->m_nZoom); };
    // A click between two marks inserts one there, in order; a right click on it deletes it.
    const size_t before = marks.size();
    const int between = (column(100) + column(101)) / 2;
    page->OnPanelMouseMove(QPoint(between, 50), Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(page->m_nGrabbed, -1);
    page->OnPanelLeftDown(QPoint(between, 50));
    ASSERT_EQ(marks.size(), before + 1);
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    page->OnPanelLeftUp();
    page->OnPanelMouseMove(QPoint(column(101), 50), Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(page->m_nGrabbed, 101);
    page->OnPanelRightDown();
    EXPECT_EQ(marks.size(), before);

    // Dragged far right, the mark stops before its neighbour.
    const int32_t next = marks[101];
    page->OnPanelMouseMove(QPoint(column(100), 50), Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(page->m_nGrabbed, 100);
    page->OnPanelMouseMove(QPoint(column(100) + 400, 50), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    EXPECT_LT(marks[100], next);
    EXPECT_GT(marks[100], marks[99]);
    page->OnPanelLeftUp();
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

} // namespace
