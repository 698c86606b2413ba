// A contour made on a fresh document the way a new user makes one: the page's Create button and a
// type button, the pointer over the real Fo curve of a recording, and the keys going wherever the
// keyboard focus is.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include "annotation/ui/page_annotation.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

class FreshDocumentContour : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        // The pane computes its own Fo, as in the program.
        View().SetColumnAnalysis(nullptr);
        QString demo = QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav");
        ASSERT_TRUE(Doc().OpenSoundByPath(demo));
        ShowAll();
        View().RefreshPane();
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
        m_page = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
        ASSERT_NE(m_page, nullptr);
        View().grab();
    }
    void Move(int x, int y)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &e);
    }
    // A key as the user types it: to the widget that has the keyboard focus.
    void Type(int key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    CPageAnnotation* m_page = nullptr;
};

} // namespace

TEST_F(FreshDocumentContour, CreateATypeThenBAndNOverTheCurve)
{
    auto* create = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_CREATE));
    auto* cdec = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(kContourTypeInfo[CONTOUR_CDEC].button));
    ASSERT_TRUE(create && cdec);
    create->setFocus();
    create->click();
    cdec->setFocus();
    cdec->click();
    const int x0 = View().LeftMargin() + 200, y = View().height() / 3;
    Move(x0, y);
    Type(Qt::Key_B);
    // While the contour is open the status bar says what B, N and Escape do next.
    EXPECT_TRUE(m_frame->m_wndStatusBar->currentMessage().contains(u"B adds a turning point"));
    Move(x0 + 150, y + 20);
    Type(Qt::Key_B);
    Move(x0 + 300, y + 40);
    Type(Qt::Key_N);
    EXPECT_EQ(Doc().m_audio.m_contours.size(), 2u);
    EXPECT_EQ(m_page->List()->rowCount(), int(Doc().m_audio.m_contours.size()));
}
