/*
 * Adds a single-view subwindow to an MDI area; the frame deletes itself when closed, so pointers
 * to it must not be kept beyond that.
 */
#include "app/ui/child_frame.h"

#include <QMdiArea>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ChildFrame"));
}

void CChildFrame::ShowInArea(QMdiArea* area)
{
    if (!area)
        return;
    // Read before this frame joins the area.
    QMdiSubWindow* active = area->currentSubWindow();
    area->addSubWindow(this);
    if (active) {
        active->showMaximized();
        showMaximized();
    } else {
        show();
    }
}
