#pragma once
// Analysis display: command ids, pages and profile keys of the subsystem.

// Command ids.
enum DisplayCommand : int {
    ID_VIEW_REFRESH = 32801,
    ID_LENS = 32830,
    ID_COMMENT = 32837,
    ID_DISPLAY = 32838,
    ID_PRINT = 32850,
    ID_SETUP = 32967,
    ID_DELETE_ITEM = 32829,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};

void RegisterDisplayUi();
