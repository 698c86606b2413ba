#pragma once
// The free segmentation marks as the pages that borrow them from the Align page handle them on the
// analysis pane (the Tables and Bandpass intensity pages): Ctrl places, drags and deletes a mark.
class CQuavelonView;
struct PaneMouseEvent;

// A Ctrl press places a free mark at the pointer: true when the press was in the curve area.
bool PlaceBorrowedMark(CQuavelonView& view, const PaneMouseEvent& event);
// A Ctrl right press over a mark deletes it and keeps the selection: true when it did.
bool DeleteBorrowedMark(CQuavelonView& view, bool ctrl);
// The pointer finds the mark under it, or drags it while the left button is down.
void TrackBorrowedMark(CQuavelonView& view, const PaneMouseEvent& event);
