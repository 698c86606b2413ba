#pragma once
// What the Play page offers the panes, besides IPlayPageLink.
#include <cstdint>

class CQuavelonDoc;

class IPlayPaneLink {
public:
    virtual ~IPlayPaneLink() = default;
    // Makes the Play page the active page of the sheet.
    virtual void ShowPlayPage() = 0;
    // Shows the selection [begin, end) (samples) in the page's time fields.
    virtual void ShowSelectionTimes(uint32_t begin, uint32_t end) = 0;
    // Plays samples [start, end) of a document with following cursors.
    virtual void PlayDocumentRange(CQuavelonDoc* doc, uint32_t start, uint32_t end) = 0;
    // Shows the sound buffer's samples [first, last) as the page's buffer times.
    virtual void ShowBufferTimes(uint32_t first, uint32_t last) = 0;
    // Plays what the slow playback finds (the layer pane's segment or the selection).
    virtual void PlaySlowCommand() = 0;
};
