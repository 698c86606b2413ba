// The Synthesis page's processed copy and its services to the masking edit: the resynthesis of a
// range written into the document's processed copy, and the free marks and Fo segments that the
// masking makes for the masked range in place of the user's own, which come back afterwards.
#include <algorithm>
#include <cstring>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/lens_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "synthesis/resynthesis.h"
#include "synthesis/ui/page_synthe.h"

RESYNTHESISSETTINGS CPageSynthe::WholeOutputSettings(const ResynthesisRequest& request)
{
    RESYNTHESISSETTINGS settings = ResynthesisSettingsOf(request);
    const ILensPageLink* lens = Link<ILensPageLink>();
    settings.m_bDetectPeriodMarks = ResynthesisDetectsPeriodMarks(settings, lens && lens->PeriodMarksLocked(), false);
    // The overlap-add follows the Fo and voicing that the document's analysis pane shows.
    if (request.document)
        if (CQuavelonView* pane = request.document->AnalysisView())
            settings.frameFZero = pane->FrameFZeroSource();
    return settings;
}

ResynthesisRequest CPageSynthe::RequestOver(uint32_t begin, uint32_t end) const
{
    ResynthesisRequest r = Request();
    r.begin = begin;
    r.end = end;
    return r;
}

bool CPageSynthe::WriteProcessedCopy(uint32_t begin, uint32_t end, const std::vector<SEGMENTITEM>* segments)
{
    CQuavelonDoc* doc = Doc();
    if (!doc || end <= begin || doc->m_audio.m_nChannels != 1)
        return false;
    FollowActiveDocument();
    CAudioBuffer& audio = doc->m_audio;
    RESYNTHESISOUTPUT out;
    if (!RenderResynthesis(audio, segments ? *segments : m_synthesisSegments.segments, WholeOutputSettings(RequestOver(begin, end)), begin,
                           end, out))
        return false;
    // The copy is in the sound's own format: 16-bit as it is, 8-bit offset by 128.
    OutputInSoundWidth(out.samples, audio.m_nBytesPerSample, audio.m_workBuffer);
    // What the engine wrote per frame becomes the document's synthesis curves.
    SYNTHESISCURVES& curves = StateOf(doc).curves;
    curves.begin = begin;
    curves.end = end;
    curves.frameStep = out.frameStep;
    curves.frames = std::move(out.frameTargets);
    if (CQuavelonView* view = doc->AnalysisView())
        view->RefreshPane();
    return true;
}

CQuavelonDoc* CSyntheMasking::MaskedDocument()
{
    while (!m_maskedDocs.empty() && !m_maskedDocs.back())
        m_maskedDocs.pop_back();
    return m_maskedDocs.empty() ? nullptr : static_cast<CQuavelonDoc*>(m_maskedDocs.back().data());
}

void CSyntheMasking::SetFreeSegmentationMarks(uint32_t begin, uint32_t end, uint32_t step)
{
    if (step == 0) {
        // The masking is done with its marks: the user's come back into the masked document.
        CQuavelonDoc* doc = MaskedDocument();
        if (!doc)
            doc = GetActiveQuavelonDocNoCheck();
        if (!doc)
            return;
        CPageSynthe::SyntheDocumentState& state = m_page.StateOf(doc);
        if (state.maskMarksParked)
            doc->m_audio.SegmentationMarks = std::move(state.maskParkedMarks);
        state.maskParkedMarks.clear();
        state.maskMarksParked = false;
        return;
    }
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc)
        return;
    if (MaskedDocument() != doc)
        m_maskedDocs.emplace_back(doc);
    CPageSynthe::SyntheDocumentState& state = m_page.StateOf(doc);
    std::vector<SEGMENTATION>& marks = doc->m_audio.SegmentationMarks;
    if (!state.maskMarksParked) {
        state.maskParkedMarks = std::move(marks);
        state.maskMarksParked = true;
    }
    marks.clear();
    for (uint64_t p = begin; p < end; p += step)
        marks.push_back(SEGMENTATION{int32_t(p), 0, 0, -1, -1, 0});
}

void CSyntheMasking::AutoGenerateFZeroSegments()
{
    // The user's parameter segments wait in their document's entry while the masked range gets Fo
    // segments of its own.
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc)
        return;
    if (MaskedDocument() != doc)
        m_maskedDocs.emplace_back(doc);
    std::vector<SEGMENTITEM>& segments = m_page.Segments();
    CPageSynthe::SyntheDocumentState& state = m_page.StateOf(doc);
    if (!state.maskSegmentsParked) {
        state.maskParkedSegments = std::move(segments);
        state.maskSegmentsParked = true;
    }
    segments.clear();
    m_page.AutoGenerateFZeroSegments();
}

void CSyntheMasking::PlayResynthesized(uint32_t begin, uint32_t end)
{
    m_page.WriteProcessedCopy(begin, end);
    if (ResynthesisService().Available())
        ResynthesisService().Play(m_page.RequestOver(begin, end));
}

void CSyntheMasking::DeleteAllSegments()
{
    // The masking's segments go from the masked document, whichever window is in front now, and
    // that document's own segments come back.
    CQuavelonDoc* masked = MaskedDocument();
    CQuavelonDoc* doc = masked ? masked : GetActiveQuavelonDocNoCheck();
    if (masked)
        m_maskedDocs.pop_back();
    if (!doc)
        return;
    CPageSynthe::SyntheDocumentState& state = m_page.StateOf(doc);
    std::vector<SEGMENTITEM>& segments = m_page.SynthesisSegments(*doc).segments;
    segments = state.maskSegmentsParked ? std::move(state.maskParkedSegments) : std::vector<SEGMENTITEM>{};
    state.maskParkedSegments.clear();
    state.maskSegmentsParked = false;
    m_page.m_bAutoGenerated = 0;
    m_page.FillSegmentList();
}

void CSyntheMasking::ClearAnalysisSelection()
{
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->ClearSelection();
}
