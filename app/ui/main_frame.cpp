#include "app/ui/main_frame.h"
#include "app/ui/scroll_page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/keyboard_holder.h"
#include "app/ui/quavelon_app.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "app/ui/view_sink.h"
#include "platform/message_box.h"

namespace {

// The program's name in the main window's title when no document names a sound there.
const QString kFrameTitle = QStringLiteral("Quavelon");

// The main window's title for the document shown in a split frame: the document's own title when it
// holds a named sound, else the program's name.
void ShowFrameTitleOf(QWidget* mainWindow, CSplitFrame* frame)
{
    CQuavelonDoc* doc = frame ? frame->GetDocument() : nullptr;
    if (doc && !frame->m_strSoundFileName.isEmpty())
        doc->UpdateWindowTitle();
    else
        mainWindow->setWindowTitle(kFrameTitle);
}

// A maximised QMdiSubWindow writes "<main title> - [<its title>]" into the main window's title
// whenever either title changes, so that each change adds another name. The main window's title is
// the program's own: the program's name, or "Quavelux - [<sound>]" put there by the document. This
// filter takes such an addition off again as soon as it appears.
class CFrameTitleKeeper : public QObject {
public:
    explicit CFrameTitleKeeper(QWidget* frame) : QObject(frame), m_frame(frame)
    {
        frame->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_frame || event->type() != QEvent::WindowTitleChange)
            return false;
        QString own;
        // The subwindow answers the reset once more while its own change is under way; a few rounds
        // at most, whatever the toolkit version does.
        if (AddedTo(m_frame->windowTitle(), own) && m_depth < 4) {
            ++m_depth;
            m_frame->setWindowTitle(own);
            --m_depth;
        }
        return false;
    }

private:
    // Whether title is one of the program's own titles with a subwindow's title added; own receives
    // the program's title.
    bool AddedTo(const QString& title, QString& own) const
    {
        if (!title.endsWith(u']'))
            return false;
        const QString ownPrefix = QStringLiteral("Quavelux - [");
        for (QMdiArea* area : m_frame->findChildren<QMdiArea*>()) {
            for (QMdiSubWindow* window : area->subWindowList()) {
                const QString added = QStringLiteral(" - [") + window->windowTitle() + u']';
                if (window->windowTitle().isEmpty() || !title.endsWith(added))
                    continue;
                const QString base = title.chopped(added.size());
                if (base == kFrameTitle || (base.startsWith(ownPrefix) && base.endsWith(u']'))) {
                    own = base;
                    return true;
                }
            }
        }
        return false;
    }

    QWidget* m_frame;
    int m_depth = 0;
};

CMainFrame* g_mainFrame = nullptr;
CActivePaneSink g_paneSink;

// The places the toolbars and menus keep for separators; the commands register their own places.
const int kNormalToolbarSeparators[] = {2, 7, 9, 12, 18, 20, 23, 25, 30, 32, 34};
const int kSmallToolbarSeparators[] = {2, 7, 9, 12, 16, 19, 22, 24, 29, 31, 34};

std::vector<int> MenuSeparators(CommandMenu menu)
{
    switch (menu) {
    case CommandMenu::File:
        return {5, 18};
    case CommandMenu::Edit:
        return {1, 6, 14, 20};
    case CommandMenu::Tools:
        return {15, 29};
    case CommandMenu::Macro:
        return {3};
    case CommandMenu::Help:
        return {1};
    default:
        return {};
    }
}

// The ids in order of their places, with 0 at each separator place. Two commands registered at one
// place both show, in the order of their ids; separators after the last command are dropped.
std::vector<int> LayOut(std::vector<std::pair<int, int>> placed, const std::vector<int>& separators)
{
    for (const int place : separators)
        placed.emplace_back(place, 0);
    std::sort(placed.begin(), placed.end());
    std::vector<int> order;
    for (const auto& entry : placed)
        order.push_back(entry.second);
    while (!order.empty() && order.back() == 0)
        order.pop_back();
    return order;
}

} // namespace

CMainFrame* GetMainFrame()
{
    return g_mainFrame;
}

std::vector<int> CMainFrame::ToolbarOrder(bool smallScreen)
{
    RegisterAllSubsystems();
    std::vector<std::pair<int, int>> placed;
    for (const CommandInfo* command : CCommandRegistry::All()) {
        const int place = smallScreen ? command->smallToolbarPlace : command->toolbarPlace;
        if (place >= 0)
            placed.emplace_back(place, command->id);
    }
    return smallScreen ? LayOut(std::move(placed), {std::begin(kSmallToolbarSeparators), std::end(kSmallToolbarSeparators)})
                       : LayOut(std::move(placed), {std::begin(kNormalToolbarSeparators), std::end(kNormalToolbarSeparators)});
}

std::vector<int> CMainFrame::MenuOrder(CommandMenu menu)
{
    RegisterAllSubsystems();
    std::vector<std::pair<int, int>> placed;
    for (const CommandInfo* command : CCommandRegistry::All())
        if (command->menu == menu && command->menuPlace >= 0)
            placed.emplace_back(command->menuPlace, command->id);
    return LayOut(std::move(placed), MenuSeparators(menu));
}

int CMainFrame::PageIndexForCommand(int commandId)
{
    RegisterAllSubsystems();
    const CommandInfo* command = CCommandRegistry::Find(commandId);
    return command && !command->action ? command->page : -1;
}

QRect CMainFrame::PlacementRect(int left, int top, int right, int bottom, const QSize& screen)
{
    if (right >= screen.width())
        right = screen.width();
    if (right <= 640)
        right = 640;
    if (bottom >= screen.height())
        bottom = screen.height();
    if (bottom <= 480)
        bottom = 480;
    // The left and top edges stay on the screen and before the right and bottom ones.
    left = std::clamp(left, 0, std::max(0, right - 1));
    top = std::clamp(top, 0, std::max(0, bottom - 1));
    // Edges as the profile keeps them: right and bottom are exclusive.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

CMainFrame::CMainFrame(const QRect& desktop, QWidget* parent) : QMainWindow(parent)
{
    RegisterAllSubsystems();
    g_mainFrame = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(kFrameTitle);
    new CFrameTitleKeeper(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/quavelon.svg")));
    setAcceptDrops(true);
    CAudioBufferCore::SetViewSink(&g_paneSink);
    CAudioBufferCore::SetMainFrameEdits(this);

    m_bDocumentShown = 0;
    QRect screen = desktop;
    if (screen.isEmpty() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->geometry();
    m_bSmallScreen = IsSmallScreenHeight(screen.height()) ? 1 : 0;

    m_wndMDIClient = new QMdiArea(this);
    m_wndMDIClient->setObjectName(QStringLiteral("MDIClient"));
    m_wndMDIClient->setBackground(QColor(120, 126, 136));
    m_wndMDIClient->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_wndMDIClient);
    connect(m_wndMDIClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        auto* frame = qobject_cast<CSplitFrame*>(window);
        if (!frame || frame == m_pActiveFrame)
            return;
        if (m_pActiveFrame)
            m_pActiveFrame->OnMDIActivate(false);
        m_pActiveFrame = frame;
        frame->OnMDIActivate(true);
        ShowFrameTitleOf(this, frame);
    });

    CreateToolBar();
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(m_wndStatusBar);
    // Shown from the start: the prompts of the contour drawing, the Navigation info and the
    // playback notices are written there. View > Status Bar hides it.
    m_wndStatusBar->show();

    m_wndSetupBar = new CSetupDialogBar(this);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndSetupBar);
    m_wndSetupBar->CreateSetupSheet();
    for (const DockBarInfo* bar : CDockBarRegistry::All()) {
        QDockWidget* dock = bar->factory ? bar->factory(this) : nullptr;
        if (!dock)
            continue;
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->hide();
        if (!m_wndZrkBar)
            m_wndZrkBar = dock;
    }
    CreateMenus();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);

    m_bCommandLineFile = 0;
    m_szCommandLinePath.clear();
    CSplashWnd::ShowSplashScreen(this);
    SetActivePage(PAGE_TRANSFER);
    m_strServerUser.clear();
    m_strServerPassword.clear();
    m_strServerFolder = QStringLiteral("C:\\\\");
    m_nLastPageLeft = 1;
    m_nSavedPageIndex = 1;

    if (m_bSmallScreen) {
        // The setup bar floats at the screen origin and the window takes the rest of the screen.
        m_wndSetupBar->setFloating(true);
        const int barWidth = m_wndSetupBar->sizeHint().width();
        m_wndSetupBar->setGeometry(screen.left(), screen.top(), barWidth, screen.height() - 30);
        setGeometry(QRect(QPoint(screen.left() + barWidth, screen.top()),
                          QPoint(screen.left() + screen.width() - 1, screen.top() + screen.height() - 31)));
    }
}

CMainFrame::~CMainFrame()
{
    CSplashWnd::HideSplashScreen();
    if (CAudioBufferCore::ViewSink() == &g_paneSink)
        CAudioBufferCore::SetViewSink(nullptr);
    if (CAudioBufferCore::MainFrameEdits() == this)
        CAudioBufferCore::SetMainFrameEdits(nullptr);
    // The split frames go before the sheet, so no page is reached from a closing document.
    m_pActiveFrame = nullptr;
    for (CSplitFrame* frame : SplitFrames())
        delete frame;
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

QAction* CMainFrame::CommandAction(int id, const QString& text, const QString& icon)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setObjectName(QStringLiteral("ID_%1").arg(id));
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void CMainFrame::CreateToolBar()
{
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_wndToolBar->setIconSize(m_bSmallScreen ? QSize(24, 24) : QSize(28, 28));
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    for (const int id : ToolbarOrder(m_bSmallScreen != 0)) {
        const CommandInfo* command = id != 0 ? CCommandRegistry::Find(id) : nullptr;
        if (!command) {
            m_toolbarActions.push_back(m_wndToolBar->addSeparator());
            continue;
        }
        QAction* action = CommandAction(
            id, m_bSmallScreen ? command->smallToolbarCaption : command->toolbarCaption, command->icon);
        if (!command->tooltip.isEmpty())
            action->setToolTip(command->tooltip);
        // The transport buttons (Record, Play, Pause...) are drawn pressed only while the sound
        // devices run: a click toggles a checkable button by itself, so the state from before the
        // click comes back before the command runs (which presses it when it starts a device). A
        // Record that only shows the Record page (another window plays) thus stays released.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, id, action](bool checked) {
            if (action->isCheckable())
                action->setChecked(!checked);
            OnCommand(id);
        });
        m_wndToolBar->addAction(action);
        // Wide enough for the whole caption: a tool button would otherwise elide it.
        if (QWidget* w = m_wndToolBar->widgetForAction(action))
            w->setMinimumWidth(
                std::max(m_bSmallScreen ? 40 : 48, w->fontMetrics().horizontalAdvance(action->text()) + 8));
        m_toolbarActions.push_back(action);
    }
}

QAction* CMainFrame::MenuAction(int id)
{
    const CommandInfo* command = CCommandRegistry::Find(id);
    if (!command)
        return nullptr;
    QAction* action = CommandAction(id, command->caption);
    if (!command->tooltip.isEmpty())
        action->setStatusTip(command->tooltip);
    if (!command->shortcut.isEmpty())
        action->setShortcut(command->shortcut);
    return action;
}

void CMainFrame::CreateMenus()
{
    // Shortcuts of the frame's own commands.
    const std::pair<int, QKeySequence::StandardKey> shortcuts[] = {{ID_FILE_NEW, QKeySequence::New},
                                                                   {ID_FILE_OPEN, QKeySequence::Open},
                                                                   {ID_FILE_SAVE, QKeySequence::Save},
                                                                   {ID_APP_EXIT, QKeySequence::Quit},
                                                                   {32801, QKeySequence::Refresh}};
    const auto fill = [&](QMenu* menu, const auto& ids) {
        for (const int id : ids) {
            if (id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = MenuAction(id);
            if (!action)
                continue;
            for (const auto& [shortcutId, key] : shortcuts) {
                if (shortcutId != id)
                    continue;
                QList<QKeySequence> keys = QKeySequence::keyBindings(key);
                // F5 saves a take (the Record page's F2..F5): Refresh keeps Ctrl+R and its other keys.
                if (id == 32801) {
                    keys.removeAll(QKeySequence(Qt::Key_F5));
                    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_R)))
                        keys.append(QKeySequence(Qt::CTRL | Qt::Key_R));
                }
                action->setShortcuts(keys);
            }
            menu->addAction(action);
            if (id == ID_MACRO_START)
                m_actMacroStart = action;
            if (id == ID_MACRO_STOP)
                m_actMacroStop = action;
        }
    };
    QMenuBar* bar = menuBar();
    fill(bar->addMenu(QStringLiteral("&File")), MenuOrder(CommandMenu::File));
    fill(bar->addMenu(QStringLiteral("&Edit")), MenuOrder(CommandMenu::Edit));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    if (QAction* toolbar = MenuAction(ID_VIEW_TOOLBAR)) {
        toolbar->setCheckable(true);
        toolbar->setChecked(true);
        view->addAction(toolbar);
    }
    if (const CommandInfo* statusCommand = CCommandRegistry::Find(ID_VIEW_STATUS_BAR)) {
        QAction* status = view->addAction(statusCommand->caption);
        status->setCheckable(true);
        status->setChecked(!m_wndStatusBar->isHidden());
        connect(status, &QAction::toggled, m_wndStatusBar, &QWidget::setVisible);
        // Playback shows the hidden bar for its silent-output notice: the check follows the bar.
        connect(view, &QMenu::aboutToShow, status,
                [this, status] { status->setChecked(m_wndStatusBar && m_wndStatusBar->isVisible()); });
    }
    if ((m_actSetupBar = MenuAction(ID_VIEW_SETUPBAR))) {
        m_actSetupBar->setCheckable(true);
        m_actSetupBar->setChecked(true);
        view->addAction(m_actSetupBar);
    }
    if ((m_actControlBar = MenuAction(ID_VIEW_CONTROLBAR))) {
        m_actControlBar->setCheckable(true);
        view->addAction(m_actControlBar);
    }
    view->addSeparator();
    fill(view, MenuOrder(CommandMenu::View));

    fill(bar->addMenu(QStringLiteral("&Tools")), MenuOrder(CommandMenu::Tools));
    fill(bar->addMenu(QStringLiteral("&Macro")), MenuOrder(CommandMenu::Macro));
    if (m_actMacroStop)
        m_actMacroStop->setEnabled(false);
    QMenu* windows = bar->addMenu(QStringLiteral("&Window"));
    windows->setObjectName(QStringLiteral("WindowMenu"));
    fill(windows, MenuOrder(CommandMenu::Window));
    // Below the commands, the open windows: the one in front checked, a choice brings its window to
    // the front.
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { FillWindowList(windows); });
    fill(bar->addMenu(QStringLiteral("&Help")), MenuOrder(CommandMenu::Help));
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->property("windowListEntry").toBool())
            delete action;
    const std::vector<CSplitFrame*> frames = SplitFrames();
    if (frames.empty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty("windowListEntry", true);
    CSplitFrame* front = MDIGetActive();
    int number = 0;
    for (CSplitFrame* frame : frames) {
        ++number;
        // The first nine are chosen with their digit.
        const QString title = frame->windowTitle();
        QAction* entry = menu->addAction(number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                                     : QStringLiteral("%1 %2").arg(number).arg(title));
        entry->setObjectName(QStringLiteral("WindowListEntry%1").arg(number));
        entry->setProperty("windowListEntry", true);
        entry->setCheckable(true);
        entry->setChecked(frame == front);
        connect(entry, &QAction::triggered, this, [this, target = QPointer<CSplitFrame>(frame)] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_wndMDIClient->setActiveSubWindow(target);
        });
    }
}

CSetupSheet* CMainFrame::GetSheet() const
{
    return m_wndSetupBar ? m_wndSetupBar->m_sheet : nullptr;
}

int CMainFrame::GetPageCount() const
{
    CSetupSheet* sheet = GetSheet();
    return sheet ? sheet->GetPageCount() : 0;
}

CSetupPage* CMainFrame::GetPage(int index) const
{
    CSetupSheet* sheet = GetSheet();
    return sheet ? sheet->GetPage(index) : nullptr;
}

bool CMainFrame::SetActivePage(int index)
{
    CSetupSheet* sheet = GetSheet();
    return sheet && sheet->SetActivePage(index);
}

int CMainFrame::GetActivePageIndex() const
{
    CSetupSheet* sheet = GetSheet();
    return sheet ? sheet->GetActiveIndex() : -1;
}

CSplitFrame* CMainFrame::MDIGetActive() const
{
    if (auto* frame = qobject_cast<CSplitFrame*>(m_wndMDIClient->currentSubWindow()))
        return frame;
    return m_pActiveFrame;
}

std::vector<CSplitFrame*> CMainFrame::SplitFrames() const
{
    std::vector<CSplitFrame*> frames;
    for (QMdiSubWindow* window : m_wndMDIClient->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = qobject_cast<CSplitFrame*>(window))
            frames.push_back(frame);
    return frames;
}

CSplitFrame* CMainFrame::OpenSplitFrame()
{
    auto* frame = new CSplitFrame();
    m_wndMDIClient->addSubWindow(frame);
    // The size the window returns to when it is no longer maximised (the document area restores the
    // window it sends behind when another comes forward): the whole area, not the bare title bar a
    // new window starts with.
    const QRect area = m_wndMDIClient->viewport()->rect();
    if (area.width() > frame->minimumSizeHint().width() && area.height() > frame->minimumSizeHint().height())
        frame->setGeometry(area);
    frame->showMaximized();
    m_wndMDIClient->setActiveSubWindow(frame);
    // Offscreen or before the window is active the area may not report the activation itself.
    if (m_pActiveFrame != frame) {
        if (m_pActiveFrame)
            m_pActiveFrame->OnMDIActivate(false);
        m_pActiveFrame = frame;
        frame->OnMDIActivate(true);
        ShowFrameTitleOf(this, frame);
    }
    return frame;
}

void CMainFrame::OnSplitFrameClosed(CSplitFrame* frame)
{
    if (m_pActiveFrame == frame)
        m_pActiveFrame = nullptr;
    // The title names the sound of a document that is still shown, or only the program.
    bool others = false;
    for (CSplitFrame* other : SplitFrames())
        others = others || other != frame;
    if (!others)
        ShowFrameTitleOf(this, nullptr);
}

void CMainFrame::RedrawAllChildren()
{
    for (CSplitFrame* frame : SplitFrames()) {
        if (frame->GetSplitter())
            frame->GetSplitter()->update();
        frame->RedrawPanes();
    }
}

void CMainFrame::TileChildren(bool horizontally)
{
    const std::vector<CSplitFrame*> frames = SplitFrames();
    if (frames.empty())
        return;
    const QRect area = m_wndMDIClient->viewport()->rect();
    const int n = static_cast<int>(frames.size());
    for (int i = 0; i < n; ++i) {
        CSplitFrame* frame = frames[size_t(i)];
        frame->showNormal();
        if (horizontally) {
            const int h = area.height() / n;
            frame->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            frame->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void CMainFrame::OnTileHorizontally()
{
    TileChildren(true);
    RedrawAllChildren();
}

void CMainFrame::OnTileVertically()
{
    TileChildren(false);
    RedrawAllChildren();
}

QString CMainFrame::ToolbarCaption(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_toolbarActions.size()))
        return QString();
    QAction* action = m_toolbarActions[size_t(position)];
    return action->isSeparator() ? QString() : action->text();
}

int CMainFrame::ToolbarPosition(int command) const
{
    for (size_t i = 0; i < m_toolbarActions.size(); ++i)
        if (!m_toolbarActions[i]->isSeparator() && m_toolbarActions[i]->data().toInt() == command)
            return static_cast<int>(i);
    return -1;
}

void CMainFrame::OnViewToolbar()
{
    m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
    LayoutPagesForHeight(centralWidget() ? centralWidget()->height() : height());
}

void CMainFrame::OnViewSetupBar()
{
    // The caption of the Hide/Show button follows the bar.
    const int position = ToolbarPosition(ID_SETUP_TOGGLE);
    QAction* toggle = position >= 0 ? m_toolbarActions[size_t(position)] : nullptr;
    if (!m_wndSetupBar->isVisible()) {
        m_wndSetupBar->show();
        if (m_actSetupBar)
            m_actSetupBar->setChecked(true);
        if (toggle) {
            toggle->setText(QStringLiteral("Hide"));
            toggle->setIcon(QIcon(QStringLiteral(":/icons/hide.svg")));
        }
    } else {
        m_wndSetupBar->hide();
        if (m_actSetupBar)
            m_actSetupBar->setChecked(false);
        if (toggle) {
            toggle->setText(QStringLiteral("Show"));
            toggle->setIcon(QIcon(QStringLiteral(":/icons/show.svg")));
        }
    }
}

void CMainFrame::OnViewControlBar()
{
    const bool show = !m_wndZrkBar->isVisible();
    m_wndZrkBar->setVisible(show);
    if (m_actControlBar)
        m_actControlBar->setChecked(show);
}

void CMainFrame::OnSetupUpDown()
{
    if (m_toolbarActions.size() > 1 && !m_toolbarActions[1]->isSeparator())
        m_toolbarActions[1]->setText(m_wndSetupBar->isVisible() ? QStringLiteral("Down")
                                                                : QStringLiteral("Up"));
}

bool CMainFrame::OnCommand(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        if (CQuavelonApp* app = GetQuavelonApp())
            app->OnFileNew();
        else
            OpenSplitFrame();
        return true;
    case ID_FILE_OPEN:
        // With every document closed, Open makes a window for the sound it opens; when the choice is
        // cancelled or the file refused, that window goes again.
        if (!GetActiveQuavelonDoc()) {
            OnCommand(ID_FILE_NEW);
            CQuavelonDoc* doc = GetActiveQuavelonDoc();
            if (!doc)
                return true;
            doc->OnFileOpen();
            if (doc->m_strWaveFile.isEmpty())
                if (CSplitFrame* frame = doc->OwnFrame())
                    frame->close();
            return true;
        }
        break;
    case ID_APP_ABOUT:
        if (CQuavelonApp* app = GetQuavelonApp())
            app->OnAppAbout();
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    case ID_SETUP_TOGGLE:
    case ID_VIEW_SETUPBAR:
        OnViewSetupBar();
        return true;
    case ID_VIEW_TOOLBAR:
        OnViewToolbar();
        return true;
    case ID_VIEW_CONTROLBAR:
        OnViewControlBar();
        return true;
    case ID_SETUP_UPDOWN:
        OnSetupUpDown();
        return true;
    case ID_WINDOW_TILE_HORZ:
        OnTileHorizontally();
        return true;
    case ID_WINDOW_TILE_VERT:
        OnTileVertically();
        return true;
    case ID_MACRO_START:
        OnStartMacroRecording();
        return true;
    case ID_MACRO_STOP:
        OnStopMacroRecording();
        return true;
    case ID_MACRO_PLAY:
        OnPlayMacro();
        return true;
    case ID_MACRO_LOAD:
        OnLoadMacro();
        return true;
    case ID_MACRO_SAVE:
        OnSaveMacro();
        return true;
    default:
        break;
    }
    // The document's own commands, then the registered ones: an action, or a page to show (also
    // without a document).
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (doc && doc->OnCommand(id))
        return true;
    const CommandInfo* command = CCommandRegistry::Find(id);
    if (!command)
        return false;
    if (command->action) {
        command->action(doc);
        return true;
    }
    if (command->page < 0)
        return false;
    if (command->pageFirst >= 0)
        SetActivePage(command->pageFirst);
    SetActivePage(command->page);
    return true;
}


bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The main window becomes active again (a tool window or a dialog closed, or another program let
    // it go): the keyboard returns to the control that last had it. When that control has gone (its
    // page was left meanwhile) or is disabled, the toolkit would give the keyboard to the first
    // control that takes it, often in the first document window, and the document area would bring
    // that window forward: the window in front takes the keyboard instead.
    if (event->type() == QEvent::WindowActivate && watched == this && m_wndMDIClient) {
        if (QMdiSubWindow* front = m_wndMDIClient->currentSubWindow(); front && front->isVisible()) {
            QWidget* focus = focusWidget();
            const bool usable = CanHoldKeyboard(focus);
            QMdiSubWindow* holder = usable ? KeyboardHolderWindow(focus, this) : nullptr;
            if (!usable || (holder && holder != front))
                FrontKeyboardTarget(front)->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    // A dialog or a tool window that closes while it (or a pop-up of it, such as a file name
    // completer) has the keyboard gives the keyboard back to this window. Window managers do that on
    // their own; on a bare X server no window would be active afterwards, and the menu shortcuts
    // (Ctrl+O, Ctrl+Q) would do nothing until a click. A dialog that closes while the keyboard is in
    // another program takes nothing back.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget != this && widget->isWindow() &&
            (type == Qt::Dialog || type == Qt::Window || type == Qt::Tool) &&
            (QApplication::activeWindow() == widget ||
             (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() != windowHandle()))) {
            QTimer::singleShot(0, this, [this, closed = QPointer<QWidget>(widget)] {
                QWidget* active = QApplication::activeWindow();
                if ((!active || active == closed) && isVisible() && !isMinimized() &&
                    !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                    activateWindow();
            });
        }
    }
    if (event->type() == QEvent::KeyPress && m_bMacroRecording &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        OnStopMacroRecording();
        // The Load Save page's "Rec." box follows the flag.
        if (CSetupPage* page = GetPage(PAGE_TRANSFER))
            page->UpdateData(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::LayoutPagesForHeight(int height)
{
    // The pages whose lists follow the frame's height, in the order they are laid out.
    static const int kSmall[] = {PAGE_FILE,   PAGE_ALIGN,  PAGE_TABLE, PAGE_BOOKMARK,
                                 PAGE_MARKER, PAGE_SYNTHE, PAGE_PLAY};
    static const int kNormal[] = {PAGE_FILE,         PAGE_ALIGN,  PAGE_GROOMING,  PAGE_TABLE,
                                  PAGE_BOOKMARK,     PAGE_MARKER, PAGE_SYNTHE,    PAGE_PLAY,
                                  PAGE_LANGUAGE_LAB, PAGE_COLOR,  PAGE_ANNOTATION};
    auto layout = [&](int index) {
        if (CSetupPage* page = GetPage(index); page && page->IsCreated())
            page->OnFrameResized(height);
    };
    if (m_bSmallScreen)
        for (int index : kSmall)
            layout(index);
    else
        for (int index : kNormal)
            layout(index);
}

void CMainFrame::FollowFrameMove(bool ctrlHeld)
{
    for (int index : {PAGE_ALIGN, PAGE_BOOKMARK, PAGE_TABLE, PAGE_MARKER})
        if (CSetupPage* page = GetPage(index); page && page->IsCreated())
            page->OnFrameMoved(ctrlHeld);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    int h = centralWidget() ? centralWidget()->height() : height();
    if (m_wndToolBar && !m_wndToolBar->isVisible())
        h += m_wndToolBar->height();
    LayoutPagesForHeight(h);
    if (m_nDocCount > 1) {
        TileChildren(true);
        RedrawAllChildren();
    }
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_bDockSized && m_wndSetupBar && !m_wndSetupBar->isFloating()) {
        m_bDockSized = true;
        resizeDocks({m_wndSetupBar}, {m_wndSetupBar->sizeHint().width()}, Qt::Horizontal);
        // Then wide enough for the widest page, once the pages have their places.
        QTimer::singleShot(0, this, [this] { WidenDockToItsScrollAreas(m_wndSetupBar); });
    }
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FollowFrameMove(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (CQuavelonApp* app = GetQuavelonApp(); app && !app->QueryClose()) {
        event->ignore();
        return;
    }
    // A playback or take running when the window closes ends with it: the program does not go on
    // sounding or recording without a window.
    for (CSplitFrame* frame : SplitFrames())
        if (CQuavelonDoc* doc = frame->GetDocument())
            doc->m_audio.StopSoundDevices();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    OpenDroppedFile(urls.first().toLocalFile());
    event->acceptProposedAction();
}

void CMainFrame::OpenDroppedFile(const QString& path)
{
    if (!GetActiveQuavelonDoc())
        OnCommand(ID_FILE_NEW);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    m_szCommandLinePath = path;
    m_bCommandLineFile = 1;
    doc->OpenFileByExtension(0, 0);
}

void CMainFrame::UpdateMacroMenuItems(bool recording)
{
    if (m_actMacroStart)
        m_actMacroStart->setEnabled(!recording);
    if (m_actMacroStop)
        m_actMacroStop->setEnabled(recording);
}
