// Period marks: detection from the frame Fo, single-mark edits, method 5 and the next-mark step of
// the resynthesis; and agreement with Praat's periodic point process on a pulse train.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/fo_method.h"
#include "analysis/period_marks.h"
#include "app/audio_buffer.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

// Negative unit pulses (scaled) at every period of fo, rounded to the nearest sample.
std::vector<int16_t> NegativePulses(double fo, double seconds, int16_t height = -12000)
{
    std::vector<int16_t> x(size_t(seconds * kRate), 0);
    for (double t = 0; t < x.size(); t += kRate / fo)
        x[size_t(std::lround(t)) < x.size() ? size_t(std::lround(t)) : x.size() - 1] = height;
    return x;
}

std::vector<int> Spacings(const std::vector<int32_t>& marks)
{
    std::vector<int> d;
    for (size_t i = 1; i < marks.size(); ++i)
        d.push_back(marks[i] - marks[i - 1]);
    return d;
}

TEST(PeriodMarks, PulseTrainAtOneHundredHertzIsMarkedEveryPeriod)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, NegativePulses(100, 1.0), kRate);
    const auto marks = FindPeriodMarks(b.ChannelView(0), 0, kRate, kRate, [](int64_t) { return 100; });
    ASSERT_GT(marks.size(), 95u);
    for (int d : Spacings(marks))
        EXPECT_TRUE(d == 220 || d == 221) << d;
    // Each mark is on a pulse.
    const PcmChannelView v = b.ChannelView(0);
    for (int32_t m : marks)
        EXPECT_LT(PcmSampleValue(v, m, 1.0), 0) << m;
}

TEST(PeriodMarks, NeverNegativeStretchKeepsOnePeriodSpacing)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, std::vector<int16_t>(4000, 1000), kRate);
    const auto marks = FindPeriodMarks(b.ChannelView(0), 0, 4000, kRate, [](int64_t) { return 100; });
    ASSERT_GE(marks.size(), 3u);
    // The first window after an unvoiced start is 220 + 55 samples long.
    EXPECT_EQ(marks[0], 275);
    for (int d : Spacings(marks))
        EXPECT_EQ(d, 220);
}

TEST(PeriodMarks, UnvoicedStretchesHaveNoMarksAndMarksAscend)
{
    CAudioBuffer b;
    std::vector<int16_t> x = NegativePulses(100, 1.0);
    testkit::FillBuffer(b, x, kRate);
    // Voiced in [0, 5000) and [15000, 22050); a silent-Fo gap between.
    const auto foAt = [](int64_t s) { return (s < 5000 || s >= 15000) ? 100 : 0; };
    const auto marks = FindPeriodMarks(b.ChannelView(0), 0, kRate, kRate, foAt);
    ASSERT_FALSE(marks.empty());
    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_LT(marks[i - 1], marks[i]);
    for (int32_t m : marks)
        EXPECT_TRUE(m < 5000 + 300 || m >= 15000) << m;
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](int32_t m) { return m >= 15000; }));
}

TEST(PeriodMarks, InsertAndDelete)
{
    struct Case {
        std::vector<int32_t> before;
        int insert; // -1: none
        int erase;  // -1: none
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {{100, 320, 540}, -1, 0, {320, 540}},
        {{100, 320}, 200, -1, {100, 200, 320}},
        {{100, 320}, 50, -1, {50, 100, 320}},
        {{100, 320}, 900, -1, {100, 320, 900}},
        {{100, 320}, -1, 5, {100, 320}}, // no such mark
        {{}, 10, -1, {10}},
    };
    for (const Case& c : cases) {
        CAudioBuffer b;
        b.m_periodMarks = c.before;
        b.m_nPeriodMarks = uint32_t(c.before.size());
        if (c.insert >= 0)
            EXPECT_EQ(b.InsertPeriodMark(c.insert), 1);
        if (c.erase >= 0)
            b.DeletePeriodMark(c.erase);
        EXPECT_EQ(b.m_periodMarks, c.after);
        EXPECT_EQ(b.m_nPeriodMarks, c.after.size());
    }
}

TEST(PeriodMarks, MethodFiveReadsTheEnclosingPair)
{
    CFoSettings s;
    const std::vector<int32_t> marks = {1000, 1220, 1440, 1700, 3000};
    struct Case {
        int64_t position;
        int fo;
    };
    const Case cases[] = {
        {900, 0},    // before the first mark
        {1000, 0},   // on the first mark: no pair closes it
        {1001, 100}, // 22050 / 220
        {1220, 100}, // the pair (1000, 1220]
        {1500, 84},  // 22050 / 260
        {2000, 0},   // 22050 / 1300 = 16 Hz, below FZeroMin
        {3001, 0},   // after the last mark
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeriodMarkFo(marks, c.position, kRate, s, 60, 10), c.fo) << c.position;
    EXPECT_EQ(PeriodMarkFo(marks, 1001, kRate, s, s.IntensSeuil - 1, 10), 0);
    EXPECT_EQ(PeriodMarkFo(marks, 1001, kRate, s, 60, s.VoisSeuil + 1), 0);
    EXPECT_EQ(PeriodMarkFo({}, 1001, kRate, s, 60, 10), 0);
}

TEST(PeriodMarks, NextMarkStep)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Silence(1.0, kRate), kRate);
    int step = -1;
    EXPECT_EQ(b.FindNextPeriodMark(5000, step), 264); // 12 ms when unvoiced
    EXPECT_EQ(step, 264);
    testkit::FillBuffer(b, testkit::Sine(200, 1.0, kRate), kRate);
    b.FindNextPeriodMark(8000, step);
    EXPECT_NEAR(step, 110, 5); // lags searched in steps of 5
}

// The comb pass and the detection over the whole sound, whatever range is asked for; then method 5
// through the dispatcher reads the marks.
TEST(PeriodMarks, WholeSoundDetectionFeedsMethodFive)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(100, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, kRate), kRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 11;
    b.SetAnalysisParams(r, 0);
    b.m_periodMarks = {1, 2, 3};
    b.DetectAllPeriodMarks(5000, 6000);
    ASSERT_GT(b.m_periodMarks.size(), 50u);
    EXPECT_EQ(b.m_nPeriodMarks, b.m_periodMarks.size());
    EXPECT_LT(b.m_periodMarks.front(), 5000);
    EXPECT_GT(b.m_periodMarks.back(), 6000);
    const std::vector<int> d = Spacings(b.m_periodMarks);
    const int inPeriod = int(std::count_if(d.begin(), d.end(), [](int v) { return v >= 218 && v <= 223; }));
    EXPECT_GE(inPeriod, int(d.size()) * 9 / 10);
    r.FZeroTracking = FOMETHOD_PERIOD;
    int intensity = 0, zeroCrossings = 0, used = 0;
    EXPECT_NEAR(b.ComputeFZeroAtPosition(11025, intensity, zeroCrossings, r, used), 100, 1);
    b.ReleaseAnalysisWindows();
}

// Praat's periodic point process (cross-correlation) on the same pulse train finds the same
// period.
TEST(PeriodMarks, AgreesWithPraatPointProcess)
{
    QV_REQUIRE_TOOL("praat");
    const std::string dir = testkit::TempDir();
    const std::string wav = dir + "/train.wav";
    const std::vector<int16_t> x = testkit::Vowel(100, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, kRate);
    ASSERT_TRUE(testkit::WriteWave16(wav, x, kRate));
    const QString script = QString::fromStdString(dir + "/points.praat");
    const QString out = QString::fromStdString(dir + "/points.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "form args\n  sentence in\n  sentence out\nendform\n"
                           "s = Read from file: in$\n"
                           "pp = To PointProcess (periodic, cc): 75, 600\n"
                           "n = Get number of points\n"
                           "for i to n\n  t = Get time from index: i\n"
                           "  appendFileLine: out$, fixed$(t, 6)\nendfor\n";
    }
    ASSERT_TRUE(testkit::RunTool(QStandardPaths::findExecutable("praat"),
                                 {"--run", script, QString::fromStdString(wav), out}));
    std::vector<double> theirs;
    QFile in(out);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!in.atEnd())
        theirs.push_back(QString::fromUtf8(in.readLine()).trimmed().toDouble() * kRate);
    ASSERT_GT(theirs.size(), 50u);

    CAudioBuffer b;
    testkit::FillBuffer(b, x, kRate);
    const auto ours = FindPeriodMarks(b.ChannelView(0), 0, kRate, kRate, [](int64_t) { return 100; });
    ASSERT_GT(ours.size(), 50u);
    const auto meanPeriod = [](double first, double last, size_t n) {
        return (last - first) / double(n - 1);
    };
    EXPECT_NEAR(meanPeriod(ours.front(), ours.back(), ours.size()),
                meanPeriod(theirs.front(), theirs.back(), theirs.size()), 1.0);
    // Praat's marks keep one phase of the period, ours another: the offset between them is the same
    // in every period.
    std::vector<double> offsets;
    for (double t : theirs) {
        const auto it = std::lower_bound(ours.begin(), ours.end(), int32_t(t));
        if (it != ours.end())
            offsets.push_back(*it - t);
    }
    std::sort(offsets.begin(), offsets.end());
    const double median = offsets[offsets.size() / 2];
    const int steady = int(
        std::count_if(offsets.begin(), offsets.end(), [&](double o) { return std::abs(o - median) <= 3.0; }));
    EXPECT_GE(steady, int(offsets.size()) * 9 / 10);
}
} // namespace
