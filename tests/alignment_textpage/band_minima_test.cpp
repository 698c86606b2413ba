// Band-level minima (the proposed syllable boundaries) and the pause items that fill the gaps of the
// layers.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "alignment/band_minima.h"
#include "common/peer_tools.h"

namespace {
// Records whose slot `band` follows the levels; the other slots stay flat.
std::vector<INTENSITYBAND> Records(const std::vector<double>& levels, size_t band = 0)
{
    std::vector<INTENSITYBAND> records(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        records[i].level[band] = levels[i];
    return records;
}

TABLEITEM Segment(const char* text, const char* start, const char* end)
{
    TABLEITEM item;
    item.text = QString::fromUtf8(text);
    item.start = QString::fromUtf8(start);
    item.end = QString::fromUtf8(end);
    return item;
}
} // namespace

TEST(BandMinima, CountsClearMinimaInTheFirstSevenBands)
{
    struct Case {
        std::vector<double> levels;
        size_t band;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {{20, 20, 10, 20, 20}, 0, {0, 0, 1, 0, 0}},          // 10 dB deep on both sides
        {{20, 20, 16, 20, 20}, 0, {0, 0, 0, 0, 0}},          // 4 dB: not deep
        {{20, 20, 10, 10, 20, 20}, 3, {0, 0, 1, 1, 0, 0}},   // equal to a neighbour still counts
        {{20, 20, 10, 20, 20}, 7, {0, 0, 0, 0, 0}},          // band 8 is not examined
        {{20, 20, 10, 20, 5}, 0, {0, 0, 0, 0, 0}},           // a lower frame on the right side
        {{5, 20, 10, 20, 20}, 0, {0, 0, 1, 0, 0}},           // frame 0 is never compared
        {{10, 20, 20}, 0, {0, 0, 0}},                        // the first and last frames never count
        {{}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountBandMinima(Records(c.levels, c.band)), c.counts);
    // A frame that is a minimum in several bands counts once per band.
    std::vector<INTENSITYBAND> records = Records({20, 20, 10, 20, 20}, 0);
    for (size_t k = 1; k < 7; ++k)
        for (size_t i = 0; i < records.size(); ++i)
            records[i].level[k] = records[i].level[0];
    EXPECT_EQ(CountBandMinima(records)[2], 7);
}

TEST(BandMinima, BandTableHoldsEveryEntryTheLevelsAreReadFrom)
{
    const std::vector<BANDFREQUENCY> bands = BuildSyllableBands(500, 8000);
    ASSERT_EQ(bands.size(), size_t(kSyllableBandCount));
    EXPECT_EQ(bands[0].low, 500);
    EXPECT_EQ(bands[1].low, 200);
    EXPECT_EQ(bands[16].high, 8000);
    std::vector<BANDFREQUENCY> measured = bands;
    for (size_t i = 0; i < measured.size(); ++i)
        measured[i].level = double(i);
    std::vector<INTENSITYBAND> records(3);
    ASSERT_TRUE(StoreBandLevels(records, 1, measured));
    EXPECT_EQ(records[1].level[0], 1.0);
    EXPECT_EQ(records[1].level[24], 25.0);
    // A record that does not exist, or a short table, is refused.
    EXPECT_FALSE(StoreBandLevels(records, 3, measured));
    measured.resize(24);
    EXPECT_FALSE(StoreBandLevels(records, 0, measured));
}

TEST(BandMinima, StepIsWholeMillisecondsOfSamples)
{
    EXPECT_EQ(BandMinimaStep(10, 22050), 220u);
    EXPECT_EQ(BandMinimaStep(10, 44100), 440u);
    EXPECT_EQ(BandMinimaStep(0, 22050), 0u);
    const std::vector<int16_t> silence(22050, 0);
    const PcmChannelView view{reinterpret_cast<const uint8_t*>(silence.data()), 22050, 1, 2, 0};
    EXPECT_TRUE(FindBandMinima(view, 22050, {}, 2, 0, 22050).empty());
}

TEST(BandMinima, ToneBurstsMadeBySoxGiveMarkersInTheDips)
{
    QV_REQUIRE_TOOL("sox");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString raw = dir.filePath("bursts.raw");
    // Four bursts of 0.3 s of a 150 Hz sawtooth (harmonics in every band), each followed by 0.2 s of
    // silence.
    QProcess sox;
    sox.start(QStandardPaths::findExecutable("sox"),
              {"-n", "-t", "raw", "-r", "22050", "-e", "signed", "-b", "16", "-c", "1", raw, "synth", "0.3", "sawtooth",
               "150", "vol", "0.5", "pad", "0", "0.2", "repeat", "3"});
    ASSERT_TRUE(sox.waitForFinished(30000));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const uint32_t frames = uint32_t(bytes.size() / 2);
    ASSERT_EQ(frames, 44100u);
    const PcmChannelView view{reinterpret_cast<const uint8_t*>(bytes.constData()), frames, 1, 2, 0};
    const uint32_t step = BandMinimaStep(10, 22050);
    const std::vector<MININTENSITY> minima = FindBandMinima(view, 22050, {256, 300, 8000}, 2, step, frames);
    ASSERT_FALSE(minima.empty());
    // The dips: 0.3 to 0.5 s, 0.8 to 1.0 s, 1.3 to 1.5 s (the last is the end of the sound). The window
    // reaches 128 samples either side of a marker.
    int perDip[3] = {};
    for (const MININTENSITY& m : minima) {
        EXPECT_EQ(m.position % step, 0u);
        const double t = double(m.position) / 22050;
        const double inBurst = std::fmod(t, 0.5);
        EXPECT_GT(inBurst, 0.3 - 0.01) << t;
        const int dip = int(t / 0.5);
        if (dip < 3)
            ++perDip[dip];
    }
    for (int dip = 0; dip < 3; ++dip)
        EXPECT_GT(perDip[dip], 0) << "dip " << dip;
}

TEST(LayerPauses, GapsLeadAndTailGetPauseItems)
{
    struct Case {
        std::vector<TABLEITEM> segments;
        uint32_t rate, frames;
        std::vector<std::pair<const char*, const char*>> expected; // start, end of each item in order
    };
    const Case cases[] = {
        // Touching segments: no pause between; a lead from 0 and a tail of 0.3 s.
        {{Segment("a", "0.100", "1.000"), Segment("b", "1.000", "2.000")},
         44100,
         44100 * 5,
         {{"0.000", "0.100"}, {"0.100", "1.000"}, {"1.000", "2.000"}, {"2.000", "2.300"}}},
        // A gap of 44 samples at 44.1 kHz gets a pause.
        {{Segment("a", "0.100", "1.000"), Segment("b", "1.001", "2.000")},
         44100,
         44100 * 5,
         {{"0.000", "0.100"}, {"0.100", "1.000"}, {"1.000", "1.001"}, {"1.001", "2.000"}, {"2.000", "2.300"}}},
        // A first segment at 0 gets no lead of zero length; the tail stops at the end of the sound.
        {{Segment("a", "0.000", "1.900")}, 22050, 22050 * 2, {{"0.000", "1.900"}, {"1.900", "2.000"}}},
        // Overlapping segments get no pause that would end before it starts.
        {{Segment("a", "0.100", "1.000"), Segment("b", "0.900", "2.000")},
         22050,
         22050 * 5,
         {{"0.000", "0.100"}, {"0.100", "1.000"}, {"0.900", "2.000"}, {"2.000", "2.300"}}},
        // An existing last pause survives and no tail is added; earlier pauses are made again.
        {{Segment("_", "0.000", "0.100"), Segment("a", "0.100", "1.000"), Segment("_", "1.000", "1.200")},
         22050,
         22050 * 5,
         {{"0.000", "0.100"}, {"0.100", "1.000"}, {"1.000", "1.200"}}},
        // A last segment at the end of the sound gets no tail.
        {{Segment("a", "0.500", "2.000")}, 22050, 22050 * 2, {{"0.000", "0.500"}, {"0.500", "2.000"}}},
        {{}, 22050, 22050, {}},
    };
    for (const Case& c : cases) {
        CLayerBank bank;
        for (const TABLEITEM& s : c.segments)
            bank[0].Add(s);
        FillLayerPauses(bank, 1, c.rate, c.frames);
        ASSERT_EQ(bank[0].GetSize(), int(c.expected.size()));
        for (int i = 0; i < bank[0].GetSize(); ++i) {
            EXPECT_EQ(bank[0][i].start, c.expected[size_t(i)].first) << i;
            EXPECT_EQ(bank[0][i].end, c.expected[size_t(i)].second) << i;
            EXPECT_GE(ReadTimeText(bank[0][i].end), ReadTimeText(bank[0][i].start));
            EXPECT_EQ(bank[0][i].rank, i + 1);
        }
    }
}

TEST(LayerPauses, OnlyTheShownLayersAreFilled)
{
    CLayerBank bank;
    bank[0].Add(Segment("a", "0.100", "0.200"));
    bank[1].Add(Segment("b", "0.100", "0.200"));
    EXPECT_EQ(FillLayerPauses(bank, 1, 22050, 22050), 2);
    EXPECT_EQ(bank[0].GetSize(), 3);
    EXPECT_EQ(bank[1].GetSize(), 1);
    EXPECT_EQ(bank[0][0].text, "_");
}
