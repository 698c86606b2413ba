/*
 * Holds the process-wide tables of commands, setup pages, macro handlers and dock bars that
 * subsystems fill through Register and the shell reads through Find and All. Registering a known
 * key again replaces its entry. Lookups return pointers into the tables, so finish registering
 * before holding on to one.
 */
#include "app/ui/shell_registry.h"

#include <QHash>
#include <map>

#include "app/ui/main_frame.h"
#include "app/ui/setup_page.h"
#include "platform/message_box.h"

namespace {

std::map<int, CommandInfo>& Commands()
{
    static std::map<int, CommandInfo> commands;
    return commands;
}

std::vector<PageInfo>& Pages()
{
    static std::vector<PageInfo> pages;
    return pages;
}

QHash<QString, MacroStepHandler>& MacroHandlers()
{
    static QHash<QString, MacroStepHandler> handlers;
    return handlers;
}

std::vector<DockBarInfo>& DockBars()
{
    static std::vector<DockBarInfo> bars;
    return bars;
}

} // namespace

void CCommandRegistry::Register(CommandInfo command)
{
    const int id = command.id;
    Commands()[id] = std::move(command);
}

const CommandInfo* CCommandRegistry::Find(int id)
{
    const auto it = Commands().find(id);
    return it == Commands().end() ? nullptr : &it->second;
}

std::vector<const CommandInfo*> CCommandRegistry::All()
{
    std::vector<const CommandInfo*> out;
    // The map yields ascending ids whatever the registration order: 30, 10, 20 comes out as 10,
    // 20, 30.
    for (const auto& [id, command] : Commands())
        out.push_back(&command);
    return out;
}

void CPageRegistry::Register(PageInfo page)
{
    for (PageInfo& known : Pages())
        if (known.className == page.className) {
            // Overwriting in place keeps the first position: A, B, then A again stays A, B. The
            // setup sheet's stable sort falls back on this order for classes it does not rank.
            known = std::move(page);
            return;
        }
    // Growth can move the whole vector, leaving pointers from an earlier All() dangling.
    Pages().push_back(std::move(page));
}

std::vector<const PageInfo*> CPageRegistry::All()
{
    std::vector<const PageInfo*> out;
    for (const PageInfo& page : Pages())
        out.push_back(&page);
    return out;
}

void CMacroStepRegistry::Register(const QString& pageKey, MacroStepHandler handler)
{
    MacroHandlers().insert(pageKey, std::move(handler));
}

void CMacroStepRegistry::RegisterPage(const QString& pageKey, int pageIndex)
{
    // Captures the index, not the page, so each replay looks the page up afresh; without a frame
    // or page the step does nothing.
    Register(pageKey, [pageIndex](const QString& key, const QString& command, const QString& argument) {
        if (CMainFrame* frame = GetMainFrame())
            if (CSetupPage* page = frame->GetPage(pageIndex))
                page->OnMacroStep(key, command, argument);
    });
}

const MacroStepHandler* CMacroStepRegistry::Find(const QString& pageKey)
{
    // The pointer returned holds only until the next insert, which may rehash the table.
    const auto it = MacroHandlers().constFind(pageKey);
    return it == MacroHandlers().constEnd() ? nullptr : &it.value();
}

void CDockBarRegistry::Register(DockBarInfo bar)
{
    for (DockBarInfo& known : DockBars())
        if (known.objectName == bar.objectName) {
            known = std::move(bar);
            return;
        }
    DockBars().push_back(std::move(bar));
}

std::vector<const DockBarInfo*> CDockBarRegistry::All()
{
    std::vector<const DockBarInfo*> out;
    for (const DockBarInfo& bar : DockBars())
        out.push_back(&bar);
    return out;
}

void CommandNotImplemented()
{
    qv::QvMessageBox(QStringLiteral("Function not (yet) implemented..."));
}
