// Every page of the setup sheet fits the setup bar: at the bar's default width on the program's
// default windows, and at its narrowest, no shown control reaches past the page's visible width and
// no caption is cut short.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "tests/common/frame_fixture.h"

namespace {

// Widgets whose children are laid out and clipped by the widget itself (item views, tab bars with
// their scroll buttons, spin and combo internals): only the widget itself is checked.
bool OwnsItsChildren(const QWidget* w)
{
    return qobject_cast<const QTabBar*>(w) || w->inherits("QAbstractItemView") || w->inherits("QAbstractSpinBox") ||
           w->inherits("QComboBox") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") ||
           w->inherits("QLineEdit") || w->inherits("QScrollBar");
}

// The text a control shows in one line, or empty when it shows none or wraps it.
QString OneLineText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() || label->text().contains(u'<') ? QString() : label->text();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text();
    return QString();
}

// What of a page is cut off: each entry names the control and how.
void CollectClipped(QWidget* parent, QWidget* page, QStringList& clipped)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        const QRect r = w->geometry();
        const QString name = QStringLiteral("%1 (%2 \"%3\")")
                                 .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                      OneLineText(w).left(20));
        // Sideways nothing scrolls: a control that would need the bar scrolled sideways is cut off.
        const bool insideWidth = r.right() < parent->width();
        // A control wholly outside its parent (moved away on purpose) is not shown at all.
        const bool shown = r.left() < parent->width() && r.top() < parent->height() && r.right() >= 0 && r.bottom() >= 0;
        if (shown && r.width() > 0 && r.height() > 0) {
            if (!insideWidth)
                clipped << name + QStringLiteral(": right edge %1 past %2").arg(r.right()).arg(parent->width() - 1);
            const QString text = OneLineText(w);
            if (!text.trimmed().isEmpty() && w->width() < w->minimumSizeHint().width())
                clipped << name + QStringLiteral(": %1 wide, its text needs %2")
                                      .arg(w->width())
                                      .arg(w->minimumSizeHint().width());
        }
        if (!OwnsItsChildren(w))
            CollectClipped(w, page, clipped);
    }
}

struct BarWidth {
    QSize screen;
    bool narrowest; // the user dragged the bar to its narrowest
};

class SetupPageFitTest : public DocFrameTest, public ::testing::WithParamInterface<BarWidth> {};

TEST_P(SetupPageFitTest, EveryPageFitsTheSetupBar)
{
    const BarWidth bar = GetParam();
    OpenFrame(QRect(QPoint(0, 0), bar.screen));
    ASSERT_FALSE(HasFatalFailure());
    ShowFrame(bar.screen);
    OpenGeneratedWave(QStringLiteral("sound.wav"), testkit::Sine(180.0, 1.0, 22050, 8000.0), 22050);
    ASSERT_FALSE(HasFatalFailure());
    QDockWidget* dock = m_frame->SetupBar();
    ASSERT_NE(dock, nullptr);
    for (int index = 0; index < m_frame->GetPageCount(); ++index) {
        if (index == PAGE_LANGUAGE_LAB)
            continue; // the lab arranges windows of its own; its bar is checked by the lab's tests
        ASSERT_TRUE(m_frame->SetActivePage(index)) << index;
        if (bar.narrowest)
            m_frame->resizeDocks({dock}, {1}, Qt::Horizontal);
        for (int k = 0; k < 6; ++k)
            QApplication::processEvents();
        CSetupPage* page = m_frame->GetPage(index);
        ASSERT_TRUE(page->isVisible()) << index;
        QStringList clipped;
        CollectClipped(page, page, clipped);
        EXPECT_TRUE(clipped.isEmpty()) << "page " << index << " \"" << page->Caption().toStdString() << "\" at "
                                       << page->width() << " px:\n  "
                                       << clipped.join(QStringLiteral("\n  ")).toStdString();
    }
}

// The Tag page's place for the comment window (its bottom part) lies inside the page the bar shows,
// so that the window placed "In" the page is not cut off at the bar's bottom edge.
TEST_P(SetupPageFitTest, TheCommentWindowPlaceLiesInsideTheTagPage)
{
    const BarWidth bar = GetParam();
    OpenFrame(QRect(QPoint(0, 0), bar.screen));
    ASSERT_FALSE(HasFatalFailure());
    ShowFrame(bar.screen);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_BOOKMARK));
    for (int k = 0; k < 6; ++k)
        QApplication::processEvents();
    CSetupPage* page = m_frame->GetPage(PAGE_BOOKMARK);
    QWidget* place = page->findChild<QWidget*>(QStringLiteral("IDC_1438"));
    ASSERT_NE(place, nullptr);
    const QRect r(place->mapTo(page, QPoint(0, 0)), place->size());
    EXPECT_LT(r.bottom(), page->height()) << r.bottom() << " " << page->height();
    EXPECT_GE(r.height(), 40);
}

INSTANTIATE_TEST_SUITE_P(DefaultWindows, SetupPageFitTest,
                         ::testing::Values(BarWidth{QSize(1600, 1000), false}, BarWidth{QSize(1366, 768), false},
                                           BarWidth{QSize(1600, 1000), true}));

} // namespace
