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
    CMainFrame* main = GetMainFrame();
    CPageLanguageLab* lab = main ? main->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB) : nullptr;
    if (lab)
        lab->EnsureCreated();
    return lab;
}

} // namespace

void RegisterLessonsUi()
{
    CPageRegistry::Register({PAGE_LANGUAGE_LAB, QStringLiteral("CPageLanguageLab"),
                             QStringLiteral("Language lab"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageLanguageLab(parent); }});
    CPageRegistry::Register({PAGE_ANALYSIS, QStringLiteral("CPageAnalysis"), QStringLiteral("Tools"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageAnalysis(parent); }});
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageTeach"), QStringLiteral("Teaching"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageTeach(parent); }});

    // Like every tool button of the toolbar, Language Lab switches the setup sheet to its page.
    CCommandRegistry::Register({.id = ID_LANGUAGE_LAB,
                                .tooltip = QStringLiteral("Language Lab"),
                                .toolbarCaption = QStringLiteral("Language Lab"),
                                .icon = QStringLiteral("langlab"),
                                .page = PAGE_LANGUAGE_LAB,
                                .toolbarPlace = 31});
    CCommandRegistry::Register({.id = ID_TOOLS,
                                .tooltip = QStringLiteral("Tools"),
                                .smallToolbarCaption = QStringLiteral("Tool"),
                                .icon = QStringLiteral("tools"),
                                .smallToolbarPlace = 35});
    CCommandRegistry::Register(
        {.id = ID_LESSON_OPEN, .caption = QStringLiteral("&Open Qv2"), .action = [](CQuavelonDoc*) {
             if (CPageLanguageLab* lab = LanguageLabPage())
                 lab->LoadLesson();
         }});
    CCommandRegistry::Register(
        {.id = ID_LESSON_SAVE, .caption = QStringLiteral("&Save Qv2"), .action = [](CQuavelonDoc*) {
             if (CPageLanguageLab* lab = LanguageLabPage())
                 lab->SaveLesson();
         }});

    CDockBarRegistry::Register({QStringLiteral("DialogBarZRK"),
                                [](QWidget* parent) -> QDockWidget* { return new CDialogBar_ZRK(parent); }});
}
