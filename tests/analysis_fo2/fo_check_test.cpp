// The Fo quality check: window rates, the verdict table, the settings that would divide by zero or
// loop, and the frame mode on sounds with and without octave jumps.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/fo_check.h"
#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

TEST(FoCheckRates, JumpsAndShortRuns)
{
    struct Case {
        const char* what;
        std::vector<int> values;
        int samplingMs;
        int shortestRunMs;
        int consistency;
        int transition;
    };
    const Case cases[] = {
        // s = 10 ms: a jump is above 20 %.
        {"25 % step is a jump", {200, 250}, 10, 20, 100, 0},
        {"15 % step is not", {200, 230}, 10, 20, 0, 0},
        {"one jump of four pairs", {200, 200, 260, 260, 260}, 10, 20, 25, 0},
        // A run from index 1 to 2 lasts 2 - 1 = 1 step, under 40 / 10: short. Six gaps between seven values.
        {"short voiced run", {0, 150, 150, 0, 0, 0, 0}, 10, 40, 0, 16},
        {"long voiced run", {0, 150, 150, 150, 150, 150, 150, 0}, 10, 40, 0, 0},
        {"unvoiced only", {0, 0, 0}, 10, 40, 0, 0},
        {"single value", {150}, 10, 40, 0, 0},
    };
    for (const Case& c : cases) {
        const FoWindowRates r =
            RateFoWindow(c.values, 0, int(c.values.size()), c.samplingMs, c.shortestRunMs);
        EXPECT_EQ(r.consistency, c.consistency) << c.what;
        EXPECT_EQ(r.transition, c.transition) << c.what;
    }
}

TEST(FoCheckVerdicts, Table)
{
    FoCheckSettings s; // thresholds 5, 5, creak 15, every test on
    struct Case {
        int c, t, k;
        bool consistencyOn, transitionOn, creakOn;
        FoCheckVerdict verdict;
    };
    using V = FoCheckVerdict;
    const Case cases[] = {
        {10, 10, 0, true, true, true, V::ConsistencyAndTransition},
        {10, 0, 0, true, true, true, V::Consistency},
        {10, 3, 0, true, true, true, V::None},   // some transitions, under the threshold
        {10, 3, 15, true, true, true, V::Creak}, // then creak decides
        {0, 10, 0, true, true, true, V::Transition},
        {2, 10, 0, true, true, true, V::None}, // transitions only count with no jump at all
        {0, 0, 15, true, true, true, V::Creak},
        {0, 0, 14, true, true, true, V::None},
        {10, 10, 15, false, true, true, V::Creak},
        {0, 10, 0, true, false, true, V::None},
        {0, 0, 15, true, true, false, V::None},
        {10, 10, 15, false, false, false, V::None},
    };
    for (const Case& c : cases) {
        s.consistencyOn = c.consistencyOn;
        s.transitionOn = c.transitionOn;
        s.creakOn = c.creakOn;
        EXPECT_EQ(JudgeFoWindow(c.c, c.t, c.k, s), c.verdict) << c.c << " " << c.t << " " << c.k;
    }
    EXPECT_EQ(FoCheckVerdictColour(V::ConsistencyAndTransition, false), (FoCheckColour{255, 0, 255}));
    EXPECT_EQ(FoCheckVerdictColour(V::Consistency, false), (FoCheckColour{255, 0, 0}));
    EXPECT_EQ(FoCheckVerdictColour(V::Transition, true), (FoCheckColour{0, 0, 255}));
    EXPECT_EQ(FoCheckVerdictColour(V::Creak, false), (FoCheckColour{0, 255, 0}));
    EXPECT_EQ(FoCheckVerdictColour(V::Creak, true), (FoCheckColour{0, 255, 32}));
}

TEST(FoCheckSettingsGuard, ValuesThatWouldDivideByZeroOrLoop)
{
    struct Case {
        const char* what;
        FoCheckSettings in;
        bool refused;
        int samplingMs;
        int creakThreshold;
    };
    FoCheckSettings zeroSampling;
    zeroSampling.samplingMs = 0;
    FoCheckSettings zeroCreak;
    zeroCreak.creakThreshold = 0;
    FoCheckSettings overlapEqual;
    overlapEqual.windowSteps = 5;
    overlapEqual.overlapSteps = 5;
    FoCheckSettings overlapLonger;
    overlapLonger.windowSteps = 4;
    overlapLonger.overlapSteps = 9;
    const Case cases[] = {
        {"typed sampling 0", zeroSampling, false, 2, 15}, {"creak threshold 0", zeroCreak, false, 20, 1},
        {"overlap = window", overlapEqual, true, 20, 15}, {"overlap > window", overlapLonger, true, 20, 15},
        {"defaults", FoCheckSettings{}, false, 20, 15},
    };
    for (const Case& c : cases) {
        FoCheckSettings s = c.in;
        EXPECT_EQ(!NormaliseFoCheckSettings(s).isEmpty(), c.refused) << c.what;
        EXPECT_EQ(s.samplingMs, c.samplingMs) << c.what;
        EXPECT_EQ(s.creakThreshold, c.creakThreshold) << c.what;
    }
    // A refused overlap rates nothing and returns at once.
    const std::vector<int> values(100, 150);
    FoCheckResult result;
    CheckFoValues(values, 0, 441, kRate, overlapEqual, {}, false, result);
    EXPECT_EQ(result.windows, 0);
}

TEST(FoCheckValues, CreakThresholdZeroDoesNotMarkEveryWindow)
{
    const std::vector<int> steady(60, 150);
    FoCheckSettings s;
    s.creakThreshold = 0;
    // A counter that never sees a rise of the peak count.
    const FoPeakCounter flat = [](int64_t, int64_t, int64_t) { return 5; };
    FoCheckResult result;
    CheckFoValues(steady, 0, 441, kRate, s, flat, false, result);
    EXPECT_GT(result.windows, 0);
    EXPECT_TRUE(result.marks.empty());
    // A rising count is creak.
    const FoPeakCounter rising = [](int64_t start, int64_t, int64_t) {
        return (start / 441) % 12 == 0 ? 4 : 6;
    };
    FoCheckResult creaky;
    CheckFoValues(steady, 0, 441, kRate, FoCheckSettings{}, rising, false, creaky);
    EXPECT_EQ(creaky.creakFailures, creaky.windows);
}

TEST(FoCheckValues, AllTestsOffCountsWindowsOnly)
{
    std::vector<int> jumpy(60);
    for (size_t i = 0; i < jumpy.size(); ++i)
        jumpy[i] = (i / 3) % 2 ? 300 : 150;
    FoCheckSettings s;
    s.consistencyOn = s.transitionOn = s.creakOn = false;
    FoCheckResult result;
    CheckFoValues(jumpy, 1000, 441, kRate, s, {}, false, result);
    // Windows of 15 values every 12 values while k < 60 - 15: k = 0, 12, 24, 36.
    EXPECT_EQ(result.windows, 4);
    EXPECT_TRUE(result.marks.empty());
    s.consistencyOn = true;
    FoCheckResult marked;
    CheckFoValues(jumpy, 1000, 441, kRate, s, {}, false, marked);
    ASSERT_EQ(marked.marks.size(), 4u);
    EXPECT_EQ(marked.marks[1].first, 1000 + 12 * 441);
    EXPECT_EQ(marked.marks[1].end, 1000 + 27 * 441);
    EXPECT_EQ(marked.marks[1].verdict, FoCheckVerdict::Consistency);
    EXPECT_EQ(marked.Rate(marked.consistencyFailures), 100);
}

// The view mode over a whole sound rates it screen by screen; walking the screens must rate the same
// windows as one pass over the whole track: none twice, none left out between two screens.
TEST(FoCheckScreens, ScreenWalkRatesEveryWindowOnce)
{
    constexpr int64_t kStep = 441; // 20 ms sampling at 22050 Hz
    std::vector<int> jumpy(1000);
    for (size_t i = 0; i < jumpy.size(); ++i)
        jumpy[i] = (i / 3) % 2 ? 300 : 150; // every window fails the consistency test
    const FoCheckSettings s;
    FoCheckResult whole;
    CheckFoValues(jumpy, 0, kStep, kRate, s, {}, true, whole);

    // 300 ms windows every 240 ms: twelve per 3 s screen, plus the 60 ms the last one shares.
    const int64_t width = FoCheckScreenWidth(s, kRate);
    EXPECT_EQ(width, 1323 + 12 * 5292);
    FoCheckResult walked;
    FoCheckScreen screen{0, width};
    int screens = 0;
    while (screen.first < int64_t(jumpy.size()) * kStep && screens < 100) {
        // What the pane shows of the screen: the values whose positions lie inside it.
        const size_t from = size_t(screen.first / kStep);
        const size_t to = std::min(jumpy.size(), size_t((screen.first + width) / kStep));
        walked.nextWindow = 0;
        CheckFoValues(std::span<const int>(jumpy).subspan(from, to - from), screen.first, kStep, kRate, s, {},
                      true, walked);
        screen.first = NextFoCheckScreen(screen, walked);
        ++screens;
    }
    EXPECT_GT(screens, 5);
    ASSERT_EQ(walked.marks.size(), whole.marks.size());
    for (size_t i = 0; i < whole.marks.size(); ++i)
        EXPECT_EQ(walked.marks[i].first, whole.marks[i].first) << "window " << i;
    EXPECT_EQ(walked.windows, whole.windows);

    // A screen that rates nothing moves on by its width; settings that leave no step give no screen.
    FoCheckResult none;
    EXPECT_EQ(NextFoCheckScreen({5000, width}, none), 5000 + width);
    FoCheckSettings noStep;
    noStep.overlapSteps = noStep.windowSteps;
    EXPECT_EQ(FoCheckScreenWidth(noStep, kRate), 0);
}

struct FrameModeCase {
    const char* name;
    bool octaveJumps;
    int smoothingKind;
};

class FoCheckFrameMode : public ::testing::TestWithParam<FrameModeCase> {};

// The frame mode with the AMDF method on 2 s of sound: octave jumps every 100 ms fail the
// consistency test in nearly every window; a steady Fo passes.
TEST_P(FoCheckFrameMode, OctaveJumpsAreMarked)
{
    const FrameModeCase c = GetParam();
    std::vector<int16_t> x;
    for (int part = 0; part < 20; ++part) {
        const double fo = c.octaveJumps && part % 2 ? 240.0 : 120.0;
        const std::vector<int16_t> piece = testkit::HarmonicComplex(fo, 0.1, kRate, 1, 6);
        x.insert(x.end(), piece.begin(), piece.end());
    }
    CAudioBuffer b;
    testkit::FillBuffer(b, x, kRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.FZeroTracking = FOMETHOD_AMDF;
    r.LogNbPointProcess = 10;
    b.SetAnalysisParams(r, 0);
    b.GetAnalysisParams(b.m_globalSettings);
    FoCheckSettings s;
    s.samplingMs = 10; // a jump is a step above 20 %
    s.smoothingKind = c.smoothingKind;
    FoCheckResult result;
    int asked = 0;
    ASSERT_TRUE(CheckFoByFrames(b, 0, b.ValidSampleFrames(), kRate * 10 / 1000, s, {}, result, [&] {
        ++asked;
        return true;
    }));
    EXPECT_GT(asked, 0);
    ASSERT_GE(result.windows, 5);
    if (c.octaveJumps) {
        EXPECT_GE(result.consistencyFailures, result.windows - 1);
        for (const FoCheckMark& m : result.marks)
            EXPECT_EQ(m.background, FoCheckVerdictColour(m.verdict, false));
    } else {
        EXPECT_EQ(result.consistencyFailures, 0);
        EXPECT_EQ(result.marks.size(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, FoCheckFrameMode,
                         ::testing::Values(FrameModeCase{"Steady", false, 0},
                                           FrameModeCase{"Octaves", true, 0},
                                           FrameModeCase{"OctavesLeastJumpPath", true, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FoCheckFrameMode, StopsWhenAskedAndRefusesBadSettings)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::HarmonicComplex(150, 2.0, kRate, 1, 6), kRate);
    FoCheckResult stopped;
    ASSERT_TRUE(CheckFoByFrames(b, 0, b.ValidSampleFrames(), 441, FoCheckSettings{}, {}, stopped,
                                [] { return false; }));
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.windows, 0);
    FoCheckSettings bad;
    bad.overlapSteps = bad.windowSteps;
    FoCheckResult none;
    EXPECT_FALSE(CheckFoByFrames(b, 0, b.ValidSampleFrames(), 441, bad, {}, none));
    EXPECT_FALSE(CheckFoByFrames(b, 0, b.ValidSampleFrames(), 0, FoCheckSettings{}, {}, none));
    CAudioBuffer empty;
    EXPECT_FALSE(CheckFoByFrames(empty, 0, 1000, 441, FoCheckSettings{}, {}, none));
}
// The frames of the frame mode are measured in chunks of blocks on several threads, each frame by
// the method of the range record that covers it: windows, marks, the stop and the buffer's state
// after the check must be what one thread in order gives. Windows of two steps make every mark
// depend on the Fo of its own two frames; two-millisecond steps make more than one chunk.
TEST(FoCheckFrameMode, SameResultOnAnyNumberOfThreads)
{
    std::vector<int16_t> x;
    for (int part = 0; part < 8; ++part) {
        const std::vector<int16_t> piece = part % 4 == 3 ? testkit::Noise(0.25, kRate, 2000.0, uint32_t(part))
                                                         : testkit::HarmonicComplex(95.0 + 37.0 * part, 0.5, kRate, 1, 8);
        x.insert(x.end(), piece.begin(), piece.end());
    }
    const auto prepare = [&](CAudioBuffer& b) {
        testkit::FillBuffer(b, x, kRate);
        b.ComputePeakLevel(0, b.m_nValidFrames);
        TRACKINGSELECTION r;
        b.GetAnalysisParams(r);
        r.FZeroTracking = FOMETHOD_AMDF;
        r.LogNbPointProcess = 10;
        b.SetAnalysisParams(r, 0);
        b.GetAnalysisParams(b.m_globalSettings);
        b.m_globalSettings.StartIndex = 0;
        b.m_globalSettings.EndIndex = int32_t(b.ValidSampleFrames());
        // Ranges by other methods and frame sizes over parts of the sound.
        const struct {
            double from, to;
            int method, log2N;
        } ranges[] = {{0.0, 0.45, FOMETHOD_AUTOCORRELATION, 10}, {0.45, 1.3, FOMETHOD_COMB, 11}, {1.3, 2.1, FOMETHOD_CEPSTRUM, 10}};
        for (const auto& range : ranges) {
            TRACKINGSELECTION q = b.m_globalSettings;
            q.FZeroTracking = range.method;
            q.LogNbPointProcess = range.log2N;
            q.StartIndex = int32_t(range.from * kRate);
            q.EndIndex = int32_t(range.to * kRate);
            b.AddTrackingSelection(q);
        }
    };
    // The frames' Fo, each by the record that covers it, as the check measures them.
    {
        CAudioBuffer inOrder;
        prepare(inOrder);
        std::vector<int> positions;
        std::vector<TRACKINGSELECTION> records;
        for (int p = 512; p + 2048 < int(x.size()); p += 97) {
            positions.push_back(p);
            records.push_back(inOrder.TrackingSelectionAt(p));
        }
        std::vector<int> expected;
        std::vector<int> methods(8, 0);
        for (size_t k = 0; k < positions.size(); ++k) {
            int intensity = 0, zc = 0, used = 0;
            expected.push_back(inOrder.ComputeFZeroAtPosition(positions[k], intensity, zc, records[k], used));
            methods[size_t(records[k].FZeroTracking)] += expected.back() > 0;
        }
        for (int method : {FOMETHOD_AMDF, FOMETHOD_COMB, FOMETHOD_CEPSTRUM, FOMETHOD_AUTOCORRELATION})
            EXPECT_GT(methods[size_t(method)], 10) << "voiced frames of method " << method;
        for (int threads : {1, 2, 3, 8}) {
            CAudioBuffer blocks;
            prepare(blocks);
            EXPECT_EQ(blocks.ComputeFZeroAtPositions(positions, records, threads), expected) << "threads " << threads;
        }
    }
    FoCheckSettings s;
    s.samplingMs = 2;
    s.windowSteps = 2;
    s.overlapSteps = 0;
    const int64_t step = kRate * 2 / 1000;
    struct Case {
        const char* name;
        int smoothingKind;
        int stopAfter; // frames before keepGoing says stop; 0: never
    };
    for (const Case& c : {Case{"running smoother", 0, 0}, Case{"least-jump path", 1, 0}, Case{"stop in the second chunk", 0, 1500}}) {
        s.smoothingKind = c.smoothingKind;
        const auto run = [&](CAudioBuffer& b, int threads) {
            FoCheckResult result;
            int asked = 0;
            EXPECT_TRUE(CheckFoByFrames(b, 0, b.ValidSampleFrames(), step, s, {}, result,
                                        [&] { return c.stopAfter == 0 || ++asked <= c.stopAfter; }, threads));
            return result;
        };
        CAudioBuffer inOrder;
        prepare(inOrder);
        const FoCheckResult expected = run(inOrder, 1);
        EXPECT_EQ(expected.cancelled, c.stopAfter != 0) << c.name;
        if (!c.stopAfter) {
            EXPECT_GT(expected.windows, 700) << c.name;
            EXPECT_GT(expected.marks.size(), 0u) << c.name;
        }
        for (int threads : {2, 3, 8}) {
            CAudioBuffer blocks;
            prepare(blocks);
            const FoCheckResult got = run(blocks, threads);
            EXPECT_EQ(got.cancelled, expected.cancelled) << c.name << " threads " << threads;
            EXPECT_EQ(got.windows, expected.windows) << c.name << " threads " << threads;
            EXPECT_EQ(got.consistencyFailures, expected.consistencyFailures) << c.name << " threads " << threads;
            EXPECT_EQ(got.transitionFailures, expected.transitionFailures) << c.name << " threads " << threads;
            ASSERT_EQ(got.marks.size(), expected.marks.size()) << c.name << " threads " << threads;
            for (size_t i = 0; i < got.marks.size(); ++i)
                EXPECT_TRUE(got.marks[i].first == expected.marks[i].first && got.marks[i].end == expected.marks[i].end &&
                            got.marks[i].verdict == expected.marks[i].verdict)
                    << c.name << " threads " << threads << " mark " << i;
            // The buffer holds the settings and the comb outputs of the last frame measured.
            EXPECT_EQ(blocks.m_nFrameSize, inOrder.m_nFrameSize) << c.name;
            EXPECT_EQ(blocks.FZeroTracking, inOrder.FZeroTracking) << c.name;
            EXPECT_EQ(blocks.ExportedCandidates, inOrder.ExportedCandidates) << c.name << " threads " << threads;
        }
    }
}


// The stop test processes events, and one of them may load another sound into the buffer in the
// middle of a chunk of frames measured ahead: the frames after it must be measured on the new sound.
// A check whose sound is replaced after 40 frames then marks, past the first frames and the running
// smoother's reach, what a check whose sound is replaced at its first frame marks.
TEST(FoCheckFrameMode, FramesAfterASoundLoadedDuringTheCheckAreMeasuredOnIt)
{
    std::vector<int16_t> x;
    for (int part = 0; part < 8; ++part) {
        const std::vector<int16_t> piece = part % 4 == 3 ? testkit::Noise(0.25, kRate, 2000.0, uint32_t(part))
                                                         : testkit::HarmonicComplex(95.0 + 37.0 * part, 0.5, kRate, 1, 8);
        x.insert(x.end(), piece.begin(), piece.end());
    }
    const std::vector<int16_t> other(x.rbegin(), x.rend());
    FoCheckSettings s;
    s.samplingMs = 2;
    s.windowSteps = 2;
    s.overlapSteps = 0;
    s.smoothingKind = 0;
    const int64_t step = kRate * 2 / 1000;
    const auto run = [&](int threads, int loadAt) {
        CAudioBuffer b;
        testkit::FillBuffer(b, x, kRate);
        b.ComputePeakLevel(0, b.m_nValidFrames);
        FoCheckResult result;
        int asked = 0;
        EXPECT_TRUE(CheckFoByFrames(b, 0, b.ValidSampleFrames(), step, s, {}, result,
                                    [&] {
                                        if (++asked == loadAt) {
                                            testkit::FillBuffer(b, other, kRate);
                                            b.ComputePeakLevel(0, b.m_nValidFrames);
                                        }
                                        return true;
                                    },
                                    threads));
        return result;
    };
    const auto marksFrom = [](const FoCheckResult& r, int64_t from) {
        std::vector<std::pair<int64_t, int>> marks;
        for (const FoCheckMark& m : r.marks)
            if (m.first >= from)
                marks.emplace_back(m.first, int(m.verdict));
        return marks;
    };
    const int64_t from = 80 * step;
    for (int threads : {1, 3}) {
        const FoCheckResult whole = run(threads, 1);
        ASSERT_GE(marksFrom(whole, from).size(), 3u) << threads;
        EXPECT_EQ(marksFrom(run(threads, 40), from), marksFrom(whole, from)) << "threads " << threads;
    }
}

} // namespace
