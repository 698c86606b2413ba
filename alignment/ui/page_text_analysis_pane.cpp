// The Text page on the analysis pane: without Ctrl the arrows zoom (up, down) and scroll (left,
// right) the layer pane, Home and End go to its start and back to the whole sound, and Tab plays the
// selection; the right button ends the edit of a text item.
#include "alignment/ui/page_text.h"

#include <QCheckBox>

#include "app/ui/quavelon_view.h"
#include "display/pane_relays.h"

bool CPageText::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_End:
        view.ResetLayerViewScroll();
        return true;
    case Qt::Key_Home:
        view.ScrollLayerViewToStart();
        return true;
    case Qt::Key_Up:
        view.OnZoomIn();
        return true;
    case Qt::Key_Down:
        view.OnZoomOut();
        return true;
    case Qt::Key_Right:
        view.ScrollLayerViewRight();
        return true;
    case Qt::Key_Left:
        view.ScrollLayerViewLeft();
        return true;
    case Qt::Key_Tab:
        view.PlayViewSelection();
        return true;
    default:
        return false;
    }
}

bool CPageText::OnAnalysisRightButtonUp(CQuavelonView&, bool)
{
    // A page class that takes the pane's relays ends its edit; the pane redraws the layer rows.
    if (auto* relay = dynamic_cast<IPaneToolRelay*>(this))
        relay->OnPaneRightButtonUp();
    return false;
}

void CPageText::ShowSegmentSync(bool on)
{
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_2486")))
        check->setChecked(on);
}
