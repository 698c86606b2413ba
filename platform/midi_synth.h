#pragma once
// A General MIDI software synthesizer (FluidSynth with a GM sound font) that renders timed short
// messages into samples, so MIDI notes play through the program's own sound output like any other
// sound: nothing is sent to a MIDI port and no device volume is touched.
#include <cstdint>
#include <vector>

#include <QString>

namespace qv {

// One short message (status in the low byte, then up to two data bytes) at a time in ms.
struct MidiTimedMessage {
    uint32_t ms = 0;
    uint32_t message = 0;
};

// The GM sound font used: $QUAVELON_SOUNDFONT when it names a file, else the system's default GM
// font; empty when none is installed.
QString FindGeneralMidiSoundFont();

// Renders the messages (in time order) into 16-bit mono samples at `rate`, for totalMs and a short
// release after it. Program changes, note-ons, note-offs and controllers are understood. False with
// a message when no sound font or synthesizer is available.
bool RenderMidiMessages(const std::vector<MidiTimedMessage>& messages, uint32_t totalMs, uint32_t rate,
                        std::vector<int16_t>& samples, QString* error = nullptr);

} // namespace qv
