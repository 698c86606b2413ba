#include "app/ui/shown_rows.h"

#include <algorithm>

#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"

int SetShownRowCount(CWaveView& pane, int count)
{
    CSplitFrame* split = pane.GetSplitFrame();
    if (!split)
        return pane.ShownRows();
    // The re-layout moves the strip; the selection's edges are put back as they were.
    const int left = pane.m_nSelectLeft, right = pane.m_nSelectRight;
    const int shown = split->SetNbTextLayer(unsigned(std::clamp(count, 1, 8)));
    pane.m_nSelectLeft = left;
    pane.m_nSelectRight = right;
    pane.InvalidateWaveStrip();
    return shown;
}
