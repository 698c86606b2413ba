// The prominence detection run over the active document, offered to other pages as IProminenceLink.
#include "annotation/ui/prominence_run.h"

#include <algorithm>

#include "annotation/prominence_sound.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "corpus/text_conversions.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

namespace {

// Holds no state of its own: each call looks up the active document afresh, so one shared object
// serves all callers.
class CProminenceRunner final : public IProminenceLink {
public:
    // Returns true only after a completed run. On false, neither the document's highlights nor
    // counts have been changed.
    bool DetectProminences(const PROMINENCEWEIGHTS& weights, bool vowelMode, std::array<int, 5>& counts) override
    {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc)
            return false;
        CAudioBuffer& audio = doc->m_audio;
        if (audio.m_nChannels == 2) {
            qv::QvMessageBox(QStringLiteral("This function is not available for stereo signals!"));
            return false;
        }
        qv::LongOperation op;
        if (!op.Started())
            return false;
        // A phone layer (short name "pho") gives the nuclei their vowel's span and duration.
        PhoneLayer phones;
        // The first layer with this short name is used. Without one, phones stays as constructed
        // and the run goes ahead.
        if (CWaveView* layers = GetActiveLayerView())
            for (int layer = 0; layer < CLayerPaneModel::LAYER_COUNT; ++layer)
                if (layers->m_layerShortNames[size_t(layer)] == u"pho") {
                    // Points into the document's own table and is not a copy, so it is used only
                    // within this call.
                    phones.table = &audio.LayerTables[layer];
                    phones.isVowel = [](const QString& phone) { return CTextConversions::IsIpaVowel(phone); };
                    break;
                }
        ProminenceResult result;
        // The callback pumps the long operation as the detection proceeds and passes back the
        // opposite of what Pump reports.
        const ProminenceRun run =
            DetectSoundProminences(audio, weights, phones, false, result, [&op](int) { return !op.Pump(); });
        if (run != ProminenceRun::Done)
            return false;
        // The document changes only now, in one step: the last run's highlights give way to these.
        ::ClearProminenceHighlights(audio.m_highlights);
        const bool marks = !audio.SegmentationMarks.empty();
        for (const HIGHLIGHT& h : ProminenceHighlights(result, vowelMode, marks, audio.m_nSampleRate))
            audio.m_highlights.push_back(h);
        // The new highlights were appended, so the order by start has to be restored. A stable
        // sort leaves older ones ahead of new ones with the same start.
        std::stable_sort(audio.m_highlights.begin(), audio.m_highlights.end(),
                         [](const HIGHLIGHT& a, const HIGHLIGHT& b) { return uint32_t(a.StartIndex) < uint32_t(b.StartIndex); });
        // The total of syllables comes first, then the four class counts in order.
        counts = {int(result.syllables.size()), result.classCounts[0], result.classCounts[1], result.classCounts[2],
                  result.classCounts[3]};
        Refresh();
        return true;
    }
    void ClearProminenceHighlights() override
    {
        // Nothing is redrawn when no highlight was removed.
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            if (::ClearProminenceHighlights(doc->m_audio.m_highlights) > 0)
                Refresh();
    }

private:
    static void Refresh()
    {
        // The Highlight page edits its own list and stores it back, so it must hear of changes
        // made directly in the document. The link may be absent.
        if (IMarkerPageLink* marker = Link<IMarkerPageLink>())
            marker->HighlightsLoaded();
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->RefreshPane();
    }
};

} // namespace

IProminenceLink& ProminenceRunner()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // whoever holds it.
    static CProminenceRunner runner;
    return runner;
}
