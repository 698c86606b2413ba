#pragma once
// Pages taller than a short setup sheet scroll rather than squeeze their controls.
class QDockWidget;
class QScrollArea;
class QWidget;

// Gives `page` a frameless vertical scroll area that fills it (no horizontal bar: the controls take
// the sheet's width) and returns the widget inside, which takes the page's controls and layout.
QWidget* ScrollingPageContent(QWidget* page);

// Keeps the scroll area at least as wide as the widget it holds needs, whenever that widget's layout
// changes (a folding group opened, a longer caption): the setup bar then widens instead of cutting
// the controls off at its right edge.
void KeepScrollAreaWideEnough(QScrollArea* scroll);

// Widens a docked bar so that every scroll area kept wide enough above shows whole in it.
void WidenDockToItsScrollAreas(QDockWidget* dock);
