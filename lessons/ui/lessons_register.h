#pragma once
// Language lab: command ids, pages and the control bar of the subsystem.

// Command ids.
enum LessonsCommand : int {
    ID_TOOLS = 32849,
    ID_LANGUAGE_LAB = 32870,
    ID_LESSON_OPEN = 32923,
    ID_LESSON_SAVE = 32924,
};

void RegisterLessonsUi();
