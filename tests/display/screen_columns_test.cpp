// The column pass: the cache it fills for a range at a fixed width, through the analysis engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/spectral_brush.h"
#include "app/audio_buffer.h"
#include "display/screen_columns.h"
#include "display/wave_minmax.h"
#include "tests/common/scripted_analysis.h"
#include "tests/common/signal_kit.h"

// Runs the passes that fill a CScreenColumns cache with one SCREENCOLUMN per pixel, and the
// helpers that clean the resulting Fo row. A request gives the sample range, the width and the
// options; an analysis object supplies the values, either scripted with a known truth or taken
// from a CAudioBuffer through CAudioBufferColumnAnalysis. Columns count from 1, so a width of 1000
// fills 999 of them, and the return value is the number filled. The cleaning functions work on
// plain int arrays in place, where 0 means unvoiced. The last tests compare passes on several
// threads with the pass on one thread, down to the bytes of each column.
TEST(ScreenColumnPass, FillsEveryColumnAtItsOwnSampleUndelayed)
{
    for (int rtl : {0, 1}) {
        ScriptedAnalysis analysis;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(4096));
        ColumnPassRequest r;
        r.begin = 0;
        r.end = 100000;
        r.width = 1000;
        r.rightToLeft = rtl;
        EXPECT_EQ(ComputeScreenColumns(analysis, r, columns), 999);
        EXPECT_EQ(analysis.calls, 999);
        EXPECT_EQ(analysis.ends, 1);
        for (int i : {1, 2, 400, 499, 500, 995, 999}) {
            const SCREENCOLUMN& c = columns[size_t(rtl ? 1000 - i : i)];
            const int sample = i * 100;
            EXPECT_EQ(c.ColumnSample, sample) << i;
            EXPECT_EQ(c.ColumnRawFZero, 100 + sample / 1000) << i;
            // The smoothed value belongs to the column of its frame, the ring's delay removed.
            EXPECT_EQ(c.ColumnFZero, 100 + sample / 1000) << i;
            EXPECT_EQ(c.ColumnMethod, sample >= 50000 ? 3 : 0) << i;
            EXPECT_EQ(c.ColumnIntensity, 60);
            EXPECT_EQ(c.ColumnFftSize, 1024);
        }
    }
}

// Each row fails one precondition of the pass. A width of 1 belongs here because columns start at
// 1, which leaves none to fill. The marker 321 in column 5 shows that a refused pass keeps the old
// picture's values, and the zero call count shows that it gives up before any measurement.
TEST(ScreenColumnPass, LeavesTheCacheAloneWhenNothingCanBeComputed)
{
    struct Case {
        const char* name;
        uint32_t frames;
        bool prepared;
        uint32_t begin, end;
        int width;
    };
    const Case cases[] = {{"no sound", 0, true, 0, 1000, 100},
                          {"pass not prepared", 100000, false, 0, 1000, 100},
                          {"empty range", 100000, true, 500, 500, 100},
                          {"no width", 100000, true, 0, 1000, 1}};
    for (const Case& c : cases) {
        ScriptedAnalysis analysis;
        analysis.frames = c.frames;
        analysis.prepared = c.prepared;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(256));
        columns[5].ColumnFZero = 321;
        ColumnPassRequest r{c.begin, c.end, c.width};
        EXPECT_EQ(ComputeScreenColumns(analysis, r, columns), 0) << c.name;
        EXPECT_EQ(columns[5].ColumnFZero, 321) << c.name;
        EXPECT_EQ(analysis.calls, 0) << c.name;
    }
}

TEST(ScreenColumnPass, RealEngineFindsTheFoOfAVowel)
{
    CAudioBuffer buffer;
    // One second at 22050 Hz over 400 columns gives about 55 samples per column.
    const auto vowel = testkit::Vowel(140.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 22050);
    testkit::FillBuffer(buffer, vowel, 22050);
    buffer.ResetFrameEngineForRate(22050);
    CAudioBufferColumnAnalysis analysis(buffer);
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(2048));
    ColumnPassRequest r{0, 22050, 400};
    ASSERT_EQ(ComputeScreenColumns(analysis, r, columns), 399);
    int near = 0, voiced = 0;
    // Leaves out 60 columns, about 0.15 s, at each edge, where an analysis frame may reach past
    // the vowel. Of the 280 checked, more than 250 must be voiced, and over 90 percent of those
    // must lie within 7 Hz, or 5 percent, of 140 Hz.
    for (int i = 60; i < 340; ++i) {
        if (columns[size_t(i)].ColumnFZero > 0) {
            ++voiced;
            near += std::abs(columns[size_t(i)].ColumnFZero - 140) <= 7;
        }
    }
    EXPECT_GT(voiced, 250);
    EXPECT_GT(near, voiced * 9 / 10);
    EXPECT_GT(MeanScreenFZero(columns, 400), 120);
}

// Drawing joins a column's minimum to its maximum, so two neighbours whose ranges do not overlap
// would leave a gap in the trace. The widths and spans run from 2205 samples per column (220500
// over 100) down to about half a sample (2205 over 4000), which takes in both the solid band and
// the single-sample trace.
TEST(WaveColumns, SteadyToneIsASolidBandOrAConnectedTraceAtEveryWidth)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::Sine(220.0, 10.0, 22050, 10000.0), 22050);
    CSummaryMinMax source(buffer);
    for (int width : {100, 333, 800, 1600, 2205, 4000}) {
        for (uint32_t span : {220500u, 22050u, 2205u}) {
            const auto cols = ComputeWaveColumns(source, 0, 0, span, width);
            ASSERT_EQ(int(cols.size()), width);
            const double perColumn = double(span) / width;
            for (size_t i = 1; i < cols.size(); ++i) {
                // Neighbouring columns always meet.
                EXPECT_LE(cols[i].minimum, cols[i - 1].maximum) << width << " " << span << " " << i;
                EXPECT_GE(cols[i].maximum, cols[i - 1].minimum) << width << " " << span << " " << i;
                // A period of 220 Hz is about 100.2 samples; the extra 1 makes sure that a column
                // holds a whole one. At 220500 samples over 2205 columns there are just 100 per
                // column, so the peaks are not demanded there.
                if (perColumn >= 22050.0 / 220.0 + 1) {
                    // A column spans a period: the band reaches both peaks.
                    EXPECT_GT(cols[i].maximum, 9900) << width << " " << span << " " << i;
                    EXPECT_LT(cols[i].minimum, -9900) << width << " " << span << " " << i;
                }
            }
        }
    }
    // Past the sound's end no column is made.
    EXPECT_EQ(ComputeWaveColumns(source, 0, 220000, 240000, 100).size(), 3u);
}

// A value is cleared when it differs from its left neighbour by more than 10 percent of itself:
// from 100 to 115 is 15 * 100 / 115 = 13, from 110 down to 100 is exactly 10 and stays. The
// neighbour is read after its own clearing: in 120, 240, 121 the 240 becomes 0, so 121 meets an
// unvoiced column and survives. Were it compared with the old 240, one glitch would wipe out the
// good value after it.
TEST(FrameDrawerJumps, RemovesJumpsOfMoreThanTenPercentBetweenVoicedNeighbours)
{
    struct Case {
        const char* name;
        std::vector<int> in, out;
    };
    const Case cases[] = {
        {"100 to 115 Hz", {100, 115, 116}, {100, 0, 116}},
        {"10 percent is kept", {100, 110, 100}, {100, 110, 100}},
        {"a falling octave", {200, 100, 101}, {200, 0, 101}},
        {"one octave glitch", {120, 240, 121, 122}, {120, 0, 121, 122}},
        {"voicing onset and offset are no jumps", {0, 150, 151, 0, 90}, {0, 150, 151, 0, 90}},
        {"column 0 is only a neighbour", {300, 100, 100}, {300, 0, 100}},
    };
    for (const Case& c : cases) {
        std::vector<int> v = c.in;
        RemoveFZeroJumps(v.data(), int(v.size()));
        EXPECT_EQ(v, c.out) << c.name;
    }
}

// With a shortest length of 3, a run of two is cleared and a run of three stays. Runs that touch
// the first or last column are kept whatever their length, since they may go on beyond the shown
// range: the 120 and 130 at the two ends stay while the lone 5 between them goes.
TEST(FrameDrawerJumps, StubsLeftByTheJumpRemovalAreCleared)
{
    struct Case {
        const char* name;
        std::vector<int> in, out;
    };
    const Case cases[] = {
        {"a stray first column", {0, 77, 0, 95, 96, 95, 94, 0}, {0, 0, 0, 95, 96, 95, 94, 0}},
        {"two columns, shortest three", {90, 0, 120, 121, 0, 0}, {90, 0, 0, 0, 0, 0}},
        {"as long as the shortest", {0, 120, 121, 122, 0}, {0, 120, 121, 122, 0}},
        {"runs at either end are kept", {120, 0, 0, 5, 0, 0, 130}, {120, 0, 0, 0, 0, 0, 130}},
    };
    for (const Case& c : cases) {
        std::vector<int> v = c.in;
        RemoveShortVoicedRuns(v.data(), int(v.size()), 3);
        EXPECT_EQ(v, c.out) << c.name;
    }
}

namespace {
// Fo column rows for the run tables: n copies of a value, and pieces joined end to end.
std::vector<int> repeat(int value, int n)
{
    return std::vector<int>(size_t(n), value);
}
std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}
} // namespace

// Comparing with a reference inside the run catches what a neighbour-to-neighbour check misses. In
// 110, 104, 97, 90 no step exceeds 10 percent, but 97 is 13 below the reference 110 and is cleared
// with the 90 after it, while 104 stays. The reference needs three places inside the edge, so a
// run of three has none and is left. Edges at the ends of the array are left too, as the run may
// continue outside it.
TEST(FrameDrawerRunEdges, StrayValuesAtRunEdgesAreCleared)
{
    struct Case {
        const char* name;
        std::vector<int> in, out;
    };
    // Zone 3: the value three places inside each edge is the run's reference.
    const Case cases[] = {
        {"a jump before the run", join({{0, 80, 98}, repeat(100, 6), {0}}),
         join({{0, 0, 98}, repeat(100, 6), {0}})},
        {"a jump after the run", join({{0}, repeat(100, 6), {99, 130, 0}}),
         join({{0}, repeat(100, 6), {99, 0, 0}})},
        {"a slide of small steps out of the run", join({{0}, repeat(110, 6), {104, 97, 90, 0}}),
         join({{0}, repeat(110, 6), {104, 0, 0, 0}})},
        {"a slide into the run", join({{0, 90, 96, 103}, repeat(110, 6), {0}}),
         join({{0, 0, 0, 103}, repeat(110, 6), {0}})},
        {"a gentle glide is kept",
         {0, 100, 101, 102, 103, 104, 105, 106, 107, 0},
         {0, 100, 101, 102, 103, 104, 105, 106, 107, 0}},
        {"a jump deeper inside than the zone is left", join({{0}, repeat(100, 4), repeat(130, 6), {0}}),
         join({{0}, repeat(100, 4), repeat(130, 6), {0}})},
        {"edges at the ends of the range are left", join({{80}, repeat(100, 6), {130}}),
         join({{80}, repeat(100, 6), {130}})},
        {"a run no longer than the zone is left", {0, 80, 100, 120, 0}, {0, 80, 100, 120, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> v = c.in;
        TrimVoicedRunEdges(v.data(), int(v.size()), 3);
        EXPECT_EQ(v, c.out) << c.name;
    }
}

// A limit of 5 means pieces of up to four columns are moved by an octave and one of five is
// believed. A piece ends where neighbours jump apart; the glide 100, 110, 121 has steps of 10
// percent and remains whole. Only a ratio near 2 or 1/2 counts, so 300 beside 200 is left, and a
// zero between two runs keeps them from judging each other. Correction halves or doubles each
// value, so 400, 402, 404 become 200, 201, 202 and the shape of the piece survives.
TEST(FrameDrawerOctaves, ShortFragmentsTakeTheOctaveOfTheirNeighbours)
{
    struct Case {
        const char* name;
        std::vector<int> in, out;
    };
    const Case cases[] = {
        {"doubled inside a run", join({repeat(200, 6), {400, 402, 404}, repeat(200, 6)}),
         join({repeat(200, 6), {200, 201, 202}, repeat(200, 6)})},
        {"halved inside a run", join({repeat(150, 6), {75, 76}, repeat(150, 6)}),
         join({repeat(150, 6), {150, 152}, repeat(150, 6)})},
        {"doubled at a run's start", join({{0, 300, 300}, repeat(150, 6), {0}}),
         join({{0, 150, 150}, repeat(150, 6), {0}})},
        {"as long as the limit: kept", join({repeat(200, 6), repeat(400, 5), repeat(200, 6)}),
         join({repeat(200, 6), repeat(400, 5), repeat(200, 6)})},
        {"a fifth is no octave", join({repeat(200, 6), repeat(300, 2), repeat(200, 6)}),
         join({repeat(200, 6), repeat(300, 2), repeat(200, 6)})},
        {"a glide is one piece", {100, 110, 121, 133, 146, 160}, {100, 110, 121, 133, 146, 160}},
        {"a run of its own has no neighbour", {200, 200, 0, 400, 400}, {200, 200, 0, 400, 400}},
    };
    for (const Case& c : cases) {
        std::vector<int> v = c.in;
        CorrectOctaveFragments(v.data(), int(v.size()), 5);
        EXPECT_EQ(v, c.out) << c.name;
    }
}

namespace {
// A scripted Fo at every sample with an octave error on every seventh column; the comparison
// method (autocorrelation, 3) always finds the true value.
class OctaveErrorAnalysis : public ScriptedAnalysis {
public:
    // Gives the same settings at each sample, so the method in force does not change partway
    // through the range.
    TRACKINGSELECTION SettingsAt(uint32_t) override { return TRACKINGSELECTION{}; }
    // The method asked for comes in with r: method 3 returns the truth, while another method
    // returns twice the truth at columns 3, 10, 17 and so on. Samples 40000 to 59999 are unvoiced
    // for both, which checks that no voicing is invented there. With 100 samples per column,
    // position / 100 is the column number.
    int Fo(int position, const TRACKINGSELECTION& r) override
    {
        const bool voiced = position < 40000 || position >= 60000;
        const int truth = voiced ? 150 + position / 4000 : 0;
        if (r.FZeroTracking == 3)
            return truth;
        return (position / 100) % 7 == 3 ? truth * 2 : truth;
    }
    // Passes values straight through, and the delay below is 0 to match; with a delay that did not
    // fit, smoothed values would be credited to the wrong columns.
    int PushSmoothingValue(int fo) override { return fo; }
    int SmoothingDelay() const override { return 0; }
};
} // namespace

TEST(FrameDrawerPass, PathDropsOctaveErrorsThatTheRawValuesCarry)
{
    for (bool compare : {false, true}) {
        OctaveErrorAnalysis analysis;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(4096));
        FramePassRequest r;
        r.begin = 0;
        r.end = 100000;
        r.width = 1000;
        if (compare)
            r.compareMethods = {3};
        EXPECT_EQ(ComputeScreenColumnsFromFrames(analysis, r, columns), 999);
        // Each column costs one measurement for the method in force and one more for the compared
        // method.
        EXPECT_EQ(analysis.calls, compare ? 2 * 999 : 999);
        int octaves = 0, kept = 0, voicedTruth = 0;
        for (int i = 1; i < 1000; ++i) {
            const SCREENCOLUMN& c = columns[size_t(i)];
            const int sample = i * 100;
            ASSERT_EQ(c.ColumnSample, sample);
            const int truth = (sample < 40000 || sample >= 60000) ? 150 + sample / 4000 : 0;
            // Counts raw values above one and a half times the truth, which only the doubled ones
            // reach. In an unvoiced column both are 0 and nothing is counted. The voiced parts
            // hold 114 such columns, hence the lower limit of 100 after the loop: it proves that
            // the errors really were in the input and that the raw field keeps them.
            octaves += c.ColumnRawFZero > truth * 3 / 2;
            if (truth == 0) {
                EXPECT_EQ(c.ColumnFZero, 0) << "unvoiced column " << i;
                continue;
            }
            ++voicedTruth;
            // Whatever is drawn is the true Fo (within the 1-2-1 smoothing of neighbours).
            if (c.ColumnFZero > 0) {
                // Of 799 voiced columns at least 760 must be drawn. Leaving the 114 erroneous ones
                // blank would give 685 and fail, so they have to be filled in and not merely
                // dropped.
                ++kept;
                EXPECT_NEAR(c.ColumnFZero, truth, 2) << (compare ? "compare " : "") << i;
            }
        }
        EXPECT_GT(octaves, 100);
        // With a second method the path takes its value at every error; alone it steps over the
        // error and the column takes the value between its neighbours.
        EXPECT_GT(kept, voicedTruth * 95 / 100) << compare;
    }
}

namespace {
// Octave errors that last: eight columns at twice the Fo in every sixty.
class OctaveRunAnalysis : public OctaveErrorAnalysis {
public:
    // Columns 30 to 37 of each sixty are doubled and none is unvoiced. An error this long agrees
    // with itself from column to column, unlike the single-column errors of the base class, so it
    // has to be recognised as a fragment beside a longer run.
    int Fo(int position, const TRACKINGSELECTION&) override
    {
        const int truth = 150 + position / 4000;
        return (position / 100) % 60 >= 30 && (position / 100) % 60 < 38 ? truth * 2 : truth;
    }
};
} // namespace

TEST(FrameDrawerPass, FragmentsAtTheOctaveAreDrawnAtTheSpeechsOctave)
{
    OctaveRunAnalysis analysis;
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(4096));
    FramePassRequest r;
    r.begin = 0;
    r.end = 100000;
    r.width = 1000;
    ASSERT_EQ(ComputeScreenColumnsFromFrames(analysis, r, columns), 999);
    int kept = 0;
    for (int i = 1; i < 1000; ++i) {
        const SCREENCOLUMN& c = columns[size_t(i)];
        const int truth = 150 + i * 100 / 4000;
        if (c.ColumnFZero > 0) {
            ++kept;
            EXPECT_NEAR(c.ColumnFZero, truth, 3) << i << " raw " << c.ColumnRawFZero;
        }
    }
    // The 999 columns hold 17 doubled stretches, 136 columns in all. Clearing them would leave
    // 863, so passing 950 means that they were moved to the right octave instead.
    EXPECT_GT(kept, 950);
}

// The range is twice as long as the sound. At 100 samples per column, column 500 falls on sample
// 50000, the first one past the end, so 499 columns are measured. The rest must lose the Fo and
// intensity of an earlier pass, or a stale curve would be drawn there; ColumnSample keeps its -5,
// which shows that those columns are only blanked, not filled.
TEST(FrameDrawerPass, StopsAtTheSoundsEndAndKeepsCacheWhenNothingCanBeComputed)
{
    ScriptedAnalysis analysis;
    analysis.frames = 50000;
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(4096));
    columns[700].ColumnSample = -5;
    // Values an earlier pass (another range, another sound) left past the end.
    columns[700].ColumnFZero = columns[999].ColumnFZero = 250;
    columns[700].ColumnIntensity = columns[999].ColumnIntensity = 40;
    FramePassRequest r;
    r.begin = 0;
    r.end = 100000;
    r.width = 1000;
    r.fzero = true;
    r.intensity = true;
    // Column 500 is the first at the sound's end.
    EXPECT_EQ(ComputeScreenColumnsFromFrames(analysis, r, columns), 499);
    EXPECT_EQ(columns[700].ColumnSample, -5);
    // Past the end no Fo and no intensity is drawn.
    for (size_t k : {size_t(700), size_t(999)}) {
        EXPECT_EQ(columns[k].ColumnFZero, 0) << k;
        EXPECT_EQ(columns[k].ColumnIntensity, 0) << k;
    }
    // Put back so that the second half can tell a refused pass from a short one: when preparation
    // fails even the stale value stays, and the analysis is not ended again, because it was never
    // begun.
    columns[700].ColumnFZero = 250;
    EXPECT_EQ(analysis.ends, 1);
    analysis.prepared = false;
    EXPECT_EQ(ComputeScreenColumnsFromFrames(analysis, r, columns), 0);
    EXPECT_EQ(analysis.ends, 1);
    EXPECT_EQ(columns[700].ColumnFZero, 250);
}

namespace {
// A harmonic glide: Fo moves linearly from f0 to f1, with decaying harmonics up to 4 kHz.
std::vector<int16_t> Glide(double f0, double f1, double seconds, int rate)
{
    std::vector<int16_t> out(size_t(seconds * rate));
    double phase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double fo = f0 + (f1 - f0) * double(n) / double(out.size());
        phase += 2.0 * M_PI * fo / rate;
        double v = 0.0;
        // Harmonic k has amplitude 1 / k, and their number follows Fo: 39 lie below 4000 Hz at 100
        // Hz, but only 18 at 220 Hz.
        for (int k = 1; k * fo < 4000.0; ++k)
            v += std::sin(k * phase) / k;
        // Clamped before the cast, since a double outside the range of int16_t has no defined
        // conversion.
        out[n] = int16_t(std::clamp(v * 6000.0, -32000.0, 32000.0));
    }
    return out;
}
} // namespace

TEST(FrameDrawerPass, RealEngineTracksAGlideWithoutOctaveJumps)
{
    // 1.2 s glide 100 -> 220 Hz, 0.3 s silence, 0.5 s glide 180 -> 130 Hz.
    const int rate = 22050;
    std::vector<int16_t> sound = Glide(100.0, 220.0, 1.2, rate);
    const auto gap = testkit::Silence(0.3, rate);
    const auto fall = Glide(180.0, 130.0, 0.5, rate);
    sound.insert(sound.end(), gap.begin(), gap.end());
    sound.insert(sound.end(), fall.begin(), fall.end());
    // The true Fo at a time in seconds, built from the same three parts as the sound; 0 stands for
    // the silence from 1.2 to 1.5 s.
    auto truthAt = [&](double t) {
        if (t < 1.2)
            return 100.0 + 120.0 * t / 1.2;
        if (t >= 1.5)
            return 180.0 - 50.0 * (t - 1.5) / 0.5;
        return 0.0;
    };
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, sound, rate);
    buffer.ResetFrameEngineForRate(rate);
    CAudioBufferColumnAnalysis analysis(buffer);
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(4096));
    FramePassRequest r;
    r.begin = 0;
    r.end = uint32_t(sound.size());
    r.width = 800;
    ASSERT_GT(ComputeScreenColumnsByMode(analysis, r, columns), 790);
    // The Fo at a column belongs to the frame that starts there.
    const double lead = double(buffer.m_nFrameSize) / 2 - double(rate / 70);
    int voiced = 0, near = 0, inGap = 0, steady = 0;
    for (int i = 2; i < 798; ++i) {
        const SCREENCOLUMN& c = columns[size_t(i)];
        const double t = (c.ColumnSample + lead) / rate;
        const double truth = truthAt(t);
        // Skips the surroundings of each onset and offset, where a frame holds part speech and
        // part silence and no single Fo is right. The gap check below keeps 0.05 s away from both
        // glides for the same reason.
        const bool clear = (t > 0.1 && t < 1.1) || (t > 1.6 && t < 1.9);
        if (t > 1.25 && t < 1.45)
            inGap += c.ColumnFZero != 0;
        if (!clear)
            continue;
        ++steady;
        if (c.ColumnFZero > 0) {
            ++voiced;
            near += std::abs(c.ColumnFZero - truth) <= 0.05 * truth;
        }
        // Only two voiced columns in a row are compared, so a hole in the curve does not count as
        // a jump; the 10 percent limit is measured against the right-hand value, as in
        // RemoveFZeroJumps.
        const int previous = columns[size_t(i - 1)].ColumnFZero;
        if (previous > 0 && c.ColumnFZero > 0)
            EXPECT_LE(std::abs(c.ColumnFZero - previous) * 100 / c.ColumnFZero, 10) << i;
    }
    EXPECT_EQ(inGap, 0);
    EXPECT_GT(voiced, steady * 9 / 10);
    EXPECT_GT(near, voiced * 95 / 100);

    // The same sound through the column drawer fills the same columns.
    r.postProcessing = 0;
    CScreenColumns interpolated;
    ASSERT_TRUE(interpolated.Allocate(4096));
    ASSERT_GT(ComputeScreenColumnsByMode(analysis, r, interpolated), 790);
    EXPECT_EQ(interpolated[400].ColumnSample, columns[400].ColumnSample);
}

// Overlapping per-range records held out of rank order (as a data file may list them): the frame
// drawer sorts them, so the record of the higher rank covers the overlap.
TEST(FrameDrawerPass, OverlappingRangeRecordsFollowTheirRank)
{
    const int rate = 22050;
    const std::vector<int16_t> sound = Glide(120.0, 160.0, 1.0, rate);
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, sound, rate);
    buffer.ResetFrameEngineForRate(rate);
    TRACKINGSELECTION whole, middle;
    buffer.GetAnalysisParams(whole);
    // Copied before the edits, so the two records differ only in range, method and rank.
    middle = whole;
    whole.StartIndex = 0;
    whole.EndIndex = rate;
    whole.FZeroTracking = 3;
    whole.TrackingRank = 2;
    middle.StartIndex = rate / 4;
    middle.EndIndex = rate * 3 / 4;
    middle.FZeroTracking = 1;
    middle.TrackingRank = 1;
    // Stored with rank 2 ahead of rank 1. Column 20 lies near sample 11025, inside both ranges,
    // and must take method 3 from the higher rank; columns 5 and 35 lie in the whole-sound record
    // alone. If the list were applied as it stands, the middle record would come last and column
    // 20 would show method 1.
    buffer.m_trackingSelections = {whole, middle};
    CAudioBufferColumnAnalysis analysis(buffer);
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(256));
    FramePassRequest r;
    r.begin = 0;
    r.end = uint32_t(sound.size());
    r.width = 40;
    r.intensity = false;
    ASSERT_GT(ComputeScreenColumnsFromFrames(analysis, r, columns), 30);
    for (int i : {5, 20, 35})
        EXPECT_EQ(columns[size_t(i)].ColumnMethod, 3) << "column " << i;
    // The pass sorts the buffer's own list, not a private copy, so code that holds indexes into
    // m_trackingSelections must not count on them across a pass.
    EXPECT_EQ(buffer.m_trackingSelections.front().TrackingRank, 1);
}

// The column passes measure the columns in blocks on several threads, each with a worker copy of
// the analysis. Every Fo method, both joins and the band intensity sources must fill the cache
// byte for byte as the pass in order on one thread does, and leave the sound buffer's applied
// settings and the comb's candidates as it leaves them.
namespace {
// Lasts 1.5 s and alternates silence, glides, noise and a vowel, so that blocks split at any
// thread count meet voicing changes. At 16000 Hz and 240 columns each column covers 100 samples.
std::vector<int16_t> VoicedAndUnvoiced(int rate)
{
    std::vector<int16_t> sound = testkit::Silence(0.1, rate);
    const auto append = [&](const std::vector<int16_t>& part) { sound.insert(sound.end(), part.begin(), part.end()); };
    append(Glide(110.0, 190.0, 0.5, rate));
    append(testkit::Noise(0.15, rate, 2000.0, 7));
    append(testkit::Vowel(230.0, {{700, 80}, {1200, 90}, {2600, 120}}, 0.35, rate));
    append(testkit::Silence(0.1, rate));
    append(Glide(160.0, 120.0, 0.3, rate));
    return sound;
}

// One way to run the pass. postProcessing selects the drawer that joins the columns, and method 4
// or 5 makes RunPass do extra work on the buffer first.
struct PassSetup {
    const char* name;
    int method;
    int postProcessing;
    std::vector<int> compareMethods;
    ColumnIntensitySource source;
    bool ranges; // two range records with other methods over parts of the sound
};

// Runs one pass over a fresh buffer holding the sound; the buffer is left for inspection.
int RunPass(CAudioBuffer& buffer, const std::vector<int16_t>& sound, int rate, const PassSetup& s, int threads,
            CScreenColumns& columns, int width)
{
    testkit::FillBuffer(buffer, sound, rate);
    buffer.ResetFrameEngineForRate(uint32_t(rate));
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);
    // The defaults of the method go in first and are then read back into the record, which is
    // applied and also stored as the global settings. Reading the record earlier would carry the
    // settings of the previous method into the pass.
    buffer.ResetMethodDefaults(s.method);
    buffer.FZeroPreset = 1;
    TRACKINGSELECTION record;
    buffer.GetAnalysisParams(record);
    record.FZeroTracking = s.method;
    buffer.SetAnalysisParams(record, 0);
    buffer.m_globalSettings = record;
    if (s.ranges) {
        // At 16000 Hz, a covers samples 3200 to 9600 with method 3 and b covers 16000 to 24000
        // with method 6. They are stored with rank 2 first, so the sorting by rank is exercised as
        // well, and the samples between them fall back on the global settings.
        TRACKINGSELECTION a = record, b = record;
        a.StartIndex = rate / 5;
        a.EndIndex = rate * 3 / 5;
        a.FZeroTracking = 3;
        a.TrackingRank = 1;
        b.StartIndex = rate;
        b.EndIndex = rate * 3 / 2;
        b.FZeroTracking = 6;
        b.TrackingRank = 2;
        buffer.m_trackingSelections = {b, a};
    }
    // Methods 5 and 4 draw on data gathered beforehand, period marks for the one and brush peaks
    // for the other. Both are computed before the analysis object is made; a failure returns -1,
    // which no caller's count check accepts.
    if (s.method == 5)
        buffer.DetectAllPeriodMarks(0, 0);
    if (s.method == 4 && !ComputeBrushPeaks(buffer, 0, uint32_t(sound.size()), width))
        return -1;
    CAudioBufferColumnAnalysis analysis(buffer);
    FramePassRequest r;
    r.begin = 0;
    r.end = uint32_t(sound.size());
    r.width = width;
    r.postProcessing = s.postProcessing;
    r.compareMethods = s.compareMethods;
    r.intensitySource = s.source;
    r.threads = threads;
    return ComputeScreenColumnsByMode(analysis, r, columns);
}
} // namespace

// A method compared per column ("Multi method") is measured beside the method in force, which stays
// the method of every column and the one in force after the pass, in order and in blocks on threads.
TEST(ColumnPassThreads, ComparedMethodsLeaveTheMethodInForce)
{
    const int rate = 16000, width = 240;
    const std::vector<int16_t> sound = VoicedAndUnvoiced(rate);
    // Each compared list leaves out the method in force. Reporting a compared method in
    // ColumnMethod, or leaving it applied to the buffer at the end, therefore fails at once.
    const struct {
        int method;
        std::vector<int> compared;
    } cases[] = {{1, {0, 3}}, {0, {1, 3, 6}}, {3, {0}}};
    for (const auto& c : cases)
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "method " << c.method << " threads " << threads);
            CAudioBuffer buffer;
            CScreenColumns columns;
            ASSERT_TRUE(columns.Allocate(size_t(width) + 8));
            const PassSetup s{"compared", c.method, 1, c.compared, {}, false};
            const int count = RunPass(buffer, sound, rate, s, threads, columns, width);
            ASSERT_GT(count, width / 2);
            for (int i = 1; i <= count; ++i)
                ASSERT_EQ(columns[size_t(i)].ColumnMethod, c.method) << "column " << i;
            EXPECT_EQ(buffer.FZeroTracking, c.method);
        }
}

TEST(ColumnPassThreads, EveryMethodFillsTheSameColumnsOnAnyNumberOfThreads)
{
    const int rate = 16000, width = 240;
    const std::vector<int16_t> sound = VoicedAndUnvoiced(rate);
    ColumnIntensitySource band;
    band.bandPass = 1;
    band.band[0] = 300;
    band.band[1] = 3000;
    ColumnIntensitySource difference;
    difference.bandDifference = 1;
    difference.band[0] = 100;
    difference.band[1] = 1000;
    difference.second[0] = 1000;
    difference.second[1] = 4000;
    std::vector<PassSetup> setups;
    // Methods 0 to 7 with both joins make 16 setups; the five added below cover compared methods,
    // range records under each join, and the two band intensity sources.
    for (int method = 0; method <= 7; ++method)
        for (int post : {0, 1})
            setups.push_back({"method", method, post, {}, {}, false});
    setups.push_back({"comparison methods", 0, 1, {1, 3, 6}, {}, false});
    setups.push_back({"range records", 0, 1, {3}, {}, true});
    setups.push_back({"range records, interpolation", 1, 0, {}, {}, true});
    setups.push_back({"band level", 0, 0, {}, band, false});
    setups.push_back({"band difference", 0, 1, {}, difference, false});
    for (const PassSetup& s : setups) {
        const std::string what = std::string(s.name) + " " + std::to_string(s.method) + " post " +
                                 std::to_string(s.postProcessing);
        CAudioBuffer inOrder;
        CScreenColumns expected;
        ASSERT_TRUE(expected.Allocate(size_t(width) + 8));
        // The run on one thread is the reference for the three runs below. Its count must pass
        // half the width, since two passes that both did nothing would agree as well.
        const int count = RunPass(inOrder, sound, rate, s, 1, expected, width);
        ASSERT_GT(count, width / 2) << what;
        int voiced = 0;
        for (int i = 1; i < width; ++i)
            voiced += expected[size_t(i)].ColumnRawFZero > 0;
        // Every method but the brush (whose peak lists need the pane) finds voicing here, and every
        // method but the test pattern of the preset leaves the pauses unvoiced, so the comparison
        // covers both.
        if (s.method != 4) {
            EXPECT_GT(voiced, 0) << what;
        }
        if (s.method != 7) {
            EXPECT_LT(voiced, width - 1) << what;
        }
        TRACKINGSELECTION settingsInOrder;
        inOrder.GetAnalysisParams(settingsInOrder);
        // 240 columns divide evenly by 2, 3 and 8, but only 239 are measured, so the blocks cannot
        // all be equal. Each run gets a fresh buffer and cache, so nothing carries over from the
        // run before.
        for (int threads : {2, 3, 8}) {
            CAudioBuffer blocks;
            CScreenColumns got;
            ASSERT_TRUE(got.Allocate(size_t(width) + 8));
            EXPECT_EQ(RunPass(blocks, sound, rate, s, threads, got, width), count) << what << " threads " << threads;
            // Includes columns 0 and width, which lie just outside the measured ones, so a block
            // writing one column too far is caught.
            for (int i = 0; i <= width; ++i)
                ASSERT_EQ(std::memcmp(&got[size_t(i)], &expected[size_t(i)], sizeof(SCREENCOLUMN)), 0)
                    << what << " threads " << threads << " column " << i << ": Fo " << got[size_t(i)].ColumnFZero
                    << " raw " << got[size_t(i)].ColumnRawFZero << " against " << expected[size_t(i)].ColumnFZero
                    << " raw " << expected[size_t(i)].ColumnRawFZero;
            TRACKINGSELECTION settings;
            blocks.GetAnalysisParams(settings);
            // The workers use copies of the analysis, so what they did last must not decide the
            // state left in the sound buffer. Later code reads its settings, candidates and frame
            // size and should find the same ones for any number of threads.
            EXPECT_EQ(std::memcmp(&settings, &settingsInOrder, sizeof settings), 0) << what << " threads " << threads;
            EXPECT_EQ(blocks.ExportedCandidates, inOrder.ExportedCandidates) << what << " threads " << threads;
            EXPECT_EQ(blocks.m_nFrameSize, inOrder.m_nFrameSize) << what;
        }
    }
}
