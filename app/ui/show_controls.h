#pragma once
// Folding of a group of dialog controls behind a toggle button: the controls of a frame are hidden
// or shown, and the toggle takes the image of the new state. Every page that folds groups of its
// controls goes through ShowControlsInFrame.
class QIcon;
class QWidget;

// Controls are found by their object names "IDC_<id>" (or "<id>"). False (nothing changed) without
// the frame control. A null `icon` leaves the toggle's image as it is.
//
// A frame placed by its parent's layout folds the widgets laid out in it, and the layout closes up
// around what stays. A frame with a caption of its own (a titled group box) stays as its title and
// hides or shows its own child widgets (all but the toggle); any other frame (an untitled box or a
// plain container whose caption is on the toggle) is hidden or shown whole, so the toggle stands
// in its place and the controls come back as the page left them. The toggle stays in
// its slot of the layout; a checkable group box may be its own toggle (toggleId equal to
// frameId), and then is checked while unfolded, without sending its toggled signal.
//
// A frame placed by hand (no layout) folds every control with an id from 100 to 63,999, other
// than the frame and the toggle, whose rectangle's centre lies in the frame's rectangle, right and
// bottom edges excluded; the toggle covers the folded frame, or shrinks to a 20 x 20 button at the
// frame's top-left corner when it is unfolded.
bool ShowControlsInFrame(QWidget* dialog, int frameId, int toggleId, bool show, const QIcon& icon);
// The same with the frame and toggle given (the toggle may be null or the frame itself).
bool ShowControlsInFrame(QWidget* dialog, QWidget* frame, QWidget* toggle, bool show, const QIcon& icon);

// The image of a fold toggle in the widget's style: an arrow pointing down (unfolded) or right
// (folded), as the style draws the arrows of its own buttons.
QIcon FoldArrowIcon(const QWidget* toggle, bool open);

// The control of a dialog by its id, or null.
QWidget* DialogControl(QWidget* dialog, int id);
