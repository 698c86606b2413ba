#include "synthesis/ui/synthesis_register.h"

#include "annotation/prominence_sound.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "platform/long_operation.h"
#include "synthesis/ui/page_midi.h"
#include "synthesis/ui/page_synthe.h"

namespace {
// A segment pressed in the layer pane while the Synthesis page is in front: the time segments were
// made for the segment current before, so they go.
class CSyntheSegmentPressService : public ISyntheSegmentPressLink {
public:
    void OnLayerSegmentPressed() override
    {
        CMainFrame* frame = GetMainFrame();
        auto* page = frame ? frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE) : nullptr;
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!page || !doc || CSetupPage::Active() != page)
            return;
        // The page's segments are those of the window in front.
        std::vector<SEGMENTITEM>& segments = page->SynthesisSegments(*doc).segments;
        const size_t before = segments.size();
        page->DeleteTimeSegments();
        const bool deleted = segments.size() != before;
        page->FillSegmentList();
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->OnUpdate(nullptr);
        page->ResetEditMode();
        if (deleted)
            doc->SetModifiedFlag(TRUE);
    }
    void OnLayerSegmentReleased() override
    {
        CMainFrame* frame = GetMainFrame();
        auto* page = frame ? frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE) : nullptr;
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!page || !doc || CSetupPage::Active() != page)
            return;
        // The marks in the document while the page is in front are the page's own.
        doc->m_audio.SegmentationMarks.clear();
        if (CQuavelonView* view = GetActiveAnalysisView()) {
            view->m_analysisView.SegmentationMarksShown = 0;
            view->update();
        }
        page->CreateSegment();
    }
};
} // namespace

void RegisterSynthesisUi()
{
    static CSyntheSegmentPressService s_segmentPress;
    static const CLinkOffer<ISyntheSegmentPressLink> s_segmentPressOffer{&s_segmentPress};
    CPageRegistry::Register({PAGE_SYNTHE, QStringLiteral("CPageSynthe"), QStringLiteral("Synthesis"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageSynthe(parent); }});
    CPageRegistry::Register({PAGE_MIDI, QStringLiteral("CPageMidi"), QStringLiteral("MIDI"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageMidi(parent); }});
    // "Auto" over an empty layer places its marks around the syllable nuclei of the prominence
    // detection.
    // The pass over the sound can be stopped with Escape (no marks then).
    CPageSynthe::SetNucleusDetector([](CQuavelonDoc& doc, uint32_t begin, uint32_t end) {
        qv::LongOperation op;
        return DetectSyllableNuclei(doc.m_audio, begin, end,
                                    [&op](int) { return !op.Started() || !op.Pump(); });
    });

    CCommandRegistry::Register(
        {.id = ID_SYNTHESIZE, .tooltip = QStringLiteral("Synthesize sound"), .action = [](CQuavelonDoc*) {}});
    // Shows the Synthesis page, or plays the selection resynthesised when the page is in front.
    CCommandRegistry::Register({.id = ID_SYNTHESIS,
                                .caption = QStringLiteral("&Synthesis"),
                                .tooltip = QStringLiteral("Synthesis setup"),
                                .toolbarCaption = QStringLiteral("Synthe"),
                                .smallToolbarCaption = QStringLiteral("Synt"),
                                .icon = QStringLiteral("synthesis"),
                                .action = [](CQuavelonDoc* doc) {
                                    if (doc)
                                        doc->OnSynthesis();
                                },
                                .toolbarPlace = 6,
                                .smallToolbarPlace = 6,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 11});
    CCommandRegistry::Register({.id = ID_MIDI,
                                .caption = QStringLiteral("&MIDI"),
                                .tooltip = QStringLiteral("MIDI"),
                                .toolbarCaption = QStringLiteral("MIDI"),
                                .smallToolbarCaption = QStringLiteral("Music"),
                                .icon = QStringLiteral("midi"),
                                .page = PAGE_MIDI,
                                .toolbarPlace = 22,
                                .smallToolbarPlace = 21,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 12});

    const auto reg = [](const char* key, ProfileValueProvider provider) {
        CProfileWriter::RegisterProvider(QStringLiteral("Synthesis"), QString::fromLatin1(key),
                                         std::move(provider));
    };
    reg("LanguageIndex",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.m_nLanguageIndex); });
    reg("LogBandPassNbPoint",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.LogBandPassNbPoint); });
    reg("Gender", [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.m_szGender.left(31)); });
    // The band of the band-pass analysis, as the sound buffer holds it (the Text and Statistics
    // pages set it from their sliders).
    reg("BandPassMinFreq",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.m_profile.BandPassMinFreq); });
    reg("BandPassMaxFreq",
        [](const ProfileSources& s, int) { return QVariant(s.doc->m_audio.m_profile.BandPassMaxFreq); });
    const auto synthe = [](const ProfileSources& s) {
        return s.frame ? s.frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE) : nullptr;
    };
    // The fold state of the two tool groups, once the page has read it.
    reg("TTS", [synthe](const ProfileSources& s, int) {
        const CPageSynthe* p = synthe(s);
        return p && p->IsCreated() ? QVariant(p->m_bTtsOpen) : QVariant();
    });
    reg("Morphing", [synthe](const ProfileSources& s, int) {
        const CPageSynthe* p = synthe(s);
        return p && p->IsCreated() ? QVariant(p->m_bMorphOpen) : QVariant();
    });
    // The colours of the ten parameter-segment types, in type order.
    static const char* const kSegmentColourKeys[kSynthesisSegmentTypes] = {
        "FZeroSegment",    "FZeroRelSegment", "IntensitySegment", "TimeSegment",     "TimeAbsSegment",
        "PauseSegment",    "Formant1Segment", "Formant2Segment",  "Formant3Segment", "Formant4Segment"};
    for (size_t t = 0; t < size_t(kSynthesisSegmentTypes); ++t)
        CProfileWriter::RegisterProvider(QStringLiteral("Contour"), QString::fromLatin1(kSegmentColourKeys[t]),
                                         [synthe, t](const ProfileSources& s, int) {
                                             const CPageSynthe* p = synthe(s);
                                             return p ? QVariant(int(p->m_synthesisSegments.colors[t])) : QVariant();
                                         });
    // The MIDI page's two folded groups, once the page has read them.
    const auto midiFold = [](int CPageMidi::*field) {
        return [field](const ProfileSources& s, int) {
            const CPageMidi* p = s.frame ? s.frame->GetPageAs<CPageMidi>(PAGE_MIDI) : nullptr;
            return p && p->IsCreated() ? QVariant(p->*field) : QVariant();
        };
    };
    CProfileWriter::RegisterProvider(QStringLiteral("Midi"), QStringLiteral("Midi"),
                                     midiFold(&CPageMidi::m_bMidiGroupOpen));
    CProfileWriter::RegisterProvider(QStringLiteral("Midi"), QStringLiteral("Filter"),
                                     midiFold(&CPageMidi::m_bFilterGroupOpen));
}
