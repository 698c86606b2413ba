/*
 * Builds the zoom actions of the analysis pane; the view is looked up at each trigger, so an
 * action follows whichever pane is active then and does nothing without one.
 */
#include "display/ui/pane_commands.h"

#include <QAction>

#include "app/ui/active_panes.h"
#include "display/ui/analysis_pane.h"

QAction* CreatePaneZoomAction(int command, QObject* parent)
{
    // Any id other than ID_VIEW_ZOOMIN gives a zoom-out action.
    const bool in = command == ID_VIEW_ZOOMIN;
    auto* action = new QAction(in ? QStringLiteral("Zoom in") : QStringLiteral("Zoom out"), parent);
    action->setToolTip(in ? QStringLiteral("Zoom in") : QStringLiteral("Zoom out"));
    action->setStatusTip(in ? QStringLiteral("Show a shorter stretch of the sound")
                            : QStringLiteral("Show a longer stretch of the sound"));
    action->setData(command);
    QObject::connect(action, &QAction::triggered, action, [in] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            in ? view->OnZoomIn() : view->OnZoomOut();
    });
    return action;
}
