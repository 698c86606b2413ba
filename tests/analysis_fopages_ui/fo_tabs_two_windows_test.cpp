// The Fo page's tabs with two windows and a sound opened into a window: the period marks belong to
// each window's sound (detected for every sound that has none, a user's edit never detected over),
// and the harmonic selection tab gives each window back the spectrogram it found.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "analysis/fo_preview.h"
#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_fzero_harmo.h"
#include "analysis/ui/page_fzero_method.h"
#include "analysis/ui/page_fzero_period.h"
#include "analysis/ui/page_grooming.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_view.h"
#include "display/ui/display_register.h"
#include "display/ui/pane_commands.h"
#include "layers/ui/layers_register.h"
#include "platform/message_box.h"
#include "tests/common/two_window_fixture.h"

namespace {

// Events as the window system delivers them to a widget.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPoint& at)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void MouseMove(QWidget* w, const QPoint& at) { SendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at); }
void MouseClick(QWidget* w, const QPoint& at)
{
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
}
void KeyClick(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class FoTabsTwoWindowsTest : public TwoWindowTest {
protected:
    // Shows the Fo page and clicks a method's tab in its sheet.
    CFoMethodPage* EnterFoTab(int method)
    {
        EXPECT_TRUE(m_frame->SetActivePage(PAGE_FZERO));
        Settle();
        auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
        if (!fo)
            return nullptr;
        fo->EnsureCreated();
        if (!fo->Sheet())
            return nullptr;
        QTabBar* bar = fo->Sheet()->tabBar();
        if (fo->Sheet()->currentIndex() != method) {
            const QRect tab = bar->tabRect(method);
            if (bar->rect().contains(tab.center()))
                MouseClick(bar, tab.center());
            else
                bar->setCurrentIndex(method); // scrolled out of the bar: what its arrow and a click do
            Settle();
        }
        EXPECT_EQ(fo->Sheet()->currentIndex(), method);
        return fo->MethodPage(method);
    }

    void LeaveFoPage()
    {
        EXPECT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
        Settle();
    }

    static CQuavelonView& ViewOf(CSplitFrame* frame) { return *frame->GetAnalysisView(); }

    // The Grooming page's "Brush" pressed with the mouse (the page's tools shown first when folded).
    void PressGroomingBrush()
    {
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
        Settle();
        auto* grooming = m_frame->GetPageAs<CPageGrooming>(PAGE_GROOMING);
        ASSERT_NE(grooming, nullptr);
        auto* brush = grooming->findChild<QPushButton*>(QStringLiteral("IDC_1328"));
        ASSERT_NE(brush, nullptr);
        if (!brush->isVisible())
            grooming->findChild<QToolButton*>(QStringLiteral("IDC_2600"))->click();
        ASSERT_TRUE(brush->isVisible());
        MouseClick(brush, brush->rect().center());
        Settle();
    }
};

TEST_F(FoTabsTwoWindowsTest, EachSoundGetsItsOwnPeriodMarks)
{
    Activate(m_first);
    auto* page = static_cast<CPagePeriod*>(EnterFoTab(FOMETHOD_PERIOD));
    ASSERT_NE(page, nullptr);
    std::vector<int32_t>& marksA = DocOf(m_first).m_audio.m_periodMarks;
    // 1.5 s at 180 Hz.
    ASSERT_GT(marksA.size(), 200u);

    // A click in the panel between two marks adds one there.
    auto* panel = page->findChild<QWidget*>(QStringLiteral("IDC_1394"));
    ASSERT_NE(panel, nullptr);
    const size_t edited = marksA.size() + 1;
    ASSERT_GT(page->m_nZoom, 0);
    const int64_t left = PeriodWindowStart(page->m_nCursor, page->m_nZoom, panel->width());
    const auto column = [&](size_t i) { return int((int64_t(marksA[i]) - left) * 100 / page->m_nZoom); };
    size_t k = 0;
    while (k + 1 < marksA.size() && column(k) < 10)
        ++k;
    ASSERT_LT(column(k + 1), panel->width());
    const int x = (column(k) + column(k + 1)) / 2;
    MouseMove(panel, QPoint(x, panel->height() / 2));
    ASSERT_EQ(page->m_nGrabbed, -1);
    MouseClick(panel, QPoint(x, panel->height() / 2));
    Settle();
    ASSERT_EQ(marksA.size(), edited);

    // The second window's sound has marks of its own as soon as it is in front (2 s at 240 Hz).
    Activate(m_second);
    EXPECT_GT(DocOf(m_second).m_audio.m_periodMarks.size(), 400u);
    // Back in the first window, its edited marks are still those shown.
    Activate(m_first);
    EXPECT_EQ(DocOf(m_first).m_audio.m_periodMarks.size(), edited);

    // A sound opened into the first window (1 s at 300 Hz) with File > Open gets its marks at once,
    // before the tab is entered again; entered again, the tab keeps them, and the voice analysis
    // measures it.
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    EXPECT_GT(DocOf(m_first).m_audio.m_periodMarks.size(), 250u);
    EXPECT_LT(DocOf(m_first).m_audio.m_periodMarks.size(), 350u);
    LeaveFoPage();
    page = static_cast<CPagePeriod*>(EnterFoTab(FOMETHOD_PERIOD));
    ASSERT_NE(page, nullptr);
    const std::vector<int32_t>& marksC = DocOf(m_first).m_audio.m_periodMarks;
    EXPECT_GT(marksC.size(), 250u);
    EXPECT_LT(marksC.size(), 350u);
    page->findChild<QRadioButton*>(QStringLiteral("IDC_2103"))->click(); // "Buffer"
    Settle();
    EXPECT_GT(page->m_lastReport.periods, 250);
    EXPECT_NE(page->findChild<QLineEdit*>(QStringLiteral("IDC_1578"))->text(), QStringLiteral("--"));
}

// The window closed while its sound's marks are detected (its close button pressed while the
// detection answers the window between stretches of voicing): the detection ends without touching
// the closed sound, the other window's marks stay, and the tab detects that window's marks.
TEST_F(FoTabsTwoWindowsTest, WindowClosedDuringTheMarkDetection)
{
    // Syllables of 160 ms with pauses of 40 ms over 30 s: many stretches of marks.
    std::vector<int16_t> syllables = testkit::Sine(150.0, 30.0, 22050);
    for (size_t k = 0; k < syllables.size(); ++k)
        if (k % size_t(22050 / 5) >= size_t(22050 * 4 / 25))
            syllables[k] = 0;
    const QString path = QDir(m_dir).filePath(QStringLiteral("syllables.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), syllables, 22050));
    Activate(m_first);
    OpenByMenu(path);
    auto* page = static_cast<CPagePeriod*>(EnterFoTab(FOMETHOD_PERIOD));
    ASSERT_NE(page, nullptr);
    ASSERT_GT(DocOf(m_first).m_audio.m_periodMarks.size(), 2000u);
    Activate(m_second);
    const std::vector<int32_t> marksB = DocOf(m_second).m_audio.m_periodMarks;
    ASSERT_GT(marksB.size(), 400u);
    Activate(m_first);

    QStatusBar* status = m_frame->m_wndStatusBar;
    ASSERT_NE(status, nullptr);
    DocOf(m_first).SetModifiedFlag(FALSE);
    QPointer<CSplitFrame> closing = m_first;
    int answers = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!closing || !status->currentMessage().contains(QStringLiteral("Press Escape to stop")) || ++answers != 2)
            return;
        closing->close();
    });
    auto* redo = page->findChild<QPushButton*>(QStringLiteral("IDC_1561"));
    ASSERT_NE(redo, nullptr);
    watch.start();
    redo->click();
    watch.stop();
    ASSERT_GE(answers, 2) << "the window answered during the detection";
    Settle();
    ASSERT_TRUE(closing.isNull());
    m_first = nullptr;

    Activate(m_second);
    EXPECT_EQ(DocOf(m_second).m_audio.m_periodMarks, marksB);
    DocOf(m_second).m_audio.m_periodMarks.resize(1);
    redo->click();
    Settle();
    // 2 s at 240 Hz.
    EXPECT_NEAR(double(DocOf(m_second).m_audio.m_periodMarks.size()), 480.0, 5.0);
}

// Marks a document brought with it (as a data file's are) stay as they are when the tab is entered;
// "Redo" detects them again.
TEST_F(FoTabsTwoWindowsTest, MarksTheDocumentBroughtAreKept)
{
    Activate(m_first);
    std::vector<int32_t>& marks = DocOf(m_first).m_audio.m_periodMarks;
    const std::vector<int32_t> brought = {1000, 1122, 1245, 1367};
    marks = brought;
    DocOf(m_first).m_audio.m_nPeriodMarks = uint32_t(brought.size());
    auto* page = static_cast<CPagePeriod*>(EnterFoTab(FOMETHOD_PERIOD));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(marks, brought);
    page->findChild<QPushButton*>(QStringLiteral("IDC_1561"))->click(); // "Redo"
    EXPECT_GT(marks.size(), 200u);
}

TEST_F(FoTabsTwoWindowsTest, HarmonicSelectionGivesEachWindowItsSpectrogramBack)
{
    CQuavelonView& viewA = ViewOf(m_first);
    CQuavelonView& viewB = ViewOf(m_second);
    viewA.SpectroMode = 3;
    viewA.SpectroFMax = 70;
    viewB.SpectroMode = 2;
    viewB.SpectroFMax = 45;
    CAudioBuffer& b = DocOf(m_second).m_audio;
    b.m_nFrameSizeLog2 = 10;
    b.m_nFrameSize = 1024;
    b.m_nSpectrumSizeLog2 = 7;
    b.m_nSpectrumSize = 128;
    const uint32_t frameA = DocOf(m_first).m_audio.m_nFrameSize;

    Activate(m_first);
    ASSERT_NE(EnterFoTab(FOMETHOD_HARMONIC_SELECTION), nullptr);
    EXPECT_EQ(viewA.SpectroMode, 1);
    EXPECT_EQ(viewA.SpectroFMax, 20);

    // The tab stays shown when the other window comes to the front, and switches that window too.
    Activate(m_second);
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    EXPECT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(viewB.SpectroMode, 1);
    EXPECT_EQ(viewB.SpectroFMax, 20);

    // Leaving the page gives each window its upper frequency and frame sizes; both keep the
    // black-and-white spectrogram.
    LeaveFoPage();
    EXPECT_EQ(viewA.SpectroMode, 1);
    EXPECT_EQ(viewA.SpectroFMax, 70);
    EXPECT_EQ(viewB.SpectroMode, 1);
    EXPECT_EQ(viewB.SpectroFMax, 45);
    EXPECT_EQ(b.m_nFrameSize, 1024u);
    EXPECT_EQ(b.m_nFrameSizeLog2, 10u);
    EXPECT_EQ(b.m_nSpectrumSize, 128u);
    EXPECT_EQ(DocOf(m_first).m_audio.m_nFrameSize, frameA);
}

// The harmonic selection tab makes the harmonic selection the Fo method of the window in front: the
// window it is opened in, and each window brought to the front while it stays shown, which is switched
// to the black-and-white spectrogram at the same time. Leaving the tab does not give the method back.
TEST_F(FoTabsTwoWindowsTest, HarmonicSelectionSwitchesTheWindowInFront)
{
    CAudioBuffer& a = DocOf(m_first).m_audio;
    CAudioBuffer& b = DocOf(m_second).m_audio;
    Activate(m_second);
    ASSERT_NE(EnterFoTab(FOMETHOD_AMDF), nullptr);
    ASSERT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_AMDF);
    ASSERT_EQ(b.FZeroTracking, FOMETHOD_AMDF);
    LeaveFoPage();

    Activate(m_first);
    ASSERT_NE(EnterFoTab(FOMETHOD_HARMONIC_SELECTION), nullptr);
    EXPECT_EQ(a.m_currentSettings.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(a.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_AMDF) << "a window behind is not touched";

    // The second window in front while the tab is shown: it is set up as the first was, and the page
    // names its method.
    Activate(m_second);
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(ViewOf(m_second).SpectroMode, 1);
    EXPECT_EQ(ViewOf(m_second).SpectroFMax, 20);
    auto* name = fo->findChild<QLineEdit*>(QStringLiteral("IDC_1931"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), FoMethodName(FOMETHOD_HARMONIC_SELECTION));
    Activate(m_first);
    EXPECT_EQ(a.m_currentSettings.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    LeaveFoPage();
    EXPECT_EQ(a.m_currentSettings.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
}

// The tab opened in the first window, that window closed, the second brought to the front: the second
// gets the method and the spectrogram at once, the closed window is forgotten, and leaving the tab
// gives the second window back its upper frequency.
TEST_F(FoTabsTwoWindowsTest, HarmonicSelectionAfterItsWindowIsClosed)
{
    CAudioBuffer& b = DocOf(m_second).m_audio;
    CQuavelonView& viewB = ViewOf(m_second);
    viewB.SpectroMode = 2;
    viewB.SpectroFMax = 45;
    Activate(m_second);
    ASSERT_NE(EnterFoTab(FOMETHOD_AMDF), nullptr);
    LeaveFoPage();
    ASSERT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_AMDF);

    Activate(m_first);
    auto* harmo = static_cast<CPageHarmo*>(EnterFoTab(FOMETHOD_HARMONIC_SELECTION));
    ASSERT_NE(harmo, nullptr);
    ASSERT_EQ(harmo->SwitchedWindows(), 1);
    EXPECT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_AMDF);

    // The first window closed as its close button does.
    DocOf(m_first).SetModifiedFlag(FALSE);
    QPointer<CSplitFrame> closing = m_first;
    ASSERT_TRUE(m_first->close());
    Settle();
    ASSERT_TRUE(closing.isNull());
    m_first = nullptr;

    // The second window is the one in front now.
    Activate(m_second);
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_FZERO);
    ASSERT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.m_currentSettings.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(b.FZeroTracking, FOMETHOD_HARMONIC_SELECTION);
    EXPECT_EQ(viewB.SpectroMode, 1);
    EXPECT_EQ(viewB.SpectroFMax, 20);
    EXPECT_EQ(fo->findChild<QLineEdit*>(QStringLiteral("IDC_1931"))->text(),
              FoMethodName(FOMETHOD_HARMONIC_SELECTION));
    EXPECT_NE(harmo->SavedFor(&viewB), nullptr);
    EXPECT_EQ(harmo->SwitchedWindows(), 1) << "the closed window's entry is dropped";

    LeaveFoPage();
    EXPECT_EQ(viewB.SpectroFMax, 45);
    EXPECT_EQ(viewB.SpectroMode, 1);
    EXPECT_EQ(harmo->SwitchedWindows(), 0);
}

// The Grooming page's "Brush" lends the method of the window in front only. The other window, brought
// to the front on the brush tab and leaving it, keeps its own method; the first window gets its method
// back when the Fo page shows it again on another tab than the brush's.
TEST_F(FoTabsTwoWindowsTest, BrushLendsOnlyTheMethodOfTheWindowInFront)
{
    CQuavelonDoc& a = DocOf(m_first);
    CQuavelonDoc& b = DocOf(m_second);
    // The first window's method: AMDF, chosen in the list on its tab.
    Activate(m_first);
    EnterFoTab(FOMETHOD_AMDF);
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_NE(fo, nullptr);
    auto* methods = fo->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
    ASSERT_NE(methods, nullptr);
    methods->setFocus();
    KeyClick(methods, Qt::Key_Home);
    KeyClick(methods, Qt::Key_Down);
    Settle();
    ASSERT_EQ(a.m_audio.m_nGlobalMethod, FOMETHOD_AMDF);
    const int trackingA = a.m_audio.m_globalSettings.FZeroTracking;
    const int methodB = b.m_audio.m_nGlobalMethod;
    const int trackingB = b.m_audio.m_globalSettings.FZeroTracking;
    ASSERT_NE(methodB, FOMETHOD_BRUSH);

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
    Settle();
    auto* grooming = m_frame->GetPageAs<CPageGrooming>(PAGE_GROOMING);
    ASSERT_NE(grooming, nullptr);
    auto* brush = grooming->findChild<QPushButton*>(QStringLiteral("IDC_1328"));
    ASSERT_NE(brush, nullptr);
    if (!brush->isVisible())
        grooming->findChild<QToolButton*>(QStringLiteral("IDC_2600"))->click();
    ASSERT_TRUE(brush->isVisible());
    MouseClick(brush, brush->rect().center());
    Settle();
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_FZERO);
    ASSERT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_BRUSH);
    EXPECT_EQ(a.m_audio.m_nGlobalMethod, FOMETHOD_BRUSH);
    EXPECT_EQ(b.m_audio.m_nGlobalMethod, methodB);

    // The second window in front on the brush tab, which is then left: its method is its own.
    Activate(m_second);
    EXPECT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_BRUSH);
    EnterFoTab(FOMETHOD_COMB);
    EXPECT_EQ(b.m_audio.m_nGlobalMethod, methodB);
    EXPECT_EQ(b.m_audio.m_globalSettings.FZeroTracking, trackingB);
    EXPECT_EQ(a.m_audio.m_nGlobalMethod, FOMETHOD_BRUSH) << "the first window's brush was not left yet";

    // The first window in front again, on the comb's tab: its method comes back.
    Activate(m_first);
    EXPECT_EQ(a.m_audio.m_nGlobalMethod, FOMETHOD_AMDF);
    EXPECT_EQ(a.m_audio.m_globalSettings.FZeroTracking, trackingA);
    EXPECT_EQ(methods->currentText(), QStringLiteral("AMDF"));
    EXPECT_EQ(b.m_audio.m_nGlobalMethod, methodB);
}

// A macro recorded while Grooming > Brush takes the Fo page to its brush tab, and while every other
// Fo tab is entered, plays: each step a tab records is one the player knows. The steps of the tabs
// replay as nothing; the Play page's step after them still takes the sheet to the Play page.
TEST_F(FoTabsTwoWindowsTest, AMacroRecordedThroughTheFoTabsPlays)
{
    Activate(m_first);
    TriggerCommand(ID_MACRO_START);
    ASSERT_EQ(m_frame->m_bMacroRecording, 1);
    PressGroomingBrush();
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_NE(fo, nullptr);
    ASSERT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_BRUSH);
    for (int method = 0; method < fo->Sheet()->count(); ++method)
        EnterFoTab(method);
    LeaveFoPage();
    TriggerCommand(ID_MACRO_STOP);
    const QString macro = m_frame->m_macroText;
    for (int method = 0; method < fo->Sheet()->count(); ++method)
        EXPECT_TRUE(macro.contains(u'"' + fo->MethodPage(method)->PageKey() + QStringLiteral("\"+\"Select\""))) << method;

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
    Settle();
    qv::MessageLog::Clear();
    TriggerCommand(ID_MACRO_PLAY);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'\n').toStdString();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
}

// The spectral brush in a fresh frame whose harmonic selection tab was never opened: a voiced sound
// shows its Fo as soon as the brush is the method, chosen in the "Global method" list or with the
// Grooming page's "Brush", and again after a Refresh.
class BrushFreshFrameTest : public FoTabsTwoWindowsTest {
protected:
    static constexpr double kFo = 150.0;

    // A 2 s vowel at 150 Hz opened with File > Open into the first window, shown whole.
    void OpenVowel()
    {
        const QString path = QDir(m_dir).filePath(QStringLiteral("vowel.wav"));
        ASSERT_TRUE(testkit::WriteWave16(
            path.toStdString(), testkit::Vowel(kFo, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, 22050), 22050));
        Activate(m_first);
        OpenByMenu(path);
        ASSERT_EQ(DocOf(m_first).m_strWaveFile, path);
    }

    // The share of the middle columns of the first window's pane, drawn now, whose Fo is within 10 %
    // of the vowel's.
    double VoicedShare()
    {
        CQuavelonView& view = ViewOf(m_first);
        view.RefreshPane();
        view.grab();
        const int w = view.CurveWidth();
        int voiced = 0, counted = 0;
        for (int i = w / 5; i < w * 4 / 5; ++i, ++counted)
            voiced += std::abs(view.ScreenColumns()[size_t(i)].ColumnFZero - kFo) <= kFo / 10;
        return counted ? double(voiced) / counted : 0.0;
    }

    // The harmonic selection tab has not been entered in this frame.
    void ExpectHarmonicTabNeverOpened()
    {
        auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
        if (!fo || !fo->Sheet())
            return;
        auto* harmo = static_cast<CPageHarmo*>(fo->MethodPage(FOMETHOD_HARMONIC_SELECTION));
        EXPECT_EQ(harmo->SavedFor(&ViewOf(m_first)), nullptr);
    }
};

TEST_F(BrushFreshFrameTest, GlobalMethodListDrawsTheBrushFo)
{
    OpenVowel();
    ASSERT_GT(VoicedShare(), 0.8) << "the comb, the method a fresh frame starts with";
    EnterFoTab(FOMETHOD_COMB);
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    auto* methods = fo->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
    ASSERT_NE(methods, nullptr);
    ASSERT_EQ(methods->currentIndex(), FOMETHOD_COMB);
    // The list opened and "Spectral Brush" picked in it with the keys.
    methods->showPopup();
    Settle();
    QAbstractItemView* list = methods->view();
    ASSERT_TRUE(list->isVisible());
    for (int k = 0; k < FOMETHOD_BRUSH; ++k)
        KeyClick(list, Qt::Key_Down);
    KeyClick(list, Qt::Key_Return);
    Settle();
    CAudioBuffer& a = DocOf(m_first).m_audio;
    ASSERT_EQ(methods->currentText(), QStringLiteral("Spectral Brush"));
    ASSERT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_BRUSH);
    EXPECT_EQ(a.m_nGlobalMethod, FOMETHOD_BRUSH);
    EXPECT_EQ(a.FZeroTracking, FOMETHOD_BRUSH);
    ExpectHarmonicTabNeverOpened();
    EXPECT_GT(VoicedShare(), 0.8);
    // "Refresh", as the menu runs it.
    TriggerCommand(ID_VIEW_REFRESH);
    EXPECT_GT(VoicedShare(), 0.8);
    // Another page in front: the brush stays the method and its Fo stays drawn.
    LeaveFoPage();
    EXPECT_EQ(a.m_nGlobalMethod, FOMETHOD_BRUSH);
    EXPECT_GT(VoicedShare(), 0.8);
}

// "Brush" draws the brush's Fo at once: the pane's next full redraw (no Refresh asked for) shows
// columns computed with the brush.
TEST_F(BrushFreshFrameTest, GroomingBrushDrawsTheBrushFo)
{
    OpenVowel();
    CQuavelonView& view = ViewOf(m_first);
    view.RefreshPane();
    const int paints = view.m_nFullPaints;
    PressGroomingBrush();
    // The pane's own redraw, waited for by its count of full paints (bounded, no clock).
    for (int k = 0; k < 200 && view.m_nFullPaints == paints; ++k)
        QApplication::processEvents();
    ASSERT_GT(view.m_nFullPaints, paints) << "the pane was not redrawn";
    CAudioBuffer& a = DocOf(m_first).m_audio;
    ASSERT_EQ(a.m_globalSettings.FZeroTracking, FOMETHOD_BRUSH);
    ExpectHarmonicTabNeverOpened();
    const int w = view.CurveWidth();
    int brush = 0, voiced = 0, counted = 0;
    for (int i = w / 5; i < w * 4 / 5; ++i, ++counted) {
        const auto& column = view.ScreenColumns()[size_t(i)];
        brush += column.ColumnMethod == FOMETHOD_BRUSH;
        voiced += std::abs(column.ColumnFZero - kFo) <= kFo / 10;
    }
    ASSERT_GT(counted, 0);
    EXPECT_EQ(brush, counted) << "columns drawn with another method than the brush";
    EXPECT_GT(double(voiced) / counted, 0.8);
    TriggerCommand(ID_VIEW_REFRESH);
    EXPECT_GT(VoicedShare(), 0.8);
}

} // namespace

namespace {

// The "Global method" list of the Fo page, a method picked in it with the keys, over the vowel.
class GlobalMethodListTest : public BrushFreshFrameTest {
protected:
    CPageFzero* Fo() { return m_frame->GetPageAs<CPageFzero>(PAGE_FZERO); }
    QComboBox* Methods() { return Fo() ? Fo()->findChild<QComboBox*>(QStringLiteral("IDC_1645")) : nullptr; }

    // The list opened and the entry at `position` picked with the arrow keys and Return.
    void PickMethod(int position)
    {
        QComboBox* methods = Methods();
        ASSERT_NE(methods, nullptr);
        methods->showPopup();
        Settle();
        QAbstractItemView* list = methods->view();
        ASSERT_TRUE(list->isVisible());
        for (int k = methods->currentIndex(); k < position; ++k)
            KeyClick(list, Qt::Key_Down);
        for (int k = methods->currentIndex(); k > position; --k)
            KeyClick(list, Qt::Key_Up);
        KeyClick(list, Qt::Key_Return);
        Settle();
        ASSERT_EQ(methods->currentIndex(), position);
    }

    // The share of the first window's middle columns, drawn now, computed with `method`.
    double ShareDrawnWith(int method)
    {
        CQuavelonView& view = ViewOf(m_first);
        view.RefreshPane();
        view.grab();
        const int w = view.CurveWidth();
        int with = 0, counted = 0;
        for (int i = w / 5; i < w * 4 / 5; ++i, ++counted)
            with += view.ScreenColumns()[size_t(i)].ColumnMethod == method;
        return counted ? double(with) / counted : 0.0;
    }

    // A rectangle dragged with Ctrl held over the first window's analysis pane, `from` pixels into its
    // curves and 200 pixels wide.
    void CtrlDrag(int from = 40)
    {
        CQuavelonView& view = ViewOf(m_first);
        const int left = view.LeftMargin() + from, right = left + 200;
        const int top = view.height() / 4, bottom = view.height() / 2;
        const auto mouse = [&view](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::ControlModifier);
            QApplication::sendEvent(&view, &event);
        };
        mouse(QEvent::MouseButtonPress, QPoint(left, top), Qt::LeftButton);
        mouse(QEvent::MouseMove, QPoint((left + right) / 2, (top + bottom) / 2), Qt::LeftButton);
        mouse(QEvent::MouseMove, QPoint(right, bottom), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(right, bottom), Qt::NoButton);
        Settle();
    }
};

// A method chosen in the list shows its tab, becomes the method of the whole sound's record and of
// the first range record (which then covers the whole sound), is drawn over the whole pane, and is the
// list's choice again when the page is shown again.
TEST_F(GlobalMethodListTest, TheChosenMethodIsTheWholeSoundsAndIsDrawn)
{
    OpenVowel();
    EnterFoTab(FOMETHOD_COMB);
    CAudioBuffer& a = DocOf(m_first).m_audio;
    CtrlDrag();
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    ASSERT_EQ(a.m_trackingSelections.front().FZeroTracking, FOMETHOD_COMB);
    auto* current = Fo()->findChild<QLineEdit*>(QStringLiteral("IDC_1931"));
    ASSERT_NE(current, nullptr);
    for (int method : {FOMETHOD_AMDF, FOMETHOD_AUTOCORRELATION, FOMETHOD_CEPSTRUM, FOMETHOD_COMB}) {
        SCOPED_TRACE(method);
        PickMethod(method);
        EXPECT_EQ(Fo()->Sheet()->currentIndex(), method);
        EXPECT_EQ(a.m_nGlobalMethod, method);
        EXPECT_EQ(a.m_globalSettings.FZeroTracking, method);
        ASSERT_EQ(a.m_trackingSelections.size(), 1u);
        EXPECT_EQ(a.m_trackingSelections.front().FZeroTracking, method);
        EXPECT_EQ(a.m_trackingSelections.front().StartIndex, 0);
        EXPECT_EQ(a.m_trackingSelections.front().EndIndex, int32_t(a.m_nValidFrames));
        EXPECT_EQ(current->text(), FoMethodName(method));
        EXPECT_GT(ShareDrawnWith(method), 0.99);
        LeaveFoPage();
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_FZERO));
        Settle();
        EXPECT_EQ(Methods()->currentText(), FoMethodName(method));
        EXPECT_EQ(Fo()->Sheet()->currentIndex(), method);
    }
}

// The method chosen in the list is the one its tab is already showing, while a redraw over a range of
// another method has left that method in force: the whole sound and the first range take the chosen
// method all the same, and the pane draws it.
TEST_F(GlobalMethodListTest, TheMethodOfTheTabShownIsTakenOverTheMethodARangeLeftInForce)
{
    OpenVowel();
    EnterFoTab(FOMETHOD_COMB);
    CAudioBuffer& a = DocOf(m_first).m_audio;
    PickMethod(FOMETHOD_AMDF);
    ASSERT_EQ(Fo()->Sheet()->currentIndex(), FOMETHOD_AMDF);
    CtrlDrag();
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    ASSERT_EQ(a.m_trackingSelections.front().FZeroTracking, FOMETHOD_AMDF);
    // The comb's tab clicked: the redraw over the AMDF records leaves AMDF in force.
    EnterFoTab(FOMETHOD_COMB);
    EXPECT_GT(ShareDrawnWith(FOMETHOD_AMDF), 0.99);
    ASSERT_EQ(a.FZeroTracking, FOMETHOD_AMDF);
    ASSERT_EQ(Fo()->Sheet()->currentIndex(), FOMETHOD_COMB);

    PickMethod(FOMETHOD_COMB);
    EXPECT_EQ(Fo()->Sheet()->currentIndex(), FOMETHOD_COMB);
    EXPECT_EQ(a.m_nGlobalMethod, FOMETHOD_COMB);
    EXPECT_EQ(a.m_globalSettings.FZeroTracking, FOMETHOD_COMB);
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    EXPECT_EQ(a.m_trackingSelections.front().FZeroTracking, FOMETHOD_COMB);
    EXPECT_EQ(Fo()->findChild<QLineEdit*>(QStringLiteral("IDC_1931"))->text(), FoMethodName(FOMETHOD_COMB));
    EXPECT_GT(ShareDrawnWith(FOMETHOD_COMB), 0.99);
}

// After Edit > Delete of a stretch of the sound the range setting drawn later in the sound moves back
// with it; a method chosen then makes the first range the whole sound as it is now; the sound's undo
// brings the range back to where it was drawn.
TEST_F(GlobalMethodListTest, RangesAfterASoundEditAndItsUndo)
{
    OpenVowel();
    CAudioBuffer& a = DocOf(m_first).m_audio;
    CQuavelonView& view = ViewOf(m_first);
    EnterFoTab(FOMETHOD_COMB);
    CtrlDrag(view.CurveWidth() - 260);
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    const TRACKINGSELECTION drawn = a.m_trackingSelections.front();
    const uint32_t frames = a.m_nValidFrames;

    // 0.1 to 0.5 s selected with a drag over the analysis pane, then deleted.
    const auto mouse = [&view](QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPoint at(x, view.height() / 3);
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    const int from = view.LeftMargin() + view.SampleToPixel(2205), to = view.LeftMargin() + view.SampleToPixel(11025);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    uint32_t b = 0, e = 0;
    a.GetViewSelection(b, e);
    ASSERT_LT(b, e);
    ASSERT_LT(e, uint32_t(drawn.StartIndex));
    TriggerCommand(ID_EDIT_SAMPLES_DELETE);
    const int32_t removed = int32_t(e - b);
    ASSERT_EQ(a.m_nValidFrames, frames - uint32_t(removed));
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    EXPECT_EQ(a.m_trackingSelections.front().StartIndex, drawn.StartIndex - removed);
    EXPECT_EQ(a.m_trackingSelections.front().EndIndex, drawn.EndIndex - removed);

    PickMethod(FOMETHOD_AMDF);
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    EXPECT_EQ(a.m_trackingSelections.front().FZeroTracking, FOMETHOD_AMDF);
    EXPECT_EQ(a.m_trackingSelections.front().StartIndex, 0);
    EXPECT_EQ(a.m_trackingSelections.front().EndIndex, int32_t(frames) - removed);
    EXPECT_EQ(a.m_globalSettings.EndIndex, int32_t(frames) - removed);

    TriggerCommand(ID_EDIT_SAMPLES_UNDO);
    ASSERT_EQ(a.m_nValidFrames, frames);
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    EXPECT_EQ(a.m_trackingSelections.front().StartIndex, drawn.StartIndex);
    EXPECT_EQ(a.m_trackingSelections.front().EndIndex, drawn.EndIndex);
}

// "All" checked copies the current range's settings into the whole sound's: the method of the tab
// entered while it was off becomes the whole sound's.
TEST_F(GlobalMethodListTest, AllCheckedGivesTheWholeSoundTheCurrentSettings)
{
    OpenVowel();
    CAudioBuffer& a = DocOf(m_first).m_audio;
    EnterFoTab(FOMETHOD_COMB);
    PickMethod(FOMETHOD_COMB);
    ASSERT_EQ(a.m_globalSettings.FZeroTracking, FOMETHOD_COMB);
    auto* all = Fo()->findChild<QCheckBox*>(QStringLiteral("IDC_2089"));
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(all->isChecked()) << "on at start";
    MouseClick(all, all->rect().center());
    Settle();
    ASSERT_FALSE(all->isChecked());
    EnterFoTab(FOMETHOD_AMDF);
    ASSERT_EQ(a.m_currentSettings.FZeroTracking, FOMETHOD_AMDF);
    EXPECT_EQ(a.m_globalSettings.FZeroTracking, FOMETHOD_COMB);
    MouseClick(all, all->rect().center());
    Settle();
    ASSERT_TRUE(all->isChecked());
    EXPECT_EQ(a.m_globalSettings.FZeroTracking, FOMETHOD_AMDF);
    EXPECT_EQ(a.m_globalSettings.AmdfLength, a.m_currentSettings.AmdfLength);
}

// "Undo local method": "Last" deletes the range setting added last; "Screen" the ranges of the method
// of the tab shown that lie inside the displayed range; "Buffer" every range of that method.
TEST_F(GlobalMethodListTest, UndoLocalMethodButtons)
{
    OpenVowel();
    CAudioBuffer& a = DocOf(m_first).m_audio;
    CQuavelonView& view = ViewOf(m_first);
    const int width = view.CurveWidth();
    ASSERT_GT(width, 600);
    const int early = 40, late = width - 260; // in the first and in the last second of the 2 s vowel
    EnterFoTab(FOMETHOD_AMDF);
    CtrlDrag(early);
    EnterFoTab(FOMETHOD_COMB);
    CtrlDrag(early);
    CtrlDrag(late);
    EnterFoTab(FOMETHOD_AMDF);
    CtrlDrag(late);
    std::vector<TRACKINGSELECTION>& ranges = a.m_trackingSelections;
    ASSERT_EQ(ranges.size(), 4u);
    const std::vector<int> methods = {FOMETHOD_AMDF, FOMETHOD_COMB, FOMETHOD_COMB, FOMETHOD_AMDF};
    for (size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_EQ(ranges[i].TrackingRank, int(i + 1));
        ASSERT_EQ(ranges[i].FZeroTracking, methods[i]) << i;
    }
    ASSERT_LT(ranges[0].EndIndex, 22050);
    ASSERT_GT(ranges[3].StartIndex, 22050);
    const auto press = [this](const char* id) {
        auto* button = Fo()->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        MouseClick(button, button->rect().center());
        Settle();
    };
    const auto left = [&ranges] {
        std::vector<std::pair<int, int>> rankAndMethod;
        for (const TRACKINGSELECTION& r : ranges)
            rankAndMethod.emplace_back(r.TrackingRank, r.FZeroTracking);
        return rankAndMethod;
    };

    press("IDC_2088"); // "Last"
    EXPECT_EQ(left(), (std::vector<std::pair<int, int>>{{1, FOMETHOD_AMDF}, {2, FOMETHOD_COMB}, {3, FOMETHOD_COMB}}));

    // The first second shown, the comb's tab: "Screen" takes the comb's range in it only.
    TriggerCommand(ID_VIEW_ZOOMIN);
    uint32_t begin = 0, end = 0;
    view.GetDisplayRange(begin, end);
    ASSERT_EQ(begin, 0u);
    ASSERT_LT(uint32_t(ranges[0].EndIndex), end);
    ASSERT_GT(uint32_t(ranges[2].EndIndex), end);
    EnterFoTab(FOMETHOD_COMB);
    press("IDC_2087"); // "Screen"
    EXPECT_EQ(left(), (std::vector<std::pair<int, int>>{{1, FOMETHOD_AMDF}, {3, FOMETHOD_COMB}}));

    // "Buffer" takes the comb's range outside the screen too; the AMDF range stays.
    press("IDC_2086"); // "Buffer"
    EXPECT_EQ(left(), (std::vector<std::pair<int, int>>{{1, FOMETHOD_AMDF}}));
    press("IDC_2088");
    EXPECT_TRUE(ranges.empty());
    press("IDC_2088"); // nothing left to delete
    EXPECT_TRUE(ranges.empty());
}

// The "Multi method" boxes are the comparison switches of the window in front: each window keeps its
// own, shown again when it comes to the front, and left as they were when the page is left.
TEST_F(GlobalMethodListTest, MultiMethodBoxesAreEachWindowsOwn)
{
    CQuavelonView& viewA = ViewOf(m_first);
    CQuavelonView& viewB = ViewOf(m_second);
    Activate(m_first);
    EnterFoTab(FOMETHOD_COMB);
    const auto box = [this](const char* id) { return Fo()->findChild<QCheckBox*>(QString::fromLatin1(id)); };
    const auto click = [](QCheckBox* b) {
        QStyleOptionButton option;
        option.initFrom(b);
        MouseClick(b, b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b).center());
        Settle();
    };
    QCheckBox* comb = box("IDC_2111");
    QCheckBox* amdf = box("IDC_2113");
    ASSERT_NE(comb, nullptr);
    ASSERT_NE(amdf, nullptr);
    ASSERT_FALSE(comb->isChecked());
    ASSERT_FALSE(amdf->isChecked());
    click(comb);
    EXPECT_EQ(viewA.CompareComb, 1);
    EXPECT_EQ(viewB.CompareComb, 0);

    Activate(m_second);
    EXPECT_FALSE(comb->isChecked()) << "the second window compares nothing";
    click(amdf);
    EXPECT_EQ(viewB.CompareAmdf, 1);
    EXPECT_EQ(viewB.CompareComb, 0);
    EXPECT_EQ(viewA.CompareAmdf, 0);
    EXPECT_EQ(viewA.CompareComb, 1);

    Activate(m_first);
    EXPECT_TRUE(comb->isChecked());
    EXPECT_FALSE(amdf->isChecked());
    LeaveFoPage();
    EXPECT_EQ(viewA.CompareComb, 1);
    EXPECT_EQ(viewA.CompareAmdf, 0);
    EXPECT_EQ(viewB.CompareAmdf, 1);
    EXPECT_EQ(viewB.CompareComb, 0);
}

// Over a method that finds no Fo (the Null preset), each "Multi method" box draws its own method's Fo
// of the vowel; unchecked, the pane has no Fo again.
TEST_F(GlobalMethodListTest, EachMultiMethodBoxDrawsItsMethodsFo)
{
    OpenVowel();
    EnterFoTab(FOMETHOD_COMB);
    PickMethod(FOMETHOD_PRESET);
    ASSERT_EQ(Fo()->Sheet()->currentIndex(), FOMETHOD_PRESET);
    CAudioBuffer& a = DocOf(m_first).m_audio;
    ASSERT_EQ(a.FZeroPreset, 0) << "the Null preset";
    ASSERT_LT(VoicedShare(), 0.05);
    for (const char* id : {"IDC_2111", "IDC_2112", "IDC_2113", "IDC_2115"}) {
        SCOPED_TRACE(id);
        auto* box = Fo()->findChild<QCheckBox*>(QString::fromLatin1(id));
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->isChecked());
        ASSERT_TRUE(box->isVisible());
        // The box's square, where a click toggles it.
        QStyleOptionButton option;
        option.initFrom(box);
        const QPoint square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
        MouseClick(box, square);
        Settle();
        ASSERT_TRUE(box->isChecked());
        EXPECT_GT(VoicedShare(), 0.8);
        EXPECT_GT(ShareDrawnWith(FOMETHOD_PRESET), 0.99) << "the compared method is not the one in force";
        MouseClick(box, square);
        Settle();
        ASSERT_FALSE(box->isChecked());
        EXPECT_LT(VoicedShare(), 0.05);
    }
}

} // namespace
