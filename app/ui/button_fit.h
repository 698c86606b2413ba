#pragma once
// Push buttons that may narrow to their caption. The widget style gives every push button with a
// caption a least width of about 80 px, so that a row of five short captions ("Record", "Pause",
// "Stop", "Play", "Save") needs more than the setup bar's width. Under `root`, each push button with
// a caption (and no width of its own set by its page) may be made as narrow as its caption, icon and
// the style's margins need; it keeps the style's width where there is room for it, and its least
// width follows later changes of its caption.
class QWidget;

void LetButtonsNarrowToTheirCaptions(QWidget* root);
