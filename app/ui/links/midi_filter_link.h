#pragma once
// What the MIDI page's filter offers the Spectro page's stereo filtering: the filter switched on as
// a narrow band of the phase vocoder, and a pass of a document's sound through the resynthesis
// player with it. Offered by the MIDI page for its lifetime (synthesis/ui).
#include <cstdint>

class CQuavelonDoc;

class IMidiFilterLink {
public:
    virtual ~IMidiFilterLink() = default;
    // The filter becomes the type "Phase", band-pass from lowHz to highHz, shown in the page's controls.
    virtual void SwitchOnBandFilter(uint32_t lowHz, uint32_t highHz) = 0;
    // Frames [begin, end) of doc's analysis channel pass through the resynthesis player with the
    // filter switched on: the output is heard with following cursors and left in doc's processed
    // block (m_resynthBuffer, mono samples of the sound's width). False, the block emptied, when
    // nothing could be computed or played, or when Escape or Stop ended the playback.
    virtual bool PlayThroughFilter(CQuavelonDoc& doc, uint32_t begin, uint32_t end) = 0;
};
