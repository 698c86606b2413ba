#pragma once
// The registries the shell is built from. Each subsystem registers, from its own ui/ folder, the
// commands it offers (id, captions, the page it shows or what it does), the tool pages it adds to
// the setup sheet and the macro page keys it replays; the main frame, the setup sheet and the
// macro player only read these tables. app/ui/wiring.cpp calls every subsystem's registration once.
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class CQuavelonDoc;
class CSetupPage;
class QDockWidget;
class QWidget;

// The main frame's menus a command can be listed in.
enum class CommandMenu { None, File, Edit, View, Tools, Macro, Window, Help };

// A menu or toolbar command.
struct CommandInfo {
    int id = 0;
    QString caption;             // menu caption ("&Spectro")
    QString tooltip;             // tool tip and status-bar prompt
    QString toolbarCaption;      // button caption on a normal screen
    QString smallToolbarCaption; // button caption on a small screen
    QString icon;                // icon name under ":/icons/" (empty for none)
    int page = -1;               // the setup-sheet page the command shows (-1 for none)
    int pageFirst = -1;          // a page shown before page, so that page ends in front
    // What the command does besides showing its page; doc is the active document (null when none).
    std::function<void(CQuavelonDoc* doc)> action;
    // Where the command shows in the main frame: its places on the toolbar of a normal and of a
    // small screen, and in its menu (-1 where it does not show). The frame lays each bar and menu
    // out in the order of the places, with a separator at each place its layout keeps for one.
    int toolbarPlace = -1;
    int smallToolbarPlace = -1;
    CommandMenu menu = CommandMenu::None;
    int menuPlace = -1;
    // The key that runs the command from anywhere in the main window (its menu entry carries it);
    // a focused widget that claims the key for itself keeps it.
    QKeySequence shortcut;
};

class CCommandRegistry {
public:
    // Adds or replaces the command of that id.
    static void Register(CommandInfo command);
    // The command of an id, or null when no subsystem registered it.
    static const CommandInfo* Find(int id);
    static std::vector<const CommandInfo*> All();
};

// A tool page of the setup sheet.
struct PageInfo {
    int index = -1;    // place in the sheet's page list; -1 for a page that is built but never shown
    QString className; // "CPageSpectro": the sheet builds its pages in the order of their classes
    QString name;      // plain name for the tab's tool tip (some tab texts are short or empty)
    std::function<CSetupPage*(QWidget* parent)> factory;
};

class CPageRegistry {
public:
    static void Register(PageInfo page);
    static std::vector<const PageInfo*> All();
};

// Replays one macro step of a page key.
using MacroStepHandler =
    std::function<void(const QString& pageKey, const QString& command, const QString& argument)>;

class CMacroStepRegistry {
public:
    static void Register(const QString& pageKey, MacroStepHandler handler);
    // The key's steps go to CSetupPage::OnMacroStep of the sheet's page at pageIndex.
    static void RegisterPage(const QString& pageKey, int pageIndex);
    // The handler of a key, or null: an unknown key replays as nothing.
    static const MacroStepHandler* Find(const QString& pageKey);
};

// A dock bar of the main frame besides the setup bar (the language-lab control bar).
struct DockBarInfo {
    QString objectName;
    std::function<QDockWidget*(QWidget* parent)> factory;
};

class CDockBarRegistry {
public:
    static void Register(DockBarInfo bar);
    static std::vector<const DockBarInfo*> All();
};

// The message of a command this system does not offer: "Function not (yet) implemented...".
void CommandNotImplemented();

// Calls every subsystem's registration once (app/ui/wiring.cpp).
void RegisterAllSubsystems();
