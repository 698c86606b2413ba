/*
 * Passes mark handling on the analysis pane to the Align page through its link; without a link,
 * placing returns false and tracking does nothing.
 */
#include "app/ui/pane_marks.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/pane_hooks.h"
#include "app/ui/quavelon_view.h"

bool PlaceBorrowedMark(CQuavelonView& view, const PaneMouseEvent& event)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlacePaneMark(view, event, false);
}

bool DeleteBorrowedMark(CQuavelonView& view, bool ctrl)
{
    if (!ctrl || view.DraggedMark == -1)
        return false;
    // The mark under the pointer goes; the selection stays.
    view.setFocus();
    const int mark = view.DraggedMark;
    // DraggedMark is reset to -1 (no mark) before the deletion, so the view no longer holds the
    // index while DeleteMarker runs.
    view.DraggedMark = -1;
    if (IAlignPageLink* align = Link<IAlignPageLink>())
        align->DeleteMarker(mark);
    view.update();
    return true;
}

void TrackBorrowedMark(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (IAlignPageLink* align = Link<IAlignPageLink>())
        align->TrackPaneMark(view, event);
}
