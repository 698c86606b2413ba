// The Annotation page on the analysis pane: the right button ends the edit of the contours (the
// drag and the contour in creation are let go), and the pane reaches the contours' undo and the
// "link layers" box through the page.
#include "annotation/ui/page_annotation.h"

#include <QCheckBox>

#include "app/ui/quavelon_view.h"
#include "display/pane_relays.h"

bool CPageAnnotation::OnAnalysisRightButtonUp(CQuavelonView& view, bool)
{
    if (auto* relay = dynamic_cast<IPaneToolRelay*>(this))
        relay->OnPaneRightButtonUp();
    view.m_nDragIndex[0] = view.m_nDragIndex[1] = -1;
    view.Creating = 0;
    return false;
}

void CPageAnnotation::UndoPaneContours()
{
    // A page class that takes the pane's relays keeps the contours' undo copy.
    if (auto* relay = dynamic_cast<IPaneToolRelay*>(this))
        relay->UndoContours();
}

void CPageAnnotation::ShowSegmentSync(bool on)
{
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_2476")))
        check->setChecked(on);
}
