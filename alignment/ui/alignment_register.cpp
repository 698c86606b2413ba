/*
 * Connects the Align and Text pages to the application's registries: service objects are offered
 * as links, page factories and commands are registered, and the profile writer gets one provider
 * per stored setting. The mode and text-layer services keep no page pointer; they look the page up
 * through the main frame at each call and do nothing, or give a neutral answer, when it is absent.
 * The providers look up their page in the same late way, so registering them does not need the
 * pages to exist.
 */
#include "alignment/ui/alignment_register.h"
#include "alignment/text_item_block_edit.h"

#include <tuple>
#include <utility>

#include "alignment/text_mapping_link.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/page_align_playback_link.h"
#include "alignment/ui/page_text.h"
#include "alignment/ui/query_file_dialog.h"
#include "alignment/ui/text_mapping_tools.h"
#include "alignment/ui/text_window.h"
#include "alignment/ui/tts_align_command.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "search/concordance_link.h"

namespace {

// The text-mapping tools of the Bandpass intensity page: the page asks for their controls, and the
// commands work through the controls made last.
class CTextMappingLink : public ITextMappingLink {
public:
    // Each call makes a new set of controls and points m_tools at it, so the two commands below no
    // longer reach a set made earlier.
    QWidget* CreateTextMappingControls(QWidget* parent, std::function<int()> stepMs) override
    {
        m_tools = new CTextMappingTools(parent, std::move(stepMs));
        return m_tools;
    }
    void RefreshTextMappingControls() override
    {
        if (m_tools)
            m_tools->RefreshControls();
    }
    // Without live controls the command does nothing, and the caller is not told.
    void MapTextToSpeech() override
    {
        if (m_tools)
            m_tools->MapTextToSpeech();
    }

private:
    // A QPointer turns null when the widget is destroyed, for instance along with its parent. The
    // tests in the methods above rely on that; a plain pointer would dangle.
    QPointer<CTextMappingTools> m_tools;
};

// Gives null while there is no main frame or when the frame has no Align page to give, so each
// caller tests the result.
CPageAlign* AlignPage()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<CPageAlign>(PAGE_ALIGN) : nullptr;
}

// The Align page's mode, concordance list and text selection as the imports and the layer pane ask
// for them.
class CAlignModeService : public IAlignModeLink {
public:
    // Only 0 selects transcription; any other number selects alignment. Without a page the request
    // is dropped, not remembered for later.
    void SetAlignMode(int mode) override
    {
        // The same steps as the mode radios, so that the radio, the on-the-fly box and the text window
        // agree.
        if (CPageAlign* page = AlignPage())
            mode == 0 ? page->OnTranscribeMode() : page->OnAlignMode();
    }
    // Without a page the answer is 0, the number SetAlignMode takes for transcription, so a caller
    // cannot tell the two cases apart.
    int AlignMode() const override
    {
        const CPageAlign* page = AlignPage();
        return page ? page->m_nTextMode : 0;
    }
    // The results are held in two independent places, the page's concordance window and the
    // concordance link. Each is cleared if it is there, so a missing page does not keep the link's
    // list from being emptied.
    void ClearConcordanceResults() override
    {
        if (CPageAlign* page = AlignPage(); page && page->m_pConcordanceWindow)
            page->m_pConcordanceWindow->SetResults({});
        if (IConcordanceLink* concordancer = Link<IConcordanceLink>())
            concordancer->ClearList();
    }
    void SelectSegmentText(int group, int segment) override
    {
        if (CPageAlign* page = AlignPage())
            page->SelectSegmentText(group, segment);
    }
    void ShowSegmentInText(int group, int segment) override
    {
        if (CPageAlign* page = AlignPage())
            page->ShowSegmentInText(group, segment);
    }
    // True means that the text was put in the field, not that it was found. A hidden window counts
    // as a refusal, and since CPageAlign::OnKillActive hides the window, the answer is normally
    // false while another page is in front.
    bool ShowTextInSearchField(const QString& text) override
    {
        CPageAlign* page = AlignPage();
        if (!page || !page->m_pTextWindow || !page->m_pTextWindow->isVisible())
            return false;
        page->m_pTextWindow->ClearResultEdits();
        page->m_pTextWindow->SetSearchKey(text);
        return true;
    }
};

// The Text page follows the layer pressed in the layer pane, whichever page is in front.
class CTextLayerService : public ITextLayerLink {
public:
    void SelectPaneLayer(CWaveView& view, int row, int layer) override
    {
        CMainFrame* frame = GetMainFrame();
        // In front, the page has had the press already.
        if (CPageText* page = frame ? frame->GetPageAs<CPageText>(PAGE_TEXT) : nullptr;
            page && CSetupPage::Active() != page)
            page->OnLayerRowPressed(view, row, layer);
    }
    // Has the same exception as SelectPaneLayer: the moved boundary is passed on only while the
    // Text page is not the active one.
    void PaneBoundaryMoved(CWaveView& view, int row, int segment) override
    {
        CMainFrame* frame = GetMainFrame();
        if (CPageText* page = frame ? frame->GetPageAs<CPageText>(PAGE_TEXT) : nullptr;
            page && CSetupPage::Active() != page)
            page->OnLayerBoundaryMoved(view, row, segment);
    }
};

} // namespace

// The static objects are built on the first call only, but the registry calls run again at each
// call, so this belongs in a start-up path that runs once.
void RegisterAlignmentUi()
{
    // The offers hold plain pointers to their services, so both must outlive this call. Statics
    // are destroyed in reverse order of construction; declaring the service before its offer keeps
    // the pointer valid for the offer's whole life.
    static CAlignModeService s_alignMode;
    static const CLinkOffer<IAlignModeLink> s_alignModeOffer{&s_alignMode};
    static CTextLayerService s_textLayer;
    static const CLinkOffer<ITextLayerLink> s_textLayerOffer{&s_textLayer};
    // The text items follow the cuts and insertions of the samples.
    static const char s_blockEditFollower = 0;
    // The address of the static is passed, not its value: it is unique and stays the same for the
    // whole run, which a local variable could not ensure.
    CBlockEditFollowers::Add(&s_blockEditFollower, ShiftTextItemsWithSamples);
    OfferTextSegmentationLink();
    static CTextMappingLink s_textMapping;
    static CLinkOffer<ITextMappingLink> s_textMappingOffer{&s_textMapping};
    CPageRegistry::Register({PAGE_ALIGN, QStringLiteral("CPageAlign"), QStringLiteral("Align"),
                             [](QWidget* parent) -> CSetupPage* {
                                 // The playback link is offered for a particular page object, so
                                 // this has to wait until the factory makes the page and cannot be
                                 // done beside the static offers above.
                                 auto* page = new CPageAlign(parent);
                                 OfferAlignPlaybackLink(page);
                                 return page;
                             }});
    CPageRegistry::Register({PAGE_TEXT, QStringLiteral("CPageText"), QStringLiteral("Text"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageText(parent); }});

    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new field cannot be put just anywhere. The places are separate numbers for the toolbar, the
    // small toolbar and the menu.
    CCommandRegistry::Register({.id = ID_ALIGN,
                                .caption = QStringLiteral("&Align"),
                                .tooltip = QStringLiteral("Align text and sound"),
                                .toolbarCaption = QStringLiteral("Transcribe"),
                                .smallToolbarCaption = QStringLiteral("Tran"),
                                .icon = QStringLiteral("align"),
                                .page = PAGE_ALIGN,
                                .toolbarPlace = 15,
                                .smallToolbarPlace = 18,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 6});
    // The place numbers put Text before Align on both toolbars (13 against 15 and 18) but after it
    // in the Tools menu (7 against 6).
    CCommandRegistry::Register({.id = ID_TEXT,
                                .caption = QStringLiteral("&Text"),
                                .tooltip = QStringLiteral("Place and edit text"),
                                .toolbarCaption = QStringLiteral("Text"),
                                .smallToolbarCaption = QStringLiteral("Text"),
                                .icon = QStringLiteral("text"),
                                .page = PAGE_TEXT,
                                .toolbarPlace = 13,
                                .smallToolbarPlace = 13,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 7});

    // The spread thresholds of the pause labelling.
    const std::pair<const char*, int CPageAlign::*> thresholds[] = {
        {"PauseSigma", &CPageAlign::m_nPauseSigma}, {"PauseIntensity", &CPageAlign::m_nPauseIntensity}};
    // The page's settings the profile writer stores at exit.
    auto page = [](const ProfileSources& s) -> const CPageAlign* {
        // The lambda captures nothing, so the providers below can each hold a copy of it after
        // this function has returned.
        return s.frame ? s.frame->GetPageAs<CPageAlign>(PAGE_ALIGN) : nullptr;
    };
    // Each row gives section, key and the int field to store. Key and field names need not match:
    // "TypeOnTheFly" stores m_nTextMode, not the page's m_bOnTheFly flag, so go by the member
    // pointer when changing a row.
    const std::tuple<const char*, const char*, int CPageAlign::*> ints[] = {
        {"Align", "WhisperModel", &CPageAlign::m_nWhisperModel},
        {"Align", "WhisperX", &CPageAlign::m_bWhisperX},
        {"Align", "WhisperWord", &CPageAlign::m_bWhisperWord},
        {"Align", "WhisperInEnglish", &CPageAlign::m_bWhisperInEnglish},
        {"Align", "NbCharacterMonth", &CPageAlign::m_nCharactersThisMonth},
        {"Align", "CurrentMonth", &CPageAlign::m_nCurrentMonth},
        {"Align", "UseDeepL", &CPageAlign::m_bUseDeepL},
        {"Align", "UseLanguage", &CPageAlign::m_bUseLanguage},
        {"Align", "UseFP32", &CPageAlign::m_bUseFP32},
        {"Align", "TypeOnTheFly", &CPageAlign::m_nTextMode},
        {"FZero", "TypeRalenti", &CPageAlign::m_nResynthesisMethod},
        {"Screen", "PauseDuration", &CPageAlign::m_nPauseDurationMs},
        {"Screen", "PausePercentage", &CPageAlign::m_nPausePercentage},
        {"Screen", "Chinese", &CPageAlign::m_bChineseInput},
        {"Screen", "Encode", &CPageAlign::m_bUnicodeCodes},
    };
    for (const auto& [section, key, field] : ints) {
        // The provider runs long after this local table is gone, so it captures its own copy of
        // the member pointer.
        const auto member = field;
        CProfileWriter::RegisterProvider(QString::fromLatin1(section), QString::fromLatin1(key),
                                         [page, member](const ProfileSources& s, int) {
                                             const CPageAlign* p = page(s);
                                             // An invalid QVariant stands for "no value", which
                                             // stays distinct from a setting that is really 0.
                                             return p ? QVariant(p->*member) : QVariant();
                                         });
    }
    const std::pair<const char*, QString CPageAlign::*> texts[] = {
        {"SourceLanguage", &CPageAlign::m_strSourceLanguage},
        {"TargetLanguage", &CPageAlign::m_strTargetLanguage},
        {"WhisperLanguage", &CPageAlign::m_strWhisperLanguage},
        {"WhisperModelName", &CPageAlign::m_strWhisperModelName},
        {"RecogniserCommand", &CPageAlign::m_strRecogniserCommand},
        {"ToolsFolder", &CPageAlign::m_strToolsFolder},
    };
    // These all belong to the "Align" section, so the rows carry only key and field. An empty
    // string still gives a valid QVariant, unlike a missing page.
    for (const auto& [key, field] : texts) {
        const auto member = field;
        CProfileWriter::RegisterProvider(QStringLiteral("Align"), QString::fromLatin1(key),
                                         [page, member](const ProfileSources& s, int) {
                                             const CPageAlign* p = page(s);
                                             return p ? QVariant(p->*member) : QVariant();
                                         });
    }
    // The folding groups, open or not, once the page has read them.
    for (int g = 0; g < CPageAlign::kFoldGroups; ++g)
        CProfileWriter::RegisterProvider(QStringLiteral("Align"), CPageAlign::FoldGroupKey(g),
                                         [page, g](const ProfileSources& s, int) {
                                             // The index g is captured by value, so each provider
                                             // keeps its own group; a reference would outlive the
                                             // loop variable.
                                             const CPageAlign* p = page(s);
                                             return p && p->IsCreated() ? QVariant(p->FoldGroupOpen(g)) : QVariant();
                                         });
    // The text window's character height as it is now.
    CProfileWriter::RegisterProvider(QStringLiteral("Align"), QStringLiteral("CurrectCharHeight"),
                                     [page](const ProfileSources& s, int) {
                                         // The height comes from a method and not from a field, so
                                         // it cannot be a row in the table of member pointers.
                                         const CPageAlign* p = page(s);
                                         return p ? QVariant(p->CurrentCharHeight()) : QVariant();
                                     });
    // The CPageAlign constructor reads both thresholds under these same keys, so an existing page
    // already has them and no IsCreated test is needed. Section and key must stay equal to those
    // in the constructor.
    for (const auto& threshold : thresholds) {
        const auto field = threshold.second;
        CProfileWriter::RegisterProvider(
            QStringLiteral("Screen"), QString::fromLatin1(threshold.first),
            [field](const ProfileSources& s, int) {
                const CPageAlign* p = s.frame ? s.frame->GetPageAs<CPageAlign>(PAGE_ALIGN) : nullptr;
                return p ? QVariant(p->*field) : QVariant();
            });
    }

    // The Text page's settings in "Text"; a page never shown keeps the values read last.
    const std::pair<const char*, int CPageText::*> textInts[] = {
        {"TextLayer", &CPageText::m_nTextLayer},
        {"BandPassMinFreq", &CPageText::m_nBandPassMinFreq},
        {"BandPassMaxFreq", &CPageText::m_nBandPassMaxFreq},
        {"SourceLogBandPassNbPoint", &CPageText::m_nSourceLogNbPoint},
        {"TargetLogBandPassNbPoint", &CPageText::m_nTargetLogNbPoint},
        {"Segmentation", &CPageText::m_bSegmentationExpanded},
        {"Screen", &CPageText::m_bScreenExpanded},
        {"Navigate", &CPageText::m_bNavigateExpanded},
    };
    // The segmentation's resolution and pause gap ("Synthesis"), which the Text page edits.
    const std::pair<const char*, int CPageText::*> segmentation[] = {{"Resolution", &CPageText::m_nResolution},
                                                                     {"PauseGap", &CPageText::m_nPauseGap}};
    for (const auto& [key, field] : segmentation)
        CProfileWriter::RegisterProvider(QStringLiteral("Synthesis"), QString::fromLatin1(key),
                                         [member = field](const ProfileSources& s, int) {
                                             const CPageText* p =
                                                 s.frame ? s.frame->GetPageAs<CPageText>(PAGE_TEXT) : nullptr;
                                             // The page object can exist before its controls are
                                             // created; until then no value is given, so the
                                             // fields' initial values are not reported as
                                             // settings.
                                             return p && p->IsCreated() ? QVariant(p->*member) : QVariant();
                                         });
    for (const auto& [key, field] : textInts) {
        const auto member = field;
        CProfileWriter::RegisterProvider(QStringLiteral("Text"), QString::fromLatin1(key),
                                         [member](const ProfileSources& s, int) {
                                             const CPageText* p =
                                                 s.frame ? s.frame->GetPageAs<CPageText>(PAGE_TEXT) : nullptr;
                                             // Applies the same IsCreated condition as the two
                                             // "Synthesis" settings above.
                                             return p && p->IsCreated() ? QVariant(p->*member) : QVariant();
                                         });
    }
}
