#pragma once
// The zoom commands of the analysis pane as toolbar actions: caption and tooltip say what each
// does to the shown stretch of the sound.
class QAction;
class QObject;

enum PaneZoomCommand : int {
    ID_VIEW_ZOOMIN = 133,  // the layer pane shows a shorter stretch: zoom in
    ID_VIEW_ZOOMOUT = 143, // the layer pane shows a longer stretch: zoom out
};

// An action for command 133 or 143 that acts on the active analysis pane.
QAction* CreatePaneZoomAction(int command, QObject* parent);
