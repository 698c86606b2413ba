#pragma once
// Folding of a group of dialog controls behind a toggle button: the controls whose centre lies in
// a frame control are hidden or shown, and the toggle either covers the folded frame or shrinks
// to a 20 x 20 button at the frame's corner.
class QIcon;
class QWidget;

// Controls are found by their object names "IDC_<id>" (or "<id>"); every control with an id from
// 100 to 63,999 other than the frame and the toggle is affected when the centre of its rectangle
// lies in the frame's rectangle, right and bottom edges excluded. The toggle takes `icon` when it
// is a button. False (nothing changed) without the frame control.
bool ShowControlsInFrame(QWidget* dialog, int frameId, int toggleId, bool show, const QIcon& icon);

// The control of a dialog by its id, or null.
QWidget* DialogControl(QWidget* dialog, int id);
