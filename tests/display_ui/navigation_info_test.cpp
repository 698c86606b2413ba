// The Play page's "Navigation info" and the View menu's zoom, driven as a user does: the screen
// times follow a scroll of the lower pane, and after File > Open the cursor time is one of the new
// sound, not a time of the old one.
#include <QLabel>
#include <QTabWidget>
#include <QEventLoop>
#include <QTimer>
#include <QWheelEvent>

#include "display/ui/pane_commands.h"
#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "tests/common/two_window_fixture.h"

namespace {

class NavigationInfo : public TwoWindowTest {
protected:
    // Lets the Play page's follow timer (250 ms) run once.
    static void LetPageFollow()
    {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        Settle();
    }
    QLabel* Label(const char* name)
    {
        auto* label = m_frame->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label;
    }
    // The seconds a time label shows ("1.234 s" and the like).
    static double Seconds(const QLabel* label)
    {
        bool ok = false;
        const double s = label ? label->text().section(QLatin1Char(' '), 0, 0).toDouble(&ok) : -1.0;
        EXPECT_TRUE(ok) << (label ? label->text().toStdString() : std::string());
        return s;
    }
    void PointerOverAnalysisPane(CSplitFrame* frame, int x)
    {
        QWidget* pane = frame->GetAnalysisView();
        const QPointF at(x, pane->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, pane->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &move);
        Settle();
    }
};

TEST_F(NavigationInfo, CursorTimeBelongsToTheSoundOpenedIntoTheWindow)
{
    Activate(m_first);
    // The Play page entered on this window (from another page).
    m_frame->GetSheet()->TabControl()->setCurrentIndex(PAGE_LENS);
    m_frame->GetSheet()->TabControl()->setCurrentIndex(PAGE_PLAY);
    Settle();
    QLabel* cursor = Label("IDC_1224");
    ASSERT_NE(cursor, nullptr);
    // The pointer near the end of the first sound (1.5 s long).
    QWidget* pane = m_first->GetAnalysisView();
    PointerOverAnalysisPane(m_first, pane->width() - 20);
    const double before = Seconds(cursor);
    ASSERT_GT(before, 1.2) << cursor->text().toStdString();

    // File > Open puts a 1 s sound into the window: the cursor time shown is within it.
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    m_frame->GetSheet()->TabControl()->setCurrentIndex(PAGE_PLAY);
    Settle();
    EXPECT_LE(Seconds(cursor), 1.0) << cursor->text().toStdString();
}

TEST_F(NavigationInfo, ScreenTimesFollowZoomAndScroll)
{
    Activate(m_second);
    m_frame->GetSheet()->TabControl()->setCurrentIndex(PAGE_PLAY);
    Settle();
    QLabel* start = Label("IDC_147");
    QLabel* duration = Label("IDC_148");
    ASSERT_TRUE(start && duration);
    LetPageFollow();
    const double whole = Seconds(duration);
    EXPECT_NEAR(whole, 2.0, 0.01);

    // View > Zoom in: half the stretch, a change the eye sees.
    TriggerCommand(ID_VIEW_ZOOMIN);
    LetPageFollow();
    EXPECT_NEAR(Seconds(duration), whole / 2, 0.02);
    EXPECT_NEAR(Seconds(start), 0.0, 0.001) << "a view at the start stays there";

    // The wheel over the lower pane scrolls the time: the start shown moves with it.
    const double startBefore = Seconds(start);
    CWaveView* layers = m_second->GetLayerView();
    const QPointF at(layers->width() / 2, layers->height() - 40);
    QWheelEvent wheel(at, layers->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(layers, &wheel);
    LetPageFollow();
    EXPECT_NE(Seconds(start), startBefore);
    EXPECT_NEAR(Seconds(start), double(layers->m_nFirstSample) / 22050.0, 0.002);

    // The wheel over the upper pane scrolls its zoomed picture: it neither zooms nor moves the
    // stretch the lower pane shows.
    const uint32_t width = layers->m_nShownWidth, first = layers->m_nFirstSample;
    QWidget* pane = m_second->GetAnalysisView();
    const QPointF over(pane->width() / 2, pane->height() / 2);
    for (int step = 0; step < 3; ++step) {
        QWheelEvent up(over, pane->mapToGlobal(over), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &up);
    }
    LetPageFollow();
    EXPECT_EQ(layers->m_nShownWidth, width);
    EXPECT_EQ(layers->m_nFirstSample, first);
}

} // namespace
