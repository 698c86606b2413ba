#pragma once
// The Fo curve as MIDI notes: the frequency-to-key table with its English and French note names,
// the octave shift, and the note list cut from the analysis pane's per-column values, either in
// notes of a fixed length (measure mode) or between the segmentation marks (marker mode).
//
// The builder works on plain values (the pane's columns, the shown range, the marks), so the page,
// the command-line tool and the tests call the same code.
#include <cstdint>
#include <vector>

#include <QString>

// One note of the list: key 0 is a rest; velocity is the intensity in dB + 40, kept in 0..127;
// duration in ms.
struct MIDINOTE {
    int32_t key = 0;
    int32_t velocity = 0;
    int32_t duration = 0;
    bool operator==(const MIDINOTE&) const = default;
};

// How a note takes its value from the columns it covers.
enum MidiNoteRule : int { MIDIRULE_LAST = 0, MIDIRULE_TWO_THIRDS = 1, MIDIRULE_AVERAGE = 2, MIDIRULE_MARKER = 3 };

// The values of one pixel column of the analysis pane: Fo in Hz (0 unvoiced), intensity in dB.
struct MIDICOLUMN {
    int32_t fzero = 0;
    int32_t intensity = 0;
};

struct MIDINOTESOURCE {
    uint32_t begin = 0, end = 0; // the shown range in samples
    uint32_t rate = 0;           // sampling rate
    std::vector<MIDICOLUMN> columns; // one per pixel column of the shown range
    std::vector<int32_t> marks;      // sample positions of the segmentation marks, stored order
};

struct MIDINOTESETTINGS {
    uint32_t measure = 100; // note length in ms (measure mode)
    int octaveShift = 0;    // -5..5
    int rule = MIDIRULE_LAST;
    bool useMarkers = false;
};

// Lowest frequency (Hz) of each key 0..99, and a terminating 0; keys below 20 have none.
extern const uint32_t kMidiKeyBounds[101];

// The key of a frequency (0 below 25 Hz and from 2418 Hz up) and its names: English "A  1",
// French "La   1"; a rest gives five (English) or six (French) blanks. Either name may be null.
int FrequencyToKey(uint32_t frequency, QString* english = nullptr, QString* french = nullptr);
// The names of a key 20..99 (blanks for any other key).
QString MidiKeyNameEnglish(int key);
QString MidiKeyNameFrench(int key);

// k > 0: frequency x (k + 1); k < 0: frequency / (1 - k); k = 0: unchanged.
uint32_t ShiftOctave(uint32_t frequency, int k);

// Rebuilds `notes` from the source. False, with `notes` left as it was, when nothing can be built:
// no columns, an empty range, no rate, a measure shorter than one column, or marker mode without
// marks.
//
// Measure mode gives 1 + range / measure notes of `measure` ms; the rule reads the column at the
// note's end ("Last"), at two thirds of it ("2/3"), the mean over it ("Average": voiced Fo values
// and all intensities summed, divided by the number of columns) or at its start ("Marker").
// Marker mode gives marks + 2 entries: the spans from the range start to the first mark, between
// marks, and from the last mark to the range end, then a final empty entry; a span reaching outside
// the shown range stays an empty entry. Columns read are always kept inside the pane, and an empty
// span gives a rest.
bool BuildMidiNotes(const MIDINOTESOURCE& source, const MIDINOTESETTINGS& settings, std::vector<MIDINOTE>& notes);
