#pragma once
// Command ids of the application, the main frame and the document's own File commands.
enum AppCommand : int {
    ID_SETUP_TOGGLE = 138,
    ID_MACRO_START = 169,
    ID_MACRO_PLAY = 170,
    ID_MACRO_LOAD = 171,
    ID_MACRO_SAVE = 172,
    ID_MACRO_STOP = 173,
    ID_VIEW_SETUPBAR = 32787,
    ID_SETUP_UPDOWN = 32803,
    ID_NOT_IMPLEMENTED = 32861,
    ID_VIEW_CONTROLBAR = 32878,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Registers the application's commands, its macro page key "PageDoc" and the profile keys of the
// document, the split frame and the main window.
void RegisterAppUi();
