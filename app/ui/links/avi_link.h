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
    // Loads a media file chosen by the user (convertFolder: converts a whole folder); false when nothing was loaded.
    virtual bool OnLoadMultimedia(bool convertFolder) = 0;
    // Loads the section of the media the page's sliders choose; false when nothing was loaded.
    virtual bool OnLoadSection() = 0;
    // The section's start slider moved.
    virtual void OnStartMoved(int position) = 0;
    // The section's duration slider moved.
    virtual void OnDurationMoved(int position) = 0;
    // Only the sound of the media is loaded.
    virtual void SetSoundOnly(int on) = 0;
    // The video's own sound is kept.
    virtual void SetVideoSound(int on) = 0;
    // The current sound file loaded again in the page's output format; false when it could not be.
    virtual bool ReloadCurrentSoundFile() { return false; }
};
