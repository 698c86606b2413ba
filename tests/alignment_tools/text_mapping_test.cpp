// Mapping a text synthesis onto the speech: pause segments placed in a transcription layer (every
// position of a pause against the segments), the units of one sound carried onto another by dynamic
// time warping at each sound's own rate, the silenced copy of a speech stretch, and the transfer of a
// rendering onto speech that pauses where the rendering does not.
#include <gtest/gtest.h>

#include <QStringList>

#include "alignment/text_mapping.h"
#include "tests/common/signal_kit.h"

namespace {

TABLEITEM Item(const QString& text, const char* start, const char* end)
{
    TABLEITEM item;
    item.text = text;
    item.start = start;
    item.end = end;
    item.channel = "M";
    return item;
}

QString Render(const CLayerTable& layer)
{
    QStringList parts;
    for (const TABLEITEM& item : layer)
        parts << QStringLiteral("%1[%2,%3]").arg(item.text, item.start, item.end);
    return parts.join(u'|');
}

// Two segments at 1000 Hz (samples are milliseconds): "one two three" 0.1-0.5 s, "four five" 0.7-1 s.
CLayerTable Transcription()
{
    CLayerTable layer;
    layer.Add(Item("one two three", "0.100", "0.500"));
    layer.Add(Item("_", "0.500", "0.700")); // an old pause segment: it goes first
    layer.Add(Item("four five", "0.700", "1.000"));
    return layer;
}

PcmChannelView ViewOf(const std::vector<int16_t>& samples)
{
    PcmChannelView view;
    view.data = reinterpret_cast<const uint8_t*>(samples.data());
    view.frames = uint32_t(samples.size());
    return view;
}

// Four tones of a quarter second each, different enough for a clear path.
std::vector<int16_t> Tones(int rate)
{
    std::vector<int16_t> out;
    for (double f : {300.0, 1200.0, 600.0, 2400.0}) {
        const std::vector<int16_t> tone = testkit::Sine(f, 0.25, rate);
        out.insert(out.end(), tone.begin(), tone.end());
    }
    return out;
}

} // namespace

TEST(TextMapping, SplittingAtTheMiddleBlank)
{
    const struct {
        const char* text;
        bool splits;
        const char* first;
        const char* second;
    } cases[] = {{"one two three", true, "one two", " three"},
                 {"alpha beta", true, "alpha", " beta"},
                 {"a bcdefgh", true, "a", " bcdefgh"}, // no blank from the middle on: the first blank
                 {"single", false, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString first, second;
        EXPECT_EQ(SplitTextForPause(c.text, first, second), c.splits);
        if (c.splits) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
        }
    }
    EXPECT_EQ(PauseSplitQuestion("one two", " three"),
              "Do you want to have a pause inserted inside a text segment, between:\n\n\"one two\" and \" "
              "three\"?\n\nYou can fix the divided text later!");
}

TEST(TextMapping, PausesAgainstTheSegments)
{
    const QString four = "four five[0.700,1.000]";
    const struct {
        const char* what;
        std::vector<SEGMENTPAUSE> pauses;
        bool agree;
        QString expected;
        int inserted;
    } cases[] = {
        {"inside, Yes splits",
         {{200, 300}},
         true,
         "one two[0.100,0.200]|_[0.200,0.300]| three[0.300,0.500]|" + four,
         1},
        {"inside, No keeps the segment whole", {{200, 300}}, false, "one two three[0.100,0.500]|" + four, 0},
        {"in the gap", {{550, 650}}, true, "one two three[0.100,0.500]|_[0.550,0.650]|" + four, 1},
        {"over an end and the next start",
         {{450, 750}},
         true,
         "one two three[0.100,0.450]|_[0.450,0.750]|four five[0.750,1.000]",
         1},
        {"from inside into the gap",
         {{450, 600}},
         true,
         "one two three[0.100,0.450]|_[0.450,0.600]|" + four,
         1},
        {"from the gap into the next",
         {{600, 800}},
         true,
         "one two three[0.100,0.500]|_[0.600,0.800]|four five[0.800,1.000]",
         1},
        {"before the first", {{20, 80}}, true, "_[0.020,0.080]|one two three[0.100,0.500]|" + four, 1},
        {"over the first start", {{50, 150}}, true, "_[0.050,0.150]|one two three[0.150,0.500]|" + four, 1},
        {"after the last", {{1100, 1300}}, true, "one two three[0.100,0.500]|" + four + "|_[1.100,1.300]", 1},
        {"over a whole segment: left out", {{450, 1100}}, true, "one two three[0.100,0.500]|" + four, 0},
        {"two adjacent pauses become one",
         {{500, 600}, {600, 700}},
         true,
         "one two three[0.100,0.500]|_[0.500,0.700]|" + four,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerTable layer = Transcription();
        int asked = 0;
        const PAUSEPLACEMENT placed =
            PlacePausesInLayer(layer, 3, c.pauses, 1000, [&](const QString&, const QString&) {
                ++asked;
                return c.agree;
            });
        EXPECT_EQ(Render(layer), c.expected);
        EXPECT_EQ(placed.inserted, c.inserted);
        for (const TABLEITEM& item : layer)
            EXPECT_EQ(item.layer, 3);
    }
    // A pause inside a one-word segment cannot divide its text: it is left out and counted.
    CLayerTable word;
    word.Add(Item("word", "0.100", "0.500"));
    const PAUSEPLACEMENT placed = PlacePausesInLayer(word, 0, {{200, 300}}, 1000, {});
    EXPECT_EQ(placed.unsplittable, 1);
    EXPECT_EQ(Render(word), "word[0.100,0.500]");
    // Pauses in an empty layer are pause segments of their own.
    CLayerTable empty;
    PlacePausesInLayer(empty, 0, {{100, 200}}, 1000, {});
    EXPECT_EQ(Render(empty), "_[0.100,0.200]");
}

TEST(TextMapping, RunsOfPauseSegmentsMerge)
{
    CLayerTable layer;
    layer.Add(Item("_", "0.000", "0.100"));
    layer.Add(Item("_", "0.150", "0.300"));
    layer.Add(Item("_", "0.300", "0.400"));
    layer.Add(Item("a", "0.400", "0.600"));
    layer.Add(Item("_", "0.600", "0.700"));
    MergeAdjacentPauses(layer, 0);
    EXPECT_EQ(Render(layer), "_[0.000,0.400]|a[0.400,0.600]|_[0.600,0.700]");
    EXPECT_EQ(layer[0].duration, "0.400");
}

TEST(TextMapping, UnitsFollowTheAlignmentAtEachSoundsOwnRate)
{
    const std::vector<int16_t> synthesis = Tones(16000);
    CLayerBank units;
    units[2].Add(Item("a", "0.000", "0.250")); // before the source range: left out
    units[2].Add(Item("b", "0.250", "0.500"));
    units[2].Add(Item("c", "0.500", "0.750"));
    units[2].Add(Item("d", "0.750", "1.000"));
    for (int rate : {16000, 44100}) {
        SCOPED_TRACE(rate);
        const std::vector<int16_t> speech = Tones(rate);
        CLayerBank mapped;
        mapped[5].Add(Item("kept", "0.300", "0.400"));
        QString error;
        ASSERT_TRUE(MapSegmentsByDtw({ViewOf(synthesis), 16000, 4000, 16000},
                                     {ViewOf(speech), uint32_t(rate), uint32_t(rate / 4), uint32_t(rate)}, 10,
                                     units, mapped, &error))
            << error.toStdString();
        ASSERT_EQ(mapped[2].GetSize(), 3);
        const double expected[][2] = {{0.25, 0.5}, {0.5, 0.75}, {0.75, 1.0}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ReadTimeText(mapped[2][i].start), expected[i][0], 0.03);
            EXPECT_NEAR(ReadTimeText(mapped[2][i].end), expected[i][1], 0.03);
            EXPECT_EQ(mapped[2][i].layer, 2);
        }
        EXPECT_EQ(mapped[5].GetSize(), 1); // the target's own segments stay
    }
}

TEST(TextMapping, SilencedCopyShiftedLayersAndRemovals)
{
    const std::vector<int16_t> sound = testkit::Sine(440.0, 0.05, 10000);
    const std::vector<int16_t> copy = SilencedCopy(ViewOf(sound), 100, 400, 150, 300);
    ASSERT_EQ(copy.size(), 300u);
    for (uint32_t p = 100; p < 400; ++p)
        EXPECT_EQ(copy[p - 100], p >= 150 && p < 300 ? sound[p] : 0) << p;

    CLayerBank stretch;
    stretch[1].Add(Item("x", "0.010", "0.020"));
    CLayerBank bank;
    bank[1].Add(Item("old", "1.000", "1.500"));
    bank[1].Add(Item("outside", "0.500", "1.200"));
    bank[0].Add(Item("transcription", "1.000", "1.500"));
    RemoveSegmentsInside(bank, 1, 95, 10000, 15000, 10000);
    EXPECT_EQ(Render(bank[1]), "outside[0.500,1.200]");
    EXPECT_EQ(bank[0].GetSize(), 1);
    AppendShiftedLayers(stretch, 10000, 10000, bank);
    EXPECT_EQ(Render(bank[1]), "outside[0.500,1.200]|x[1.010,1.020]");
}

// The transfer of a rendering's units onto a segment of speech that pauses where the rendering does
// not: silence opening the target range (the margin before the segment, silence opening the segment
// itself) and a pause between two units. Each unit starts where the target speaks it, not where
// the pause before it starts; without the pauses every unit keeps its own place.
TEST(TextMapping, TransferredUnitsStartWhereTheTargetSpeaksAfterAPause)
{
    const int rate = 16000;
    // Four units of tones, 200 ms each.
    const double freqs[] = {300.0, 1200.0, 600.0, 2400.0};
    std::vector<int16_t> rendering;
    CLayerBank units;
    for (int k = 0; k < 4; ++k) {
        const std::vector<int16_t> tone = testkit::Sine(freqs[k], 0.2, rate);
        rendering.insert(rendering.end(), tone.begin(), tone.end());
        units[2].Add(Item(QStringLiteral("u%1").arg(k), qPrintable(QString::number(0.2 * k, 'f', 3)),
                          qPrintable(QString::number(0.2 * (k + 1), 'f', 3))));
    }
    struct Case {
        double openingSeconds; // silence before the first unit (the target range starts at 0)
        double pauseSeconds;   // silence between the second and the third unit
    };
    for (const Case c : {Case{0.0, 0.0}, Case{0.9, 0.0}, Case{0.0, 0.3}, Case{0.9, 0.3}}) {
        SCOPED_TRACE(testing::Message() << c.openingSeconds << " s first, " << c.pauseSeconds << " s pause");
        std::vector<int16_t> speech = testkit::Silence(c.openingSeconds, rate);
        std::vector<double> truth;
        for (int k = 0; k < 4; ++k) {
            if (k == 2) {
                const std::vector<int16_t> pause = testkit::Silence(c.pauseSeconds, rate);
                speech.insert(speech.end(), pause.begin(), pause.end());
            }
            truth.push_back(double(speech.size()) / rate);
            const std::vector<int16_t> tone = testkit::Sine(freqs[k], 0.2, rate);
            speech.insert(speech.end(), tone.begin(), tone.end());
        }
        const std::vector<int16_t> tail = testkit::Silence(0.5, rate);
        speech.insert(speech.end(), tail.begin(), tail.end());
        DTWPLACEMENT placement;
        placement.stepMs = 20;
        placement.layerOrigin = 0;
        placement.placementOrigin = int64_t(speech.size()) - int64_t(tail.size());
        CLayerBank placed;
        const DTWANNOTATIONS from{nullptr, nullptr, nullptr, &units};
        DTWANNOTATIONS to{nullptr, nullptr, nullptr, &placed};
        QString error;
        ASSERT_TRUE(TransferSegmentationByDtw(
            {ViewOf(rendering), uint32_t(rate), 0, uint32_t(rendering.size())},
            {ViewOf(speech), uint32_t(rate), 0, uint32_t(speech.size())}, placement, from, to, &error))
            << error.toStdString();
        ASSERT_EQ(placed[2].GetSize(), 4) << Render(placed[2]).toStdString();
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(ReadTimeText(placed[2][k].start), truth[size_t(k)], 0.021)
                << Render(placed[2]).toStdString();
    }
}
