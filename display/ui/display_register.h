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
};

void RegisterDisplayUi();
