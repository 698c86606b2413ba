#include "statistics/ui/statistics_register.h"

#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "statistics/ui/page_statistics.h"

void RegisterStatisticsUi()
{
    CPageRegistry::Register({PAGE_STATISTICS, QStringLiteral("CPageStatistics"), QStringLiteral("Statistics"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageStatistics(parent); }});

    CCommandRegistry::Register({.id = ID_STATISTICS,
                                .caption = QStringLiteral("S&tatistics"),
                                .tooltip = QStringLiteral("Statistics"),
                                .toolbarCaption = QStringLiteral("Statistics"),
                                .smallToolbarCaption = QStringLiteral("Stat"),
                                .icon = QStringLiteral("statistics"),
                                .page = PAGE_STATISTICS,
                                .toolbarPlace = 21,
                                .smallToolbarPlace = 20,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 13});
}
