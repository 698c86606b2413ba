#include "layers/ui/layers_register.h"

#include "app/ui/profile_writer.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "layers/ui/page_table.h"
#include "layers/ui/wave_view.h"

void RegisterLayersUi()
{
    CPageRegistry::Register({PAGE_TABLE, QStringLiteral("CPageTable"), QStringLiteral("Tables"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageTable(parent); }});

    CCommandRegistry::Register({.id = ID_TABLES,
                                .caption = QStringLiteral("T&ables"),
                                .tooltip = QStringLiteral("Transcribe tables"),
                                .toolbarCaption = QStringLiteral("Tables"),
                                .smallToolbarCaption = QStringLiteral("Tabl"),
                                .icon = QStringLiteral("tables"),
                                .page = PAGE_TABLE});

    // Settings of the layer pane. "Refresh" takes the saved refresh setting, like "SaveRefresh",
    // and the live flag follows it.
    const auto reg = [](const char* section, const char* key, ProfileValueProvider provider) {
        CProfileWriter::RegisterProvider(QString::fromLatin1(section), QString::fromLatin1(key),
                                         std::move(provider));
    };
    reg("Screen", "DefaultDuration",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_nDefaultDuration); });
    reg("Screen", "Refresh", [](const ProfileSources& s, int) {
        s.layers->m_bRefresh = s.layers->m_bSaveRefresh;
        return QVariant(s.layers->m_bSaveRefresh);
    });
    reg("Screen", "SaveRefresh",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bSaveRefresh); });
    reg("Screen", "PlayCursor",
        [](const ProfileSources& s, int) { return QVariant(s.layers->m_bPlayCursor); });
    reg("Layer", "TagName%u", [](const ProfileSources& s, int layer) {
        return QVariant(s.layers->m_tagNames[static_cast<size_t>(layer)].left(259));
    });
}
