#pragma once
// The main window: toolbar, status bar, the setup sheet of the 24 tool pages docked at its left,
// the MDI area of the split frames, and the state many subsystems share (current file names, the
// sample-edit work arrays and block table, the macro recorder, the language-lab server login).
#include <QMainWindow>
#include <QString>
#include <array>
#include <vector>

#include "app/main_frame_edits.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame_macro.h"
#include "app/ui/setup_sheet.h"

enum class CommandMenu;

class QAction;
class QMenu;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QStatusBar;
class CSplitFrame;
class CSetupPage;
class QDockWidget;

class CMainFrame : public QMainWindow, public CMainFrameMacro, public CMainFrameEdits {
    Q_OBJECT
public:
    // desktop: the screen rectangle the frame decides its small-screen mode from (the primary
    // screen when empty).
    explicit CMainFrame(const QRect& desktop = QRect(), QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The commands of the normal or the small-screen toolbar, in order (0 for a separator), and of a
    // menu: each command registers its places; the frame keeps the places of the separators.
    // Captions and icons come from the command registry.
    static std::vector<int> ToolbarOrder(bool smallScreen);
    static std::vector<int> MenuOrder(CommandMenu menu);
    // True when a desktop of that height gives the small-screen layout.
    static bool IsSmallScreenHeight(int desktopHeight) { return desktopHeight < 760; }
    // The setup-sheet page a command only shows, -1 for commands that do something else.
    static int PageIndexForCommand(int commandId);

    // Setup-sheet pages by index; null for an index outside the sheet.
    CSetupSheet* GetSheet() const;
    int GetPageCount() const;
    CSetupPage* GetPage(int index) const;
    template <class Page> Page* GetPageAs(int index) const { return qobject_cast<Page*>(GetPage(index)); }
    bool SetActivePage(int index);
    int GetActivePageIndex() const;

    // MDI.
    QMdiArea* MdiArea() const { return m_wndMDIClient; }
    CSplitFrame* MDIGetActive() const;
    std::vector<CSplitFrame*> SplitFrames() const;
    void RedrawAllChildren();
    // Opens a new split frame with an empty document, maximised and active.
    CSplitFrame* OpenSplitFrame();
    // A split frame is closing.
    void OnSplitFrameClosed(CSplitFrame* frame);
    // Arranges the split frames one above another (horizontally) or side by side.
    void TileChildren(bool horizontally);

    // Commands of the toolbar and menus; returns false for an id nobody handles.
    bool OnCommand(int id);
    void OnViewToolbar();
    void OnViewSetupBar();
    void OnToggleSetupBar() { OnViewSetupBar(); }
    void OnViewControlBar();
    void OnSetupUpDown();
    void OnTileHorizontally();
    void OnTileVertically();

    // The caption shown at a toolbar position (empty for a separator).
    QString ToolbarCaption(int position) const;
    // The toolbar position of a command, -1 when it has no button.
    int ToolbarPosition(int command) const;
    QToolBar* ToolBar() const { return m_wndToolBar; }
    CSetupDialogBar* SetupBar() const { return m_wndSetupBar; }

    // Opens a file dropped on the frame by its extension (a new document first when none is shown).
    void OpenDroppedFile(const QString& path);

    // Lays out the tall pages for a client height (the resize handler's page step).
    void LayoutPagesForHeight(int height);
    // The floating page windows follow the frame, or re-anchor when Ctrl is held.
    void FollowFrameMove(bool ctrlHeld);

    // The placement rules of the main window read from the profile ("Screen": ScreenLeft,
    // ScreenTop, ScreenRight, ScreenBottom) for a screen of the given size.
    static QRect PlacementRect(int left, int top, int right, int bottom, const QSize& screen);

    // State shared by the subsystems.
    int m_bCommandLineFile = 0;
    QString m_szCommandLinePath;
    int m_nDocCount = 0;
    int m_bSmallScreen = 0;
    QString m_strSoundFileName;
    QString m_strAlignFileName;
    QString m_strDataFileName;
    QString m_strTextFileName;
    QString m_strOtherFileName;
    QString m_strFolderName;
    // The language-lab server login. The password lives only in memory: it is shown masked and
    // never written to the profile.
    QString m_strServerUser;
    QString m_strServerPassword;
    QString m_strServerFolder;
    int m_bDocumentShown = 0;
    int m_nLastPageLeft = 1;
    int m_nSavedPageIndex = 1;

    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CSetupDialogBar* m_wndSetupBar = nullptr;
    QDockWidget* m_wndZrkBar = nullptr; // the language-lab control bar (null when not registered)

protected:
    // Escape ends a macro recording, wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The Window menu's list of the open windows, made again each time the menu opens.
    void FillWindowList(QMenu* menu);
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Macro hooks.
    void UpdateMacroMenuItems(bool recording) override;

private:
    void CreateToolBar();
    void CreateMenus();
    QAction* CommandAction(int id, const QString& text, const QString& icon = QString());
    // The action of a registered command in a menu (its menu caption); null when not registered.
    QAction* MenuAction(int id);

    QMdiArea* m_wndMDIClient = nullptr;
    std::vector<QAction*> m_toolbarActions; // one per position; separators included
    QAction* m_actSetupBar = nullptr;
    QAction* m_actControlBar = nullptr;
    QAction* m_actMacroStart = nullptr;
    QAction* m_actMacroStop = nullptr;
    CSplitFrame* m_pActiveFrame = nullptr;
    bool m_bDockSized = false;
};

// The main frame of the program (null before it exists and after it is gone).
CMainFrame* GetMainFrame();
