#pragma once
// The note list as timed MIDI messages and as a Standard MIDI File (format 0, one track).
//
// Live playback and the file share one timeline: a note of d ms starts where the previous one ended
// and lasts d x tempo / 100 ms. Every note that sounds gets a note-on and a note-off; rests (key 0)
// and silent notes send nothing. Data bytes never exceed 127.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "synthesis/midi_notes.h"

// One timed short message: status in the low byte, first data byte in the second, second in the
// third. The tick is in ms from the start of the run.
struct MIDIEVENT {
    uint32_t tick = 0;
    uint32_t message = 0;
    bool operator==(const MIDIEVENT&) const = default;
};

struct MIDIPLAYSETTINGS {
    int instrument = 0; // General MIDI program 0..127
    int channel = 0;    // 0..15
    uint32_t tempo = 100;  // percent, 10..300
    uint32_t volume = 70;  // 0..100
};

// The velocity sent for a note: velocity x volume / 70, limited to 127; 0 for a rest.
int MidiSentVelocity(const MIDINOTE& note, uint32_t volume);

// The events of a run in time order: the program change at tick 0, then a note-on and a note-off for
// each sounding note (a note-off sorts before a note-on of the same tick). `totalMs` (optional)
// receives the length of the run, rests included.
std::vector<MIDIEVENT> BuildMidiEvents(const std::vector<MIDINOTE>& notes, const MIDIPLAYSETTINGS& settings,
                                       uint32_t* totalMs = nullptr);

// The bytes of the Standard MIDI File of the notes: division 25000 / tempo ticks per quarter note
// with a tempo event that makes a tick last exactly 20 x tempo us, so a note of d ms spans d / 2
// ticks (counted from the start, so odd lengths do not drift) and lasts as in live playback.
QByteArray BuildMidiFile(const std::vector<MIDINOTE>& notes, const MIDIPLAYSETTINGS& settings);

// Writes the file; an existing file of that name is replaced only once the new one is complete.
// False with a message when it cannot be written.
bool SaveMidiFile(const QString& path, const std::vector<MIDINOTE>& notes, const MIDIPLAYSETTINGS& settings,
                  QString* error = nullptr);
