#include "display/ui/display_settings_register.h"

#include <QString>

#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/shell_registry.h"
#include "display/display_settings_keys.h"
#include "display/ui/page_color.h"

void RegisterDisplaySettingsMacroSteps()
{
    // Every tab records its own key when it is entered; a macro holding it must replay, so each key
    // shows its tab of the display colour page.
    static const struct {
        const char* key;
        const char* className;
    } tabs[] = {{"PageColorFzero", "CPageColorFZero"},       {"PageColorIntensity", "CPageColorIntensity"},
                {"PageColorWave", "CPageColorWave"},         {"PageColorScreen", "CPageColorScreen"},
                {"PageColorLayer", "CPageColorLayer"},       {"PageColorTime", "CPageColorTime"},
                {"PageColorSubglottal", "CPageColorSubglottal"}};
    for (const auto& tab : tabs)
        CMacroStepRegistry::Register(QString::fromLatin1(tab.key),
                                     [className = QString::fromLatin1(tab.className)](
                                         const QString&, const QString& command, const QString&) {
                                         if (command == QLatin1String("Select"))
                                             CPageColor::ShowInnerPage(className);
                                     });
}

void RegisterDisplaySettingsProfileKeys()
{
    // What the display tabs change is written when the program closes, from the active pane.
    for (const DisplaySettingsKey& key : DisplaySettingsProfileKeys())
        CProfileWriter::RegisterProvider(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                                         [value = key.value](const ProfileSources& s, int) {
                                             const CAnalysisPaneSettings& settings = *s.view;
                                             return QVariant(value(settings));
                                         });
}
