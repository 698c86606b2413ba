/*
 * Registers the display pages, their commands and their profile keys with the shell. A page is
 * given as a factory, a command as a page id or an action, and a profile key as a function that
 * reads the current value. These callables are run later, so they look up the active pane or the
 * frame's page at that time instead of holding on to objects from registration. Commands and pages
 * are tied together by the PAGE_ ids, while the colour tabs, which share one id, are told apart by
 * class name.
 */
#include "display/ui/display_register.h"

#include <QApplication>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/profile_writer.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "display/ui/display_settings_register.h"
#include "display/ui/page_bookmark.h"
#include "display/ui/page_color.h"
#include "display/ui/page_color_tabs.h"
#include "display/ui/page_lens.h"
#include "display/ui/page_lines.h"
#include "display/ui/page_print.h"
#include "display/ui/pane_commands.h"
#include "display/ui/analysis_pane.h"

// Fills the registries in one pass: pages, the display tabs' macro steps and profile keys,
// commands, and last the settings of single pages and of the pane. A profile key is identified by
// section and key together: "Screen" is a key under both "Print" and "Color", and a section of its
// own for "RightToLeft". That last provider reads s.view directly, so the sources must name a pane
// when it is asked.
void RegisterDisplayUi()
{
    // The lambda makes a new page with the parent it is handed at the time of the call. Its return
    // type is written out because the factories must share one signature although they create
    // different classes.
    CPageRegistry::Register({PAGE_BOOKMARK, QStringLiteral("CPageBookmark"), QStringLiteral("Comment"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageBookmark(parent); }});
    CPageRegistry::Register({PAGE_LENS, QStringLiteral("CPageLens"), QStringLiteral("Lens"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageLens(parent); }});
    CPageRegistry::Register({PAGE_PRINT, QStringLiteral("CPagePrint"), QStringLiteral("Print"),
                             [](QWidget* parent) -> CSetupPage* { return new CPagePrint(parent); }});
    CPageRegistry::Register({PAGE_COLOR, QStringLiteral("CPageColor"), QStringLiteral("Display colours"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColor(parent); }});
    // PAGE_NOT_IN_SHEET takes the place of a page id here and for the tabs below, so the id cannot
    // tell these pages apart; the class name does.
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageLines"), QStringLiteral("Lines"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageLines(parent); }});
    // The colour sheet's tabs; the sheet takes them in its own tab order.
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorFZero"), QStringLiteral("Fo"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorFZero(parent); }});
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorIntensity"), QStringLiteral("Intensity"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorIntensity(parent); }});
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorWave"), QStringLiteral("Wave"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorWave(parent); }});
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorScreen"), QStringLiteral("Screen"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorScreen(parent); }});
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorTime"), QStringLiteral("Time"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorTime(parent); }});
    // Caption and class name differ widely here. The macro step "PageColorSubglottal" asks for the
    // tab by class name, so the caption can change without affecting replay.
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageColorSubglottal"), QStringLiteral("RIFF"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageColorSubglottal(parent); }});
    // These steps replay a recorded tab selection by passing names such as "CPageColorWave" to
    // CPageColor::ShowInnerPage, so a tab's class name has to be changed in both places together.
    RegisterDisplaySettingsMacroSteps();
    // Adds one provider for each entry of the display settings table. They take their values from
    // s.view, so they need a pane but no created page.
    RegisterDisplaySettingsProfileKeys();

    // Designated initialisers must follow the order in which the command struct declares its
    // members, and a field left out keeps its default. A field added to an entry therefore has to
    // go in at its declared position, not at the end.
    CCommandRegistry::Register({.id = ID_VIEW_REFRESH,
                                .caption = QStringLiteral("&Refresh"),
                                .tooltip = QStringLiteral("Refresh"),
                                .toolbarCaption = QStringLiteral("Refresh"),
                                .smallToolbarCaption = QStringLiteral("Refr"),
                                .icon = QStringLiteral("refresh"),
                                .action = [](CQuavelonDoc*) {
                                    // The document argument goes unused: the command acts on the
                                    // pane that is active when it is triggered, and does nothing
                                    // if there is none.
                                    if (CQuavelonView* view = GetActiveAnalysisView())
                                        view->OnRefresh();
                                },
                                .toolbarPlace = 8,
                                .smallToolbarPlace = 8,
                                .menu = CommandMenu::View,
                                .menuPlace = 0});
    // A command with a page and no action: PAGE_LENS ties it to the CPageLens factory registered
    // above.
    CCommandRegistry::Register({.id = ID_LENS,
                                .caption = QStringLiteral("&Lens"),
                                .tooltip = QStringLiteral("Waveform and cross spectrum"),
                                .toolbarCaption = QStringLiteral("Lens"),
                                .smallToolbarCaption = QStringLiteral("Lens"),
                                .icon = QStringLiteral("lens"),
                                .page = PAGE_LENS,
                                .toolbarPlace = 10,
                                .smallToolbarPlace = 10,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 4});
    // The two toolbars number their places separately, here 19 and 14, so moving the button in one
    // leaves the other as it is.
    CCommandRegistry::Register({.id = ID_COMMENT,
                                .caption = QStringLiteral("&Comment"),
                                .tooltip = QStringLiteral("Place and edit comments"),
                                .toolbarCaption = QStringLiteral("Tag"),
                                .smallToolbarCaption = QStringLiteral("Anno"),
                                .icon = QStringLiteral("comment"),
                                .page = PAGE_BOOKMARK,
                                .toolbarPlace = 19,
                                .smallToolbarPlace = 14,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 8});
    // Names the same page as ID_SETUP further down; this entry is the one that carries the icon
    // and the places in the toolbars and the Tools menu.
    CCommandRegistry::Register({.id = ID_DISPLAY,
                                .caption = QStringLiteral("&Display"),
                                .tooltip = QStringLiteral("Setup"),
                                .toolbarCaption = QStringLiteral("Setup"),
                                .smallToolbarCaption = QStringLiteral("Set"),
                                .icon = QStringLiteral("colour"),
                                .page = PAGE_COLOR,
                                .toolbarPlace = 26,
                                .smallToolbarPlace = 25,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 14});
    // Gives no menu or menu place. The File menu's printing entry is the separate ID_FILE_PRINT,
    // which runs an action instead of naming a page.
    CCommandRegistry::Register({.id = ID_PRINT,
                                .caption = QStringLiteral("Print setup"),
                                .tooltip = QStringLiteral("Print setup"),
                                .toolbarCaption = QStringLiteral("Print"),
                                .smallToolbarCaption = QStringLiteral("Prnt"),
                                .icon = QStringLiteral("print"),
                                .page = PAGE_PRINT,
                                .toolbarPlace = 24,
                                .smallToolbarPlace = 23});
    // The zoom commands: each caption and tip says what the command does to the shown stretch.
    CCommandRegistry::Register({.id = ID_VIEW_ZOOMIN,
                                .caption = QStringLiteral("Zoom &in"),
                                .tooltip = QStringLiteral("Zoom in: show a shorter stretch of the sound"),
                                .toolbarCaption = QStringLiteral("Zoom in"),
                                .smallToolbarCaption = QStringLiteral("In"),
                                .action = [](CQuavelonDoc*) {
                                    // Looked up at the moment of use, since the active pane can
                                    // change between one zoom and the next.
                                    if (CQuavelonView* view = GetActiveAnalysisView())
                                        view->OnZoomIn();
                                },
                                .menu = CommandMenu::View,
                                .menuPlace = 1});
    CCommandRegistry::Register({.id = ID_VIEW_ZOOMOUT,
                                .caption = QStringLiteral("Zoom &out"),
                                .tooltip = QStringLiteral("Zoom out: show a longer stretch of the sound"),
                                .toolbarCaption = QStringLiteral("Zoom out"),
                                .smallToolbarCaption = QStringLiteral("Out"),
                                .action = [](CQuavelonDoc*) {
                                    if (CQuavelonView* view = GetActiveAnalysisView())
                                        view->OnZoomOut();
                                },
                                .menu = CommandMenu::View,
                                .menuPlace = 2});
    // A bare entry of id, caption and page, with no toolbar or menu place of its own.
    CCommandRegistry::Register({.id = ID_SETUP, .caption = QStringLiteral("&Setup"), .page = PAGE_COLOR});
    // Segment creation at the cursor of the analysis pane (keys B and N in the pane).
    // They end the Edit menu.
    const auto creation = [](int id, const char* caption, const char* tooltip, int menuPlace) {
        // The id is captured by value because the action runs after this call has returned, when
        // the parameter is gone. The three entries share OnCreationCommand, which is passed the id
        // to tell them apart.
        CCommandRegistry::Register({.id = id,
                                    .caption = QString::fromUtf8(caption),
                                    .tooltip = QString::fromUtf8(tooltip),
                                    .action = [id](CQuavelonDoc*) {
                                        if (CQuavelonView* view = GetActiveAnalysisView())
                                            view->OnCreationCommand(id);
                                    },
                                    .menu = CommandMenu::Edit,
                                    .menuPlace = menuPlace});
    };
    // In a Qt menu the text after the tab stands in the shortcut column. Begin and Continue both
    // show B there, while their ids stay distinct; places 21 to 23 keep the three in order.
    creation(ID_SEGMENT_BEGIN, "&Begin \tB", "Begin a segment or contour at the cursor", 21);
    creation(ID_SEGMENT_CONTINUE, "&Continue\tB", "Continue the segment or contour to the cursor", 22);
    creation(ID_SEGMENT_END, "E&nd \tN", "End the segment or contour", 23);
    CCommandRegistry::Register({.id = ID_SHOW_SYNTHESIS_PAGE, .caption = QStringLiteral("S&ynthesis"), .page = PAGE_SYNTHE});
    CCommandRegistry::Register(
        {.id = ID_VIEW_LANGUAGE_LAB, .caption = QStringLiteral("&Language lab"), .page = PAGE_LANGUAGE_LAB});

    // The pane's "&Delete" (its Delete key as a command): the active page deletes the item under the
    // mouse (the Synthesis page its segments, the Annotation page selects the contour's chain).
    CCommandRegistry::Register({.id = ID_DELETE_ITEM,
                                .caption = QStringLiteral("&Delete \tDel"),
                                .action = [](CQuavelonDoc*) {
                                    // Both are needed: the page carries out the deletion, and the
                                    // pane is the one it is told to work on.
                                    CQuavelonView* view = GetActiveAnalysisView();
                                    CSetupPage* page = CSetupPage::Active();
                                    if (!view || !page)
                                        return;
                                    // The pane gets the focus first, as if the key had been
                                    // pressed there. The page is then handed Key_Delete with the
                                    // modifiers held at this moment, so a Shift held while
                                    // choosing the command reaches it too.
                                    view->setFocus();
                                    page->OnAnalysisKey(*view, Qt::Key_Delete, QApplication::keyboardModifiers());
                                }});
    // Printing of the panes (File menu) and the Print page's folded options.
    CCommandRegistry::Register({.id = ID_FILE_PRINT,
                                .caption = QStringLiteral("&Print...\tCtrl+P"),
                                .tooltip = QStringLiteral("Print the analysis and layer panes"),
                                .action = [](CQuavelonDoc*) { CPagePrint::OnFilePrintCommand(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 19});
    // A second id for the same action as ID_FILE_PRINT, without a menu or toolbar place. A change
    // to how printing starts belongs in OnFilePrintCommand, where it reaches both.
    CCommandRegistry::Register({.id = ID_FILE_PRINT_DIRECT,
                                .caption = QStringLiteral("&Print"),
                                .action = [](CQuavelonDoc*) { CPagePrint::OnFilePrintCommand(); }});
    // Goes in the View menu, not in File: place 3 follows Refresh at 0 and the two zoom commands
    // at 1 and 2.
    CCommandRegistry::Register({.id = ID_FILE_PRINT_PREVIEW,
                                .caption = QStringLiteral("Print Pre&view"),
                                .tooltip = QStringLiteral("Preview the pages the Print page prints"),
                                .action = [](CQuavelonDoc*) { CPagePrint::OnPrintPreviewCommand(); },
                                .menu = CommandMenu::View,
                                .menuPlace = 3});
    // Despite its name, the key "Screen" under "Print" holds whether the Print page's options are
    // shown.
    CProfileWriter::RegisterProvider(QStringLiteral("Print"), QStringLiteral("Screen"),
                                     [](const ProfileSources& s, int) -> QVariant {
                                         // Without a frame the page pointer is null as well, so
                                         // the one test below covers both cases.
                                         auto* page = s.frame ? s.frame->GetPageAs<CPagePrint>(PAGE_PRINT) : nullptr;
                                         // An invalid QVariant means there is no value to give.
                                         // Before the page has been created, m_bShowOptions does
                                         // not yet hold what the page reads in, so it must not be
                                         // passed on as the user's setting.
                                         return page && page->IsCreated() ? QVariant(page->m_bShowOptions) : QVariant();
                                     });

    // The Lens page's five sections, folded or not, once the page has read them.
    const std::pair<const char*, int CPageLens::*> lensKeys[] = {{"Value", &CPageLens::ShowValue},
                                                                 {"Wave", &CPageLens::ShowWave},
                                                                 {"FFT", &CPageLens::ShowFft},
                                                                 {"LPC", &CPageLens::ShowLpc},
                                                                 {"Wavelet", &CPageLens::ShowWavelet}};
    // The member pointer is copied into the capture, as the array is local and gone when a
    // provider is called. For {"LPC", &CPageLens::ShowLpc} this registers the key "LPC" under
    // "Lens", and page->*member later reads ShowLpc from whichever page the frame then has.
    for (const auto& [key, field] : lensKeys)
        CProfileWriter::RegisterProvider(QStringLiteral("Lens"), QString::fromLatin1(key),
                                         [member = field](const ProfileSources& s, int) -> QVariant {
                                             auto* page = s.frame ? s.frame->GetPageAs<CPageLens>(PAGE_LENS) : nullptr;
                                             return page && page->IsCreated() ? QVariant(page->*member) : QVariant();
                                         });
    // The display colour page's container flag, once the page has read it.
    CProfileWriter::RegisterProvider(QStringLiteral("Color"), QStringLiteral("Screen"),
                                     [](const ProfileSources& s, int) -> QVariant {
                                         auto* page = s.frame ? s.frame->GetPageAs<CPageColor>(PAGE_COLOR) : nullptr;
                                         // The same rule as for the Print and Lens pages: no
                                         // frame, no page or a page not yet created gives an
                                         // invalid QVariant, not a default flag.
                                         return page && page->IsCreated() ? QVariant(page->ScreenFlag()) : QVariant();
                                     });

    // Settings of the analysis pane.
    CProfileWriter::RegisterProvider(
        QStringLiteral("Screen"), QStringLiteral("RightToLeft"),
        [](const ProfileSources& s, int) { return QVariant(s.view->m_bRightToLeft); });
}
