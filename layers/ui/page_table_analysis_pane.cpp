// The Tables page on the analysis pane: Ctrl places, drags and deletes free segmentation marks
// through the Align page (which owns them), and the wheel and Tab, W and Z play between the marks.
#include "layers/ui/page_table.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/pane_hooks.h"
#include "app/ui/pane_marks.h"
#include "app/ui/quavelon_view.h"

bool CPageTable::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    return PlaceBorrowedMark(view, event);
}

bool CPageTable::OnAnalysisRightPress(CQuavelonView& view, bool ctrl)
{
    return DeleteBorrowedMark(view, ctrl);
}

void CPageTable::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    TrackBorrowedMark(view, event);
}

bool CPageTable::OnAnalysisWheel(CQuavelonView&, int, Qt::KeyboardModifiers)
{
    if (IAlignPageLink* align = Link<IAlignPageLink>())
        align->PlayMarkerInterval();
    return true;
}

bool CPageTable::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlayIntervalKey(view, key);
}
