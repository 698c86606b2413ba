#pragma once
// What the analysis pane asks of the Bookmark page (display/ui/page_bookmark.h).
#include <QRect>
#include <cstdint>

class IBookmarkPageLink {
public:
    virtual ~IBookmarkPageLink() = default;
    // The colour (0x00BBGGRR) of bookmark symbols, the text items that read exactly "¶".
    virtual uint32_t BookmarkSymbolColor() const = 0;
    // The comment window placed (0 in the page, 1 over the upper pane, 2 over the lower pane, 3 left of
    // the main window) and shown, or shown or hidden where it is (the language lab's Comment group).
    virtual void PlaceCommentWindowAt(int placement) {}
    virtual void ShowCommentWindow(bool show) {}
    // The rectangle (global coordinates) the comment window takes for a placement.
    virtual QRect PlacementRect(int placement) const { return {}; }
    // The comment window moved to `rect` (global coordinates; an empty one leaves it where it is)
    // and shown or hidden there; a placement of 0..3 becomes the window's placement, -1 keeps it.
    virtual void MoveCommentWindow(const QRect& rect, bool show, int placement) {}
};
