#pragma once
// What the Align page offers other parts of the program: its aligned text window, and the free
// segmentation marks placed, dragged and deleted with Ctrl on the analysis pane with the playback
// between marks.
#include <cstdint>

class CQuavelonView;
struct PaneMouseEvent;

class IAlignPageLink {
public:
    virtual ~IAlignPageLink() = default;
    // Makes the aligned text again from the layers when the text window is shown.
    virtual void RegenerateShownAlignedText() = 0;
    // Puts the text window's caret at the start of the text, nothing selected.
    virtual void ResetTextCaret() = 0;
    // A Ctrl press on the pane places a free mark at the pointer (none when a mark is under it): true when the press was in the curve area.
    virtual bool PlacePaneMark(CQuavelonView& view, const PaneMouseEvent& event, bool synthesis) = 0;
    // A pointer move with Ctrl finds the mark under the pointer, or drags it while the left button is down.
    virtual void TrackPaneMark(CQuavelonView& view, const PaneMouseEvent& event) = 0;
    // Removes a free mark (-1 does nothing).
    virtual void DeleteMarker(int mark) = 0;
    // Plays the stretch between the marks around the pane's cursor.
    virtual void PlayMarkerInterval() = 0;
    // Tab, W and Z over the pane play between the marks: true when the key was one of them.
    virtual bool PlayIntervalKey(CQuavelonView& view, int key) = 0;
};
