#pragma once
// What other subsystems ask of the Multimedia page (audio_io/ui/page_avi.h): loading media and
// sections of it, and its sound-only switches.
class IAviPageLink {
public:
    virtual ~IAviPageLink() = default;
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
};
