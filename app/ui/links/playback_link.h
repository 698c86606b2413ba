#pragma once
// What the playback of documents offers the panes, offered for the program's lifetime by the
// playback itself (audio_io/ui/document_playback.cpp).
#include <cstdint>

class CQuavelonDoc;
class CWaveView;

class IPlaybackLink {
public:
    virtual ~IPlaybackLink() = default;
    // Plays samples [start, end) of a document.
    virtual void PlayRange(CQuavelonDoc* doc, uint32_t start, uint32_t end) = 0;
    // Plays a document from the layer pane's first shown sample.
    virtual void PlayFromShownStart(CQuavelonDoc* doc) = 0;
    // Stops a document's playback.
    virtual void Stop(CQuavelonDoc* doc) = 0;
    // The video window follows a sample of a sound at rate samples a second.
    virtual void FollowVideo(int64_t sample, uint32_t rate) = 0;
};
