#pragma once
// What the Align page offers a playback through the resynthesis engine: the time-scaling method its
// buttons choose, those buttons held while the sound plays, and its text window following the
// segment being heard (KaraOK). Offered by the page for its lifetime (alignment/ui).
#include <cstdint>

class IAlignPlaybackLink {
public:
    virtual ~IAlignPlaybackLink() = default;
    // The method buttons' choice: 0 "Psola", 1 "AutoCor", 2 "Phase".
    virtual int ResynthesisMethod() const = 0;
    // Enables or disables the three method buttons (disabled while a resynthesis plays).
    virtual void EnableMethodButtons(bool enable) = 0;
    // True while the text window follows the playback.
    virtual bool TextTrackingOn() const = 0;
    // Starts the following afresh (a new playback).
    virtual void ResetTextTracking() = 0;
    // Selects in the text window the segment heard at `position` (samples); true when one was selected.
    virtual bool TrackPlaybackInText(int64_t position) = 0;
};
