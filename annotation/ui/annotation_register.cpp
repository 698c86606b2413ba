/*
 * Connects the Annotation and Highlight pages to the rest of the program through one call,
 * RegisterAnnotationUi. It hands the registries page factories, commands, links, a follower of
 * sample edits and profile providers. Most of these are lambdas that run later, so they look up
 * the page or link when called and cope with its absence. Because of that, nothing here needs a
 * page to exist at registration. The one state kept in this code is the sample range, which is
 * shared through its link.
 */
#include "annotation/ui/annotation_register.h"
#include "annotation/annotation_block_edit.h"

#include "annotation/contour_type_profile.h"
#include "app/ui/profile_writer.h"

#include "annotation/ui/page_annotation_relay.h"
#include "annotation/ui/page_marker.h"
#include "annotation/ui/prominence_run.h"
#include "annotation/ui/stress_group_runner.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"

namespace {
// The Annotation page's range: the samples of the segment last pressed in the layer pane.
class CAnnotationRangeService : public IAnnotationRangeLink {
public:
    void SetSegmentRange(uint32_t begin, uint32_t end) override
    {
        m_nRangeBegin = begin;
        m_nRangeEnd = end;
    }
    uint32_t RangeBegin() const override { return m_nRangeBegin; }
    uint32_t RangeEnd() const override { return m_nRangeEnd; }

private:
    // Both ends are 0 until a range is set, and they are kept as given, without ordering them.
    uint32_t m_nRangeBegin = 0;
    uint32_t m_nRangeEnd = 0;
};
} // namespace

void RegisterAnnotationUi()
{
    // The offer holds the address of this object, so it has to outlive the call; a local without
    // static would leave the link dangling. Declared before the offer, it is also destroyed after
    // it.
    static CAnnotationRangeService s_range;
    static const CLinkOffer<IAnnotationRangeLink> s_rangeOffer{&s_range};
    // The highlights and contours follow the cuts and insertions of the samples; the Annotation
    // page's list then shows the contours' new times, and their old ones again after the undo.
    static const char s_blockEditFollower = 0;
    // The address of the static char identifies this follower; its value plays no part.
    CBlockEditFollowers::Add(&s_blockEditFollower, [](CAudioBuffer& audio, const CBlockEditShift& shift) {
        CBlockEditFollowers::Undo undo = ShiftAnnotationsWithSamples(audio, shift);
        // An empty undo is passed on as it is, and the page's list is not touched.
        if (!undo)
            return undo;
        CPageAnnotation::ContoursMovedWithSamples(audio);
        // The undo keeps a pointer to the audio buffer, not a copy, so the buffer must still exist
        // when the undo runs.
        CAudioBuffer* a = &audio;
        // The shift is undone before the page is told, so that the list is refreshed from the
        // restored times. The first undo is moved into the new one, which then owns it.
        return CBlockEditFollowers::Undo([a, undo = std::move(undo)] {
            undo();
            CPageAnnotation::ContoursMovedWithSamples(*a);
        });
    });
    // The factory makes a CPageAnnotationRelay, while the profile providers below ask for the same
    // page as CPageAnnotation. Nothing is built until the registry calls the factory.
    CPageRegistry::Register({PAGE_ANNOTATION, QStringLiteral("CPageAnnotation"), QStringLiteral("Annotation"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageAnnotationRelay(parent); }});
    CPageRegistry::Register({PAGE_MARKER, QStringLiteral("CPageMarker"), QStringLiteral("Highlight"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageMarker(parent); }});

    // Adds the contour undo command and one command for each contour type; the type commands act
    // on the items the page last noted under the pointer.
    RegisterContourTypeCommands();
    // "Synthe" plays through the resynthesis service.
    CPageAnnotation::SetSynthePlayer(PlayContoursResynthesized);
    // The prominence detection, for the page that shows its weights and counts.
    CLinkRegistry::Offer<IProminenceLink>(&ProminenceRunner());
    // The stress-group scan and grammar, for the page that holds the layer roles.
    CLinkRegistry::Offer<IStressGroupLink>(&StressGroupRunner());
    // Each step wraps the handler found under its key at this moment and passes it the commands
    // other than "Select". A handler meant to be kept that way must therefore be registered before
    // this call.
    RegisterAnnotationMacroSteps();
    CCommandRegistry::Register({.id = ID_ANNOTATION,
                                .caption = QStringLiteral("A&nnotation"),
                                .tooltip = QStringLiteral("Annotation"),
                                .toolbarCaption = QStringLiteral("Annotate"),
                                .icon = QStringLiteral("annotation"),
                                .page = PAGE_ANNOTATION,
                                .toolbarPlace = 14,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 10});
    // Unlike the Annotation command, this one also sets a caption and a place for the small
    // toolbar; fields left out of either list keep their defaults.
    CCommandRegistry::Register({.id = ID_HIGHLIGHT,
                                .caption = QStringLiteral("&Highlight"),
                                .tooltip = QStringLiteral("Place and edit highlighted sections"),
                                .toolbarCaption = QStringLiteral("Highlight"),
                                .smallToolbarCaption = QStringLiteral("High"),
                                .icon = QStringLiteral("highlight"),
                                .page = PAGE_MARKER,
                                .toolbarPlace = 17,
                                .smallToolbarPlace = 15,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 9});

    // The structure panel's fold goes back to the profile at exit.
    CProfileWriter::RegisterProvider(
        QStringLiteral("Annotation"), QStringLiteral("All"), [](const ProfileSources& s, int) {
            // The frame or the page may be missing. The empty QVariant then returned is invalid,
            // which sets it apart from a real value of 0.
            auto* page = s.frame ? s.frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION) : nullptr;
            return page ? QVariant(page->m_bProsodicPanel) : QVariant();
        });
    // The contour types go back to the profile at exit, as the analysis pane read them.
    const auto contour = [](const QString& key, std::function<QVariant(const CONTOURTYPESETTINGS&)> value) {
        // The reader function is copied into the provider, since the helper's own parameter is
        // gone by the time the provider runs. The link is looked up on each call, so the settings
        // are those in force then.
        CProfileWriter::RegisterProvider(QStringLiteral("Contour"), key, [value](const ProfileSources&, int) {
            auto* annotation = Link<IAnnotationPageLink>();
            return annotation ? value(annotation->ContourTypes()) : QVariant();
        });
    };
    for (int t = 0; t < kContourTypeCount; ++t) {
        // Captured by value, so each provider keeps its own index after the loop has moved on. The
        // pass for type 0 registers three keys, which read element 0 of the colours, widths and
        // names.
        const size_t k = size_t(t);
        contour(ContourColorKey(t), [k](const CONTOURTYPESETTINGS& c) { return QVariant(int(c.SegmentContourColor[k])); });
        contour(ContourWidthKey(t), [k](const CONTOURTYPESETTINGS& c) { return QVariant(c.SegmentContourWidth[k]); });
        contour(ContourNameKey(t), [k](const CONTOURTYPESETTINGS& c) { return QVariant(c.ContourName[k]); });
    }
    contour(QStringLiteral("ProsodicStructureColor"),
            [](const CONTOURTYPESETTINGS& c) { return QVariant(int(c.ProsodicStructureColor)); });
    contour(QStringLiteral("ProsodicStructureBlockColor"),
            [](const CONTOURTYPESETTINGS& c) { return QVariant(int(c.ProsodicStructureBlockColor)); });
    contour(QStringLiteral("ProsodicStructureWidth"),
            [](const CONTOURTYPESETTINGS& c) { return QVariant(c.ProsodicStructureWidth); });
    contour(QStringLiteral("ProsodicStructureName"), [](const CONTOURTYPESETTINGS& c) {
        // The structure's name sits in ContourName just after the contour types, whose indices run
        // from 0 to kContourTypeCount - 1. It is cut to kNameLength characters; a shorter name
        // passes unchanged.
        return QVariant(c.ContourName[size_t(kContourTypeCount)].left(CONTOURTYPESETTINGS::kNameLength));
    });
    // The page's ToBI box, its structure language and its hesitation duration.
    const auto annotationInt = [](const char* section, const char* key, int CPageAnnotation::*field) {
        CProfileWriter::RegisterProvider(QString::fromLatin1(section), QString::fromLatin1(key),
                                         [field](const ProfileSources& s, int) {
                                             auto* page = s.frame ? s.frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION)
                                                                  : nullptr;
                                             return page ? QVariant(page->*field) : QVariant();
                                         });
    };
    annotationInt("Contour", "TobiOn", &CPageAnnotation::m_bToBI);
    annotationInt("Langue", "PSLangue", &CPageAnnotation::m_nStructureLanguage);
    annotationInt("Screen", "EuhDuration", &CPageAnnotation::m_nEuhDuration);

    // The Highlight page's constants go back to the profile at exit.
    const auto marker = [](const char* key, int& (IMarkerPageLink::*member)()) {
        CProfileWriter::RegisterProvider(QStringLiteral("Screen"), QString::fromLatin1(key),
                                         [member](const ProfileSources&, int) {
                                             auto* page = Link<IMarkerPageLink>();
                                             return page ? QVariant((page->*member)()) : QVariant();
                                         });
    };
    // These spellings are the profile keys themselves: changing a letter would store the value
    // under another key.
    marker("GlissandoTreshold", &IMarkerPageLink::GlissandoConstant);
    marker("SemitoneTreshold", &IMarkerPageLink::SemitoneThreshold);
    marker("IntensityTreshold", &IMarkerPageLink::IntensityCoefficient);
}
