// The main frame: screen placement, small and normal screens, toolbar captions, view commands,
// commands that bring a page to the front, and the language-lab server login.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QKeyEvent>
#include <QWindow>
#include <climits>

#include "app/ui/active_panes.h"
#include "app/ui/keyboard_holder.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/split_frame.h"
#include "shell_fixture.h"

// The key events of the window system, as the platform delivers them (QtGui's test entry point).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

TEST(MainFramePlacement, ProfileRectangleIsKeptOnTheScreen)
{
    struct Case {
        int left, top, right, bottom;
        QSize screen;
        QRect expected; // left, top, width, height
    };
    const Case cases[] = {
        {0, 0, 640, 480, {1600, 1000}, {0, 0, 640, 480}},
        {-20, -5, 900, 700, {1600, 1000}, {0, 0, 900, 700}},
        {10, 20, 300, 200, {1600, 1000}, {10, 20, 630, 460}}, // right 300 -> 640, bottom 200 -> 480
        {0, 0, 5000, 4000, {1600, 1000}, {0, 0, 1600, 1000}}, // larger than the screen -> the screen
        {0, 0, 5000, 4000, {600, 400}, {0, 0, 640, 480}},     // a tiny screen still gets 640 x 480
        {100, 50, 1100, 850, {1600, 1000}, {100, 50, 1000, 800}},
        // Edges from a damaged profile: the rectangle still has a size on the screen.
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {1600, 1000}, {1599, 999, 1, 1}},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, {1600, 1000}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::PlacementRect(c.left, c.top, c.right, c.bottom, c.screen), c.expected)
            << c.left << " " << c.right;
}

TEST_F(ShellTest, NormalScreenUsesTheLongCaptionsAndADockedSetupBar)
{
    CMainFrame& frame = Frame(QRect(0, 0, 1366, 768));
    EXPECT_EQ(frame.m_bSmallScreen, 0);
    EXPECT_FALSE(frame.SetupBar()->isFloating());
    // Captions by position, separators ("") included.
    const char* const captions[36] = {
        "New",     "Load Save", "",      "Record",   "Stop", "Play",        "Synthe",   "",
        "Refresh", "",          "Lens",  "Spectro",  "",     "Text",        "Annotate", "Transcribe",
        "Tables",  "Highlight", "",      "Tag",      "",     "Statistics",  "MIDI",     "",
        "Print",   "",          "Setup", "Grooming", "F0",   "Postprocess", "",         "Language Lab",
        "",        "Help",      "",      "Hide"};
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(frame.ToolbarCaption(i), QString::fromLatin1(captions[i])) << i;
    EXPECT_EQ(frame.ToolbarCaption(1), QStringLiteral("Load Save"));
    EXPECT_EQ(frame.ToolbarCaption(2), QString()); // separator
    EXPECT_EQ(frame.ToolbarCaption(35), QStringLiteral("Hide"));
    EXPECT_EQ(frame.ToolBar()->iconSize(), QSize(28, 28));
}

TEST_F(ShellTest, SmallScreenUsesShortCaptionsAndAFloatingSetupBar)
{
    CMainFrame& frame = Frame(QRect(0, 0, 1280, 720));
    EXPECT_EQ(frame.m_bSmallScreen, 1);
    EXPECT_TRUE(frame.SetupBar()->isFloating());
    EXPECT_EQ(frame.ToolbarCaption(1), QStringLiteral("Trf"));
    // Each short caption names its own button's tool.
    const int highlight = frame.ToolbarPosition(32848);
    const int tables = frame.ToolbarPosition(32839);
    EXPECT_EQ(frame.ToolbarCaption(highlight), QStringLiteral("High"));
    EXPECT_EQ(frame.ToolbarCaption(tables), QStringLiteral("Tabl"));
    EXPECT_EQ(frame.ToolbarCaption(frame.ToolbarPosition(ID_SETUP_TOGGLE)), QStringLiteral("Hide"));
    // The window sits beside the bar, 30 pixels short of the desktop height.
    EXPECT_EQ(frame.geometry().top(), 0);
    EXPECT_EQ(frame.geometry().bottom(), 720 - 31);
    EXPECT_EQ(frame.geometry().left(), frame.SetupBar()->sizeHint().width());
}

TEST(MainFrameScreens, SmallScreenBelow760Pixels)
{
    EXPECT_TRUE(CMainFrame::IsSmallScreenHeight(720));
    EXPECT_TRUE(CMainFrame::IsSmallScreenHeight(759));
    EXPECT_FALSE(CMainFrame::IsSmallScreenHeight(760));
    EXPECT_FALSE(CMainFrame::IsSmallScreenHeight(768));
}

// On a fresh profile the status bar shows from the start, before anything was played, and the View
// menu's "Status Bar" hides it and shows it again.
TEST_F(ShellTest, StatusBarShowsFromTheStartOnAFreshProfile)
{
    const QString saved = qv::Profile::FilePath();
    QTemporaryDir fresh;
    qv::Profile::UseFile(fresh.filePath(QStringLiteral("fresh.ini")));
    CMainFrame& frame = Frame();
    frame.show();
    QApplication::processEvents();
    ASSERT_NE(frame.m_wndStatusBar, nullptr);
    EXPECT_TRUE(frame.m_wndStatusBar->isVisible());
    QMenu* view = nullptr;
    for (QAction* menu : frame.menuBar()->actions())
        if (menu->text() == QStringLiteral("&View"))
            view = menu->menu();
    ASSERT_NE(view, nullptr);
    QAction* status = nullptr;
    for (QAction* item : view->actions())
        if (item->text() == QStringLiteral("&Status Bar"))
            status = item;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isChecked());
    status->trigger();
    EXPECT_FALSE(frame.m_wndStatusBar->isVisible());
    emit view->aboutToShow();
    EXPECT_FALSE(status->isChecked());
    status->trigger();
    EXPECT_TRUE(frame.m_wndStatusBar->isVisible());
    m_frame.reset();
    qv::Profile::UseFile(saved);
}

TEST_F(ShellTest, SetupBarToggleCaptionReturnsToHideAfterTwoToggles)
{
    CMainFrame& frame = Frame();
    frame.show();
    ASSERT_TRUE(frame.SetupBar()->isVisible());
    // The View menu's command, then the toolbar's Hide/Show button, as the user reaches them.
    const auto action = [&frame](int id) {
        return frame.findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
    };
    ASSERT_TRUE(action(ID_VIEW_SETUPBAR) && action(ID_SETUP_TOGGLE));
    action(ID_VIEW_SETUPBAR)->trigger();
    EXPECT_FALSE(frame.SetupBar()->isVisible());
    EXPECT_EQ(frame.ToolbarCaption(35), QStringLiteral("Show"));
    action(ID_SETUP_TOGGLE)->trigger();
    EXPECT_TRUE(frame.SetupBar()->isVisible());
    EXPECT_EQ(frame.ToolbarCaption(35), QStringLiteral("Hide"));
    // The Up/Down command is on no menu, toolbar or key; the frame's handler is its only way in.
    frame.OnSetupUpDown();
    EXPECT_EQ(frame.ToolbarCaption(1), QStringLiteral("Down"));
}

TEST_F(ShellTest, HidingTheToolbarLaysThePagesOutForTheTallerArea)
{
    CMainFrame& frame = Frame();
    frame.resize(1200, 900);
    frame.show();
    QApplication::processEvents();
    const int withToolbar = frame.GetPage(PAGE_FILE)->LayoutHeight();
    ASSERT_GT(withToolbar, 0);
    const int toolbarHeight = frame.ToolBar()->height();
    // View > Toolbar.
    auto* toolbar = frame.findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_VIEW_TOOLBAR));
    ASSERT_NE(toolbar, nullptr);
    toolbar->trigger();
    QApplication::processEvents();
    frame.resize(1200, 901);
    QApplication::processEvents();
    frame.resize(1200, 900);
    QApplication::processEvents();
    EXPECT_FALSE(frame.ToolBar()->isVisible());
    EXPECT_GE(frame.GetPage(PAGE_FILE)->LayoutHeight(), withToolbar + toolbarHeight);
    // Pages outside the resize list are not laid out.
    EXPECT_EQ(frame.GetPage(PAGE_RECORD)->LayoutHeight(), -1);
}

TEST(MainFrameCommands, ShowPageCommandsGiveTheirPage)
{
    const std::pair<int, int> table[] = {
        {32771, 0},  {32868, 0},  {32867, 1},  {32805, 2},  {32841, 2},  {32853, 4},
        {32871, 4},  {32839, 6},  {32970, 7},  {32831, 8},  {32845, 9},  {32837, 10},
        {32848, 11}, {32830, 12}, {32856, 13}, {32850, 14}, {32833, 15}, {32832, 16},
        {32840, 17}, {32838, 18}, {32967, 18}, {32842, 19}, {32870, 20},
    };
    for (const auto& [command, page] : table)
        EXPECT_EQ(CMainFrame::PageIndexForCommand(command), page) << command;
    for (int other : {32772, 32775, 57601, 135, 0, 99999})
        EXPECT_EQ(CMainFrame::PageIndexForCommand(other), -1) << other;
}

TEST_F(ShellTest, ToolbarCommandsSwitchPagesWithoutADocument)
{
    CMainFrame& frame = Frame();
    ASSERT_EQ(GetActiveQuavelonDoc(), nullptr);
    // The toolbar's buttons.
    for (const int id : {32832, 32853})
        ASSERT_NE(frame.findChild<QAction*>(QStringLiteral("ID_%1").arg(id)), nullptr) << id;
    frame.findChild<QAction*>(QStringLiteral("ID_32832"))->trigger();
    EXPECT_EQ(frame.GetActivePageIndex(), PAGE_FZERO);
    frame.findChild<QAction*>(QStringLiteral("ID_32853"))->trigger();
    EXPECT_EQ(frame.GetActivePageIndex(), PAGE_TRANSFER);
    EXPECT_EQ(frame.m_nLastPageLeft, PAGE_FILE); // the File page was shown on the way
    EXPECT_FALSE(frame.OnCommand(424242));
}

TEST_F(ShellTest, ServerLoginStartsEmptyWithTheDefaultFolder)
{
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.m_strServerUser.isEmpty());
    EXPECT_TRUE(frame.m_strServerPassword.isEmpty());
    EXPECT_EQ(frame.m_strServerFolder, QStringLiteral("C:\\\\"));
    EXPECT_EQ(frame.m_nLastPageLeft, 1);
    EXPECT_EQ(frame.m_nSavedPageIndex, 1);
    EXPECT_EQ(frame.m_bDocumentShown, 0);
}

TEST_F(ShellTest, TwoDocumentsAreTiledOnResizeAndOneIsNot)
{
    CMainFrame& frame = Frame();
    frame.resize(1200, 900);
    frame.show();
    CSplitFrame* first = frame.OpenSplitFrame();
    frame.m_nDocCount = 1;
    frame.resize(1201, 900);
    QApplication::processEvents();
    EXPECT_TRUE(first->isMaximized());
    CSplitFrame* second = frame.OpenSplitFrame();
    frame.m_nDocCount = 2;
    frame.resize(1200, 900);
    QApplication::processEvents();
    EXPECT_FALSE(first->isMaximized());
    EXPECT_EQ(first->width(), second->width());
    EXPECT_LT(first->geometry().top(), second->geometry().top()); // one above the other
}

TEST_F(ShellTest, AClosedDialogGivesTheKeyboardBackToTheMainWindow)
{
    // The menu shortcuts (Ctrl+O, Ctrl+Q) act only in the active window. A dialog that is hidden or
    // destroyed hands the activation back; one still shown when the keyboard goes elsewhere keeps
    // the main window inactive.
    enum How { Hidden, Destroyed, LeftOpen };
    for (How how : {Hidden, Destroyed, LeftOpen}) {
        SCOPED_TRACE(how);
        CMainFrame& frame = Frame();
        frame.show();
        frame.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &frame);
        auto* dialog = new QDialog(&frame);
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), dialog);
        if (how == Hidden)
            dialog->hide();
        else if (how == Destroyed)
            delete dialog;
        else
            QApplication::setActiveWindow(nullptr);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), how == LeftOpen ? nullptr : &frame);
    }
}

// A page's tool window that hides while it has the keyboard leaves the window in front where it was:
// the main window takes the keyboard back, and the second of two windows stays in front. The Window
// menu lists both windows, the one in front checked, and a choice brings its window to the front.
TEST_F(ShellTest, AToolWindowHidingKeepsTheWindowInFrontAndTheWindowMenuListsBoth)
{
    CMainFrame& frame = Frame();
    frame.resize(1200, 900);
    frame.show();
    frame.activateWindow();
    CSplitFrame* first = frame.OpenSplitFrame();
    CSplitFrame* second = frame.OpenSplitFrame();
    first->setWindowTitle(QStringLiteral("first.wav"));
    second->setWindowTitle(QStringLiteral("second.wav"));
    QApplication::processEvents();
    ASSERT_EQ(frame.MDIGetActive(), second);
    for (Qt::WindowType type : {Qt::Window, Qt::Tool, Qt::Dialog}) {
        SCOPED_TRACE(int(type));
        auto* tool = new QWidget(&frame, type);
        tool->resize(200, 100);
        tool->show();
        tool->activateWindow();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        tool->hide();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        EXPECT_EQ(frame.MDIGetActive(), second);
        EXPECT_EQ(frame.MdiArea()->activeSubWindow(), second);
        delete tool;
        QApplication::processEvents();
        EXPECT_EQ(frame.MDIGetActive(), second);
    }

    auto* menu = frame.findChild<QMenu*>(QStringLiteral("WindowMenu"));
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    menu->hide();
    auto* one = menu->findChild<QAction*>(QStringLiteral("WindowListEntry1"));
    auto* two = menu->findChild<QAction*>(QStringLiteral("WindowListEntry2"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->text(), QStringLiteral("&1 first.wav"));
    EXPECT_EQ(two->text(), QStringLiteral("&2 second.wav"));
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
    one->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame.MDIGetActive(), first);
    // Opened again, the list is made anew: two entries, the first now checked.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    menu->hide();
    int entries = 0;
    for (QAction* action : menu->actions())
        entries += action->objectName().startsWith(QStringLiteral("WindowListEntry")) ? 1 : 0;
    EXPECT_EQ(entries, 2);
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("WindowListEntry1"))->isChecked());
}

// The keyboard leaving a control of the setup page (the control disabled or hidden while it has the
// keyboard, Tab and Shift+Tab through every control, the main window left and activated again with
// its control disabled meanwhile) goes to a control of the page or of the window in front, never to the
// other document window: the window in front stays in front, and the main window is active again once
// the tool window that had the keyboard has closed.
TEST_F(ShellTest, TheKeyboardLeavingASetupControlNeverBringsAnotherWindowForward)
{
    CMainFrame& frame = Frame();
    frame.resize(1200, 900);
    frame.show();
    frame.activateWindow();
    CSplitFrame* first = frame.OpenSplitFrame();
    CSplitFrame* second = frame.OpenSplitFrame();
    ASSERT_TRUE(first && second);
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
    ASSERT_EQ(frame.MDIGetActive(), second);
    ASSERT_NE(frame.SetupBar(), nullptr);
    ASSERT_TRUE(frame.SetupBar()->isVisible());
    CSetupPage* page = frame.GetPage(frame.GetActivePageIndex());
    ASSERT_NE(page, nullptr);
    std::vector<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            controls.push_back(w);
    ASSERT_GE(controls.size(), 2u);
    enum How { Disabled, Hidden, TabKeys, BacktabKeys, ReactivatedAfterDisabling };
    for (How how : {Disabled, Hidden, TabKeys, BacktabKeys, ReactivatedAfterDisabling}) {
        SCOPED_TRACE(int(how));
        QWidget* control = controls[controls.size() / 2];
        frame.activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control);
        ASSERT_EQ(frame.MDIGetActive(), second);
        const auto frontKept = [&] {
            EXPECT_EQ(frame.MDIGetActive(), second);
            EXPECT_EQ(frame.MdiArea()->activeSubWindow(), second);
            EXPECT_NE(KeyboardHolderWindow(QApplication::focusWidget(), &frame), first);
        };
        switch (how) {
        case Disabled:
            control->setEnabled(false);
            break;
        case Hidden:
            control->hide();
            break;
        case TabKeys:
        case BacktabKeys:
            // Around the whole focus chain of the main window, one real key press at a time.
            for (size_t k = 0; k < 2 * controls.size() + 20; ++k) {
                const Qt::KeyboardModifiers mods = how == BacktabKeys ? Qt::ShiftModifier : Qt::NoModifier;
                const int key = how == BacktabKeys ? Qt::Key_Backtab : Qt::Key_Tab;
                qt_handleKeyEvent(frame.windowHandle(), QEvent::KeyPress, key, mods);
                qt_handleKeyEvent(frame.windowHandle(), QEvent::KeyRelease, key, mods);
                QApplication::processEvents();
                frontKept();
                if (HasFailure())
                    break;
            }
            break;
        case ReactivatedAfterDisabling: {
            // A tool window takes the keyboard, the control is disabled meanwhile, the tool
            // window closes and the main window is active again.
            auto* tool = new QWidget(&frame, Qt::Tool);
            tool->resize(200, 100);
            tool->show();
            tool->activateWindow();
            for (int k = 0; k < 5; ++k)
                QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), tool);
            control->setEnabled(false);
            tool->hide();
            for (int k = 0; k < 5; ++k)
                QApplication::processEvents();
            delete tool;
            break;
        }
        }
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        frontKept();
        EXPECT_EQ(QApplication::activeWindow(), &frame);
        EXPECT_NE(QApplication::focusWidget(), nullptr);
        control->setEnabled(true);
        control->show();
        QApplication::processEvents();
    }
}

// Two document windows, each opened maximised: bringing one forward (a click on its pane, or its
// entry in the Window menu) leaves the other covering the whole document area, never shrunk to its
// title bar; back in front, each fills the area again.
TEST_F(ShellTest, AWindowBroughtForwardNeverShrinksTheOther)
{
    CMainFrame& frame = Frame();
    frame.resize(1200, 900);
    frame.show();
    frame.activateWindow();
    CSplitFrame* first = frame.OpenSplitFrame();
    CSplitFrame* second = frame.OpenSplitFrame();
    ASSERT_TRUE(first && second);
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
    ASSERT_EQ(frame.MDIGetActive(), second);
    ASSERT_TRUE(second->isMaximized());
    const QSize area = frame.MdiArea()->viewport()->size();
    ASSERT_GT(area.width(), 400);
    ASSERT_GT(area.height(), 300);
    auto* menu = frame.findChild<QMenu*>(QStringLiteral("WindowMenu"));
    ASSERT_NE(menu, nullptr);
    const auto bringForward = [&](CSplitFrame* target, bool byMenu) {
        if (byMenu) {
            menu->popup(QPoint(0, 0));
            QApplication::processEvents();
            menu->hide();
            const int number = target == first ? 1 : 2;
            auto* entry = menu->findChild<QAction*>(QStringLiteral("WindowListEntry%1").arg(number));
            ASSERT_NE(entry, nullptr);
            entry->trigger();
        } else {
            QWidget* pane = target->findChild<QWidget*>(QStringLiteral("AnalysisPane"));
            if (!pane)
                pane = target->widget();
            ASSERT_NE(pane, nullptr);
            const QPointF at(pane->width() / 2.0, pane->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, pane->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(pane, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, pane->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pane, &release);
        }
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
    };
    for (bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Window menu" : "click");
        bringForward(first, byMenu);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(frame.MDIGetActive(), first);
        EXPECT_EQ(first->size(), area);
        EXPECT_GE(second->width(), area.width()) << "the window behind shrank";
        EXPECT_GE(second->height(), area.height()) << "the window behind shrank";
        bringForward(second, byMenu);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(frame.MDIGetActive(), second);
        EXPECT_EQ(second->size(), area);
        EXPECT_GE(first->width(), area.width()) << "the window behind shrank";
        EXPECT_GE(first->height(), area.height()) << "the window behind shrank";
    }
}
