// The Bandpass intensity page on the analysis pane: Ctrl places, drags and deletes free
// segmentation marks through the Align page (which owns them); a release with Ctrl locks the marks
// and gives the curve its own intensity back; the screen-segment keys move between the segments.
#include "analysis/ui/page_smoothing.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/pane_hooks.h"
#include "app/ui/pane_marks.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

bool CPageSmoothing::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    return PlaceBorrowedMark(view, event);
}

bool CPageSmoothing::OnAnalysisRightPress(CQuavelonView& view, bool ctrl)
{
    return DeleteBorrowedMark(view, ctrl);
}

void CPageSmoothing::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    TrackBorrowedMark(view, event);
}

void CPageSmoothing::OnAnalysisCtrlRelease(CQuavelonView& view)
{
    // The segmentation marks are locked, the band-pass intensity no longer replaces the curve's,
    // and the "Lock" box shows the lock.
    if (CQuavelonDoc* doc = view.GetDocument())
        doc->m_audio.m_segmentation.settings.Lock = 1;
    view.BandPassIntensity = 0;
    view.BandDifferenceIntensity = 0;
    UpdateData(false);
}

bool CPageSmoothing::OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl)
{
    if (!ctrl)
        return false;
    // The segmentation marks are locked and the band-pass intensity no longer replaces the curve's
    // intensity, nor does the Grooming table; the "Lock" box shows the lock.
    if (CQuavelonDoc* doc = view.GetDocument())
        doc->m_audio.m_segmentation.settings.Lock = 1;
    view.BandPassIntensity = 0;
    view.m_intensityTables.GroomingOn = 0;
    UpdateData(false);
    return true;
}

bool CPageSmoothing::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers)
{
    // Tab plays; the screen-segment keys of the automatic segmentation.
    if (key == Qt::Key_Tab) {
        view.PlayViewSelection();
        return true;
    }
    return view.OnScreenSegmentKey(key, modifiers & Qt::ControlModifier);
}
