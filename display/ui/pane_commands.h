#pragma once
// The zoom commands of the analysis pane as toolbar actions: caption and tooltip say what each
// does to the shown stretch of the sound.
class QAction;
class QObject;

enum PaneZoomCommand : int {
    ID_VIEW_ZOOMIN = 133,  // the layer pane shows a shorter stretch: zoom in
    ID_VIEW_ZOOMOUT = 143, // the layer pane shows a longer stretch: zoom out
};

// The edit commands as the analysis pane receives them.
enum PaneEditCommand : int {
    ID_PANE_EDIT_COPY = 57634,
    ID_PANE_EDIT_CUT = 57635,
    ID_PANE_EDIT_PASTE = 57637,
    ID_PANE_EDIT_UNDO = 57643, // no action in the pane
};

// Shows the Synthesis page of the setup sheet.
constexpr int ID_SHOW_SYNTHESIS_PAGE = 32928;
// The language-lab view: shows the language-lab page of the setup sheet.
constexpr int ID_VIEW_LANGUAGE_LAB = 32929;

// An action for command 133 or 143 that acts on the active analysis pane.
QAction* CreatePaneZoomAction(int command, QObject* parent);
