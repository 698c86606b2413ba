// The registries the shell is built from: every page of the sheet, every command of the toolbar and
// the menus, and every page key the macro player replays comes from a subsystem's registration.
#include <QMenuBar>
#include <map>
#include <set>

#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/shell_registry.h"
#include "audio_io/transport_commands.h"
#include "shell_fixture.h"

TEST_F(ShellTest, TheSheetHoldsOneRegisteredPageAtEachIndex)
{
    CMainFrame& frame = Frame();
    ASSERT_EQ(frame.GetPageCount(), SETUP_PAGE_COUNT);
    for (int index = 0; index < SETUP_PAGE_COUNT; ++index) {
        CSetupPage* page = frame.GetPage(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_EQ(page->PageIndex(), index);
        EXPECT_FALSE(page->property("pageName").toString().isEmpty()) << index;
    }
    int listed = 0;
    for (const PageInfo* info : CPageRegistry::All())
        if (info->index >= 0)
            ++listed;
    EXPECT_EQ(listed, SETUP_PAGE_COUNT);
}

TEST_F(ShellTest, MenusShowTheRegisteredCaptions)
{
    CMainFrame& frame = Frame();
    const std::pair<const char*, const char*> expected[] = {
        {"&Tools", "&Fo tracking"},     {"&Tools", "T&ables"},         {"&Tools", "&Display"},
        {"&File", "&TextGrid file..."}, {"&Macro", "S&top recording"}, {"&Window", "Tile &Vertically"},
        {"&File", "Save &data file..."},
    };
    for (const auto& [menuTitle, caption] : expected) {
        bool found = false;
        for (QAction* menuAction : frame.menuBar()->actions())
            if (menuAction->text() == QLatin1String(menuTitle) && menuAction->menu())
                for (QAction* item : menuAction->menu()->actions())
                    found = found || item->text() == QLatin1String(caption);
        EXPECT_TRUE(found) << menuTitle << " " << caption;
    }
}

TEST(ShellRegistries, ReplayedPageKeysAreExactlyThoseWithAnAction)
{
    RegisterAllSubsystems();
    // Keys whose steps do something: the Record, Play and Load Save pages, the document, and the
    // pages whose steps replay the recording commands.
    for (const char* key :
         {"PageRecord", "PageDoc", "PagePlay", "PageTransfer", "PageSpectro", "PageFile", "PageSynthe",
          "PageTable", "PageAlign", "PageText", "PageBookmark", "PageMarker", "PageGrooming", "PageFzero",
          "PageSmoothing", "PageColor", "PageStatistics", "PageAnalysis"})
        EXPECT_NE(CMacroStepRegistry::Find(QString::fromLatin1(key)), nullptr) << key;
    // Keys that are recorded but replay as nothing, and keys compared with their exact case.
    for (const char* key : {"PageLens", "PagePrint", "PageLanguageLab", "Pagefzero", "pageplay", "pagecomb"})
        EXPECT_EQ(CMacroStepRegistry::Find(QString::fromLatin1(key)), nullptr) << key;
    // The Fo page's method tabs are no pages of the sheet: their keys are known, so that a macro
    // holding their "Select" steps plays (those steps replay as nothing).
    for (const char* key : {"PageComb", "PageMulti", "PagePeriod"})
        EXPECT_NE(CMacroStepRegistry::Find(QString::fromLatin1(key)), nullptr) << key;
}

TEST_F(ShellTest, ReplayedSelectStepsBringOnlyTheirOwnPagesToTheFront)
{
    CMainFrame& frame = Frame();
    frame.SetActivePage(PAGE_FZERO);
    const struct {
        const char* page;
        const char* command;
        int activeAfter;
    } steps[] = {
        {"PagePlay", "Select", PAGE_PLAY},         {"PageSpectro", "Select", PAGE_PLAY},
        {"PageRecord", "Select", PAGE_RECORD},     {"PageLens", "Select", PAGE_RECORD},
        {"PageTransfer", "Select", PAGE_TRANSFER}, {"PageSpectro", "Play", PAGE_TRANSFER},
        {"PageRecord", "Stop", PAGE_TRANSFER},
    };
    for (const auto& step : steps) {
        frame.DispatchMacroStep(QString::fromLatin1(step.page), QString::fromLatin1(step.command), QString());
        EXPECT_EQ(frame.GetActivePageIndex(), step.activeAfter) << step.page << " " << step.command;
    }
}

// Every command brings its own places: two commands claiming one place, or a place the frame keeps
// for a separator, would put a button or a menu entry where another was meant to be.
TEST_F(ShellTest, EachToolbarAndMenuPlaceHoldsOneCommandAndSeparatorsStandBetweenThem)
{
    const auto check = [](const std::vector<int>& order, const char* what) {
        ASSERT_FALSE(order.empty()) << what;
        EXPECT_NE(order.front(), 0) << what << " starts with a separator";
        EXPECT_NE(order.back(), 0) << what << " ends with a separator";
        std::set<int> seen;
        for (size_t k = 0; k < order.size(); ++k) {
            if (order[k] == 0) {
                EXPECT_NE(order[k - 1], 0) << what << ": two separators at " << k;
                continue;
            }
            EXPECT_TRUE(seen.insert(order[k]).second) << what << ": command " << order[k] << " twice";
            const CommandInfo* command = CCommandRegistry::Find(order[k]);
            ASSERT_NE(command, nullptr) << order[k];
        }
    };
    for (const bool small : {false, true}) {
        const std::vector<int> order = CMainFrame::ToolbarOrder(small);
        check(order, small ? "small toolbar" : "toolbar");
        EXPECT_EQ(order.size(), 36u) << "every place of the toolbar is taken";
    }
    for (const CommandMenu menu : {CommandMenu::File, CommandMenu::Edit, CommandMenu::View, CommandMenu::Tools,
                                   CommandMenu::Macro, CommandMenu::Window, CommandMenu::Help}) {
        const std::vector<int> order = CMainFrame::MenuOrder(menu);
        check(order, "menu");
        for (const int id : order)
            if (id != 0)
                EXPECT_FALSE(CCommandRegistry::Find(id)->caption.isEmpty()) << id;
    }
    // A toolbar place holds one button. (A menu place may hold several commands, which show in the
    // order of their ids: the File menu groups its imports and the lesson files that way.)
    std::map<std::pair<int, int>, int> claimed;
    for (const CommandInfo* command : CCommandRegistry::All()) {
        if (command->toolbarPlace >= 0)
            EXPECT_EQ(claimed[std::make_pair(100, command->toolbarPlace)]++, 0) << "toolbar place of " << command->id;
        if (command->smallToolbarPlace >= 0)
            EXPECT_EQ(claimed[std::make_pair(101, command->smallToolbarPlace)]++, 0) << "small toolbar place of " << command->id;
    }
    // The transport buttons sit together after New and Load Save, on both toolbars.
    for (const bool small : {false, true}) {
        const std::vector<int> order = CMainFrame::ToolbarOrder(small);
        EXPECT_EQ(std::vector<int>(order.begin() + 3, order.begin() + 6),
                  (std::vector<int>{ID_TOOLBAR_RECORD, ID_TOOLBAR_STOP, ID_TOOLBAR_PLAY}));
    }
}
