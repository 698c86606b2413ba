#include "app/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_app.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "app/ui/view_sink.h"
#include "display/ui/quavelon_view.h"
#include "lessons/ui/dialog_bar_zrk.h"
#include "platform/message_box.h"

namespace {

CMainFrame* g_mainFrame = nullptr;
CActivePaneSink g_paneSink;

// Normal screens (resource 128): position, command, caption, icon.
const std::array<ToolbarButtonInfo, 36> kNormalButtons = {{
    {ID_FILE_NEW, "New", "new"},
    {32853, "Load Save", "transfer"},
    {0, "", ""},
    {ID_RECORD, "Record", "record"},
    {ID_STOP, "Stop", "stop"},
    {ID_PLAY, "Play", "play"},
    {32843, "Synthe", "synthesis"},
    {0, "", ""},
    {ID_VIEW_REFRESH, "Refresh", "refresh"},
    {0, "", ""},
    {32830, "Lens", "lens"},
    {32841, "Spectro", "spectro"},
    {0, "", ""},
    {32845, "Text", "text"},
    {32970, "Annotate", "annotation"},
    {32831, "Transcribe", "align"},
    {32839, "Tables", "tables"},
    {32848, "Highlight", "highlight"},
    {0, "", ""},
    {32837, "Tag", "comment"},
    {0, "", ""},
    {32842, "Statistics", "statistics"},
    {32856, "MIDI", "midi"},
    {0, "", ""},
    {32850, "Print", "print"},
    {0, "", ""},
    {32838, "Setup", "colour"},
    {32833, "Grooming", "grooming"},
    {32832, "F0", "fzero"},
    {32840, "Postprocess", "smoothing"},
    {0, "", ""},
    {32870, "Language Lab", "langlab"},
    {0, "", ""},
    {ID_APP_ABOUT, "Help", "help"},
    {0, "", ""},
    {ID_SETUP_TOGGLE, "Hide", "hide"},
}};

// Small screens (resource 134). Each button carries the short caption of its own command, so that
// a caption never names another button's tool.
const std::array<ToolbarButtonInfo, 36> kSmallButtons = {{
    {ID_FILE_NEW, "New", "new"},
    {32853, "Trf", "transfer"},
    {0, "", ""},
    {ID_RECORD, "Rec", "record"},
    {ID_STOP, "Stop", "stop"},
    {ID_PLAY, "Play", "play"},
    {32843, "Synt", "synthesis"},
    {0, "", ""},
    {ID_VIEW_REFRESH, "Refr", "refresh"},
    {0, "", ""},
    {32830, "Lens", "lens"},
    {32841, "Spec", "spectro"},
    {0, "", ""},
    {32845, "Text", "text"},
    {32837, "Anno", "comment"},
    {32848, "High", "highlight"},
    {0, "", ""},
    {32839, "Tabl", "tables"},
    {32831, "Tran", "align"},
    {0, "", ""},
    {32842, "Stat", "statistics"},
    {32856, "Music", "midi"},
    {0, "", ""},
    {32850, "Prnt", "print"},
    {0, "", ""},
    {32838, "Set", "colour"},
    {32833, "Grmg", "grooming"},
    {32832, "F0", "fzero"},
    {32840, "Smth", "smoothing"},
    {0, "", ""},
    {ID_APP_ABOUT, "Help", "help"},
    {0, "", ""},
    {ID_SETUP_TOGGLE, "Hide", "hide"},
    {ID_FILE_OPEN, "Open", "open"},
    {0, "", ""},
    {32849, "Tool", "tools"},
}};

struct PageCommand {
    int command;
    int page;
};

// The document's commands that only bring a page to the front.
const PageCommand kPageCommands[] = {
    {32771, 0},  {32871, 4},  {32967, 18}, {32805, 2}, {32831, 8},  {32837, 10}, {32838, 18}, {32832, 16},
    {32833, 15}, {32830, 12}, {32840, 17}, {32841, 2}, {32842, 19}, {32839, 6},  {32845, 9},  {32850, 14},
    {32970, 7},  {32856, 13}, {32867, 1},  {32868, 0}, {32848, 11}, {32853, 4},
};

} // namespace

CMainFrame* GetMainFrame()
{
    return g_mainFrame;
}

const std::array<ToolbarButtonInfo, 36>& CMainFrame::ToolbarButtons(bool smallScreen)
{
    return smallScreen ? kSmallButtons : kNormalButtons;
}

int CMainFrame::PageIndexForCommand(int commandId)
{
    for (const PageCommand& c : kPageCommands)
        if (c.command == commandId)
            return c.page;
    return -1;
}

QRect CMainFrame::PlacementRect(int left, int top, int right, int bottom, const QSize& screen)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (right >= screen.width())
        right = screen.width();
    if (right <= 640)
        right = 640;
    if (bottom >= screen.height())
        bottom = screen.height();
    if (bottom <= 480)
        bottom = 480;
    // Edges as the profile keeps them: right and bottom are exclusive.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

CMainFrame::CMainFrame(const QRect& desktop, QWidget* parent) : QMainWindow(parent)
{
    g_mainFrame = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Quavelon"));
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
    });

    CreateToolBar();
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(m_wndStatusBar);
    m_wndStatusBar->hide();

    m_wndSetupBar = new CSetupDialogBar(this);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndSetupBar);
    m_wndSetupBar->CreateSetupSheet();
    m_wndZrkBar = new CDialogBar_ZRK(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndZrkBar);
    m_wndZrkBar->hide();
    CreateMenus();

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
    for (const ToolbarButtonInfo& button : ToolbarButtons(m_bSmallScreen != 0)) {
        if (button.command == 0) {
            m_toolbarActions.push_back(m_wndToolBar->addSeparator());
            continue;
        }
        QAction* action = CommandAction(button.command, QString::fromLatin1(button.caption),
                                        QString::fromLatin1(button.icon));
        m_wndToolBar->addAction(action);
        // Wide enough for the whole caption: a tool button would otherwise elide it.
        if (QWidget* w = m_wndToolBar->widgetForAction(action))
            w->setMinimumWidth(
                std::max(m_bSmallScreen ? 40 : 48, w->fontMetrics().horizontalAdvance(action->text()) + 8));
        m_toolbarActions.push_back(action);
    }
}

void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* newAction = CommandAction(ID_FILE_NEW, QStringLiteral("&New"), QStringLiteral("new"));
    newAction->setShortcut(QKeySequence::New);
    file->addAction(newAction);
    QAction* open = CommandAction(ID_FILE_OPEN, QStringLiteral("&Open...\tCtrl+O"), QStringLiteral("open"));
    open->setShortcut(QKeySequence::Open);
    file->addAction(open);
    QAction* save = CommandAction(ID_FILE_SAVE, QStringLiteral("&Save\tCtrl+S"));
    save->setShortcut(QKeySequence::Save);
    file->addAction(save);
    file->addAction(CommandAction(ID_FILE_SAVE_AS, QStringLiteral("Save &As...")));
    file->addSeparator();
    file->addAction(CommandAction(1904, QStringLiteral("&Alignment file...")));
    file->addAction(CommandAction(1906, QStringLiteral("&TextGrid file...")));
    file->addAction(CommandAction(32888, QStringLiteral("T&ranscriber file...")));
    file->addAction(CommandAction(32901, QStringLiteral("Save &as alignment file...(XML)")));
    file->addSeparator();
    QAction* exit = CommandAction(ID_APP_EXIT, QStringLiteral("E&xit"));
    exit->setShortcut(QKeySequence::Quit);
    file->addAction(exit);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QAction* toolbar = CommandAction(ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    view->addAction(toolbar);
    QAction* status = view->addAction(QStringLiteral("&Status Bar"));
    status->setCheckable(true);
    connect(status, &QAction::toggled, m_wndStatusBar, &QWidget::setVisible);
    m_actSetupBar = CommandAction(ID_VIEW_SETUPBAR, QStringLiteral("&Dialog Bar"));
    m_actSetupBar->setCheckable(true);
    m_actSetupBar->setChecked(true);
    view->addAction(m_actSetupBar);
    m_actControlBar = CommandAction(ID_VIEW_CONTROLBAR, QStringLiteral("&Control bar"));
    m_actControlBar->setCheckable(true);
    view->addAction(m_actControlBar);
    view->addSeparator();
    QAction* refresh = CommandAction(ID_VIEW_REFRESH, QStringLiteral("&Refresh"), QStringLiteral("refresh"));
    refresh->setShortcut(QKeySequence::Refresh);
    view->addAction(refresh);

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    const struct {
        int id;
        const char* text;
    } toolItems[] = {{32805, "&Spectro"},        {32832, "&Fo tracking"}, {32833, "&Grooming"},
                     {32840, "&Postprocessing"}, {32830, "&Lens"},        {32839, "T&ables"},
                     {32831, "&Align"},          {32845, "&Text"},        {32837, "&Comment"},
                     {32848, "&Highlight"},      {32970, "A&nnotation"},  {32843, "&Synthesis"},
                     {32856, "&MIDI"},           {32842, "S&tatistics"},  {32838, "&Display"}};
    for (const auto& item : toolItems)
        tools->addAction(CommandAction(item.id, QString::fromLatin1(item.text)));

    QMenu* macro = bar->addMenu(QStringLiteral("&Macro"));
    m_actMacroStart = CommandAction(ID_MACRO_START, QStringLiteral("&Start recording"));
    m_actMacroStop = CommandAction(ID_MACRO_STOP, QStringLiteral("S&top recording"));
    m_actMacroStop->setEnabled(false);
    macro->addAction(m_actMacroStart);
    macro->addAction(m_actMacroStop);
    macro->addAction(CommandAction(ID_MACRO_PLAY, QStringLiteral("&Play")));
    macro->addSeparator();
    macro->addAction(CommandAction(ID_MACRO_LOAD, QStringLiteral("&Load...")));
    macro->addAction(CommandAction(ID_MACRO_SAVE, QStringLiteral("Sa&ve...")));

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    window->addAction(CommandAction(ID_WINDOW_TILE_HORZ, QStringLiteral("Tile &Horizontally")));
    window->addAction(CommandAction(ID_WINDOW_TILE_VERT, QStringLiteral("Tile &Vertically")));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(
        CommandAction(ID_APP_ABOUT, QStringLiteral("&About Quavelon..."), QStringLiteral("help")));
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
    frame->showMaximized();
    m_wndMDIClient->setActiveSubWindow(frame);
    // Offscreen or before the window is active the area may not report the activation itself.
    if (m_pActiveFrame != frame) {
        if (m_pActiveFrame)
            m_pActiveFrame->OnMDIActivate(false);
        m_pActiveFrame = frame;
        frame->OnMDIActivate(true);
    }
    return frame;
}

void CMainFrame::OnSplitFrameClosed(CSplitFrame* frame)
{
    if (m_pActiveFrame == frame)
        m_pActiveFrame = nullptr;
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
    case ID_VIEW_REFRESH:
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->OnRefresh();
        return true;
    default:
        break;
    }
    // The rest are the document's commands.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        return doc->OnCommand(id);
    // Without a document the tool pages can still be brought to the front.
    const int page = PageIndexForCommand(id);
    if (page < 0)
        return false;
    if (id == 32853 || id == 32871)
        SetActivePage(PAGE_FILE);
    SetActivePage(page);
    return true;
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
    if (CQuavelonApp* app = GetQuavelonApp()) {
        CCommandLineInfo info;
        info.m_strFileName = urls.first().toLocalFile();
        if (!GetActiveQuavelonDoc())
            app->OnFileNew();
        app->OpenCommandLineFile(info);
    }
    event->acceptProposedAction();
}

void CMainFrame::UpdateMacroMenuItems(bool recording)
{
    if (m_actMacroStart)
        m_actMacroStart->setEnabled(!recording);
    if (m_actMacroStop)
        m_actMacroStop->setEnabled(recording);
}

CQuavelonDoc* CMainFrame::MacroDocument() const
{
    return GetActiveQuavelonDoc();
}

void CMainFrame::MacroShowPage(int index)
{
    SetActivePage(index);
}
