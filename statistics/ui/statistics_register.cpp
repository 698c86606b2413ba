/*
 * Connects the Statistics page to the application: a single call registers the page's factory, the
 * command that opens it and the values it contributes to the profile. The page id ties the three
 * together, since the factory is filed under it, the command names it and each value provider
 * looks the live page up by it. No page is built or read during registration itself; that is left
 * to the lambdas handed to the registries.
 */
#include "statistics/ui/statistics_register.h"

#include "app/ui/main_frame.h"
#include "app/ui/profile_writer.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "statistics/ui/page_statistics.h"

void RegisterStatisticsUi()
{
    CPageRegistry::Register({PAGE_STATISTICS, QStringLiteral("CPageStatistics"), QStringLiteral("Statistics"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageStatistics(parent); }});

    // By Qt's convention the ampersand makes T the menu mnemonic, which is why only the menu
    // caption carries one.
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

    // The page's values written to the profile at exit.
    struct Key {
        const char* name;
        int CPageStatistics::*member;
    };
    // Pointers to members let one loop serve the whole table. Each must point to an int, the
    // m_bShow flags included, so a value of another type needs its own provider.
    static const Key keys[] = {{"MsSampling", &CPageStatistics::m_nMsSampling},
                               {"APILayer", &CPageStatistics::m_nApiLayer},
                               {"WordLayer", &CPageStatistics::m_nWordLayer},
                               {"CategoryLayer", &CPageStatistics::m_nCategoryLayer},
                               {"TextLayer", &CPageStatistics::m_nTextLayer},
                               {"Scope", &CPageStatistics::m_bShowScope},
                               {"Select", &CPageStatistics::m_bShowSelect},
                               {"Mode", &CPageStatistics::m_bShowMode},
                               {"SaveSample", &CPageStatistics::m_bShowSaveSample},
                               {"Stress", &CPageStatistics::m_bShowStress},
                               {"SourceLogBandPassNbPoint", &CPageStatistics::m_nSourceLogNbPoint},
                               {"TargetLogBandPassNbPoint", &CPageStatistics::m_nTargetLogNbPoint},
                               {"BandPassMinFreq", &CPageStatistics::m_nBandPassMinFreq},
                               {"BandPassMaxFreq", &CPageStatistics::m_nBandPassMaxFreq}};
    for (const Key& key : keys) {
        // Copied out of the row so that the lambda captures the member pointer by value and does
        // not depend on the loop's reference.
        int CPageStatistics::*member = key.member;
        CProfileWriter::RegisterProvider(QStringLiteral("Statistics"), QString::fromLatin1(key.name),
                                         [member](const ProfileSources& s, int) {
                                             // The page is looked up when the provider is called,
                                             // so the value is the current one and no page pointer
                                             // is held that could outlive its page.
                                             auto* page = s.frame ? s.frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS)
                                                                  : nullptr;
                                             // Without a frame or a page the result is an invalid
                                             // QVariant, which differs from a real value of 0.
                                             return page ? QVariant(page->*member) : QVariant();
                                         });
    }
}
