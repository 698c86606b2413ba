/*
 * Checks where screen marks are placed on a synthetic signal, and what is then done with them. The
 * signal goes through a source and a parameter record into a by-pixel or by-time-step run, which
 * fills curves and edits a mark list; the buffer's own entry is held back by a lock. Later tests
 * build marks by hand, turn consecutive ones into layer segments, move existing segments onto
 * them, or step a selection along them. Message recording is state shared between tests: those
 * that expect a question start it, clear it, queue the answer before the call and stop it at the
 * end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/screen_segments.h"
#include "app/audio_buffer.h"
#include "platform/message_box.h"
#include "seg_fixtures.h"

namespace {

// Marks count samples, so seconds times this rate gives a position: the level step at 0.4 s is
// sample 6400.
constexpr int kRate = 16000;

// The view points into the vector's own storage, so the samples must outlive the run. The tests
// therefore keep them in a local variable and do not pass a temporary.
SegmentationSource Source(const std::vector<int16_t>& s)
{
    return {segtest::View16(s), kRate, 2, 8};
}

// With the default settings, 300 to 8000 Hz is cut into channels 500 Hz wide. Tests that change a
// setting call MakeBandPassParams themselves with the same first argument, so their results stay
// comparable.
BANDPASSPARAMS DefaultParams()
{
    return MakeBandPassParams({256, 300, 8000}, SegmentationSettings{}, 0);
}

// Loud and soft stretches of a harmonic complex (0.4 s each, the soft ones 30 dB down) over weak
// noise: the level steps are the events of every channel.
std::vector<int16_t> Steps(double fo = 150.0)
{
    // Both signals last 2 s at the same rate; the loop below takes its length from the tone and
    // indexes the noise with it, so the noise must not be shorter.
    const std::vector<int16_t> tone = testkit::HarmonicComplex(fo, 2.0, kRate);
    const std::vector<int16_t> noise = testkit::Noise(2.0, kRate, 20.0);
    std::vector<int16_t> s(tone.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Stretches are numbered from 0 and the odd ones are soft: sample 7000 gives 7000 / 6400 =
        // 1.09, cut to 1, so it is soft, while sample 13000 gives 2 and is loud. The level
        // therefore changes at 0.4, 0.8, 1.2 and 1.6 s.
        const bool soft = (int(i / (0.4 * kRate)) % 2) == 1;
        // The noise is added after the scaling, so it keeps its level in the soft stretches. The
        // cast does not clamp, so the sum has to fit 16 bits.
        s[i] = int16_t(tone[i] * (soft ? 0.03 : 1.0) + noise[i]);
    }
    return s;
}

// Expects one mark near each level step (0.4, 0.8, 1.2, 1.6 s) and no other.
void ExpectMarksAtSteps(const std::vector<SEGMENTATION>& marks, double toleranceS, const std::string& what)
{
    const double steps[] = {0.4, 0.8, 1.2, 1.6};
    // A failed ASSERT leaves only this helper, not the test that called it; here it keeps the loop
    // from indexing past a shorter list.
    ASSERT_EQ(marks.size(), 4u) << what;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(marks[i].position / double(kRate), steps[i], toleranceS) << what << " mark " << i;
        // The mark's own position is put into the expected value, so this line checks just the
        // other five fields, which must hold the values of a newly made mark.
        EXPECT_EQ(marks[i], (SEGMENTATION{marks[i].position, 0, 0, -1, -1, 0})) << what;
    }
}

} // namespace

// The column count sets the distance between curve points: 32000 samples over 400 columns is 80
// samples or 5 ms, over 2000 columns 1 ms. The same 12 ms tolerance holds for all three, so the
// marks must not drift with the width of the screen.
TEST(ScreenSegments, MarksAtTheLevelStepsByPixel)
{
    const std::vector<int16_t> s = Steps();
    for (int columns : {400, 1000, 2000}) {
        ScreenSegmentCurves curves;
        std::vector<SEGMENTATION> marks;
        ASSERT_EQ(SegmentByPixel(Source(s), 0, uint32_t(s.size()), columns, DefaultParams(), curves, marks),
                  SegmentationResult::Marked);
        ExpectMarksAtSteps(marks, 0.012, std::to_string(columns) + " columns");
        // One point more than there are columns, because both ends of the range get a point.
        ASSERT_EQ(curves.sum.size(), size_t(columns + 1));
        EXPECT_EQ(curves.channels[0].size(), size_t(columns + 1));
    }
}

// The tolerance stays at 12 ms for both settings, so the coarser one is not allowed to place its
// marks less exactly.
TEST(ScreenSegments, MarksAtTheLevelStepsByTimeStep)
{
    const std::vector<int16_t> s = Steps();
    for (int ms : {10, 25}) {
        ScreenSegmentCurves curves;
        std::vector<SEGMENTATION> marks;
        ASSERT_EQ(SegmentByTimeStep(Source(s), 0, uint32_t(s.size()), ms, 22, DefaultParams(), curves, marks),
                  SegmentationResult::Marked);
        ExpectMarksAtSteps(marks, 0.012, std::to_string(ms) + " ms");
    }
}

// A run replaces the marks inside [a, b] (ends included), whatever they were, and keeps the others;
// a run that finds nothing to mark leaves every mark.
TEST(ScreenSegments, RunReplacesOnlyTheMarksOfItsRange)
{
    const std::vector<int16_t> s = Steps();
    const uint32_t a = kRate / 5, b = kRate; // 0.2 .. 1.0 s
    // Two of the marks lie exactly on a and b and carry other field values, which tests that the
    // ends belong to the range and that the kind of mark does not matter.
    const std::vector<SEGMENTATION> before = {{kRate / 10, 0, 0, -1, -1, 0},
                                              {int32_t(a), 1, 0, 2, 5, 5},
                                              {kRate / 2, 0, 0, -1, -1, 0},
                                              {int32_t(b), 0, 1, 2, 5, 5},
                                              {kRate * 3 / 2, 0, 0, -1, -1, 0}};
    std::vector<SEGMENTATION> marks = before;
    ScreenSegmentCurves curves;
    ASSERT_EQ(SegmentByPixel(Source(s), a, b, 800, DefaultParams(), curves, marks),
              SegmentationResult::Marked);
    // Of the five marks, those at 0.2, 0.5 and 1.0 s go and the level steps at 0.4 and 0.8 s come
    // in, which leaves four, in order of position.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0], before[0]);
    EXPECT_NEAR(marks[1].position / double(kRate), 0.4, 0.012);
    EXPECT_NEAR(marks[2].position / double(kRate), 0.8, 0.012);
    EXPECT_EQ(marks[3], before[4]);

    // Silence offers no extrema to mark. The old marks in the range must survive this, so a run
    // may drop them only once it has something to put in their place.
    const std::vector<int16_t> silence = testkit::Silence(2.0, kRate);
    marks = before;
    EXPECT_EQ(SegmentByPixel(Source(silence), a, b, 800, DefaultParams(), curves, marks),
              SegmentationResult::NoExtrema);
    EXPECT_EQ(marks, before);
}

// The spacing is the bandwidth less the overlap: 500 Hz at 50 % gives 250. Without overlap the
// count is the whole channels that fit: 7700 / 500 = 15.4 gives 15, and 4700 / 1000 gives 4. A
// zero bandwidth, a full overlap or a minimum above the maximum gives no channels; in the last
// case the spacing is still reported.
TEST(ScreenSegments, ChannelLayout)
{
    const struct {
        int bandwidth, overlap, minFreq, maxFreq;
        int count, spacing;
    } cases[] = {
        {500, 0, 300, 8000, 15, 500}, {500, 50, 300, 8000, 24, 250}, {1000, 0, 300, 5000, 4, 1000},
        {0, 0, 300, 8000, 0, 0},      {500, 100, 300, 8000, 0, 0},   {500, 0, 5000, 300, 0, 500},
    };
    for (const auto& c : cases) {
        SegmentationSettings settings;
        settings.ChannelBandWidth = c.bandwidth;
        settings.PercentOverlap = c.overlap;
        const BANDPASSPARAMS p = MakeBandPassParams({256, c.minFreq, c.maxFreq}, settings, 0);
        // No case expects -1, so a call that left the spacing unwritten would fail the check.
        int spacing = -1;
        EXPECT_EQ(SegmentationChannelCount(p, &spacing), c.count) << c.bandwidth << " " << c.overlap;
        EXPECT_EQ(spacing, c.spacing);
    }
    // Settings without channels compute nothing.
    SegmentationSettings none;
    none.ChannelBandWidth = 0;
    const std::vector<int16_t> s = Steps();
    std::vector<SEGMENTATION> marks = {{100, 0, 0, -1, -1, 0}};
    ScreenSegmentCurves curves;
    EXPECT_EQ(SegmentByPixel(Source(s), 0, uint32_t(s.size()), 400,
                             MakeBandPassParams({256, 300, 8000}, none, 0), curves, marks),
              SegmentationResult::NothingComputed);
    EXPECT_EQ(marks.size(), 1u);
}

// Channels centred at 1000 Hz or above are lifted by centre x enhancement / 1000 dB (the curve holds
// 90 - level, so it drops by that much); channels below are not.
TEST(ScreenSegments, EnhancementLiftsTheUpperChannels)
{
    const std::vector<int16_t> s = Steps();
    SegmentationSettings plain;
    plain.IntensitySmoothing = 0; // no normalising smoothing: the curves hold the raw channel values
    SegmentationSettings lifted = plain;
    lifted.Enhancement = 10;
    ScreenSegmentCurves a, b;
    std::vector<SEGMENTATION> marks;
    SegmentByPixel(Source(s), 0, uint32_t(s.size()), 400, MakeBandPassParams({256, 300, 8000}, plain, 0), a,
                   marks);
    SegmentByPixel(Source(s), 0, uint32_t(s.size()), 400, MakeBandPassParams({256, 300, 8000}, lifted, 0), b,
                   marks);
    for (int c = 0; c < 15; ++c) {
        // Channel c starts at 300 + 500c Hz, so its centre is 550 + 500c. Channel 0 (550 Hz) gets
        // no lift, channel 1 (1050 Hz) gets 1050 x 10 / 1000 = 10 dB after integer division, and
        // channel 14 (7550 Hz) gets 75.
        const int centre = (2 * (300 + c * 500) + 500) / 2;
        const int boost = centre > 999 ? centre * 10 / 1000 : 0;
        // Point 50 of 400 columns is sample 4000, at 0.25 s, well inside the first loud stretch
        // and away from a level step.
        EXPECT_NEAR(a.channels[c][50] - b.channels[c][50], boost, 1e-9) << c;
    }
}

// The time-step variant refuses a range too short for its step with a message and changes nothing.
TEST(ScreenSegments, TimeStepRangeTooShort)
{
    // Nothing between start and stop uses ASSERT, since an early return would leave recording
    // switched on for the tests that follow.
    qv::MessageLog::StartRecording();
    qv::MessageLog::Clear();
    const std::vector<int16_t> s = Steps();
    std::vector<SEGMENTATION> marks = {{100, 0, 0, -1, -1, 0}};
    ScreenSegmentCurves curves;
    EXPECT_EQ(SegmentByTimeStep(Source(s), 0, kRate, 100, 22, DefaultParams(), curves, marks),
              SegmentationResult::TooShort);
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{"The duration of the analysis window is too short!"});
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_EQ(SegmentByTimeStep(Source(s), 0, kRate, 4, 22, DefaultParams(), curves, marks),
              SegmentationResult::NothingComputed); // a step of 0 samples
    qv::MessageLog::StopRecording();
}

// The sound buffer's entry: while locked nothing runs; the Segmentation command runs once and locks
// again; the layers are left alone (the transfer is a command of its own).
TEST(ScreenSegments, LockAndCommandOnTheBuffer)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, Steps(), kRate);
    buffer.BandPassNbPoint = 256;
    TABLEITEM own;
    own.text = "mine";
    own.start = "0.100";
    own.end = "0.300";
    buffer.LayerTables[0].Add(own);
    // A full copy taken before the runs, so that the comparison below also covers the user's
    // segment in layer 0.
    const CLayerBank layers = buffer.LayerTables;

    // The rest depends on a new buffer being locked; otherwise the first call would run and the
    // command would prove nothing.
    ASSERT_EQ(buffer.m_segmentation.settings.Lock, 1);
    EXPECT_EQ(ComputeBandPassIntensity(buffer, 0, 2 * kRate, 1000, 0), SegmentationResult::NothingComputed);
    EXPECT_TRUE(buffer.SegmentationMarks.empty());
    EXPECT_EQ(RunSegmentationCommand(buffer, 0, 2 * kRate, 1000, 0), SegmentationResult::Marked);
    EXPECT_EQ(buffer.m_segmentation.settings.Lock, 1);
    ExpectMarksAtSteps(buffer.SegmentationMarks, 0.012, "buffer");
    EXPECT_EQ(buffer.LayerTables, layers);
    EXPECT_EQ(buffer.m_segmentation.params.ChannelBandWidth, 500);
    EXPECT_EQ(buffer.m_segmentation.params.NormalizeGaussRadius,
              buffer.m_segmentation.params.IntensitySmoothing);
}

namespace {
// Builds marks with the field values that ExpectMarksAtSteps demands of a run's own marks. The
// positions keep the order given; nothing is sorted here.
std::vector<SEGMENTATION> FreeMarks(const std::vector<int32_t>& positions)
{
    std::vector<SEGMENTATION> marks;
    for (int32_t p : positions)
        marks.push_back({p, 0, 0, -1, -1, 0});
    return marks;
}

// Times are text in seconds, as the layer table holds them. Rank, layer and duration are left at
// their defaults.
TABLEITEM Segment(const char* start, const char* end, const char* text = "user")
{
    TABLEITEM item;
    item.text = text;
    item.start = start;
    item.end = end;
    return item;
}

// Times are compared as text, so the number of decimals counts: "0.5" would not match "0.500".
std::vector<std::pair<QString, QString>> Times(const CLayerTable& table)
{
    std::vector<std::pair<QString, QString>> out;
    for (const TABLEITEM& item : table)
        out.emplace_back(item.start, item.end);
    return out;
}
} // namespace

// The transfer writes one segment per pair of consecutive marks; the user's own segments in the
// layer are replaced only when the user says so.
TEST(ScreenSegmentTransfer, AsksBeforeReplacingTheUsersSegments)
{
    // The marks are out of order, yet the segments are expected in order of time, so the transfer
    // must not rely on its caller to sort them.
    const std::vector<SEGMENTATION> marks = FreeMarks({16000, 8000, 24000}); // 0.5, 1.0, 1.5 s
    const std::vector<std::pair<QString, QString>> transferred = {{"0.500", "1.000"}, {"1.000", "1.500"}};
    qv::MessageLog::StartRecording();
    {
        qv::MessageLog::Clear();
        CLayerTable empty;
        EXPECT_EQ(TransferAllScreenSegments(marks, empty, 4, "L5", 16000, "M"), TransferResult::Transferred);
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
        EXPECT_EQ(Times(empty), transferred);
        EXPECT_EQ(empty[0].text, "L5");
        EXPECT_EQ(empty[0].layer, 4);
        // Ranks count from 1, while the layer field holds the index from 0. The question to the
        // user shows the layer as index plus one, hence 5 for layer 4.
        EXPECT_EQ(empty[1].rank, 2);
        EXPECT_EQ(empty[0].duration, "0.500");
        EXPECT_TRUE(empty[0].tag.isEmpty());
    }
    for (int answer : {qv::IDNO, qv::IDYES}) {
        qv::MessageLog::Clear();
        CLayerTable table;
        // This segment ends before the first mark at 0.5 s, and is still replaced after a yes: the
        // transfer of all marks takes over the whole layer, unlike the transfer in a range.
        table.Add(Segment("0.100", "0.200"));
        const CLayerTable before = table;
        qv::MessageLog::QueueAnswer(answer);
        const TransferResult result = TransferAllScreenSegments(marks, table, 4, "L5", 16000, "M");
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{kMsgReplaceLayerSegments.arg(5)});
        if (answer == qv::IDNO) {
            EXPECT_EQ(result, TransferResult::Declined);
            EXPECT_EQ(table, before);
        } else {
            EXPECT_EQ(result, TransferResult::Transferred);
            EXPECT_EQ(Times(table), transferred);
        }
    }
    // Fewer than two marks: nothing to write, the layer is not emptied.
    CLayerTable kept;
    kept.Add(Segment("0.100", "0.200"));
    EXPECT_EQ(TransferAllScreenSegments(FreeMarks({8000}), kept, 0, "L1", 16000, "M"),
              TransferResult::NothingToDo);
    EXPECT_EQ(kept.GetSize(), 1);
    qv::MessageLog::StopRecording();
}

// In the shown range only the marks inside count, and only the layer's segments that start or end
// inside it would be replaced; the question comes only when there are such segments.
TEST(ScreenSegmentTransfer, InRangeReplacesOnlyThatRange)
{
    // Only the marks at 1.0 and 1.5 s lie inside 0.75 to 2 s, so a single segment is written. It
    // replaces the one from 1.1 to 1.3 s, and the two outside the range stay.
    const std::vector<SEGMENTATION> marks = FreeMarks({4000, 16000, 24000, 40000}); // .25 1 1.5 2.5 s
    qv::MessageLog::StartRecording();
    for (int answer : {qv::IDNO, qv::IDYES}) {
        qv::MessageLog::Clear();
        CLayerTable table;
        table.Add(Segment("0.000", "0.200"));
        table.Add(Segment("1.100", "1.300"));
        table.Add(Segment("3.000", "3.500"));
        const CLayerTable before = table;
        qv::MessageLog::QueueAnswer(answer);
        const TransferResult result =
            TransferScreenSegmentsInRange(marks, table, 1, "L2", 16000, "M", 12000, 32000); // .75 .. 2 s
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
        if (answer == qv::IDNO) {
            EXPECT_EQ(result, TransferResult::Declined);
            EXPECT_EQ(table, before);
        } else {
            EXPECT_EQ(result, TransferResult::Transferred);
            const std::vector<std::pair<QString, QString>> expected = {
                {"0.000", "0.200"}, {"1.000", "1.500"}, {"3.000", "3.500"}};
            EXPECT_EQ(Times(table), expected);
        }
    }
    qv::MessageLog::Clear();
    // The only segment starts after the range, so no question is asked and the new segment joins
    // it, which makes two.
    CLayerTable outside;
    outside.Add(Segment("3.000", "3.500"));
    EXPECT_EQ(TransferScreenSegmentsInRange(marks, outside, 1, "L2", 16000, "M", 12000, 32000),
              TransferResult::Transferred);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(outside.GetSize(), 2);
    qv::MessageLog::StopRecording();
}

// "Adjust to ->": the layer's segments of the shown range take the screen segments one by one and
// keep their labels; the segments outside stay; with a different number nothing moves.
TEST(ScreenSegmentTransfer, AdjustMovesTheLayerSegmentsOntoTheMarks)
{
    const std::vector<SEGMENTATION> marks = FreeMarks({4000, 16000, 24000, 40000}); // .25 1 1.5 2.5 s
    CLayerTable table;
    table.Add(Segment("3.000", "3.500"));
    table.Add(Segment("1.100", "1.600"));
    table.Add(Segment("0.300", "1.050"));
    table.Add(Segment("1.700", "2.400"));
    // The labels are set by insertion index, so this must come before the sort, which changes the
    // indexes. Afterwards a, b and c follow in order of time.
    table[1].text = "b";
    table[2].text = "a";
    table[3].text = "c";
    table.SortAndRenumber(2);
    ASSERT_TRUE(AdjustLayerToScreenSegments(marks, table, 2, 16000, 0, 44000)); // 0 .. 2.75 s
    const std::vector<std::pair<QString, QString>> expected = {
        {"0.250", "1.000"}, {"1.000", "1.500"}, {"1.500", "2.500"}, {"3.000", "3.500"}};
    EXPECT_EQ(Times(table), expected);
    EXPECT_EQ(table[0].text, "a");
    EXPECT_EQ(table[1].text, "b");
    EXPECT_EQ(table[2].text, "c");
    // The duration is worked out again from the new times, 2.5 - 1.5 s.
    EXPECT_EQ(table[2].duration, "1.000");

    struct Case {
        std::vector<int32_t> marks;
        uint32_t begin, end;
    };
    const Case refused[] = {
        {{4000, 16000, 24000}, 0, 44000},          // two screen segments, three layer segments
        {{4000}, 0, 44000},                        // no screen segment
        {{4000, 16000, 24000, 40000, 44000}, 0, 44000}, // four screen segments, three layer segments
    };
    // A refusal must leave the whole table as it was, with no segment moved before the counts are
    // found to differ.
    for (const Case& c : refused) {
        CLayerTable kept;
        kept.Add(Segment("0.300", "1.050"));
        kept.Add(Segment("1.100", "1.600"));
        kept.Add(Segment("1.700", "2.400"));
        const CLayerTable before = kept;
        EXPECT_FALSE(AdjustLayerToScreenSegments(FreeMarks(c.marks), kept, 0, 16000, c.begin, c.end))
            << c.marks.size() << " " << c.end;
        EXPECT_EQ(kept, before);
    }
}

// The search returns the lowest empty index, so a gap between filled layers is found first; -1
// means that no layer is empty.
TEST(ScreenSegmentTransfer, FirstEmptyLayer)
{
    CLayerBank layers;
    EXPECT_EQ(FirstEmptyLayer(layers), 0);
    for (int i : {0, 2})
        layers[i].Add(Segment("0.000", "1.000"));
    EXPECT_EQ(FirstEmptyLayer(layers), 1);
    layers[1].Add(Segment("0.000", "1.000"));
    EXPECT_EQ(FirstEmptyLayer(layers), 3);
    for (int i = 0; i < CLayerBank::size(); ++i)
        if (layers[i].IsEmpty())
            layers[i].Add(Segment("0.000", "1.000"));
    EXPECT_EQ(FirstEmptyLayer(layers), -1);
}

// The arrow keys move the selection from mark to mark; marks outside the shown range do not count.
TEST(ScreenSegmentKeys, SelectionMoves)
{
    const std::vector<SEGMENTATION> marks = FreeMarks({100, 200, 300, 400, 900});
    const uint32_t shownBegin = 50, shownEnd = 500; // 900 is not shown
    using Move = MarkSelection (*)(const std::vector<SEGMENTATION>&, uint32_t, uint32_t, MarkSelection);
    // Lambdas without captures convert to the plain function pointer, which lets the calls with a
    // fixed last argument share one table with the functions that take four.
    const Move up = [](const auto& m, uint32_t b, uint32_t e, MarkSelection s) {
        return GrowSelectionToScreenSegment(m, b, e, s, false);
    };
    const Move ctrlUp = [](const auto& m, uint32_t b, uint32_t e, MarkSelection s) {
        return GrowSelectionToScreenSegment(m, b, e, s, true);
    };
    const Move down = [](const auto& m, uint32_t b, uint32_t e, MarkSelection s) {
        return ShrinkSelectionToScreenSegment(m, b, e, s, false);
    };
    const Move ctrlDown = [](const auto& m, uint32_t b, uint32_t e, MarkSelection s) {
        return ShrinkSelectionToScreenSegment(m, b, e, s, true);
    };
    // The first field of a selection tells whether there is one. Without one, up takes the first
    // shown segment, 100 to 200. Otherwise up moves the end to the next mark and ctrl up moves the
    // start to the one before. At mark 400 growing stops, since 900 is not shown, and moving right
    // leaves an empty selection there.
    const struct {
        const char* name;
        Move move;
        MarkSelection from;
        uint32_t begin, end;
    } cases[] = {
        {"up, none", up, {false, 0, 0}, 100, 200},
        {"up", up, {true, 100, 200}, 100, 300},
        {"up at the last shown", up, {true, 300, 400}, 300, 400},
        {"ctrl up", ctrlUp, {true, 200, 300}, 100, 300},
        {"down", down, {true, 100, 300}, 100, 200},
        {"ctrl down", ctrlDown, {true, 100, 300}, 300, 300},
        {"right", SelectNextScreenSegment, {true, 100, 200}, 200, 300},
        {"right at the end", SelectNextScreenSegment, {true, 300, 400}, 400, 400},
        {"left", SelectPreviousScreenSegment, {true, 200, 300}, 100, 200},
    };
    for (const auto& c : cases) {
        const MarkSelection s = c.move(marks, shownBegin, shownEnd, c.from);
        EXPECT_EQ(s.begin, c.begin) << c.name;
        EXPECT_EQ(s.end, c.end) << c.name;
    }
    // The two deletions treat their ends differently: inside a selection from 100 to 300 only 200
    // goes and the marks on the ends stay, while a range from 300 to 400 takes both its ends. The
    // second call works on what the first has left.
    std::vector<SEGMENTATION> m = marks;
    DeleteMarksInsideSelection(m, 100, 300);
    EXPECT_EQ(m, FreeMarks({100, 300, 400, 900}));
    DeleteMarksInRange(m, 300, 400);
    EXPECT_EQ(m, FreeMarks({100, 900}));
}
