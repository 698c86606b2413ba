#pragma once
// What the media (video) page offers other parts of the program.
#include <cstdint>

class IAviPageLink {
public:
    virtual ~IAviPageLink() = default;
    // Takes the media section (start and duration) for the video of the next playback.
    virtual bool SetMediaSection() = 0;
    // Plays the video of samples [begin, end) at `speed`.
    virtual bool PlayVideoSegment(uint32_t begin, uint32_t end, double speed) = 0;
    // Shows the video frame of `begin` without playing.
    virtual bool SeekVideoToPosition(uint32_t begin, uint32_t end, double speed) = 0;
};
