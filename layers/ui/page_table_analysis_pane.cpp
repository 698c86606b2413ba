// The Tables page on the analysis pane: Ctrl places, drags and deletes free segmentation marks
// through the Align page (which owns them), and the wheel and Tab, W and Z play between the marks.
#include "layers/ui/page_table.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/pane_hooks.h"
#include "app/ui/quavelon_view.h"

bool CPageTable::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlacePaneMark(view, event, false);
}

bool CPageTable::OnAnalysisRightPress(CQuavelonView& view, bool ctrl)
{
    if (!ctrl || view.DraggedMark == -1)
        return false;
    // The mark under the pointer goes; the selection stays.
    view.setFocus();
    const int mark = view.DraggedMark;
    view.DraggedMark = -1;
    if (IAlignPageLink* align = Link<IAlignPageLink>())
        align->DeleteMarker(mark);
    view.update();
    return true;
}

void CPageTable::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (IAlignPageLink* align = Link<IAlignPageLink>())
        align->TrackPaneMark(view, event);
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
