/*
 * Hands the application's registries what the search module offers: two pages placed under
 * CPageTable, two profile values and the concordancer command. The page, value and command entries
 * carry lambdas, so a page is built, a path read or the window opened when the registry calls them
 * and not during registration.
 */
#include "search/ui/search_register.h"

#include "app/ui/inner_page_registry.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/profile_writer.h"
#include "app/ui/shell_registry.h"
#include "search/ui/concordance_window.h"
#include "search/ui/table_search_pages.h"

void RegisterSearchUi()
{
    CConcordanceWindow::OfferLink();
    // The factory passes the parent on to the page, which then belongs to it under Qt's parent and
    // child rule.
    CInnerPageRegistry::Register({QStringLiteral("CPageTable"), 0, QStringLiteral("Lex"),
                                  [](QWidget* parent) -> QWidget* { return new CPageTableDico(parent); }});
    CInnerPageRegistry::Register({QStringLiteral("CPageTable"), 1, QStringLiteral("Query"),
                                  [](QWidget* parent) -> QWidget* { return new CPageTableQuery(parent); }});
    // The lexicon workbook and grammar file in use are kept for the next start; without a lexicon
    // page (the Tables page never built) the profile's values stay as they are.
    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("Lexicon"),
                                     [](const ProfileSources&, int) {
                                         // The link is looked up at the time of the call and not
                                         // kept, so a page built after registration is found too;
                                         // without one the answer is an invalid QVariant.
                                         const ILexiconLink* lexicon = Link<ILexiconLink>();
                                         return lexicon ? QVariant(lexicon->LexiconWorkbookPath()) : QVariant();
                                     });
    CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QStringLiteral("Grammar"),
                                     [](const ProfileSources&, int) {
                                         const ILexiconLink* lexicon = Link<ILexiconLink>();
                                         return lexicon ? QVariant(lexicon->GrammarFilePath()) : QVariant();
                                     });
    // The action takes a document because the registry's signature asks for it, and does not use
    // it.
    CCommandRegistry::Register({.id = ID_CONCORDANCER,
                                .caption = QStringLiteral("&Concordancer..."),
                                .tooltip = QStringLiteral("Build, load and search a concordancer database"),
                                .action = [](CQuavelonDoc*) { CConcordanceWindow::ShowWindow(); },
                                .menu = CommandMenu::Tools,
                                .menuPlace = 25});
}
