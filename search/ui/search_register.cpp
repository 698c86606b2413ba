#include "search/ui/search_register.h"

#include "app/ui/inner_page_registry.h"
#include "search/ui/table_search_pages.h"

void RegisterSearchUi()
{
    CInnerPageRegistry::Register({QStringLiteral("CPageTable"), 0, QStringLiteral("Lex"),
                                  [](QWidget* parent) -> QWidget* { return new CPageTableDico(parent); }});
    CInnerPageRegistry::Register({QStringLiteral("CPageTable"), 1, QStringLiteral("Query"),
                                  [](QWidget* parent) -> QWidget* { return new CPageTableQuery(parent); }});
}
