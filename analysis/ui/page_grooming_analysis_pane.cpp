// The Grooming page on the analysis pane: Tab, W and Z play between the marks (through the Align
// page).
#include "analysis/ui/page_grooming.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"

bool CPageGrooming::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlayIntervalKey(view, key);
}
