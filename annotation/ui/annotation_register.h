#pragma once
// Prosodic annotation: command ids, pages and macro page keys of the subsystem.

// Command ids.
enum AnnotationCommand : int {
    ID_HIGHLIGHT = 32848,
    ID_ANNOTATION = 32970,
};

void RegisterAnnotationUi();
// "Select" of the Annotation and Highlight pages in a macro shows the page.
void RegisterAnnotationMacroSteps();
