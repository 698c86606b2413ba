#pragma once
// What the analysis pane asks of the Bookmark page (display/ui/page_bookmark.h).
#include <cstdint>

class IBookmarkPageLink {
public:
    virtual ~IBookmarkPageLink() = default;
    // The colour (0x00BBGGRR) of bookmark symbols, the text items that read exactly "¶".
    virtual uint32_t BookmarkSymbolColor() const = 0;
};
