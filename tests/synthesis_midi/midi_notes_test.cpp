// Fo to MIDI notes: the key table with its names, the octave shift, and the note list cut from the
// pane's columns by measure or by marks.
#include <gtest/gtest.h>

#include <cmath>

#include "synthesis/midi_notes.h"

namespace {

struct KeyCase {
    uint32_t hz;
    int key;
    const char16_t* english;
    const char16_t* french;
};

TEST(FrequencyToKey, TableAndNames)
{
    const KeyCase cases[] = {
        {440, 69, u"A  1", u"La   1"},     {220, 57, u"A  0", u"La   0"},
        {24, 0, u"     ", u"      "},      {2418, 0, u"     ", u"      "},
        {2417, 98, u"D  4", u"R\u00e9   4"}, {355, 66, u"F# 1", u"Fa#  1"},
        {1620, 91, u"G  3", u"Sol  3"},    {25, 20, u"G# -3", u"Sol# -3"},
        {73, 39, u"D# -1", u"R\u00e9#  -1"}, {261, 60, u"C  1", u"Do   1"},
        {0, 0, u"     ", u"      "},
    };
    for (const KeyCase& c : cases) {
        QString english, french;
        EXPECT_EQ(FrequencyToKey(c.hz, &english, &french), c.key) << c.hz;
        EXPECT_EQ(english, QString::fromUtf16(c.english)) << c.hz;
        EXPECT_EQ(french, QString::fromUtf16(c.french)) << c.hz;
    }
}

TEST(FrequencyToKey, EveryBoundStartsItsKey)
{
    // Each bound of keys 20..98 gives its own key, and one Hz below it the key before (or a rest).
    for (int key = 20; key <= 98; ++key) {
        EXPECT_EQ(FrequencyToKey(kMidiKeyBounds[key]), key);
        EXPECT_EQ(FrequencyToKey(kMidiKeyBounds[key] - 1), key == 20 ? 0 : key - 1);
    }
    // The table's irregular bounds, as they stand.
    EXPECT_EQ(kMidiKeyBounds[66], 350u);
    EXPECT_EQ(kMidiKeyBounds[87], 1200u);
    EXPECT_EQ(kMidiKeyBounds[92], 1646u);
}

TEST(ShiftOctave, MultipliesOrDivides)
{
    const struct {
        uint32_t hz;
        int k;
        uint32_t out;
    } cases[] = {{220, 0, 220}, {220, 1, 440}, {220, 2, 660}, {220, -1, 110}, {220, -2, 73}, {7, -5, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ShiftOctave(c.hz, c.k), c.out) << c.hz << " " << c.k;
    EXPECT_EQ(FrequencyToKey(ShiftOctave(220, -2)), 39);
}

// A shown range of `ms` at 10 kHz over `ncols` columns, with the Fo of each column given by `fo`.
template <class F>
MIDINOTESOURCE Source(int ms, int ncols, F fo, int intensity = 60)
{
    MIDINOTESOURCE s;
    s.rate = 10000;
    s.begin = 5000;
    s.end = s.begin + uint32_t(ms) * 10;
    for (int c = 0; c < ncols; ++c)
        s.columns.push_back({fo(c), intensity});
    return s;
}

TEST(BuildMidiNotes, SteadyToneGivesA0ByEveryRuleInBothModes)
{
    MIDINOTESOURCE s = Source(1000, 500, [](int) { return 220; });
    s.marks = {int32_t(s.begin + 2000), int32_t(s.begin + 5000), int32_t(s.begin + 8000)};
    for (bool markers : {false, true}) {
        for (int rule : {MIDIRULE_LAST, MIDIRULE_TWO_THIRDS, MIDIRULE_AVERAGE, MIDIRULE_MARKER}) {
            std::vector<MIDINOTE> notes;
            ASSERT_TRUE(BuildMidiNotes(s, {100, 0, rule, markers}, notes));
            ASSERT_EQ(notes.size(), markers ? 5u : 11u);
            for (size_t i = 0; i + (markers ? 1 : 0) < notes.size(); ++i) {
                EXPECT_EQ(notes[i].key, 57) << "rule " << rule << " markers " << markers << " note " << i;
                EXPECT_EQ(notes[i].velocity, 100);
            }
            if (markers) {
                EXPECT_EQ(notes.back(), MIDINOTE{});
                EXPECT_EQ(notes[0].duration, 200);
                EXPECT_EQ(notes[1].duration, 300);
                EXPECT_EQ(notes[3].duration, 200);
            } else {
                EXPECT_EQ(notes[0].duration, 100);
            }
        }
    }
}

TEST(BuildMidiNotes, GlideRisesNoteByNoteAndRulesReadDifferentColumns)
{
    // 100 Hz to 400 Hz on a logarithmic glide over 1 s, 1000 columns (one per ms).
    auto fo = [](int c) { return int(std::lround(100.0 * std::pow(4.0, c / 1000.0))); };
    const MIDINOTESOURCE s = Source(1000, 1000, fo);
    std::vector<MIDINOTE> last, twoThirds, average;
    ASSERT_TRUE(BuildMidiNotes(s, {100, 0, MIDIRULE_LAST, false}, last));
    ASSERT_TRUE(BuildMidiNotes(s, {100, 0, MIDIRULE_TWO_THIRDS, false}, twoThirds));
    ASSERT_TRUE(BuildMidiNotes(s, {100, 0, MIDIRULE_AVERAGE, false}, average));
    ASSERT_EQ(last.size(), 11u);
    for (size_t i = 1; i < last.size(); ++i)
        EXPECT_GE(last[i].key, last[i - 1].key);
    // Note 0 covers columns 0..99: "Last" reads column 100, "2/3" column 66, "Average" the mean.
    EXPECT_EQ(last[0].key, FrequencyToKey(uint32_t(fo(100))));
    EXPECT_EQ(twoThirds[0].key, FrequencyToKey(uint32_t(fo(66))));
    EXPECT_LE(average[0].key, twoThirds[0].key);
    EXPECT_GE(average[0].key, FrequencyToKey(uint32_t(fo(0))));
    // The last note reads the clamped last column.
    EXPECT_EQ(last[10].key, FrequencyToKey(uint32_t(fo(999))));
}

TEST(BuildMidiNotes, AverageCountsUnvoicedColumnsInTheDivisor)
{
    // Half the columns voiced at 440 Hz: the average Fo is 220 Hz.
    const MIDINOTESOURCE s = Source(100, 100, [](int c) { return c % 2 ? 440 : 0; });
    std::vector<MIDINOTE> notes;
    ASSERT_TRUE(BuildMidiNotes(s, {100, 0, MIDIRULE_AVERAGE, false}, notes));
    EXPECT_EQ(notes[0].key, 57);
}

TEST(BuildMidiNotes, MarkerRuleGivesNotesNotOnlyRests)
{
    const MIDINOTESOURCE s = Source(1000, 500, [](int) { return 440; });
    std::vector<MIDINOTE> notes;
    ASSERT_TRUE(BuildMidiNotes(s, {100, 0, MIDIRULE_MARKER, false}, notes));
    for (const MIDINOTE& n : notes)
        EXPECT_EQ(n.key, 69);
}

TEST(BuildMidiNotes, VelocityKeptInMidiRange)
{
    for (int intensity : {-100, 0, 87, 88, 200}) {
        const MIDINOTESOURCE s = Source(200, 100, [](int) { return 220; }, intensity);
        std::vector<MIDINOTE> notes;
        ASSERT_TRUE(BuildMidiNotes(s, {100, 0, MIDIRULE_LAST, false}, notes));
        EXPECT_EQ(notes[0].velocity, std::clamp(intensity + 40, 0, 127)) << intensity;
    }
}

TEST(BuildMidiNotes, FailuresKeepThePreviousList)
{
    const std::vector<MIDINOTE> before = {{60, 90, 100}};
    const MIDINOTESOURCE good = Source(1000, 500, [](int) { return 220; });
    MIDINOTESOURCE empty = good;
    empty.end = empty.begin; // a range of zero length: no division by it
    MIDINOTESOURCE noColumns = good;
    noColumns.columns.clear();
    MIDINOTESOURCE tooZoomed = Source(1000, 5, [](int) { return 220; }); // 5 ms is less than a column
    const struct {
        const MIDINOTESOURCE* source;
        MIDINOTESETTINGS settings;
    } cases[] = {{&empty, {100, 0, 0, false}},   {&noColumns, {100, 0, 0, false}},
                 {&tooZoomed, {5, 0, 0, false}}, {&good, {100, 0, 0, true}}, // markers without marks
                 {&good, {0, 0, 0, false}}};
    for (const auto& c : cases) {
        std::vector<MIDINOTE> notes = before;
        EXPECT_FALSE(BuildMidiNotes(*c.source, c.settings, notes));
        EXPECT_EQ(notes, before);
    }
}

TEST(BuildMidiNotes, MarkerModeSpansAtTheEdgesAndOutside)
{
    MIDINOTESOURCE s = Source(1000, 100, [](int c) { return c == 0 ? 440 : 220; });
    // A mark at the very start (a span of no column), one in the first column, one outside the range.
    s.marks = {int32_t(s.begin), int32_t(s.begin + 50), int32_t(s.end + 1000)};
    for (int rule : {MIDIRULE_LAST, MIDIRULE_TWO_THIRDS, MIDIRULE_AVERAGE, MIDIRULE_MARKER}) {
        std::vector<MIDINOTE> notes;
        ASSERT_TRUE(BuildMidiNotes(s, {100, 0, rule, true}, notes));
        ASSERT_EQ(notes.size(), 5u);
        EXPECT_EQ(notes[0].key, 0) << rule; // begin..begin: empty, a rest
        EXPECT_EQ(notes[0].duration, 0);
        EXPECT_EQ(notes[1].duration, 5); // begin..begin+50 samples at 10 kHz
        // The spans touching the mark outside the range stay empty entries.
        EXPECT_EQ(notes[2], MIDINOTE{}) << rule;
        EXPECT_EQ(notes[3], MIDINOTE{}) << rule;
        EXPECT_EQ(notes[4], MIDINOTE{});
    }
}

} // namespace
