/*
 * Announces the lesson pages, their commands and the control bar to the application's registries
 * in one call. Pages and bar are handed over as factories taking a parent widget, so registering
 * them builds no widget. Two commands name the page to show; the two lesson file commands instead
 * carry an action that looks up the language-lab page when it runs and calls that page's load or
 * save.
 */
#include "lessons/ui/lessons_register.h"

#include "app/ui/main_frame.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "lessons/ui/dialog_bar_zrk.h"
#include "lessons/ui/page_analysis.h"
#include "lessons/ui/page_language_lab.h"
#include "lessons/ui/page_teach.h"

namespace {

// The language-lab page with its controls made, for the commands that work on its lesson.
CPageLanguageLab* LanguageLabPage()
{
    // The page is looked up at each call and not kept. Without a main frame or without the page
    // the result is null, and the callers then do nothing.
    CMainFrame* main = GetMainFrame();
    CPageLanguageLab* lab = main ? main->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB) : nullptr;
    if (lab)
        lab->EnsureCreated();
    return lab;
}

} // namespace

void RegisterLessonsUi()
{
    // The lambdas state CSetupPage* as their return type, so that each gives the base pointer
    // although it makes a different page class.
    CPageRegistry::Register({PAGE_LANGUAGE_LAB, QStringLiteral("CPageLanguageLab"),
                             QStringLiteral("Language lab"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageLanguageLab(parent); }});
    CPageRegistry::Register({PAGE_ANALYSIS, QStringLiteral("CPageAnalysis"), QStringLiteral("Tools"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageAnalysis(parent); }});
    // No command below names this page, unlike the two pages registered before it.
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageTeach"), QStringLiteral("Teaching"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageTeach(parent); }});

    // Like every tool button of the toolbar, Language Lab switches the setup sheet to its page.
    CCommandRegistry::Register({.id = ID_LANGUAGE_LAB,
                                .caption = QStringLiteral("Language la&b"),
                                .tooltip = QStringLiteral("Language Lab"),
                                .toolbarCaption = QStringLiteral("Language Lab"),
                                .icon = QStringLiteral("langlab"),
                                .page = PAGE_LANGUAGE_LAB,
                                .toolbarPlace = 31,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 20});
    // The Tools page of the model/student comparison, from the Tools menu and the small screen's
    // toolbar.
    CCommandRegistry::Register({.id = ID_TOOLS,
                                .caption = QStringLiteral("Analysis t&ools"),
                                .tooltip = QStringLiteral("Tools"),
                                .smallToolbarCaption = QStringLiteral("Tool"),
                                .icon = QStringLiteral("tools"),
                                .page = PAGE_ANALYSIS,
                                .smallToolbarPlace = 35,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 21});
    // The lesson files, in the File menu after Open and Save: both share the place of Save As and
    // show before it (the order of their ids).
    CCommandRegistry::Register({.id = ID_LESSON_OPEN,
                                .caption = QStringLiteral("&Open Qv2"),
                                .tooltip = QStringLiteral("Open a language-lab lesson"),
                                .action =
                                    [](CQuavelonDoc*) {
                                        // The document handed to the action is not used: the
                                        // lesson is the page's, whichever window is in front.
                                        if (CPageLanguageLab* lab = LanguageLabPage())
                                            lab->LoadLessonCommand();
                                    },
                                .menu = CommandMenu::File,
                                .menuPlace = 3});
    // With the same menuPlace as the command before it, this one comes second because 32924 is
    // greater than 32923. Renumbering either id can swap the two in the menu.
    CCommandRegistry::Register({.id = ID_LESSON_SAVE,
                                .caption = QStringLiteral("&Save Qv2"),
                                .tooltip = QStringLiteral("Save the language-lab lesson with its takes"),
                                .action =
                                    [](CQuavelonDoc*) {
                                        if (CPageLanguageLab* lab = LanguageLabPage())
                                            lab->SaveLessonCommand();
                                    },
                                .menu = CommandMenu::File,
                                .menuPlace = 3});

    // The bar is made by its factory with the parent given then, as the pages are.
    CDockBarRegistry::Register({QStringLiteral("DialogBarZRK"),
                                [](QWidget* parent) -> QDockWidget* { return new CDialogBar_ZRK(parent); }});
}
