/*
 * Announces the Load Save page to the rest of the program: the page itself, its commands and menu
 * entries, its macro steps and the settings it contributes to the profile. Everything registered
 * here is a description or a callback. The command actions find the main frame and the page when
 * they are run, and the profile providers find the page through the sources they are given, so
 * none of them keeps a pointer to a page. Two small helper lambdas, onPage and transfer, build
 * most of these callbacks from pointers to members of CPageTransfer.
 */
#include "datafiles/ui/datafiles_register.h"

#include "app/ui/main_frame.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "datafiles/ui/page_transfer.h"

void RegisterDatafilesUi()
{
    // The registry receives a function that makes the page, not a page. The return type is spelled
    // out because the lambda creates a CPageTransfer but has to hand it back as its base class
    // CSetupPage.
    CPageRegistry::Register({PAGE_TRANSFER, QStringLiteral("CPageTransfer"), QStringLiteral("Load Save"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageTransfer(parent); }});
    CPageTransfer::RegisterWorkbookBatchCommands();

    // The two transfer commands show the File page, then the Load Save page in front of it.
    CCommandRegistry::Register({.id = ID_DATA_TRANSFER,
                                .caption = QStringLiteral("Data transfer"),
                                .tooltip = QStringLiteral("Data transfer"),
                                .toolbarCaption = QStringLiteral("Load Save"),
                                .smallToolbarCaption = QStringLiteral("Trf"),
                                .icon = QStringLiteral("transfer"),
                                .page = PAGE_TRANSFER,
                                .pageFirst = PAGE_FILE,
                                .toolbarPlace = 1,
                                .smallToolbarPlace = 1});
    // Leads to the same two pages as the command above, but sets no toolbar or menu place of its
    // own.
    CCommandRegistry::Register({.id = ID_TRANSFER,
                                .caption = QStringLiteral("Transfer"),
                                .tooltip = QStringLiteral("Transfer"),
                                .page = PAGE_TRANSFER,
                                .pageFirst = PAGE_FILE});
    // Has an action instead of a page, so what it does is wholly in the lambda. The document
    // passed in is ignored; the work goes through the page object.
    CCommandRegistry::Register({.id = ID_SAVE_DATA_FILE,
                                .caption = QStringLiteral("Save &data file..."),
                                .action = [](CQuavelonDoc*) {
                                    // Frame and page are looked up at each call and either may be
                                    // null, in which case the command does nothing.
                                    if (CMainFrame* frame = GetMainFrame())
                                        if (auto* page = frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER))
                                            page->SaveDataFileAndSound();
                                },
                                .menu = CommandMenu::File,
                                .menuPlace = 4});
    // The Load Save page's transfers reached from the menus.
    const auto onPage = [](void (CPageTransfer::*handler)()) {
        // The handler is captured by value, since the returned closure is kept after this function
        // has ended and a reference would dangle. Only member functions without parameters that
        // return void fit the pointer type; a handler of another shape needs a lambda of its own.
        return [handler](CQuavelonDoc*) {
            if (CMainFrame* frame = GetMainFrame())
                if (auto* page = frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER))
                    (page->*handler)();
        };
    };
    // The menu position comes from menuPlace and not from the order of these calls: this entry has
    // 6, the data file 7 and TextGrid 8, although the save command with place 13 is registered in
    // between.
    CCommandRegistry::Register({.id = ID_LOAD_ALIGNMENT_FILE,
                                .caption = QStringLiteral("&Alignment file..."),
                                .action = onPage(&CPageTransfer::LoadAlignmentThroughTables),
                                .menu = CommandMenu::File,
                                .menuPlace = 6});
    CCommandRegistry::Register({.id = ID_SAVE_ALIGNMENT_FILE,
                                .caption = QStringLiteral("Save &as alignment file...(XML)"),
                                .action = onPage(&CPageTransfer::SaveAlignmentFile),
                                .menu = CommandMenu::File,
                                .menuPlace = 13});
    CCommandRegistry::Register({.id = ID_LOAD_DATA_FILE,
                                .caption = QStringLiteral("&Data file..."),
                                .action = onPage(&CPageTransfer::OnLoadDataFile),
                                .menu = CommandMenu::File,
                                .menuPlace = 7});
    CCommandRegistry::Register({.id = ID_LOAD_TEXTGRID_FILE,
                                .caption = QStringLiteral("&TextGrid file..."),
                                .action = onPage(&CPageTransfer::OnLoadTextGrid),
                                .menu = CommandMenu::File,
                                .menuPlace = 8});
    CCommandRegistry::Register({.id = ID_SAVE_TEXTGRID_FILE,
                                .caption = QStringLiteral("Save as &TextGrid file..."),
                                .action = onPage(&CPageTransfer::OnSaveTextGrid),
                                .menu = CommandMenu::File,
                                .menuPlace = 14});
    // Transcriptions of other tools, together in the File menu after the alignment, data and TextGrid
    // files: the four share the Transcriber import's place and show in the order of their ids.
    const struct {
        int id;
        const char* caption;
        void (CPageTransfer::*handler)();
        int menuPlace;
    } imports[] = {
        {ID_IMPORT_TRANSCRIBER, "T&ranscriber file...", &CPageTransfer::OnLoadTranscriber, 9},
        {ID_IMPORT_SANTA_BARBARA, "&SBC Santa Barbara Corpus file...", &CPageTransfer::OnImportSantaBarbara, 9},
        {ID_IMPORT_CRFC, "&CRFC file...", &CPageTransfer::OnImportContextAlg, 9},
        {ID_IMPORT_PFC, "&PFC file...", &CPageTransfer::OnImportPfc, 9}};
    // The table is local, but nothing registered points into it: fromLatin1 makes a new string
    // from the caption, and onPage copies the handler. Captions added to the table must be plain
    // Latin-1 text.
    for (const auto& import : imports)
        CCommandRegistry::Register({.id = import.id,
                                    .caption = QString::fromLatin1(import.caption),
                                    .action = onPage(import.handler),
                                    .menu = CommandMenu::File,
                                    .menuPlace = import.menuPlace});
    // Commands this system does not offer (the Analor export is registered by the corpus subsystem).
    const struct {
        int id;
        const char* caption;
    } others[] = {{ID_FILE_SEND_MAIL, "Sen&d..."}};
    for (const auto& other : others)
        CCommandRegistry::Register({.id = other.id,
                                    .caption = QString::fromLatin1(other.caption),
                                    .action = [](CQuavelonDoc*) { CommandNotImplemented(); }});

    CPageTransfer::RegisterInternetCommands();
    CMacroStepRegistry::RegisterPage(QStringLiteral("PageTransfer"), PAGE_TRANSFER);

    // Makes a provider that reads one int member of the page at the time it is asked, so it
    // reports the member's present value and not the one at registration. Without a frame or a
    // page it gives an invalid QVariant, which differs from a setting of 0: that one arrives as a
    // valid QVariant holding 0.
    const auto transfer = [](int CPageTransfer::*field) {
        return [field](const ProfileSources& s, int) {
            CPageTransfer* p = s.frame ? s.frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER) : nullptr;
            return p ? QVariant(p->*field) : QVariant();
        };
    };
    // Puts every key below into the "Transfer" section; the provider is moved on, as it is not
    // needed here afterwards.
    const auto reg = [](const char* key, ProfileValueProvider provider) {
        CProfileWriter::RegisterProvider(QStringLiteral("Transfer"), QString::fromLatin1(key),
                                         std::move(provider));
    };
    reg("UseUnicode", transfer(&CPageTransfer::m_bUseUnicode));
    reg("TextMode", transfer(&CPageTransfer::m_bTextMode));
    // The key is the name the profile knows and need not match the member: ExcelFormat is filled
    // from m_nConcordFormat. Renaming a member is harmless, while renaming a key changes the
    // setting's name in the profile.
    reg("ExcelFormat", transfer(&CPageTransfer::m_nConcordFormat));
    // Written out because transfer() accepts only int members and this value is text; the null
    // checks and the invalid QVariant follow the same pattern.
    reg("AlignDialogFont", [](const ProfileSources& s, int) {
        CPageTransfer* p = s.frame ? s.frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER) : nullptr;
        return p ? QVariant(p->m_strAlignDialogFont) : QVariant();
    });
    reg("Enforce22k", transfer(&CPageTransfer::m_bForce22k));
    reg("GroupRIFF", transfer(&CPageTransfer::m_bGroupRiff));
    reg("GroupMultimedia", transfer(&CPageTransfer::m_bGroupMultimedia));
    reg("GroupOtherFormat", transfer(&CPageTransfer::m_bGroupOtherFormat));
    reg("GroupConcord", transfer(&CPageTransfer::m_bGroupConcord));
    reg("GroupCoralRom", transfer(&CPageTransfer::m_bGroupCoralRom));
    reg("GroupQv2", transfer(&CPageTransfer::m_bGroupQv2));
    reg("GroupWav", transfer(&CPageTransfer::m_bGroupWav));
}
