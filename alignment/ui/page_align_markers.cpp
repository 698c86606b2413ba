// The Align page's segmentation marks: the marks the analysis pane places, drags and deletes with
// the mouse, and the playback of the stretch between two marks.
#include <algorithm>

#include "alignment/segmentation_marks.h"
#include "alignment/ui/page_align.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/document_playback.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/page_table.h"
#include "layers/ui/wave_view.h"

namespace {
CPageTable* TablesPage()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<CPageTable>(PAGE_TABLE) : nullptr;
}
} // namespace

int CPageAlign::AddMarker(uint32_t sample, int start, int end, int layer)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return -1;
    SEGMENTATION mark;
    mark.position = static_cast<int32_t>(sample);
    mark.start = start;
    mark.end = end;
    mark.layer = layer;
    const int index = AddSegmentationMark(doc->m_audio.SegmentationMarks, mark);
    if (CQuavelonView* view = doc->AnalysisView())
        view->update();
    return index;
}

void CPageAlign::DeleteMarker(int mark)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !DeleteFreeSegmentationMark(doc->m_audio.SegmentationMarks, mark))
        return;
    // The Tables page's marks of the current layer are made again from its boundaries.
    if (CWaveView* layers = doc->LayerView())
        if (CPageTable* tables = TablesPage())
            tables->RebuildLayerSegmentation(layers->m_nCurrentLayer, 0);
    if (CQuavelonView* view = doc->AnalysisView())
        view->update();
}

void CPageAlign::DragMarker(int mark)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    if (!view)
        return;
    if (DragSegmentationMark(doc->m_audio.SegmentationMarks, mark, view->m_nCursorSample,
                             doc->m_audio.m_nValidFrames) < 0)
        return;
    if (CPageTable* tables = TablesPage())
        tables->SnapBoundaryToMarker(mark);
    view->update();
}

void CPageAlign::PlayMarkerInterval()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    uint32_t shownBegin = 0, shownEnd = 0;
    if (!view || !view->GetDisplayRange(shownBegin, shownEnd))
        return;
    uint32_t begin = 0, end = 0;
    if (!MarkIntervalAround(doc->m_audio.SegmentationMarks, view->m_nCursorSample, shownBegin, shownEnd, begin,
                            end))
        return;
    if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
        playback->PlayRange(begin, std::min(end, doc->m_audio.m_nValidFrames));
}
