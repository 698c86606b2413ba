#pragma once
// Command ids the analysis pane answers: the zoom commands (registered with their captions in
// display/ui/display_register.cpp), the edit commands and the pages it shows.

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
