#pragma once
// Setup-sheet page indexes: the order of the sheet's page list, which every subsystem uses to
// reach a page.
enum SetupPageIndex : int {
    PAGE_NOT_IN_SHEET = -1, // built with the sheet but never added to its page list
    PAGE_RECORD = 0,
    PAGE_PLAY = 1,
    PAGE_SPECTRO = 2,
    PAGE_FILE = 3,
    PAGE_TRANSFER = 4,
    PAGE_SYNTHE = 5,
    PAGE_TABLE = 6,
    PAGE_ANNOTATION = 7,
    PAGE_ALIGN = 8,
    PAGE_TEXT = 9,
    PAGE_BOOKMARK = 10,
    PAGE_MARKER = 11,
    PAGE_LENS = 12,
    PAGE_MIDI = 13,
    PAGE_PRINT = 14,
    PAGE_GROOMING = 15,
    PAGE_FZERO = 16,
    PAGE_SMOOTHING = 17,
    PAGE_COLOR = 18,
    PAGE_STATISTICS = 19,
    PAGE_LANGUAGE_LAB = 20,
    PAGE_AVI = 21,
    PAGE_ANALYSIS = 22,
    PAGE_FILTERING = 23,
    SETUP_PAGE_COUNT = 24,
};
