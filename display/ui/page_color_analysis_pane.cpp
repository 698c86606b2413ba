// The Display colours page on the analysis pane: the RIFF tab shows the selection's duration while
// the pointer moves (with Shift held, only while it moves up or down).
#include "display/ui/page_color.h"

#include "app/ui/pane_hooks.h"
#include "app/ui/quavelon_view.h"
#include "display/ui/page_color_tabs.h"

void CPageColor::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (!event.ctrl() && (!event.shift() || event.pos.y() != view.LastPointerY))
        CPageColorSubglottal::ShowSelectionDurationOnTab();
}
