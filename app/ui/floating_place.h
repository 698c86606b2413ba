#pragma once
// Where a floating window (an editor, a tool window) opens so that it leaves a pane's curves in
// sight: beside the pane rather than over it.
#include <QRect>
#include <QSize>

// A window of `size` beside `pane` within `screen` (all in screen pixels): right of the pane, left
// of it, below it or above it, the first side with room, kept level with the pane's top (or left)
// edge as far as the screen allows. Without room on any side, the place within the screen that
// covers the least of the pane.
QRect PlaceBeside(const QRect& pane, const QSize& size, const QRect& screen);

class QWidget;
// Moves `window` (a top-level window) beside `pane` on the pane's screen.
void MoveBeside(QWidget* window, const QWidget* pane);
