#pragma once
// What the Play page offers the analysis pane.
#include <cstdint>

class IPlayPaneLink {
public:
    virtual ~IPlayPaneLink() = default;
    // Shows the pane's selection (samples [first, last)) as the page's buffer times.
    virtual void ShowBufferTimes(uint32_t first, uint32_t last) = 0;
    // Plays what the slow playback finds (the layer pane's segment or the selection).
    virtual void PlaySlowCommand() = 0;
};
