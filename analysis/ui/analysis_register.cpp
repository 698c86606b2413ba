/*
 * Connects the analysis subsystem to the application's registries through a single call,
 * RegisterAnalysisUi. Pages go in as factories, commands as descriptions that name a page, and
 * profile values as small functions that read a setting when they are called. Those functions find
 * the document, view or frame through the ProfileSources they are handed, so registering needs
 * none of these to exist. Values kept on a setup page come back as an empty QVariant when the
 * frame or the page is missing.
 */
#include "analysis/ui/analysis_register.h"
#include "analysis/tracking_selection_block_edit.h"

#include <QGuiApplication>

#include "analysis/audio_buffer_fo.h"
#include "analysis/ui/page_filtering.h"
#include "analysis/ui/page_formant.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_grooming.h"
#include "analysis/ui/page_smoothing.h"
#include "analysis/ui/page_spectro.h"
#include "app/ui/main_frame.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "app/ui/quavelon_view.h"

namespace {
// The spectrogram settings of the analysis pane and the Spectro page's own values, written at exit.
void RegisterSpectroPageProviders()
{
    // Fixes the section to "Spectro", so the calls below give just a key and a reader.
    const auto reg = [](const char* key, ProfileValueProvider provider) {
        CProfileWriter::RegisterProvider(QStringLiteral("Spectro"), QString::fromLatin1(key),
                                         std::move(provider));
    };
    // Pairs each key with a pointer to an int member, so another int setting of this type needs
    // one more row and no new lambda. The key text is the name the value is registered under,
    // independent of the member's own name.
    const struct {
        const char* key;
        int CAnalysisPaneSettings::*field;
    } paneKeys[] = {{"ZeroTreshold", &CAnalysisPaneSettings::ZeroTreshold},
                    {"MultFactor", &CAnalysisPaneSettings::MultFactor},
                    {"Enhancement", &CAnalysisPaneSettings::Enhancement},
                    {"Size", &CAnalysisPaneSettings::Size},
                    {"Position", &CAnalysisPaneSettings::Position},
                    {"SpectroFMin", &CAnalysisPaneSettings::SpectroFMin},
                    {"SpectroFMax", &CAnalysisPaneSettings::SpectroFMax},
                    {"SpectroFMaxAbs", &CAnalysisPaneSettings::SpectroFMaxAbs}};
    for (const auto& k : paneKeys) {
        // The provider outlives this loop and its table, so it captures a copy of the member
        // pointer. Capturing k by reference would leave it pointing at a local that is gone.
        const auto field = k.field;
        reg(k.key, [field](const ProfileSources& s, int) {
            return QVariant(static_cast<const CAnalysisPaneSettings&>(*s.view).*field);
        });
    }
    // This value sits inside the view's wavelet settings and not directly in
    // CAnalysisPaneSettings, so it cannot be a row of the table above.
    reg("WindowWaveletType",
        [](const ProfileSources& s, int) { return QVariant(s.view->m_waveletSettings.windowIndex); });
    // The page is looked up at each call and not at registration, so a page created later is still
    // found. The lambda captures nothing and can be copied freely into the providers.
    const auto page = [](const ProfileSources& s) {
        return s.frame ? s.frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO) : nullptr;
    };
    // The same scheme as paneKeys, for members of the page. It needs its own table because a
    // pointer to member carries its class in its type.
    const struct {
        const char* key;
        int CPageSpectro::*field;
    } pageKeys[] = {{"LowerWidth", &CPageSpectro::m_nLowerWidth},
                    {"CenterWidth", &CPageSpectro::m_nCenterWidth},
                    {"UpperWidth", &CPageSpectro::m_nUpperWidth},
                    {"DeltaDB", &CPageSpectro::m_nDeltaDB}};
    for (const auto& k : pageKeys) {
        const auto field = k.field;
        reg(k.key, [page, field](const ProfileSources& s, int) {
            const CPageSpectro* p = page(s);
            // Without a page the answer is an empty QVariant and not 0, which keeps "no value"
            // apart from a setting that really is zero.
            return p ? QVariant(p->*field) : QVariant();
        });
    }
    // One provider per fold frame. kFoldKeys and m_nFold are read with the same index, so both
    // must hold at least kFoldFrames entries in matching order. fold is captured by value because
    // each provider needs its own index after the loop has ended.
    for (int fold = 0; fold < CPageSpectro::kFoldFrames; ++fold)
        reg(CPageSpectro::kFoldKeys[fold], [page, fold](const ProfileSources& s, int) {
            const CPageSpectro* p = page(s);
            return p ? QVariant(p->m_nFold[fold]) : QVariant();
        });
}
} // namespace

void RegisterAnalysisUi()
{
    // The Fo ranges follow the cuts and insertions of the samples.
    static const char s_blockEditFollower = 0;
    // The address of the static identifies this follower; its value is not read here. Being
    // static, it has the same address on every call and stays valid after this function returns.
    CBlockEditFollowers::Add(&s_blockEditFollower, ShiftTrackingSelectionsWithSamples);
    // The Fo records and pages ask whether Ctrl is held (it keeps the whole-sound record as it is):
    // the keyboard's own state answers.
    CAudioBufferFo::SetControlKeyQuery(
        +[] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; });
    // Each entry holds a page id, a class name, a title and a factory, so no page is built here.
    // The written return type makes every factory return the common base pointer, whatever class
    // it creates.
    CPageRegistry::Register({PAGE_SPECTRO, QStringLiteral("CPageSpectro"), QStringLiteral("Spectro"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageSpectro(parent); }});
    CPageRegistry::Register({PAGE_GROOMING, QStringLiteral("CPageGrooming"), QStringLiteral("Grooming"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageGrooming(parent); }});
    CPageRegistry::Register({PAGE_FZERO, QStringLiteral("CPageFzero"), QStringLiteral("Fo tracking"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageFzero(parent); }});
    CPageRegistry::Register({PAGE_SMOOTHING, QStringLiteral("CPageSmoothing"), QStringLiteral("Smoothing"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageSmoothing(parent); }});
    CPageRegistry::Register({PAGE_FILTERING, QStringLiteral("CPageFiltering"), QStringLiteral("Filtering"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageFiltering(parent); }});
    // This page is registered under PAGE_NOT_IN_SHEET in place of an id of its own, and none of
    // the commands below names it.
    CPageRegistry::Register({PAGE_NOT_IN_SHEET, QStringLiteral("CPageFormant"), QStringLiteral("Formant"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageFormant(parent); }});
    // The Fo page's method tabs record "Select" with their own keys when entered (the brush tab also
    // when left). Those steps replay as nothing, as the other tool pages' "Select" steps do, but a
    // macro that holds them plays: every key a tab records is known here.
    for (const char* key : {"PageComb", "PageAmdf", "PageHarmo", "PageAutocorrelation", "PageMulti", "PagePeriod",
                            "PageCepstrum", "PageFZeroNull"})
        CMacroStepRegistry::Register(QString::fromLatin1(key), [](const QString&, const QString&, const QString&) {});

    // The designated initialisers must follow the order in which the members are declared; members
    // left out take their defaults. This entry provides the menu item alone, and the next one the
    // toolbar buttons, both leading to the Spectro page.
    CCommandRegistry::Register(
        {.id = ID_SPECTRO, .caption = QStringLiteral("&Spectro"), .page = PAGE_SPECTRO,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 0});
    // Has toolbar places but no menu entry, because the Tools menu reaches the same page through
    // ID_SPECTRO.
    CCommandRegistry::Register({.id = ID_SPECTROGRAM,
                                .caption = QStringLiteral("S&pectrogram"),
                                .tooltip = QStringLiteral("Spectrogram"),
                                .toolbarCaption = QStringLiteral("Spectro"),
                                .smallToolbarCaption = QStringLiteral("Spec"),
                                .icon = QStringLiteral("spectro"),
                                .page = PAGE_SPECTRO,
                                .toolbarPlace = 11,
                                .smallToolbarPlace = 11});
    // One entry serves both the menu and the toolbars here, unlike the two Spectro commands. From
    // this one on, the small toolbar's place is one lower than the large one's: 28 and 27 here, 27
    // and 26 for Grooming, 29 and 28 for Postprocessing.
    CCommandRegistry::Register({.id = ID_FZERO,
                                .caption = QStringLiteral("&Fo tracking"),
                                .tooltip = QStringLiteral("Fo analysis setup"),
                                .toolbarCaption = QStringLiteral("F0"),
                                .smallToolbarCaption = QStringLiteral("F0"),
                                .icon = QStringLiteral("fzero"),
                                .page = PAGE_FZERO,
                                .toolbarPlace = 28,
                                .smallToolbarPlace = 27,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 1});
    // The place numbers differ by surface: Grooming has a lower toolbar place than Fo tracking (27
    // against 28) but a higher menu place (2 against 1). Changing one order does not change the
    // other.
    CCommandRegistry::Register({.id = ID_GROOMING,
                                .caption = QStringLiteral("&Grooming"),
                                .tooltip = QStringLiteral("Spectral grooming for Fo analysis"),
                                .toolbarCaption = QStringLiteral("Grooming"),
                                .smallToolbarCaption = QStringLiteral("Grmg"),
                                .icon = QStringLiteral("grooming"),
                                .page = PAGE_GROOMING,
                                .toolbarPlace = 27,
                                .smallToolbarPlace = 26,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 2});
    // The command is called Postprocessing, but the page it names is the one registered above
    // under the title "Smoothing".
    CCommandRegistry::Register({.id = ID_POSTPROCESSING,
                                .caption = QStringLiteral("&Postprocessing"),
                                .tooltip = QStringLiteral("Fo postprocessing setup"),
                                .toolbarCaption = QStringLiteral("Postprocess"),
                                .smallToolbarCaption = QStringLiteral("Smth"),
                                .icon = QStringLiteral("smoothing"),
                                .page = PAGE_SMOOTHING,
                                .toolbarPlace = 29,
                                .smallToolbarPlace = 28,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 3});

    // Settings of the sound buffer's analysis part.
    const auto reg = [](const char* section, const char* key, ProfileValueProvider provider) {
        // Unlike the helper in RegisterSpectroPageProviders, this one takes the section as well,
        // since the keys below are spread over several sections.
        CProfileWriter::RegisterProvider(QString::fromLatin1(section), QString::fromLatin1(key),
                                         std::move(provider));
    };
    // The lambda runs when the value is asked for and so reports the setting of that moment. It
    // follows s.doc without a test, so the caller must supply a document.
    reg("FZero", "FZeroMin", [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.FZeroMin); });
    reg("FZero", "FZeroMax", [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.FZeroMax); });
    // The Grooming page's pass count, as the sound buffer holds it.
    reg("FZero", "NbPass", [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.m_profile.NbPass); });
    // The half-width of the formant median, as the Spectro page left it on the pane.
    reg("Spectro", "FormantMedianOrder",
        [](const ProfileSources& s, int) { return QVariant(s.view->FormantMedianOrder); });
    // This window type belongs to the sound buffer, whereas "WindowWaveletType" in the same
    // section comes from the view's wavelet settings. They are two separate values.
    reg("Spectro", "WindowType",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.WindowType); });
    reg("Spectro", "FormantSeuil",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.FormantSeuil); });
    // Adds the remaining keys of the "Spectro" section; none of them repeats a key registered
    // above.
    RegisterSpectroPageProviders();
    // Plays the same part as the page lookup for Spectro: it runs at each call and gives null when
    // there is no frame.
    const auto smoothingPage = [](const ProfileSources& s) {
        return s.frame ? s.frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING) : nullptr;
    };
    // The section is part of the row because the three values live on one page but do not share a
    // section: the alignment step goes under "Screen".
    const struct {
        const char* section;
        const char* key;
        int CPageSmoothing::*field;
    } smoothingKeys[] = {{"Smoothing", "Smoothin", &CPageSmoothing::m_nFoOpen},
                         {"Smoothing", "Bandpass", &CPageSmoothing::m_nBandpassOpen},
                         {"Screen", "AlignStepInMs", &CPageSmoothing::m_nAlignStepInMs}};
    // A single value is read from this page, so the lookup is written in place with the same rule:
    // no frame or no page gives an empty QVariant.
    reg("Grooming", "Selection", [](const ProfileSources& s, int) {
        const CPageGrooming* p = s.frame ? s.frame->GetPageAs<CPageGrooming>(PAGE_GROOMING) : nullptr;
        return p ? QVariant(p->m_nSelectionOpen) : QVariant();
    });
    for (const auto& k : smoothingKeys) {
        // Copied for the same reason as in the Spectro loops. smoothingPage is captured by value
        // as well, since it is a local of this function and the provider is called after it has
        // returned.
        const auto field = k.field;
        reg(k.section, k.key, [smoothingPage, field](const ProfileSources& s, int) {
            const CPageSmoothing* p = smoothingPage(s);
            return p ? QVariant(p->*field) : QVariant();
        });
    }
}
