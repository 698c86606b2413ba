// The display-colour page's part in the layer pane: a press on a layer row goes on to the inner
// pages of the colour sheet, whichever tab is shown.
#include "display/ui/page_color.h"

void CPageColor::OnLayerRowPressed(CWaveView& view, int row, int layer)
{
    if (!m_pSheet)
        return;
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i)
        if (CSetupPage* page = m_pSheet->GetPage(i))
            page->OnLayerRowPressed(view, row, layer);
}
