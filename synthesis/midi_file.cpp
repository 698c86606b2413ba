/*
 * Turns a note list into timed short messages for live playback, or into the bytes of a one-track
 * MIDI file that can be saved to disk. Both builders walk the notes in order with a running clock
 * that silent notes and rests also advance, emit an on/off pair for each note that sounds, and
 * then sort by time. They differ in where the tempo goes: the live events have it multiplied into
 * their millisecond times, while the file keeps unscaled times and puts it in the division and the
 * tempo event. Settings are clamped on use, so callers may pass values outside the ranges.
 */
#include "synthesis/midi_file.h"

#include <QSaveFile>
#include <algorithm>

namespace {

// Packs from the low byte up, so 0x90, 60, 70 becomes 0x463C90. Masking the data bytes to 7 bits
// keeps them from being taken for status bytes.
uint32_t ShortMessage(int status, int data1, int data2)
{
    return uint32_t(status & 0xFF) | (uint32_t(data1 & 0x7F) << 8) | (uint32_t(data2 & 0x7F) << 16);
}

// Collects 7-bit groups from the lowest up, then writes them in reverse, with the high bit set on
// every byte but the last: 200 becomes 0x81 0x48. Five bytes are enough for any 32-bit value.
void PutVariableLength(QByteArray& out, uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = uint8_t(value & 0x7F);
    while ((value >>= 7) != 0)
        bytes[n++] = uint8_t(0x80 | (value & 0x7F));
    while (n > 0)
        out.append(char(bytes[--n]));
}

void PutBigEndian(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The lower bound also keeps the division by the tempo in BuildMidiFile away from zero.
uint32_t ClampTempo(uint32_t tempo)
{
    return std::clamp<uint32_t>(tempo, 10, 300);
}

} // namespace

int MidiSentVelocity(const MIDINOTE& note, uint32_t volume)
{
    if (note.key <= 0 || note.velocity <= 0)
        return 0;
    // Velocity 100 at volume 100 gives 142, sent as 127. A small product rounds down to 0
    // (velocity 1 at volume 50), which both builders treat as silence.
    return int(std::min<uint64_t>(uint64_t(note.velocity) * std::min<uint32_t>(volume, 100) / 70, 127));
}

std::vector<MIDIEVENT> BuildMidiEvents(const std::vector<MIDINOTE>& notes, const MIDIPLAYSETTINGS& settings,
                                       uint32_t* totalMs)
{
    const int channel = std::clamp(settings.channel, 0, 15);
    const uint32_t tempo = ClampTempo(settings.tempo);
    std::vector<MIDIEVENT> events;
    events.reserve(1 + 2 * notes.size());
    events.push_back({0, ShortMessage(0xC0 + channel, std::clamp(settings.instrument, 0, 127), 0)});
    uint64_t t = 0;
    for (const MIDINOTE& note : notes) {
        const uint64_t length = uint64_t(std::max(0, note.duration)) * tempo / 100;
        const int v = MidiSentVelocity(note, settings.volume);
        const int key = std::clamp(note.key, 0, 127);
        // A zero-length note must be left out: its note-off would sort before its own note-on at
        // the shared tick and the key would stay down.
        if (v > 0 && key > 0 && length > 0) {
            events.push_back({uint32_t(t), ShortMessage(0x90 + channel, key, v)});
            events.push_back({uint32_t(t + length), ShortMessage(0x80 + channel, key, v)});
        }
        // Runs for silent notes too, so a rest pushes the later notes back by its length.
        t += length;
    }
    // Note-offs first at a shared tick, so a repeated key is released before it sounds again.
    std::stable_sort(events.begin() + 1, events.end(), [](const MIDIEVENT& a, const MIDIEVENT& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        // Two events of the same kind compare as equal, and the stable sort then keeps them in
        // list order.
        return (a.message & 0xF0) == 0x80 && (b.message & 0xF0) == 0x90;
    });
    if (totalMs)
        *totalMs = uint32_t(std::min<uint64_t>(t, UINT32_MAX));
    return events;
}

QByteArray BuildMidiFile(const std::vector<MIDINOTE>& notes, const MIDIPLAYSETTINGS& settings)
{
    const uint32_t tempo = ClampTempo(settings.tempo);
    // Rounds down: 250 at tempo 100, 83 at tempo 300. The tempo event is computed from this
    // rounded value, so the length of a tick stays exact.
    const uint32_t division = 25000 / tempo;
    const int channel = std::clamp(settings.channel, 0, 15);

    // Events in file ticks: a note spanning [s, e) ms of unscaled time runs from s / 2 to e / 2.
    struct FileEvent {
        uint64_t tick;
        uint8_t status, key, velocity;
    };
    std::vector<FileEvent> events;
    uint64_t t = 0;
    for (const MIDINOTE& note : notes) {
        const uint64_t start = t;
        t += uint64_t(std::max(0, note.duration));
        const int v = MidiSentVelocity(note, settings.volume);
        // Halving the absolute times can leave a very short note without a tick: 0 to 1 ms gives 0
        // and 0 and is dropped, while 1 to 2 ms gives 0 and 1 and is kept.
        if (v > 0 && note.key > 0 && t / 2 > start / 2) {
            const uint8_t key = uint8_t(std::clamp(note.key, 0, 127));
            events.push_back({start / 2, uint8_t(0x90 + channel), key, uint8_t(v)});
            events.push_back({t / 2, uint8_t(0x80 + channel), key, uint8_t(v)});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const FileEvent& a, const FileEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return (a.status & 0xF0) == 0x80 && (b.status & 0xF0) == 0x90;
    });

    QByteArray track;
    // Tempo: one tick is 20 x tempo us, so a quarter note of `division` ticks lasts division x 20 x tempo us.
    track.append(char(0));
    track.append(char(0xFF));
    track.append(char(0x51));
    track.append(char(3));
    // At tempo 100 this is 250 x 20 x 100 = 500000 us. The product never exceeds 500000, so it
    // fits the three bytes.
    PutBigEndian(track, division * 20 * tempo, 3);
    track.append(char(0));
    track.append(char(0xC0 + channel));
    track.append(char(std::clamp(settings.instrument, 0, 127)));
    uint64_t last = 0;
    for (const FileEvent& e : events) {
        // Times in a track are relative to the event before. The limit is the largest value that
        // four variable-length bytes can hold.
        PutVariableLength(track, uint32_t(std::min<uint64_t>(e.tick - last, 0x0FFFFFFF)));
        track.append(char(e.status));
        track.append(char(e.key));
        track.append(char(e.velocity));
        last = e.tick;
    }
    // The end of the track comes after the last note or rest.
    PutVariableLength(track, uint32_t(std::min<uint64_t>(t / 2 - std::min(t / 2, last), 0x0FFFFFFF)));
    track.append(char(0xFF));
    track.append(char(0x2F));
    track.append(char(0x00));
    QByteArray out;
    out.append("MThd", 4);
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, 0, 2);
    PutBigEndian(out, 1, 2);
    PutBigEndian(out, division, 2);
    out.append("MTrk", 4);
    // The chunk length precedes the data, which is why the track is built in a buffer of its own
    // first.
    PutBigEndian(out, uint32_t(track.size()), 4);
    out.append(track);
    return out;
}

bool SaveMidiFile(const QString& path, const std::vector<MIDINOTE>& notes, const MIDIPLAYSETTINGS& settings,
                  QString* error)
{
    const QByteArray bytes = BuildMidiFile(notes, settings);
    QSaveFile file(path);
    // The order matters: commit() puts the new file in place of the old one and is reached only
    // after a complete write. On an earlier failure the QSaveFile is destroyed uncommitted and the
    // existing file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The MIDI could not be saved on disk!\nDisk full?");
        return false;
    }
    return true;
}
