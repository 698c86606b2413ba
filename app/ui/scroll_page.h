#pragma once
// Pages taller than a short setup sheet scroll rather than squeeze their controls.
class QWidget;

// Gives `page` a frameless vertical scroll area that fills it (no horizontal bar: the controls take
// the sheet's width) and returns the widget inside, which takes the page's controls and layout.
QWidget* ScrollingPageContent(QWidget* page);
