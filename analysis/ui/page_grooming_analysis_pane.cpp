// The Grooming page on the analysis pane: Tab, W and Z play between the marks (through the Align
// page); without Ctrl the pointer chooses the frame the comb spectrum shows.
#include "analysis/ui/page_grooming.h"

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/quavelon_view.h"

bool CPageGrooming::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlayIntervalKey(view, key);
}

void CPageGrooming::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (event.ctrl() || !IsCreated())
        return;
    m_nMarkerFrequency = view.m_nCursorFrequency;
    SetFramePosition(view.m_nCursorSample);
    ApplyFftOrder();
    ShowCursorTime(view.m_nCursorSample);
    const int column = event.pos.x() - view.LeftMargin();
    const CScreenColumns& columns = view.ScreenColumns();
    if (column >= 0 && size_t(column) < columns.size())
        ShowLevelDb(columns[size_t(column)].ColumnIntensity);
}
