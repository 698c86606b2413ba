// Every command that has a menu caption is reachable from the main window's menus, but for a list of
// those still waiting for a place, which may only shrink.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "app/ui/main_frame.h"
#include "app/ui/shell_registry.h"
#include "app/ui/file_dialog_title.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"

namespace {

// The commands of the document's command table that carry a menu caption: files, pages, playback.
constexpr int kMenuCommands[] = {57601, 57603, 32923, 32924, 57604, 32967, 32805, 32831, 32837, 32838, 32832,
                                 32833, 32830, 32840, 32841, 32842, 32839, 32845, 32970, 1904,  1905,  1906,
                                 32888, 32968, 32904, 32907, 32900, 32901, 32856, 32848, 32843, 32915, 32916,
                                 32917, 32918};

class MenuPlaces : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
    }
    // The actions of the menu bar's menus and their submenus, by command id, with the menu's title.
    std::map<int, std::pair<QAction*, QString>> MenuActions() const
    {
        std::map<int, std::pair<QAction*, QString>> found;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (QMenu* sub = action->menu()) {
                    walk(sub);
                    continue;
                }
                bool ok = false;
                const int id = action->data().toInt(&ok);
                if (ok && action->objectName() == QStringLiteral("ID_%1").arg(id))
                    found.emplace(id, std::pair{action, menu->title()});
            }
        };
        for (QAction* top : m_frame->menuBar()->actions())
            if (QMenu* menu = top->menu())
                walk(menu);
        return found;
    }
};

// Commands with a menu caption that no menu holds yet (their owners place them): the list only
// shrinks; a command placed in a menu must leave it.
constexpr int kNotYetInAMenu[] = {32967, 32841, 32915, 32916, 32917, 32918, 32904, 32907, 32968, 32923, 32924};

} // namespace

TEST_F(MenuPlaces, EveryCommandWithAMenuCaptionIsInAMenu)
{
    const auto actions = MenuActions();
    QStringList missing;
    for (const int id : kMenuCommands) {
        const CommandInfo* command = CCommandRegistry::Find(id);
        if (!command)
            continue; // a command this system does not register
        const auto it = actions.find(id);
        const bool inMenu = it != actions.end() && it->second.first->isVisible();
        const bool known = std::find(std::begin(kNotYetInAMenu), std::end(kNotYetInAMenu), id) !=
                           std::end(kNotYetInAMenu);
        if (known) {
            EXPECT_FALSE(inMenu) << id << " is in a menu now: take it off the list of those that are not";
            continue;
        }
        if (!inMenu)
            missing << QStringLiteral("%1 %2").arg(id).arg(command->caption);
        else
            EXPECT_EQ(it->second.first->text(), command->caption) << id;
    }
    EXPECT_TRUE(missing.isEmpty()) << "not in any menu: " << qPrintable(missing.join(QStringLiteral(", ")));
}

