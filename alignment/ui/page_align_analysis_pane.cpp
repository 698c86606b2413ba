// The Align page on the analysis pane: with Ctrl a press places a free segmentation mark (unless a
// mark is under the pointer), a move finds the mark under the pointer or drags it, and the right
// button deletes it; the wheel and Tab, W and Z play between the marks. The Tables, Synthesis and
// Smoothing pages place and drag their marks through the same code (IAlignPageLink).
#include "alignment/ui/page_align.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/page_index.h"
#include "app/ui/pane_hooks.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"

bool CPageAlign::PlacePaneMark(CQuavelonView& view, const PaneMouseEvent& event, bool synthesis)
{
    const int x = event.pos.x();
    if (!(x > view.LeftMargin() && x < view.LeftMargin() + view.CurveWidth()))
        return false;
    view.MarkPlaced = 0;
    CQuavelonDoc* doc = view.GetDocument();
    // A mark under the pointer is dragged by the moves instead.
    if (view.DraggedMark != -1 || !doc)
        return true;
    view.MarkPlaced = 1;
    if (CWaveView* layers = view.GetLayerView())
        layers->m_nCurrentLayer = layers->m_nDialogLayer;
    view.m_nCursorSample = view.PixelToSample(x);
    AddMarker(view.m_nCursorSample, 0, 0, -1);
    view.setCursor(Qt::SizeHorCursor);
    // The release brings back the page the drag belongs to: the Synthesis page keeps its marks with
    // its segments, the other mark pages hand theirs to this page.
    if (synthesis) {
        doc->SetModifiedFlag();
        view.DragOwnerPage = PAGE_SYNTHE;
    } else {
        view.DragOwnerPage = PAGE_ALIGN;
    }
    return true;
}

void CPageAlign::TrackPaneMark(CQuavelonView& view, const PaneMouseEvent& event)
{
    // The column's intensity is shown; with Ctrl the mark under the pointer is found, and dragged
    // while the left button is down.
    view.NotifyColumnListener(event.pos.x());
    if (!event.ctrl())
        return;
    if (view.DraggedMark != -1 && (event.buttons & Qt::LeftButton)) {
        DragMarker(view.DraggedMark);
        view.setCursor(Qt::SizeHorCursor);
        return;
    }
    view.DraggedMark = view.HitTestSegmentationMark(event.pos.x());
    if (view.DraggedMark >= 0) {
        view.setCursor(CQuavelonView::SegmentHitCursor(SEGMENT_HIT_MARK));
        if (ITablePageLink* tables = Link<ITablePageLink>())
            tables->MarkBoundaryNear(view.GetDocument()->m_audio.SegmentationMarks[size_t(view.DraggedMark)]);
    }
}

bool CPageAlign::PlayIntervalKey(CQuavelonView& view, int key)
{
    switch (key) {
    case Qt::Key_Tab:
        PlayMarkerInterval();
        return true;
    case Qt::Key_W:
        // Until Stop or Escape.
        PlayMarkerIntervalLoop();
        return true;
    case Qt::Key_Z:
        if (IPlaybackLink* playback = Link<IPlaybackLink>())
            playback->PlayFromShownStart(view.GetDocument());
        return true;
    default:
        return false;
    }
}

bool CPageAlign::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    return PlacePaneMark(view, event, false);
}

bool CPageAlign::OnAnalysisRightPress(CQuavelonView& view, bool ctrl)
{
    // The mark under the pointer goes; the pane then clears its selection as usual.
    if (ctrl) {
        DeleteMarker(view.DraggedMark);
        view.DraggedMark = -1;
    }
    return false;
}

void CPageAlign::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    TrackPaneMark(view, event);
}

bool CPageAlign::OnAnalysisWheel(CQuavelonView&, int, Qt::KeyboardModifiers)
{
    PlayMarkerInterval();
    return true;
}

bool CPageAlign::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers)
{
    return PlayIntervalKey(view, key);
}
