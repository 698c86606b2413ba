#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/pane_columns_source.h"
#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "seg_fixtures.h"
#include "tests/common/peer_tools.h"

namespace {

// Columns with fixed Fo values across a shown range.
class FakePane : public IPaneColumnsSource {
public:
    FakePane(uint32_t begin, uint32_t end, std::vector<int> fo)
        : m_begin(begin), m_end(end), m_fo(std::move(fo))
    {
    }
    bool ShownSampleRange(uint32_t& begin, uint32_t& end) const override
    {
        begin = m_begin;
        end = m_end;
        return true;
    }
    int ShownColumnCount() const override { return int(m_fo.size()); }
    int ShownColumnFZero(int column) const override
    {
        return column >= 0 && column < int(m_fo.size()) ? m_fo[column] : 0;
    }

private:
    uint32_t m_begin, m_end;
    std::vector<int> m_fo;
};

// Checks that each silence gave one pause and no other pause was found: a step counts as pause
// only when its whole 8192-point frame (centred on the step) is quiet, so a pause starts at most
// half a frame after its silence starts and ends at most half a frame before the silence ends; its
// centre is the silence's centre.
void ExpectPauses(const std::vector<SEGMENTPAUSE>& found, const std::vector<segtest::Burst>& silences,
                  int rate)
{
    const double half = 4096.0 / rate, step = 0.01;
    ASSERT_EQ(found.size(), silences.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const double start = found[i].start / double(rate), end = found[i].end / double(rate);
        EXPECT_GE(start, silences[i].start) << i;
        EXPECT_LE(start, silences[i].start + half + step) << i;
        EXPECT_LE(end, silences[i].end) << i;
        EXPECT_GE(end, silences[i].end - half - step) << i;
        EXPECT_NEAR((start + end) / 2, (silences[i].start + silences[i].end) / 2, 2 * step) << i;
    }
}

} // namespace

// Tone bursts separated by silences: the silences longer than the minimum duration are the pauses,
// found where they are; a short gap and the trailing silence are not pauses.
TEST(Pauses, FoundBetweenToneBursts)
{
    constexpr int rate = 22050;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, segtest::Bursts({{0.1, 0.6}, {1.3, 1.6}, {1.65, 1.9}, {2.8, 3.2}}, 3.8, rate),
                        rate);
    const int found = GenerateBandPauses(buffer, 10, 0, int(3.8 * rate), 150);
    ASSERT_EQ(found, 2);
    ExpectPauses(buffer.m_segmentation.pauses.pauses, {{0.6, 1.3}, {1.9, 2.8}}, rate);
    const std::vector<int32_t>& centres = buffer.m_segmentation.pauses.pauseCentres;
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(centres[0] / double(rate), 0.95, 0.02);
    EXPECT_NEAR(centres[1] / double(rate), 2.35, 0.02);
}

// The same with a file made by sox: three 0.4 s tones each between 0.2 s and 0.5 s of silence.
TEST(Pauses, FoundInASoxFile)
{
    QV_REQUIRE_TOOL("sox");
    const QString path = QDir(QString::fromStdString(testkit::TempDir())).filePath("bursts.wav");
    QProcess sox;
    sox.start("sox", {"-n", "-r", "16000", "-b", "16", "-c", "1", path, "synth", "0.4", "sine", "440", "pad",
                      "0.2", "0.5", "repeat", "2"});
    ASSERT_TRUE(sox.waitForFinished(30000));
    ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    CAudioBuffer buffer;
    CWave wave;
    ASSERT_EQ(wave.Load(path, buffer), 1);
    ASSERT_EQ(buffer.m_nSampleRate, 16000u);
    const int rate = 16000;
    const int found = GenerateBandPauses(buffer, 10, 0, int(buffer.ReadableFrames()), 100);
    ASSERT_EQ(found, 2);
    // Silence runs 0.6..1.3 s and 1.7..2.4 s.
    ExpectPauses(buffer.m_segmentation.pauses.pauses, {{0.6, 1.3}, {1.7, 2.4}}, rate);
}

// A stereo sound: the positions are sample frames of the analysed channel, not halved.
TEST(Pauses, StereoPositionsMatchTheirChannel)
{
    constexpr int rate = 16000;
    const std::vector<int16_t> left = segtest::Bursts({{0.1, 0.3}, {1.6, 2.0}}, 2.4, rate);
    const std::vector<int16_t> right = segtest::Bursts({{0.1, 0.8}, {1.6, 2.0}}, 2.4, rate);
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::Interleave(left, right), rate, 2);
    for (uint32_t channel : {0u, 1u}) {
        buffer.m_nAnalysisChannel = channel;
        ASSERT_EQ(GenerateBandPauses(buffer, 10, 0, int(2.4 * rate), 150), 1) << channel;
        ExpectPauses(buffer.m_segmentation.pauses.pauses, {{channel == 0 ? 0.3 : 0.8, 1.6}}, rate);
    }
}

// Labelling by spectral spread: the steps start one frame into the range, so the pauses are placed
// from there. Each silence longer than the minimum gives one pause lying within it (its start within
// a few steps of the silence's start, its end up to a frame before the silence's end); the pauses
// follow the range start.
// With a pane the positions must also lie in the shown range, which here covers the sound.
TEST(Pauses, SpreadLabellingPlacesThePausesInTheSilences)
{
    constexpr int rate = 22050;
    constexpr double seconds = 3.8;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, segtest::Bursts({{0.1, 0.6}, {1.3, 1.6}, {2.8, 3.2}}, seconds, rate), rate);
    const FakePane pane(0, uint32_t(seconds * rate), std::vector<int>(800, 0));
    const struct {
        const IPaneColumnsSource* pane;
        double rangeStart; // s
        std::vector<segtest::Burst> silences;
    } cases[] = {{nullptr, 0.0, {{0.6, 1.3}, {1.6, 2.8}}},
                 {&pane, 0.0, {{0.6, 1.3}, {1.6, 2.8}}},
                 // The first step, the only quiet one before 1.3 s, never starts a pause.
                 {nullptr, 1.2, {{1.6, 2.8}}}};
    constexpr double step = 0.01;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rangeStart);
        SCOPED_TRACE(c.pane ? "pane" : "no pane");
        const int found = GenerateSpreadPauses(buffer, c.pane, 10, int(c.rangeStart * rate),
                                               int(seconds * rate), 150, 12, 12);
        const std::vector<SEGMENTPAUSE>& pauses = buffer.m_segmentation.pauses.pauses;
        ASSERT_EQ(found, int(c.silences.size()));
        ASSERT_EQ(pauses.size(), c.silences.size());
        for (size_t i = 0; i < pauses.size(); ++i) {
            const double start = pauses[i].start / double(rate), end = pauses[i].end / double(rate);
            EXPECT_GE(start, c.silences[i].start - step) << i;
            EXPECT_LE(start, c.silences[i].start + 3 * step) << i;
            EXPECT_LE(end, c.silences[i].end + step) << i;
            EXPECT_GE(end, c.silences[i].end - 0.1) << i; // a frame (N <= 2048) before its end
        }
    }
}

// Run lengths against the minimum: exactly R pause steps is not a pause, R + 1 is; the first step
// never starts one; a run reaching the end is not one.
TEST(Pauses, RunLengthRules)
{
    constexpr uint32_t rate = 10000;
    const struct {
        std::vector<int32_t> types;
        std::vector<SEGMENTPAUSE> expected;
    } cases[] = {
        // step 100 samples = 10 ms, minimum 30 ms: R = 3
        {{1, 0, 0, 0, 1, 1}, {}},                // exactly R
        {{1, 0, 0, 0, 0, 1, 1}, {{1100, 1500}}}, // R + 1
        {{0, 0, 0, 0, 0, 0, 1}, {{1100, 1600}}}, // the first step is labelled 3
        {{1, 1, 0, 0, 0, 0, 0}, {}},             // silence to the end
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}, {{1100, 1500}, {1600, 2100}}},
    };
    for (const auto& c : cases) {
        CPauseData data;
        data.frameTypes = c.types;
        data.step = 100;
        FindPauses(data, 1000, 30, rate);
        EXPECT_EQ(data.pauses, c.expected) << c.types.size();
        EXPECT_EQ(data.frameTypes[0], FRAME_FIRST);
        ASSERT_EQ(data.pauseCentres.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(data.pauseCentres[i], (c.expected[i].start + c.expected[i].end + 100) / 2);
    }
    CPauseData empty;
    empty.step = 100;
    empty.pauses = {{1, 2}};
    FindPauses(empty, 0, 30, rate);
    EXPECT_TRUE(empty.pauses.empty());
}

// Intensity and zero crossings: the tone is speech, the silence a pause, weak noise (quiet, but
// with many crossings) noise.
TEST(Pauses, ClassifyFramesTellsNoiseFromPause)
{
    constexpr int rate = 16000;
    std::vector<int16_t> s = testkit::Sine(200, 0.6, rate);
    const std::vector<int16_t> silence = testkit::Silence(0.6, rate);
    const std::vector<int16_t> noise = testkit::Noise(0.6, rate, 2.0);
    s.insert(s.end(), silence.begin(), silence.end());
    s.insert(s.end(), noise.begin(), noise.end());
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, s, rate);
    CPauseData data;
    const int steps = ClassifyFrames(data, buffer, 20, 0, int(s.size()));
    ASSERT_GT(steps, 60);
    ASSERT_EQ(data.frameTypes.size(), size_t(steps));
    auto typeAt = [&](double seconds) {
        const int n = buffer.m_nFrameSetSize;
        return data.frameTypes[size_t((seconds * rate - n) / data.step)];
    };
    EXPECT_EQ(typeAt(0.3), FRAME_SPEECH);
    EXPECT_EQ(typeAt(0.9), FRAME_PAUSE);
    EXPECT_EQ(typeAt(1.5), FRAME_NOISE);
    EXPECT_EQ(ClassifyFrames(data, buffer, 0, 0, int(s.size())), 0);
}

// The spread reads the Fo of the column that shows the position; a position before the shown range
// cannot be measured.
TEST(SpectralSpread, ReadsTheColumnFo)
{
    constexpr int rate = 16000;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::HarmonicComplex(150, 1.0, rate), rate);
    const FakePane pane(4000, 12000, {110, 120, 130, 140});
    SpectralSpread s;
    ASSERT_TRUE(ComputeSpectralSpread(buffer, &pane, 9000, s));
    EXPECT_EQ(s.columnFZero, 130);
    EXPECT_GT(s.deviation, 0.0);
    EXPECT_FALSE(ComputeSpectralSpread(buffer, &pane, 3999, s));
    ASSERT_TRUE(ComputeSpectralSpread(buffer, nullptr, 3999, s));
    EXPECT_EQ(s.columnFZero, 0);
}

// The peaks below 2 kHz of a harmonic complex lie on its harmonics whatever the frame size: the bin
// width follows the frame.
TEST(SpectralPeaks, BinWidthFollowsTheFrameSize)
{
    constexpr int rate = 16000;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::HarmonicComplex(200, 1.0, rate, 1, 9), rate);
    for (uint32_t n : {512u, 1024u, 2048u}) {
        buffer.m_nFrameSize = n;
        std::vector<HARMONIC> peaks(kHarmonicPeakCapacity);
        const int count = CountSpectralPeaks(buffer, buffer, 8000, peaks);
        ASSERT_GE(count, 5) << n;
        for (int i = 0; i < count; ++i) {
            const double rank = std::round(peaks[i].frequency / 200.0);
            EXPECT_GE(rank, 1.0) << n;
            EXPECT_NEAR(peaks[i].frequency, rank * 200.0, rank * 200.0 * 0.02) << n << " peak " << i;
            EXPECT_LT(peaks[i].frequency, 2000) << n;
        }
    }
}

// The speech limits of silence - complex - silence lie at the complex's edges (within a window and
// a frame); with the automatic limit off the range is kept.
TEST(SpeechLimits, FindTheSpeechInARange)
{
    constexpr int rate = 16000;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, segtest::Bursts({{0.5, 1.2}}, 2.0, rate), rate);
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(FindSpeechLimits(buffer, nullptr, 0, 2 * rate, 10, {true, 10}, start, end));
    // Within a frame (32 ms), a window (10 ms) and a probe.
    EXPECT_NEAR(start / double(rate), 0.5, 0.065);
    EXPECT_NEAR(end / double(rate), 1.2, 0.065);
    ASSERT_TRUE(FindSpeechLimits(buffer, nullptr, 0, 2 * rate, 10, {false, 10}, start, end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, uint32_t(2 * rate));
    CAudioBuffer empty;
    start = end = 7;
    EXPECT_FALSE(FindSpeechLimits(empty, nullptr, 0, 100, 10, {}, start, end));
    EXPECT_EQ(start, 7u);
}

// A segment with less silence around its speech than a frame: the scans find speech in their very
// first window, where it may have begun before, and keep that edge of the range instead of cutting
// into the speech. An edge with enough silence is still narrowed.
TEST(SpeechLimits, SpeechAtTheFirstWindowKeepsThatEdge)
{
    for (const int rate : {16000, 44100}) {
        SCOPED_TRACE(rate);
        CAudioBuffer buffer;
        // 20 ms of silence before the complex, 0.4 s after it.
        testkit::FillBuffer(buffer, segtest::Bursts({{0.52, 1.2}}, 2.0, rate), rate);
        const uint32_t a = uint32_t(0.5 * rate), b = uint32_t(1.22 * rate);
        uint32_t start = 0, end = 0;
        ASSERT_TRUE(FindSpeechLimits(buffer, nullptr, a, b, 10, {true, 10}, start, end));
        EXPECT_EQ(start, a);
        EXPECT_EQ(end, b);
        ASSERT_TRUE(FindSpeechLimits(buffer, nullptr, a, uint32_t(1.6 * rate), 10, {true, 10}, start, end));
        EXPECT_EQ(start, a);
        EXPECT_NEAR(end / double(rate), 1.2, 0.065);
    }
}
