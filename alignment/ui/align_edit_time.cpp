// The time range under a selection of the aligned text: shown in the layer pane, played when chosen
// twice.
#include "alignment/ui/align_edit.h"

#include <algorithm>

#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/wave_view.h"
#include "datafiles/alignment_xml.h"

namespace {

// Seconds text of a segment time as a sample of a sound at rate (truncated).
int64_t TimeToSample(const QString& time, uint32_t rate)
{
    int64_t ms = 0;
    if (!CAlignmentXml::ParseTimeMs(time, ms))
        return -1;
    return ms * int64_t(rate) / 1000;
}

} // namespace

void CAlignEdit::SelectTimeOfTextRange(int a, int b)
{
    if (a == 0 && b == 0)
        return;
    if (a > b)
        std::swap(a, b);
    CAlignedTextModel& model = *m_model;
    // b is one past the selection: the checks read its last character.
    const int last = b > a ? b - 1 : b;
    if (a < 0 || last >= model.Length())
        return;
    for (int p : {a, last})
        if (model.Text()[p].unicode() < 32 || model.IsComment(p))
            return;
    model.CountSeparatorsBefore(-1);
    if (a >= model.m_nLastSeparator)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    CLayerBank* bank = Bank();
    if (!doc || !pane || !bank)
        return;
    const auto [sa, ga] = model.SegmentAtTextPosition(a);
    const auto [sb, gb] = model.SegmentAtTextPosition(last);
    const int layer = ga >= 0 ? ga : pane->m_nCurrentLayer;
    if (layer < 0 || layer >= kLayerCount || gb < 0 || gb >= kLayerCount)
        return;
    // A layer no row shows becomes the first shown layer, so that its segment is seen.
    if (const int row = pane->FindLayerRow(layer); row < 0 || row >= pane->ShownRows()) {
        pane->m_nFirstShownLayer = std::min(layer, kLayerCount - std::max(1, pane->ShownRows()));
        pane->RemapLayerRows();
        pane->update();
    }
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    int64_t start = -1, end = -1;
    if (sa >= 0 && sa < (*bank)[layer].GetSize()) {
        start = TimeToSample((*bank)[layer][sa].start, rate);
        if (sb >= 0 && sb < (*bank)[gb].GetSize())
            end = TimeToSample((*bank)[gb][sb].end, rate);
        pane->m_nCurrentLayer = gb;
        pane->m_nCurrentRow = pane->FindLayerRow(gb);
        pane->m_nCurrentSegment = sa;
        m_nShownGroup = gb;
        m_nShownSegment = sa;
    }
    // The citation of the segment chosen: its clock times, for the concordance window.
    if (sa >= 0 && sa < (*bank)[gb].GetSize()) {
        int64_t from = 0, to = 0;
        CAlignmentXml::ParseTimeMs((*bank)[gb][sa].start, from);
        CAlignmentXml::ParseTimeMs((*bank)[gb][sa].end, to);
        const bool clock = doc->m_bClockTime != 0;
        emit CitationReady(QStringLiteral(" {%1-%2})\n")
                               .arg(CQuavelonDocFormats::FormatClockTime(uint32_t(std::max<int64_t>(from, 0)), clock),
                                    CQuavelonDocFormats::FormatClockTime(uint32_t(std::max<int64_t>(to, 0)), clock)));
    }
    if (start >= 0 && start < end) {
        if (start == m_nSelectedRangeStart && end == m_nSelectedRangeEnd) {
            if (IPlaybackLink* playback = Link<IPlaybackLink>())
                playback->PlayRange(doc, uint32_t(start), uint32_t(end));
        } else {
            pane->SetDisplayRange(int(start), int(end));
        }
        m_nSelectedRangeStart = int(start);
        m_nSelectedRangeEnd = int(end);
    }
    m_nSelectedTextStart = a;
    m_nSelectedTextEnd = b;
}
