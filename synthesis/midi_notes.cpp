/*
 * Cuts a curve of per-column frequency and intensity values into MIDI notes and names their keys.
 * BuildMidiNotes chooses the columns each note covers, At or Average reduces them to one value,
 * and MakeNote shifts the frequency, looks up its key and derives the velocity. Notes are cut
 * either at a fixed length or between marks, and the two modes place the column read by a rule
 * slightly differently. The functions keep no state between calls, and the caller's list is
 * replaced only on success.
 */
#include "synthesis/midi_notes.h"

#include <algorithm>
#include <cmath>

// Near the quarter-tone below each equal-tempered pitch, but a fixed table used as it stands.
const uint32_t kMidiKeyBounds[101] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    25,   27,   29,   31,   33,   35,   37,   39,   41,   43,   46,   49,   51,   53,
    55,   58,   61,   64,   68,   72,   77,   82,   86,   91,   96,   102,  108,  114,  121,  128,  140,
    151,  160,  170,  180,  191,  202,  214,  226,  240,  253,  269,  286,  304,  320,  340,  350,  381,
    404,  428,  453,  480,  508,  539,  571,  605,  641,  684,  719,  762,  808,  855,  906,  959,  1017,
    1082, 1142, 1200, 1282, 1358, 1439, 1522, 1646, 1710, 1812, 1920, 2034, 2155, 2283, 2418, 0};

namespace {

const char16_t* const kEnglishClasses[12] = {u"C ", u"C#", u"D ", u"D#", u"E ", u"F ",
                                             u"F#", u"G ", u"G#", u"A ", u"A#", u"B "};
const char16_t* const kFrenchClasses[12] = {u"Do  ", u"Do# ", u"R\u00e9  ", u"R\u00e9# ", u"Mi  ", u"Fa  ",
                                            u"Fa# ", u"Sol ", u"Sol#", u"La  ", u"La# ", u"Si  "};

// Needs count >= 1, which BuildMidiNotes ensures by refusing an empty column list.
int Clamp(int64_t column, int count)
{
    return int(std::clamp<int64_t>(column, 0, count - 1));
}

struct NoteValue {
    uint32_t fzero = 0;
    int32_t intensity = 0;
};

// The mean over columns [first, last): voiced Fo values and all intensities, each summed and divided
// by the number of columns (unvoiced columns count in the divisor). An empty span is a rest.
NoteValue Average(const std::vector<MIDICOLUMN>& columns, int64_t first, int64_t last)
{
    const int64_t n = last - first;
    if (n <= 0)
        return {};
    const int count = int(columns.size());
    int64_t fzero = 0, intensity = 0;
    for (int64_t c = first; c < last; ++c) {
        // Columns past the pane read the edge column again, and each such reading counts in the
        // mean.
        const MIDICOLUMN& column = columns[size_t(Clamp(c, count))];
        // Unvoiced columns add nothing but still count in n, so Fo values 200, 0 and 100 average
        // to 100.
        if (column.fzero > 0)
            fzero += column.fzero;
        intensity += column.intensity;
    }
    return {uint32_t(fzero / n), int32_t(intensity / n)};
}

NoteValue At(const std::vector<MIDICOLUMN>& columns, int64_t column)
{
    const MIDICOLUMN& c = columns[size_t(Clamp(column, int(columns.size())))];
    return {uint32_t(std::max(0, c.fzero)), c.intensity};
}

// The shift comes before the key lookup, so it can move a note out of the table and make it a
// rest. Velocity does not depend on the key: a rest keeps one, and MidiSentVelocity silences it by
// its key 0.
MIDINOTE MakeNote(const NoteValue& value, int octaveShift, int32_t duration)
{
    MIDINOTE note;
    note.key = FrequencyToKey(ShiftOctave(value.fzero, octaveShift));
    note.velocity = int32_t(std::clamp<int64_t>(int64_t(value.intensity) + 40, 0, 127));
    note.duration = duration;
    return note;
}

} // namespace

QString MidiKeyNameEnglish(int key)
{
    if (key < 20 || key > 99)
        return QStringLiteral("     ");
    // Key 69 gives class 69 % 12 = 9 and number 69 / 12 - 4 = 1, hence "A  1".
    return QString::fromUtf16(kEnglishClasses[key % 12]) + u' ' + QString::number(key / 12 - 4);
}

QString MidiKeyNameFrench(int key)
{
    if (key < 20 || key > 99)
        return QStringLiteral("      ");
    return QString::fromUtf16(kFrenchClasses[key % 12]) + u' ' + QString::number(key / 12 - 4);
}

int FrequencyToKey(uint32_t frequency, QString* english, QString* french)
{
    int key = 0;
    for (int i = 0; i < 100; ++i) {
        // Intervals are half open: 440 Hz lies in [428, 453) and gives key 69. The zeros at the
        // start make empty intervals up to key 18, and [0, 25) belongs to key 19, which is turned
        // into a rest. The closing 0 makes the interval of key 99 empty, so 98 is the highest key
        // returned.
        if (kMidiKeyBounds[i] <= frequency && frequency < kMidiKeyBounds[i + 1]) {
            key = i >= 20 ? i : 0;
            break;
        }
    }
    if (english)
        *english = MidiKeyNameEnglish(key);
    if (french)
        *french = MidiKeyNameFrench(key);
    return key;
}

uint32_t ShiftOctave(uint32_t frequency, int k)
{
    // The factor grows by one per step: k = 1 doubles the frequency, k = 2 triples it, and k = -1
    // halves it.
    if (k > 0)
        return frequency * uint32_t(k + 1);
    if (k < 0)
        return frequency / uint32_t(1 - k);
    return frequency;
}

bool BuildMidiNotes(const MIDINOTESOURCE& source, const MIDINOTESETTINGS& settings, std::vector<MIDINOTE>& notes)
{
    const int ncols = int(std::min<size_t>(source.columns.size(), 1u << 30));
    if (ncols == 0 || source.end <= source.begin || source.rate == 0 || settings.measure == 0)
        return false;
    const double range = double(source.end - source.begin);
    // Whole columns per note, rounded down: a range of 1000 ms shown in 500 columns with a measure
    // of 100 ms gives 50. Zero is refused below, since every note would then start at column 0.
    const int64_t cpm = int64_t(double(source.rate) * settings.measure * ncols / (range * 1000.0));
    if (cpm <= 0)
        return false;

    std::vector<MIDINOTE> built;
    if (!settings.useMarkers) {
        // A range of 1000 ms at 100 ms gives 11 notes. The last one starts at the range end, where
        // the clamping in At and Average makes it read the final column.
        const int64_t count = 1 + int64_t(range * 1000.0 / (double(source.rate) * settings.measure));
        built.reserve(size_t(count));
        int64_t c = 0;
        for (int64_t n = 0; n < count; ++n, c += cpm) {
            NoteValue value;
            switch (settings.rule) {
            // This is the first column of the next note, whereas marker mode reads the last column
            // inside the span.
            case MIDIRULE_LAST: value = At(source.columns, c + cpm); break;
            case MIDIRULE_TWO_THIRDS: value = At(source.columns, c + 2 * cpm / 3); break;
            case MIDIRULE_AVERAGE: value = Average(source.columns, c, c + cpm); break;
            default: value = At(source.columns, c); break; // the value where the note starts
            }
            built.push_back(MakeNote(value, settings.octaveShift, int32_t(settings.measure)));
        }
    } else {
        const int64_t m = int64_t(source.marks.size());
        if (m == 0)
            return false;
        // Spans fill entries 0 to m through index i + 1, and entry m + 1 stays empty. Presetting
        // all of them lets a skipped span keep its place, so entry numbers still match the marks.
        built.assign(size_t(m + 2), MIDINOTE{});
        const int64_t begin = source.begin, end = source.end;
        for (int64_t i = -1; i <= m - 1; ++i) {
            const int64_t a = i < 0 ? begin : source.marks[size_t(i)];
            const int64_t b = i == m - 1 ? end : source.marks[size_t(i + 1)];
            // The marks come in stored order, so a pair that runs backwards is skipped as well as
            // one outside the range.
            if (a < begin || a > end || b < begin || b > end || b < a)
                continue;
            const int64_t ca = (a - begin) * ncols / (end - begin);
            const int64_t cb = (b - begin) * ncols / (end - begin);
            NoteValue value;
            // A span narrower than one column keeps the zero value and becomes a rest, but it
            // still gets its duration, so later notes are not moved.
            if (cb > ca) {
                switch (settings.rule) {
                case MIDIRULE_LAST: value = At(source.columns, cb - 1); break;
                case MIDIRULE_TWO_THIRDS: value = At(source.columns, ca + 2 * (cb - ca) / 3 - 1); break;
                case MIDIRULE_AVERAGE: value = Average(source.columns, ca, cb); break;
                default: value = At(source.columns, ca); break; // the value at the mark
                }
            }
            built[size_t(i + 1)] =
                MakeNote(value, settings.octaveShift, int32_t((b - a) * 1000 / int64_t(source.rate)));
        }
    }
    notes = std::move(built);
    return true;
}
