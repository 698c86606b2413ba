// The setup sheet: its 24 pages in their fixed order, their tab texts and icons, page access by
// index (never a crash outside the list) and the page hooks.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <functional>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>

#include "analysis/ui/page_formant.h"
#include "app/ui/page_sheet.h"
#include "app/ui/setup_page.h"
#include "app/ui/page_index.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/shell_registry.h"
#include "display/ui/page_lines.h"
#include "lessons/ui/page_teach.h"
#include "shell_fixture.h"

namespace {

struct PageRow {
    int index;
    const char* className;
    const char* caption;
};

const PageRow kPages[] = {
    {0, "CPageRecord", "Record"},
    {1, "CPagePlay", "Play"},
    {2, "CPageSpectro", "Spectro"},
    {3, "CPageFile", "File"},
    {4, "CPageTransfer", "Load Save"},
    {5, "CPageSynthe", "Synthesis"},
    {6, "CPageTable", "Tables"},
    {7, "CPageAnnotation", "Fo Annotation"},
    {8, "CPageAlign", "Align"},
    {9, "CPageText", "Text"},
    {10, "CPageBookmark", "Tag"},
    {11, "CPageMarker", "Highlight"},
    {12, "CPageLens", "Lens"},
    {13, "CPageMidi", "MIDI"},
    {14, "CPagePrint", "Print"},
    {15, "CPageGrooming", "Grooming"},
    {16, "CPageFzero", "Fo tracking"},
    {17, "CPageSmoothing", "Bandpass intensity"},
    {18, "CPageColor", "Setup"},
    {19, "CPageStatistics", "Statistics"},
    {20, "CPageLanguageLab", "                Quavelon ZRK                       "},
    {21, "CPageAvi", "Media"},
    {22, "CPageAnalysis", "Tools"},
    {23, "CPageFiltering", "Filtering"},
};

} // namespace

TEST_F(ShellTest, SheetHoldsTheTwentyFourPagesInOrder)
{
    CMainFrame& frame = Frame();
    ASSERT_EQ(frame.GetPageCount(), 24);
    for (const PageRow& row : kPages) {
        CSetupPage* page = frame.GetPage(row.index);
        ASSERT_NE(page, nullptr) << row.index;
        EXPECT_STREQ(page->metaObject()->className(), row.className) << row.index;
        EXPECT_EQ(page->Caption(), QString::fromLatin1(row.caption)) << row.index;
        EXPECT_EQ(page->PageIndex(), row.index);
        EXPECT_EQ(frame.GetSheet()->TabControl()->tabText(row.index), QString::fromLatin1(row.caption));
        // Every page has built its controls once.
        EXPECT_TRUE(page->IsCreated()) << row.index;
    }
    EXPECT_EQ(QString::fromLatin1(kPages[20].caption).size(), 16 + 12 + 23);
}

TEST_F(ShellTest, EveryTabIconExistsAsResource)
{
    CMainFrame& frame = Frame();
    for (int i = 0; i < frame.GetPageCount(); ++i) {
        CSetupPage* page = frame.GetPage(i);
        ASSERT_FALSE(page->IconName().isEmpty()) << i;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(page->IconName()))) << i;
        EXPECT_FALSE(page->TabIcon().pixmap(20, 20).isNull()) << i;
    }
    // Every toolbar button is a registered command with a caption and an icon.
    for (const bool small : {false, true})
        for (const int id : CMainFrame::ToolbarOrder(small)) {
            if (id == 0)
                continue;
            const CommandInfo* command = CCommandRegistry::Find(id);
            ASSERT_NE(command, nullptr) << id;
            EXPECT_FALSE((small ? command->smallToolbarCaption : command->toolbarCaption).isEmpty()) << id;
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(command->icon))) << id;
        }
}

TEST_F(ShellTest, PageIndexOutsideTheSheetIsRefusedWithoutCrash)
{
    CMainFrame& frame = Frame();
    frame.SetActivePage(PAGE_FZERO);
    for (int bad : {24, 25, 1000, -1}) {
        EXPECT_EQ(frame.GetPage(bad), nullptr) << bad;
        EXPECT_FALSE(frame.SetActivePage(bad)) << bad;
        EXPECT_EQ(frame.GetActivePageIndex(), PAGE_FZERO);
    }
    EXPECT_EQ(frame.GetPageAs<CSetupPage>(23), frame.GetPage(23));
}

TEST_F(ShellTest, StartsOnTheLoadSavePageAndKeepsUnlistedPagesHidden)
{
    CMainFrame& frame = Frame();
    EXPECT_EQ(frame.GetActivePageIndex(), PAGE_TRANSFER);
    CSetupSheet* sheet = frame.GetSheet();
    for (const char* name : {"CPageTeach", "CPageLines", "CPageFormant"}) {
        CSetupPage* unlisted = sheet->FindPage(QString::fromLatin1(name));
        ASSERT_NE(unlisted, nullptr) << name;
        EXPECT_EQ(sheet->GetPageIndex(unlisted), -1);
        EXPECT_FALSE(unlisted->isVisible());
        EXPECT_FALSE(unlisted->IsCreated());
    }
}

TEST_F(ShellTest, LeavingAPageRecordsItsIndexAndEnteringRecordsTheMacroStep)
{
    CMainFrame& frame = Frame();
    frame.OnStartMacroRecording();
    frame.SetActivePage(PAGE_SPECTRO);
    frame.SetActivePage(PAGE_PLAY);
    EXPECT_EQ(frame.m_nLastPageLeft, PAGE_SPECTRO);
    EXPECT_TRUE(frame.m_macroText.contains(QStringLiteral("PageSpectro")));
    EXPECT_TRUE(frame.m_macroText.contains(QStringLiteral("PagePlay")));
    // A click on a tab runs the same hooks.
    frame.GetSheet()->TabControl()->setCurrentIndex(PAGE_FZERO);
    EXPECT_EQ(frame.GetActivePageIndex(), PAGE_FZERO);
    EXPECT_EQ(frame.m_nLastPageLeft, PAGE_PLAY);
    EXPECT_TRUE(frame.m_macroText.contains(QStringLiteral("Pagefzero")));
}

namespace {
class ProbePage : public CSetupPage {
public:
    explicit ProbePage(int index) : CSetupPage(index, QStringLiteral("P%1").arg(index), QString(), QString())
    {
    }
};
} // namespace

TEST_F(ShellTest, PlaceSheetInRectKeepsTheActivePageAndSizesTheTabControl)
{
    QWidget page;
    page.resize(400, 1000);
    auto* sheet = new CPageSheet(QStringLiteral("Inner"));
    ASSERT_TRUE(CreateSheetInPage(&page, sheet));
    EXPECT_FALSE(CreateSheetInPage(nullptr, sheet));
    for (int i = 0; i < 4; ++i)
        sheet->AddPage(new ProbePage(i));
    sheet->SetActivePage(2);
    PlaceSheetInRect(&page, sheet, 10, 40, 300, 900);
    EXPECT_EQ(sheet->geometry(), QRect(10, 46, 290, 860));
    EXPECT_EQ(sheet->TabControl()->height(), 854);
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sheet->GetPage(i)->IsCreated());

    // The page frame named by its control id gives the rectangle.
    auto* frameControl = new QWidget(&page);
    frameControl->setObjectName(QStringLiteral("IDC_2611"));
    frameControl->setGeometry(20, 30, 200, 300);
    FitSheetToPageFrame(&page, sheet, 2611);
    EXPECT_EQ(sheet->geometry(), QRect(20, 36, 200, 300));
    FitSheetToPageFrame(&page, sheet, 9999); // no such control: nothing changes
    EXPECT_EQ(sheet->geometry(), QRect(20, 36, 200, 300));
}

// Every page shows whole in the setup bar: the bar starts as wide as its widest page needs, and a
// folding group that opens wider widens it, rather than cutting the controls off at its edge.
TEST_F(ShellTest, EveryPageShowsWholeInTheSetupBar)
{
    CMainFrame& frame = Frame();
    frame.resize(1600, 1000);
    frame.show();
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    QDockWidget* bar = frame.SetupBar();
    ASSERT_NE(bar, nullptr);
    auto cutOff = [&] {
        QStringList cut;
        for (QScrollArea* scroll : bar->findChildren<QScrollArea*>()) {
            QWidget* content = scroll->widget();
            if (!content || !scroll->widgetResizable())
                continue;
            const int right = scroll->mapTo(bar, QPoint(content->minimumSizeHint().width(), 0)).x();
            if (right > bar->width())
                cut << QStringLiteral("%1 needs %2, bar %3").arg(scroll->parentWidget()->metaObject()->className())
                           .arg(right).arg(bar->width());
        }
        return cut;
    };
    EXPECT_TRUE(cutOff().isEmpty()) << cutOff().join(u'\n').toStdString();

    // The Align page with every folding group opened through its toggle.
    ASSERT_TRUE(frame.SetActivePage(8));
    QApplication::processEvents();
    for (const int toggle : {2549, 2551, 2560, 2554, 2556, 2558, 2561, 2563}) {
        auto* button = frame.GetPage(8)->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(toggle));
        ASSERT_NE(button, nullptr) << toggle;
        if (!button->isChecked())
            button->click();
    }
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    EXPECT_TRUE(cutOff().isEmpty()) << cutOff().join(u'\n').toStdString();
}

// The wheel over a page of the sheet scrolls the page: a spin box or list the pointer passes over
// without the focus keeps its value (the Align page's model number and model list here), and does not
// take the focus from the wheel; once the user has given it the focus, the wheel changes it.
TEST_F(ShellTest, WheelChangesASheetControlOnlyOnceItHasTheFocus)
{
    CMainFrame& frame = Frame(QRect(0, 0, 1000, 560));
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(frame.SetActivePage(PAGE_ALIGN));
    QApplication::processEvents();
    CSetupPage* page = frame.GetPage(PAGE_ALIGN);
    ASSERT_NE(page, nullptr);
    auto* area = page->findChild<QScrollArea*>(QStringLiteral("AlignPageScroll"));
    auto* spin = page->findChild<QSpinBox*>(QStringLiteral("IDC_2507"));
    auto* list = page->findChild<QComboBox*>(QStringLiteral("IDC_3174"));
    ASSERT_TRUE(area && spin && list);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than the bar: it scrolls";
    spin->setValue(3);
    list->setCurrentIndex(list->findText(QStringLiteral("medium")));
    const auto wheel = [](QWidget* w, int delta) {
        const QPointF at = QRectF(w->rect()).center();
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &event);
    };
    const struct {
        const char* name;
        QWidget* control;
        std::function<QString()> value;
    } cases[] = {
        {"model spin", spin, [spin] { return QString::number(spin->value()); }},
        {"model list", list, [list] { return list->currentText(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wheel never gives the focus (the user clicks or tabs to the control).
        EXPECT_NE(c.control->focusPolicy(), Qt::WheelFocus);
        // No focus: the page scrolls down and the value stays.
        c.control->clearFocus();
        ASSERT_FALSE(c.control->hasFocus());
        bar->setValue(0);
        const QString before = c.value();
        wheel(c.control, -120);
        EXPECT_EQ(c.value(), before);
        EXPECT_GT(bar->value(), 0);
        // With the focus the wheel changes the value, and the page stays where it is.
        c.control->window()->activateWindow();
        QApplication::setActiveWindow(c.control->window());
        c.control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(c.control->hasFocus());
        const int scrolled = bar->value();
        wheel(c.control, 120);
        EXPECT_NE(c.value(), before);
        EXPECT_EQ(bar->value(), scrolled);
    }
}
