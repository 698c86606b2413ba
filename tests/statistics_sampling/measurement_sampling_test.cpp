// Measurement sampling on a real analysis: a 200 Hz pulse train through formant filters between two
// stretches of silence, with highlights, a layer, marks and a selection laid over it. Every mode and
// scope gives the rows its points and scope tests call for, and the voiced rows read 200 Hz.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "statistics/measurement_sampling.h"
#include "statistics/sample_text_file.h"
#include "statistics/sample_workbook.h"
#include "statistics/sample_workbook_call.h"
#include "statistics/sampling_batch.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;

// Cuts to a whole sample instead of rounding: At(0.65) is 14332, from 14332.5. Scene and the
// expectations both use it, so they agree on the same sample. The time must not be negative, as
// the result is unsigned.
uint32_t At(double seconds)
{
    return uint32_t(seconds * kRate);
}

// 0.5 s silence, 1.0 s of a 200 Hz vowel, 0.5 s silence.
class SamplingScene : public ::testing::Test {
protected:
    // Builds the sound once for the whole suite, since synthesis and analysis setup need not be
    // repeated; the tests then lay their own views over this one buffer.
    static void SetUpTestSuite()
    {
        s_buffer = new CAudioBuffer;
        std::vector<int16_t> sound = testkit::Silence(0.5, kRate);
        const auto vowel = testkit::Vowel(200.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, kRate);
        sound.insert(sound.end(), vowel.begin(), vowel.end());
        const auto tail = testkit::Silence(0.5, kRate);
        sound.insert(sound.end(), tail.begin(), tail.end());
        testkit::FillBuffer(*s_buffer, sound, kRate);
        s_buffer->ResetFrameEngineForRate(kRate);
    }
    static void TearDownTestSuite()
    {
        delete s_buffer;
        s_buffer = nullptr;
    }
    // Gives a complete input for the scope asked for, and the tests change single fields of the
    // copy they get. Marks, highlights, layer and selection are present in every scope, so a
    // sampler that looks at the wrong one gives a wrong row count.
    SamplingInput Scene(int scope) const
    {
        SamplingInput in;
        in.rate = kRate;
        in.frames = 2 * kRate;
        in.scope = scope;
        // 20 ms at 22050 Hz is 441 samples, a whole number, so the steps do not drift against the
        // times below.
        in.msSampling = 20;
        in.selectionBegin = At(0.65);
        in.selectionEnd = At(1.25);
        in.frameLength = s_buffer->m_nFrameSize;
        // The first and last marks lie in the silence; the four between fall inside the selection.
        // 0.9 and 1.0 s sit exactly on highlight edges.
        in.marks = {At(0.2), At(0.7), At(0.9), At(1.0), At(1.2), At(1.8)};
        in.highlights = {{QStringLiteral("A"), int32_t(At(0.6)), int32_t(At(0.9))},
                         {QStringLiteral("B"), int32_t(At(1.0)), int32_t(At(1.3))}};
        // The two items share the edge at 0.75 s, sample 16537. Steps 37 and 38 lie at 16317 and
        // 16758, so no time step falls on it and none is counted twice.
        in.layerItems = {{QStringLiteral("x"), int32_t(At(0.55)), int32_t(At(0.75))},
                         {QStringLiteral("y"), int32_t(At(0.75)), int32_t(At(1.41))}};
        return in;
    }
    static CAudioBuffer* s_buffer;
};
CAudioBuffer* SamplingScene::s_buffer = nullptr;

// Picks the sampler for a mode; whatever is neither markers nor time goes to SampleInScope.
SamplingOutcome RunMode(int mode, ISamplingView& view, const SamplingInput& in)
{
    switch (mode) {
    case MODE_MARKERS:
        return SampleAtMarkers(view, in);
    case MODE_TIME:
        return SampleByTime(view, in);
    default:
        return SampleInScope(view, in);
    }
}

TEST_F(SamplingScene, EachModeAndScopeGivesTheRowsOfItsPoints)
{
    // A time step k has rank k - 1: the selection starts at sample 14332, the first step inside is
    // k = 33 at 14553, and its rank is 32. With markers the rank is the mark's index, so the
    // selection starts at 1, the mark at 0.7 s. Item edges belong to both sides: steps 30, 45, 50
    // and 65 count as highlighted (16 + 16 = 32) and as not highlighted (30 + 6 + 35 = 71).
    struct Case {
        int mode;
        int scope;
        size_t rows;
        const char* firstType;
        int firstRank;
    };
    // Time steps are 441 samples (20 ms): step k lies at 441 k, k from 1.
    const Case cases[] = {
        {MODE_TIME, SCOPE_BUFFER, 99, "Buffer", 0},              // k = 1 .. 99, before the last frame
        {MODE_TIME, SCOPE_BLOCK, 30, "Block", 32},               // k = 33 .. 62 inside 0.65 .. 1.25 s
        {MODE_TIME, SCOPE_SCREEN, 50, "Screen", 25},             // k = 26 .. 75 on the screen 0.5 .. 1.5 s
        {MODE_TIME, SCOPE_HIGHLIGHTS, 32, "A", 0},               // k = 30 .. 45 in A, 50 .. 65 in B
        {MODE_TIME, SCOPE_NOT_HIGHLIGHTED, 71, "NotHighlighted", 0}, // 1 .. 30, 45 .. 50, 65 .. 99
        {MODE_TIME, SCOPE_LAYER, 43, "x", 0},                    // 28 .. 37 in x, 38 .. 70 in y
        {MODE_MARKERS, SCOPE_BUFFER, 6, "Buffer", 0},
        {MODE_MARKERS, SCOPE_BLOCK, 4, "Block", 1},
        {MODE_MARKERS, SCOPE_SCREEN, 4, "Screen", 1},
        {MODE_MARKERS, SCOPE_HIGHLIGHTS, 4, "A", 0},            // 0.9 s is A's end, 1.0 s B's start
        {MODE_MARKERS, SCOPE_NOT_HIGHLIGHTED, 4, "NotHighlighted", 0},
        {MODE_MARKERS, SCOPE_LAYER, 4, "x", 0},
        {MODE_IN_SCOPE, SCOPE_HIGHLIGHTS, 4, "A", 0},            // each item's start and end
        {MODE_IN_SCOPE, SCOPE_BLOCK, 2, "Block", 0},
        {MODE_IN_SCOPE, SCOPE_LAYER, 4, "x", 0},
        {MODE_IN_SCOPE, SCOPE_BUFFER, 0, "", 0},                 // no items in this mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " scope " << c.scope);
        // A fresh view for each case, so the shown range and counters of one case cannot reach the
        // next.
        CBufferSamplingView view(*s_buffer, 400);
        view.ShowRange(At(0.5), kRate); // the screen the Screen scope samples
        const SamplingOutcome out = RunMode(c.mode, view, Scene(c.scope));
        // Has to stop the test on a mismatch, because front() below is undefined on an empty list.
        ASSERT_EQ(out.rows.size(), c.rows);
        EXPECT_FALSE(out.cancelled);
        EXPECT_EQ(view.FirstShown(), At(0.5)) << "the shown range comes back";
        EXPECT_EQ(view.ShownWidth(), uint32_t(kRate));
        // The case without rows ends here, after the checks on the restored range, which hold for
        // it too.
        if (c.rows == 0)
            continue;
        EXPECT_EQ(out.rows.front().type, QString::fromLatin1(c.firstType));
        EXPECT_EQ(out.rows.front().rank, c.firstRank);
        // The Fo check leaves out 0.1 s at either end of the vowel, where the analysis frame can
        // still reach into the silence. The time text is checked on all rows, voiced or not.
        for (const STATVALUE& row : out.rows) {
            // Well inside the vowel every row reads its Fo.
            if (uint32_t(row.sample) >= At(0.6) && uint32_t(row.sample) <= At(1.4)) {
                EXPECT_NEAR(row.fzero, 200, 10) << row.sample;
            }
            EXPECT_EQ(row.time, CQuavelonDocFormats::FormatSampleClockTime(uint32_t(row.sample), kRate, false));
        }
    }
}

TEST_F(SamplingScene, VoicedOnlyKeepsTheRowsOfTheVowel)
{
    CBufferSamplingView view(*s_buffer, 400);
    SamplingInput in = Scene(SCOPE_BUFFER);
    // Drops the rows whose Fo is not above zero, which the loop below confirms row by row.
    in.foPositive = true;
    const SamplingOutcome out = SampleByTime(view, in);
    // The vowel covers steps 25 .. 75; its edges may lose a step or two to the analysis frame.
    EXPECT_GE(out.rows.size(), 45u);
    // Steps 25 to 75 are 51 rows, so the bounds allow six to be lost or one to be gained at the
    // edges.
    EXPECT_LE(out.rows.size(), 52u);
    for (const STATVALUE& row : out.rows) {
        EXPECT_GT(row.fzero, 0);
        // A margin of 0.05 s outside the vowel, for frames centred in the silence that still catch
        // part of it.
        EXPECT_GE(uint32_t(row.sample), At(0.45));
        EXPECT_LE(uint32_t(row.sample), At(1.55));
    }
    // Ranks keep their step numbers: the gaps show where unvoiced steps were dropped.
    EXPECT_GT(out.rows.front().rank, 20);
}

TEST_F(SamplingScene, SemitoneScaleGivesTenthsOfASemitoneAbove100Hz)
{
    CBufferSamplingView view(*s_buffer, 400);
    SamplingInput in = Scene(SCOPE_HIGHLIGHTS);
    in.semitones = true;
    const SamplingOutcome out = SampleInScope(view, in);
    ASSERT_EQ(out.rows.size(), 4u);
    // The row holds tenths of a semitone, so 12 semitones read 120. The tolerance of 2 is a fifth
    // of a semitone, about 2.3 Hz at this pitch.
    for (const STATVALUE& row : out.rows)
        EXPECT_NEAR(row.fzero, 120, 2) << "200 Hz is an octave, 12 semitones, above 100 Hz";
}

TEST_F(SamplingScene, InScopePointsDivideTheItemEvenlyAndOnePointDoesNotDivideByZero)
{
    struct Case {
        int n;
        std::vector<uint32_t> points;
    } cases[] = {{0, {}}, {1, {1000}}, {2, {1000, 1600}}, {3, {1000, 1300, 1600}}, {4, {1000, 1200, 1400, 1600}}};
    // The second argument is a length, not an end, so the last point is 1000 + 600. The spacing is
    // the length divided by n - 1: 300 for three points and 200 for four. One point would divide
    // by zero and gives the start alone, and none gives an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(InScopePoints(1000, 600, c.n), c.points) << c.n;

    CBufferSamplingView view(*s_buffer, 400);
    SamplingInput in = Scene(SCOPE_HIGHLIGHTS);
    // One point per highlight gives two rows, each at the start of its item.
    in.nbSamples = 1;
    const SamplingOutcome out = SampleInScope(view, in);
    ASSERT_EQ(out.rows.size(), 2u);
    EXPECT_EQ(uint32_t(out.rows[0].sample), At(0.6));
    // The duration is that of the whole highlight and is in samples here, 19845 - 13230 = 6615,
    // even though a single point was taken.
    EXPECT_EQ(out.rows[0].duration, int32_t(At(0.9) - At(0.6)));
}

TEST_F(SamplingScene, EscapeKeepsTheRowsMadeSoFarAndRestoresTheShownRange)
{
    // 400 columns hold the whole sound; 40 columns make the sampler move the range on first.
    CBufferSamplingView wide(*s_buffer, 400), narrow(*s_buffer, 40);
    // The view reports Escape after this many polls. The sampler polls once per step, so the
    // number is also the count of rows expected.
    wide.m_cancelAfterPolls = 10;
    // At one column per 20 ms step, 40 columns hold 40 steps, so 60 polls bring Escape after the
    // range has moved on.
    narrow.m_cancelAfterPolls = 60;
    for (CBufferSamplingView* v : {&wide, &narrow}) {
        // A start and width that differ from what the sampler needs, so that a range not put back
        // would show in the checks below.
        v->ShowRange(At(0.25), kRate / 2);
        const SamplingOutcome out = SampleByTime(*v, Scene(SCOPE_BUFFER));
        EXPECT_TRUE(out.cancelled);
        EXPECT_EQ(out.rows.size(), size_t(v->m_cancelAfterPolls)) << "one row per step sampled before Escape";
        EXPECT_EQ(v->ShownCount(), out.rows.size());
        EXPECT_EQ(v->FirstShown(), At(0.25));
        EXPECT_EQ(v->ShownWidth(), uint32_t(kRate / 2));
    }
    // The ShowRange call above is already counted as one. More than three therefore means that the
    // sampler moved the range at least three times itself, putting it back included.
    EXPECT_GT(narrow.m_nRangesShown, 3);
}

TEST_F(SamplingScene, LayerScopeOnALayerNotShownIsRefusedBeforeAnyPoint)
{
    // Both modes have to refuse, with the same message, so the check cannot sit in just one of the
    // samplers.
    for (int mode : {MODE_MARKERS, MODE_TIME}) {
        CBufferSamplingView view(*s_buffer, 400);
        view.ShowRange(At(0.5), kRate);
        SamplingInput in = Scene(SCOPE_LAYER);
        in.layerShown = false;
        const SamplingOutcome out = RunMode(mode, view, in);
        EXPECT_TRUE(out.rows.empty()) << mode;
        EXPECT_EQ(out.refusal, LayerNotShownMessage()) << mode;
        // The single range counted is the one this test set two steps earlier.
        EXPECT_EQ(view.m_nRangesShown, 1) << "the panes were not moved";
    }
}

TEST_F(SamplingScene, HighlightEndsGiveOneRowOfDifferencesPerHighlight)
{
    CBufferSamplingView view(*s_buffer, 400);
    SamplingInput in = Scene(SCOPE_HIGHLIGHTS);
    // A highlight longer than a second still has both its ends on screen.
    in.highlights.push_back({QStringLiteral("long"), int32_t(At(0.55)), int32_t(At(1.45))});
    const SamplingOutcome out = SampleHighlightEnds(view, in);
    ASSERT_EQ(out.rows.size(), 3u);
    EXPECT_EQ(out.rows[0].type, QStringLiteral("A"));
    // Durations are in milliseconds here, 0.9 - 0.6 s = 300, unlike the sample counts that
    // SampleInScope gives.
    EXPECT_EQ(out.rows[0].duration, 300);
    EXPECT_EQ(out.rows[0].durationText, QStringLiteral("0.300"));
    // The row's position is the middle of the highlight, in whole samples: (12127 + 31972) / 2 =
    // 22049.
    EXPECT_EQ(uint32_t(out.rows[2].sample), (At(0.55) + At(1.45)) / 2);
    // The Fo field holds the difference between the two ends in these rows, so a steady tone reads
    // about 0 and not 200.
    for (const STATVALUE& row : out.rows)
        EXPECT_NEAR(row.fzero, 0, 10) << "a steady 200 Hz has no Fo change between the ends";
}

TEST(SamplingArithmetic, ScreenSpanIsFormedIn64Bits)
{
    // The span is width * rate * ms / 1000, for example 400 * 22050 * 20 / 1000 = 176400. The
    // second row's product of 4.41e9 no longer fits in 32 unsigned bits although its result does.
    // A rate of 0 must give "0.000 s" and not divide by it.
    struct Case {
        int width;
        uint32_t rate;
        int ms;
        uint32_t samples;
        const char* text;
    } cases[] = {
        {400, 22050, 20, 176400, "8.000 s"},
        {100, 44100, 1000, 4410000, "100.000 s"},  // 4.41e9 before the division
        {1920, 96000, 1000, 184320000, "1920.000 s"},
        {0, 22050, 20, 0, "0.000 s"},
        {400, 0, 20, 0, "0.000 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SamplingScreenSamples(c.width, c.rate, c.ms), c.samples) << c.width << " " << c.rate;
        EXPECT_EQ(SamplingScreenText(c.samples, c.rate), QString::fromLatin1(c.text));
    }
}

// Handed to ComputeItemRate as the test for a syllable: one segment that it accepts counts as one.
bool IsVowelText(const QString& text)
{
    return text == u"a";
}

TEST(SamplingArithmetic, SpeechRateLeavesPausesOutAndRefusesARangeOfPausesOnly)
{
    // At 1000 samples per second the positions below are also milliseconds.
    const uint32_t r = 1000;
    std::vector<RateSegment> segments;
    // Nine vowels of 150 ms follow one another from 0 to 1350.
    for (uint32_t k = 0; k < 9; ++k)
        segments.push_back({k * 150, k * 150 + 150, QStringLiteral("a")});
    segments.push_back({1350, 1600, QStringLiteral("k")}); // not a vowel
    segments.push_back({1600, 2000, QStringLiteral("_")}); // 0.4 s of pause
    segments.push_back({1500, 1600, QStringLiteral("_")}); // 0.1 s of pause
    double rate = 0;
    ASSERT_TRUE(ComputeItemRate(segments, 0, 2000, r, &IsVowelText, rate));
    // Nine vowels over 2.0 - 0.4 - 0.1 = 1.5 s of speech give 6.0. The 0.1 s pause lies over the
    // end of the consonant and is listed out of order, and it is still taken off.
    EXPECT_DOUBLE_EQ(rate, 6.0);
    EXPECT_EQ(SpeechRateText(rate), QStringLiteral("6.0 syl/s"));
    // The text is cut after one decimal and not rounded, as 7.46 shows.
    EXPECT_EQ(SpeechRateText(7.46), QStringLiteral("7.4 syl/s"));
    // A range that holds nothing but pause has no speaking time.
    EXPECT_FALSE(ComputeItemRate(segments, 1600, 2000, r, &IsVowelText, rate));
    // A refusal also resets the result, so the 6.0 from the earlier call does not stay behind.
    EXPECT_EQ(rate, 0.0);
    // An empty range has no time at all and is refused the same way.
    EXPECT_FALSE(ComputeItemRate(segments, 500, 500, r, &IsVowelText, rate));
}

TEST(SamplingArithmetic, GlissandoOfAContour)
{
    // An octave is 12 semitones, so 0.5 s gives 24 and 0.25 s gives 48 per second. The thresholds
    // fit a hundredth of the constant divided by the squared time and cut to a whole number: 0.16
    // / 0.0625 = 2.56 becomes 2, and 16 / 0.25 gives 64. The result is 1 when the change exceeds
    // its threshold.
    struct Case {
        double t;
        int a, b, k;
        int glissando, threshold, result;
    } cases[] = {
        {0.5, 100, 200, 16, 24, 0, 1},   // an octave in half a second: 24 st/s over a threshold of 0
        {0.25, 200, 100, 16, 48, 2, 1},  // falling counts the same
        {0.5, 100, 106, 1600, 2, 64, 0},  // one semitone under a high constant
        {0.0, 100, 200, 16, 0, 0, 0},    // no duration: no division
        {0.3, 0, 200, 16, 0, 0, 0},      // an unvoiced end
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that both outputs are written even in the rows where nothing can
        // be computed, which expect 0.
        int g = -1, th = -1;
        EXPECT_EQ(ComputeSampleGlissando(c.t, c.a, c.b, c.k, g, th), c.result) << c.t << " " << c.a << " " << c.b;
        EXPECT_EQ(g, c.glissando) << c.t;
        EXPECT_EQ(th, c.threshold) << c.t;
    }
}

TEST(SampleRows, SemitoneTextsKeepTheSignOfSmallNegativeValues)
{
    // Whole division turns -5 / 10 into 0 and would lose the sign, so "-0.5" is the telling case;
    // -25 would pass without special care.
    const std::pair<int, const char*> cases[] = {{-25, "-2.5"}, {-5, "-0.5"}, {123, "12.3"}, {0, "0.0"},
                                                 {-10, "-1.0"}, {5, "0.5"},   {-123, "-12.3"}};
    for (const auto& [tenths, text] : cases)
        EXPECT_EQ(SemitoneTenthsText(tenths), QString::fromLatin1(text)) << tenths;
    // An unvoiced 0 has no logarithm and gives 0, the same value as 100 Hz. The others follow 120
    // * log2(f / 100), so one octave down is -120.
    EXPECT_EQ(FZeroToSemitoneTenths(0), 0);
    EXPECT_EQ(FZeroToSemitoneTenths(100), 0);
    EXPECT_EQ(FZeroToSemitoneTenths(200), 120);
    EXPECT_EQ(FZeroToSemitoneTenths(50), -120);
}

// Rows shared by the text and workbook tests. The second starts as a copy of the first, so its
// channel values are the same; channels 1 and 3 are not set and are expected to print as 0.00.
std::vector<STATVALUE> TwoRows()
{
    STATVALUE a;
    a.rank = 0;
    a.time = QStringLiteral("0.020 s");
    a.type = QStringLiteral("class"); // its "s" stays
    a.sample = 441;
    a.fzero = 201;
    a.intensity = 63;
    a.channel[0] = 100;
    a.channel[2] = -50;
    STATVALUE b = a;
    b.rank = 1;
    b.time = QStringLiteral("0.040 s");
    b.type = QStringLiteral("Buffer");
    b.sample = 882;
    b.durationText = QStringLiteral("0.300 s");
    // A negative Fo stands for a difference between two ends, and it also tests the sign in
    // semitone output.
    b.fzero = -5;
    b.intensity = 0;
    return {a, b};
}

TEST(SampleTextFile, TheFileIsTheGoldenText)
{
    // A raw channel value is scaled by physical over digital span: 100 * 10 / 4000 = 0.25 V and
    // -50 * 2 / 100 = -1.00 hPa. The two channels left without a unit get empty brackets in the
    // header and print 0.00.
    SampleChannelUnits units;
    units.unit[0] = QStringLiteral("V");
    units.physicalSpan[0] = 10.0;
    units.digitalSpan[0] = 4000.0;
    units.unit[2] = QStringLiteral("hPa");
    units.physicalSpan[2] = 2.0;
    units.digitalSpan[2] = 100.0;
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 3));
    // The unit "s" is cut from the time and duration texts, but the blank before it stays, while a
    // type ending in "s" is kept whole. Lines end with a tab before the line break.
    const QString expected = QStringLiteral(
        "Quavelux  Tuesday, March 05, 2024 time 09h 07m 03s \r\n"
        "\r\n"
        "Rank\tSample\tTime[s]\tType\tDur[s]\tFo[Hz]\tI[dB]\tCh 1 [V]\tCh 2 []\tCh 3 [hPa]\tCh 4 []\t\r\n"
        "0\t441\t0.020 \tclass\t\t201\t63\t0.25\t0.00\t-1.00\t0.00\t\r\n"
        "1\t882\t0.040 \tBuffer\t0.300 \t-5\t0\t0.25\t0.00\t-1.00\t0.00\t\r\n");
    EXPECT_EQ(BuildSamplesText(TwoRows(), units, false, when), expected);

    // The header names as many columns as every row carries.
    const QStringList lines = expected.split(QStringLiteral("\r\n"));
    // Index 2 is the header, after the title and an empty line. As the last column is also
    // followed by a tab, the count of tabs equals the count of columns, 11.
    EXPECT_EQ(lines[2].count(u'\t'), lines[3].count(u'\t'));

    // In semitones the Fo column holds tenths written with one decimal.
    const QString semitones = BuildSamplesText(TwoRows(), units, true, when);
    EXPECT_TRUE(semitones.contains(QStringLiteral("\t20.1\t63\t")));
    EXPECT_TRUE(semitones.contains(QStringLiteral("\t-0.5\t0\t")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("samples.txt"));
    // An empty return means success; otherwise the text is the error to report.
    ASSERT_TRUE(WriteSamplesText(path, expected).isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the line breaks are compared byte for byte.
    EXPECT_EQ(file.readAll(), expected.toLatin1());
}

TEST(SampleTextFile, AFileThatCannotBeCreatedIsReportedAndNothingIsLeftBehind)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("ok.txt"));
    EXPECT_TRUE(CheckSampleFileWritable(good).isEmpty());
    EXPECT_FALSE(QFile::exists(good)) << "the check creates no file";
    // Three ways to fail: a folder that does not exist, an empty path, and a path that is itself a
    // folder.
    for (const QString& bad : {dir.filePath(QStringLiteral("missing/ok.txt")), QString(), dir.path()})
        EXPECT_FALSE(CheckSampleFileWritable(bad).isEmpty()) << bad.toStdString();
    EXPECT_FALSE(WriteSamplesText(dir.filePath(QStringLiteral("missing/ok.txt")), QStringLiteral("x")).isEmpty());
}

TEST(SampleWorkbook, TheTableIsWrittenAndAnExistingFileReplacedOnlyWhenTheUserAgrees)
{
    QTemporaryDir dir;
    const std::vector<STATVALUE> rows = TwoRows();
    const QString path = dir.filePath(QStringLiteral("take1.xls"));
    // Returns the path really written, whose extension becomes .xlsx whatever was asked for here,
    // and an empty string when nothing was saved.
    const QString written = WriteSampleWorkbook(rows, SampleChannelUnits{}, false, false, path);
    ASSERT_EQ(written, dir.filePath(QStringLiteral("take1.xlsx")));
    qv::CExcelDispatch excel;
    ASSERT_TRUE(excel.OpenWorkbook(written));
    const qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    EXPECT_EQ(sheet->Value(1, 6), QStringLiteral("FZero [Hz]"));
    // The first data row is sheet row 3, and its rank 0 is shown as 1. The second data row is
    // therefore row 4.
    EXPECT_EQ(sheet->Value(3, 1), QStringLiteral("1")); // ranks from 1
    EXPECT_EQ(sheet->Value(4, 4), QStringLiteral("Buffer"));
    EXPECT_EQ(sheet->Value(4, 6), QStringLiteral("-5"));

    // Answered "No": the file stays as it was.
    const QByteArray before = [&] {
        QFile f(written);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The log is shared by the whole program, so it is emptied first for the count below to cover
    // this one call.
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    std::vector<STATVALUE> other = rows;
    // One row fewer makes the new table differ from the saved one; with equal rows an unwanted
    // overwrite could go unnoticed.
    other.pop_back();
    EXPECT_TRUE(WriteSampleWorkbook(other, SampleChannelUnits{}, false, false, path).isEmpty());
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // A folder that does not exist: the failed save is reported.
    qv::MessageLog::Clear();
    EXPECT_TRUE(
        WriteSampleWorkbook(rows, SampleChannelUnits{}, false, false, dir.filePath(QStringLiteral("none/x.xls")))
            .isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    // Leaves the shared log empty for the tests that run after this one.
    qv::MessageLog::Clear();
}

TEST(SamplingBatch, TheFolderEntriesAndOutputNames)
{
    QTemporaryDir dir;
    // Empty files are enough, since just the names are looked at.
    for (const char* name : {"a.wav", "b.WAV.txt", "c.txt", "notes"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name carries the extension must not be listed as a sound file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.wav")));
    // The extension comes back in lower case and with its dot, the form that BatchEntries is given
    // next.
    EXPECT_EQ(BatchExtension(dir.filePath(QStringLiteral("a.WAV"))), QStringLiteral(".wav"));
    QStringList entries = BatchEntries(dir.path(), QStringLiteral(".wav"));
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    entries.sort();
    // The extension matches regardless of case and also inside the name, which is why "b.WAV.txt"
    // is listed while "c.txt" is not.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.WAV.txt")}));
    // The sound's extension is replaced, not added to, and the output kind decides the new one.
    // The .xls name given here is the form that WriteSampleWorkbook turns into .xlsx.
    for (const auto& [output, name] : {std::pair{OUTPUT_TEXT, "take1.txt"}, {OUTPUT_EXCEL, "take1.xls"},
                                        {OUTPUT_PRAAT, "take1.Pitch"}})
        EXPECT_EQ(BatchOutputPath(dir.path(), QStringLiteral("take1.wav"), output),
                  dir.filePath(QString::fromLatin1(name)));
}

} // namespace
