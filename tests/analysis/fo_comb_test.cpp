// Spectral comb Fo through the sound buffer: known harmonic complexes, the dispatcher's methods and
// the three frame loops (stop requests, refused re-entry, failed starts).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <functional>

#include "analysis/comb_fo.h"
#include "analysis/spectral_brush.h"
#include "app/audio_buffer.h"
#include "platform/long_operation.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

void Load(CAudioBuffer& b, const std::vector<int16_t>& samples, int log2FrameSize = 11)
{
    testkit::FillBuffer(b, samples, kRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = log2FrameSize;
    b.SetAnalysisParams(r, 0);
}

struct ComplexCase {
    double fo;
    int firstHarmonic;
    int log2FrameSize;
};

std::string ComplexName(const ComplexCase& c)
{
    return std::to_string(int(c.fo)) + (c.firstHarmonic > 1 ? "NoFundamental" : "") + "At" +
           std::to_string(1 << c.log2FrameSize);
}

// The Fourier picker needs a dip of SNRatio dB between two harmonics. The Hann frame window's main
// lobe is four bins wide, so harmonics closer than about three bins (rate / N each) merge into one
// peak: 100 Hz harmonics at N = 512 (2.3 bins of 43 Hz) are not resolved, 150 Hz ones (3.5 bins) are.
constexpr double kResolvedBins = 3.0;

class CombHarmonicComplex : public ::testing::TestWithParam<ComplexCase> {};

TEST_P(CombHarmonicComplex, FoWithinOneHertz)
{
    const ComplexCase c = GetParam();
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(c.fo, 1.0, kRate, c.firstHarmonic, 10), c.log2FrameSize);
    for (int position : {4000, 8000, 12000}) {
        const int fo = b.ComputeFoComb(position);
        EXPECT_NEAR(fo, c.fo, 1.0) << "at " << position;
    }
    EXPECT_GT(b.HarmonicPeakList.count, 2u);
    EXPECT_NEAR(b.ExportedCandidates[0], c.fo, 1.0);
}

std::vector<ComplexCase> ResolvedComplexes()
{
    std::vector<ComplexCase> cases;
    for (int log2 : {9, 10, 11})
        for (double fo : {100.0, 150.0, 220.0})
            for (int first : {1, 2})
                if (fo >= kRate / double(1 << log2) * kResolvedBins)
                    cases.push_back({fo, first, log2});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Complexes, CombHarmonicComplex, ::testing::ValuesIn(ResolvedComplexes()),
                         [](const ::testing::TestParamInfo<ComplexCase>& i) { return ComplexName(i.param); });

// Harmonics the frame cannot resolve: the picker finds one merged peak and the comb reads it as the
// Fo, a few per cent above the lowest harmonic present (its neighbour pulls it up). That is the
// frame's resolution, not a fault of the comb: the same complexes at N = 1024 read true above.
TEST(CombHarmonicComplexUnresolved, MergedPeakIsReadAsTheFo)
{
    for (int first : {1, 2}) {
        CAudioBuffer b;
        Load(b, testkit::HarmonicComplex(100, 1.0, kRate, first, 10), 9);
        for (int position : {4000, 8000, 12000}) {
            const int fo = b.ComputeFoComb(position);
            ASSERT_EQ(b.HarmonicPeakList.count, 1u) << first << " at " << position;
            EXPECT_EQ(fo, b.HarmonicPeakList.peaks[0].frequency);
            EXPECT_GE(fo, 100 * first * 0.97) << first << " at " << position;
            EXPECT_LE(fo, 100 * first * 1.08) << first << " at " << position;
        }
    }
}

TEST(CombCore, NoPeakInBandGivesZeroAndClearsCandidates)
{
    CFoSettings s;
    CCombState state;
    state.ExportedCandidates[0] = state.ExportedCandidates[1] = 123;
    std::vector<int16_t> flat(1024, -50);
    EXPECT_EQ(ComputeFoCombSpectrum(flat, 2048, kRate, 0, 0, s, state), 0);
    EXPECT_EQ(state.ExportedCandidates[0], 0);
    EXPECT_EQ(state.ExportedCandidates[1], 0);
    EXPECT_EQ(state.HarmonicPeakList.count, 0u);
}

TEST(CombCore, VoicingTests)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 10));
    ASSERT_EQ(b.BuildAnalysisWindows(), 1);
    std::vector<int16_t> spectrum(b.m_nFrameSize, 0);
    int intensity = 0, zc = 0;
    b.MeasureFrameSpectrum(8000, spectrum.data(), intensity, zc);
    const int n = static_cast<int>(b.m_nFrameSize);
    EXPECT_NEAR(b.ComputeFoCombCore(8000, spectrum.data(), n, intensity, b.VoisSeuil), 150, 1);
    EXPECT_EQ(b.ComputeFoCombCore(8000, spectrum.data(), n, intensity, b.VoisSeuil + 1), 0);
    EXPECT_EQ(b.ExportedCandidates[0], 0);
    b.m_nPeakLevel = 1000; // far above the frame's level
    EXPECT_EQ(b.ComputeFoCombCore(8000, spectrum.data(), n, intensity, 0), 0);
    b.m_nPeakLevel = 0;
    b.TauxHarm = 100000; // more hits than peaks can give
    EXPECT_EQ(b.ComputeFoCombCore(8000, spectrum.data(), n, intensity, 0), 0);
    b.ReleaseAnalysisWindows();
}

TEST(CombCore, OversizedSearchRangeFromAFileIsBounded)
{
    // FZeroMax far beyond the score curve: the comb still runs and writes at most 6000 cells.
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 10));
    b.FZeroMax = 250000;
    b.ToothHalfWidth = 1000;
    b.DynamicNbValue = 500;
    b.MaxNbDent = 2000000000;
    const int fo = b.ComputeFoComb(8000);
    // The 64 Hz teeth of the sub-harmonic candidates (75, 100 Hz) overlap the 150 Hz tooth and pull
    // the maximum a little below it.
    EXPECT_NEAR(fo, 150, 10);
    EXPECT_EQ(b.CombScoreCurve.size(), 6000u);
}

TEST(CombCore, AllPolePeaksFeedTheSameSieve)
{
    // With the all-pole picker the comb sieves the peaks of the LPC model spectrum of a vowel.
    CAudioBuffer b;
    Load(b, testkit::Vowel(120, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, kRate));
    b.ResetFrameEngineForRate(kRate);
    b.RetainMethod = 1;
    b.GenMaxHarm = 4000;
    const int fo = b.ComputeFoComb(8000);
    EXPECT_GT(b.HarmonicPeakList.count, 0u);
    EXPECT_LE(b.HarmonicPeakList.count, 128u);
    // The same sieve on the list the all-pole picker left, with the highest level as the level
    // reference, gives the same Fo. (The model's peaks are formants, not harmonics, so that Fo is
    // not the vowel's.)
    int highest = 0;
    for (uint32_t p = 0; p < b.HarmonicPeakList.count; ++p)
        highest = std::max(highest, int(b.HarmonicPeakList.peaks[p].level));
    CCombState state;
    const int sieved =
        CombSieve(b.HarmonicPeakList.peaks, b.HarmonicPeakList.count, highest, 0, b.m_nPeakLevel, b, state);
    EXPECT_GT(fo, 0);
    EXPECT_EQ(fo, sieved);
    std::vector<int16_t> cells(256, 0);
    b.GetHarmonicPeakSpectrum(8000, cells.data(), static_cast<unsigned>(cells.size()), kRate / 512.0);
    int drawn = 0;
    for (int16_t c : cells)
        drawn += c != 0;
    EXPECT_GT(drawn, 0);
}

TEST(FoDispatch, MethodsByIndex)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 10));
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 11;
    // Harmonic selection runs the comb on the short spectrum, which must resolve the harmonics: a
    // 2048-point short frame (10.8 Hz bins) here.
    b.m_nSpectrumSize = 2048;
    for (int method : {0, 2}) {
        r.FZeroTracking = method;
        int intensity = -1, zc = -1, used = -1;
        const int fo = b.ComputeFZeroAtPosition(8000, intensity, zc, r, used);
        EXPECT_EQ(used, method);
        EXPECT_GT(intensity, 0);
        EXPECT_NEAR(fo, 150, 1) << method;
        EXPECT_EQ(b.GenMinHarm, r.GenMinHarm); // the band is the method's own
        EXPECT_EQ(b.GenMaxHarm, r.GenMaxHarm);
    }
    // A band above the fundamental still gives it, through the ranks of the peak pass.
    r.FZeroTracking = 2;
    r.BottomFrequency = 400;
    r.TopFrequency = 1000;
    {
        int intensity = 0, zc = 0, used = -1;
        EXPECT_NEAR(b.ComputeFZeroAtPosition(8000, intensity, zc, r, used), 150, 1);
        EXPECT_NEAR(b.HarmonicPeakList.peaks[0].frequency, 450, 5); // the lowest peak in the band
    }
    for (int method : {4, 5, 7}) {
        r.FZeroTracking = method;
        int intensity = 0, zc = 0, used = -1;
        EXPECT_EQ(b.ComputeFZeroAtPosition(8000, intensity, zc, r, used), 0) << method;
        EXPECT_EQ(used, method);
        EXPECT_EQ(b.m_bBrushMode, 0);
    }
    for (int method : {8, 9, -3}) {
        r.FZeroTracking = method;
        int intensity = 0, zc = 0, used = 42;
        EXPECT_EQ(b.ComputeFZeroAtPosition(8000, intensity, zc, r, used), 0);
        EXPECT_EQ(used, 42);
    }
    b.ReleaseAnalysisWindows();
}

// A 300 Hz complex at the frame size of a 22050 Hz sound crosses zero about 70 times per 256
// samples: voiced for VoisSeuil 100 on every path that measures a frame.
TEST(CombCore, VoicedComplexIsVoicedAtAPositionAsInTheFramePass)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(300, 1.0, kRate, 1, 10), 10);
    ASSERT_EQ(b.VoisSeuil, 100);
    EXPECT_NEAR(b.ComputeFoComb(8000), 300, 1);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    int intensity = 0, zc = 0, used = -1;
    EXPECT_NEAR(b.ComputeFZeroAtPosition(8000, intensity, zc, r, used), 300, 1);
    EXPECT_LE(zc, b.VoisSeuil);
    b.ReleaseAnalysisWindows();
    ASSERT_EQ(b.ComputeFrameFZero(0, static_cast<int>(b.m_nValidFrames)), 1);
    EXPECT_NEAR(b.m_pFrameRecords[10].fo, 300, 1);
    EXPECT_NEAR(b.m_pFrameRecords[10].zeroCrossings, zc, 2);
}

// Spectra dropped by the memory budget are made again by whoever reads them: the record's comb and
// a tracking pass that reuses the records' spectra.
TEST(FoRecords, DroppedSpectraAreMadeAgainForTheComb)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 2.0, kRate, 1, 10));
    b.SetFrameSpectrumBudget(1); // every new spectrum drops the one before
    ASSERT_EQ(b.BuildAnalysisWindows(), 1);
    ASSERT_NE(b.RecordSpectrum(5), nullptr);
    ASSERT_NE(b.RecordSpectrum(6), nullptr);
    ASSERT_EQ(b.m_pFrameRecords[5].spectrum, 0);
    b.m_pFrameRecords[5].fo = -5;
    EXPECT_EQ(b.ComputeFrameFoComb(&b.m_pFrameRecords[5]), 1);
    EXPECT_NEAR(b.m_pFrameRecords[5].fo, 150, 1);
    b.ReleaseAnalysisWindows();

    for (uint32_t i = 0; i < b.m_nFrameRecords; ++i)
        b.m_pFrameRecords[i].fo = -5;
    const int end = 40 * static_cast<int>(b.m_nHop);
    ASSERT_EQ(b.ComputeFZeroSelection(FZERORANGE{2, 0, end}), 1);
    for (int i = 2; i < 40; ++i)
        EXPECT_NEAR(b.m_pFrameRecords[i].fo, 150, 1) << i;
}

TEST(FoRangeLoops, CombPassStoresFoAndSmoothedFo)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 10));
    for (uint32_t i = 0; i < b.m_nFrameRecords; ++i)
        b.m_pFrameRecords[i].fo = -5;
    ASSERT_EQ(b.ComputeFrameFZero(0, static_cast<int>(b.m_nValidFrames)), 1);
    const uint32_t hop = b.m_nHop;
    ASSERT_GT(hop, 0u);
    int computed = 0;
    for (uint32_t i = 1; i < b.m_nFrameRecords && b.m_pFrameRecords[i].fo != -5; ++i) {
        ++computed;
        EXPECT_EQ(b.m_pFrameRecords[i].position, int(i * hop));
        EXPECT_NEAR(b.m_pFrameRecords[i].fo, 150, 1) << i;
        EXPECT_EQ(b.m_pFrameRecords[i].spectrum, 0);
        if (i > 6) {
            EXPECT_NEAR(b.m_pFrameRecords[i].smoothedFo, 150, 1) << i;
        }
    }
    EXPECT_GT(computed, 10);
}

TEST(FoRangeLoops, TrackingPassFillsTrackedFoAfterTheDelay)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 2.0, kRate, 1, 10));
    FZERORANGE range{0, 0, static_cast<int>(b.m_nValidFrames)};
    ASSERT_EQ(b.ComputeFZeroRange(range), 1);
    const uint32_t hop = b.m_nHop;
    const uint32_t frames = (b.m_nValidFrames - b.m_nFrameSize) / hop;
    ASSERT_GT(frames, 30u);
    for (uint32_t i = 2; i + 10 < frames; ++i) {
        EXPECT_NEAR(b.m_pFrameRecords[i].fo, 150, 1) << i;
        EXPECT_NEAR(b.m_pFrameRecords[i].smoothedFo, 150, 1) << i;
        EXPECT_EQ(b.m_pFrameRecords[i].mark, 0);
    }
}

// Stops the interactive pass after a given number of frames in one of three ways.
class StopAfter : public IFoPassProgress {
public:
    StopAfter(int frames, std::function<void()> stop) : m_frames(frames), m_stop(std::move(stop)) {}
    void OnFoPassProgress(int64_t previous, int64_t sample) override
    {
        if (previous >= 0 && sample >= 0 && ++m_seen == m_frames)
            m_stop();
        if (sample < 0)
            m_erased = true;
    }
    int m_frames;
    int m_seen = 0;
    bool m_erased = false;
    std::function<void()> m_stop;
};

struct StopCase {
    const char* name;
    std::function<void()> stop;
};

class FoSelectionStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FoSelectionStop, KeepsTheFramesAlreadyComputed)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 2.0, kRate, 1, 10));
    for (uint32_t i = 0; i < b.m_nFrameRecords; ++i)
        b.m_pFrameRecords[i].fo = -5;
    StopAfter sink(10, GetParam().stop);
    CAudioBufferFo::SetFoPassProgress(&sink);
    FZERORANGE range{0, 0, static_cast<int>(b.m_nValidFrames)};
    EXPECT_EQ(b.ComputeFZeroSelection(range), 1);
    CAudioBufferFo::SetFoPassProgress(nullptr);
    EXPECT_TRUE(sink.m_erased);
    EXPECT_EQ(g_StopSound, 1);
    int computed = 0;
    for (uint32_t i = 0; i < b.m_nFrameRecords; ++i)
        if (b.m_pFrameRecords[i].fo != -5)
            ++computed;
    // Ten frames are done when the stop comes; the pass ends at the next check, one frame later at most.
    EXPECT_GE(computed, 10);
    EXPECT_LE(computed, 11);
    for (int i = 2; i < 10; ++i) {
        EXPECT_NEAR(b.m_pFrameRecords[i].fo, 150, 1) << i;
        EXPECT_NE(b.m_pFrameRecords[i].spectrum, 0);
    }
    EXPECT_EQ(b.m_pFrameRecords[40].fo, -5);
    EXPECT_EQ(b.m_pFrameRecords[40].spectrum, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FoSelectionStop,
    ::testing::Values(StopCase{"StopRequest", [] { qv::LongOperation::RequestCancel(); }},
                      StopCase{"StopSound", [] { g_StopSound = 1; }},
                      StopCase{"Escape", [] { qv::SignalEscape(); }}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST(FoSelection, EmptyRangeAndRefusedReentryTouchNothing)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 10));
    FRAMEITEM& r = b.m_pFrameRecords[5];
    ASSERT_EQ(b.AnalyseFrame(5 * b.m_nHop, r), 1);
    r.position = 777;
    const int32_t spectrum = r.spectrum;
    ASSERT_NE(spectrum, 0);
    EXPECT_EQ(b.ComputeFZeroSelection(FZERORANGE{0, 1000, 1000}), 0);
    {
        // A pass asked for by an event handled while another long operation processes its events
        // (a click during a playback) is refused.
        qv::LongOperation running;
        ASSERT_TRUE(running.Started());
        int reentered = -1;
        QTimer::singleShot(0, [&] { reentered = b.ComputeFZeroSelection(FZERORANGE{0, 0, 20000}); });
        running.PumpNow();
        EXPECT_EQ(reentered, 0);
    }
    EXPECT_EQ(r.position, 777);
    EXPECT_EQ(r.spectrum, spectrum);
}

TEST(FoSelection, FailedStartLeavesTheRecords)
{
    CAudioBuffer b;
    Load(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 10));
    FRAMEITEM& r = b.m_pFrameRecords[5];
    ASSERT_EQ(b.AnalyseFrame(5 * b.m_nHop, r), 1);
    r.position = 777;
    const int32_t spectrum = r.spectrum;
    b.ReleaseAnalysisWindows();
    b.m_nSpectrumSize = 0; // the working set cannot be built
    EXPECT_EQ(b.ComputeFZeroSelection(FZERORANGE{0, 0, 20000}), 0);
    EXPECT_EQ(r.position, 777);
    EXPECT_EQ(r.spectrum, spectrum);
}
} // namespace

// The whole-sound passes measure their frames in blocks on several threads, each with a worker copy
// of the analysis; what they store must be the same to the last bit as one thread in order stores,
// on a sound with voiced stretches, noise and pauses.
namespace {
std::vector<int16_t> VoicedAndUnvoiced()
{
    std::vector<int16_t> sound = testkit::Silence(0.1, kRate);
    const auto append = [&](const std::vector<int16_t>& part) { sound.insert(sound.end(), part.begin(), part.end()); };
    append(testkit::HarmonicComplex(140, 0.4, kRate, 1, 10));
    append(testkit::Noise(0.2, kRate, 2500.0, 3));
    append(testkit::Vowel(210.0, {{700, 80}, {1200, 90}, {2600, 120}}, 0.4, kRate));
    append(testkit::Silence(0.15, kRate));
    append(testkit::HarmonicComplex(95, 0.3, kRate, 2, 12));
    return sound;
}
} // namespace

TEST(FoRangeLoops, CombPassStoresTheSameRecordsOnAnyNumberOfThreads)
{
    const std::vector<int16_t> sound = VoicedAndUnvoiced();
    struct Case {
        const char* name;
        int retainMethod;
        int firstMs, endMs; // endMs 0: the whole sound
    };
    for (const Case& c : {Case{"comb", 0, 0, 0}, Case{"all-pole sieve", 1, 0, 0}, Case{"part", 0, 310, 1270}}) {
        CAudioBuffer inOrder;
        Load(inOrder, sound, 10);
        inOrder.RetainMethod = c.retainMethod;
        inOrder.ComputePeakLevel(0, inOrder.m_nValidFrames);
        const int first = c.firstMs * kRate / 1000, end = c.endMs ? c.endMs * kRate / 1000 : int(inOrder.m_nValidFrames);
        ASSERT_EQ(inOrder.ComputeFrameFZero(first, end, 1), 1) << c.name;
        int voiced = 0, unvoiced = 0;
        for (uint32_t i = 0; i < inOrder.m_nFrameRecords; ++i)
            if (inOrder.m_pFrameRecords[i].frameSize > 0) // analysed by the pass
                (inOrder.m_pFrameRecords[i].fo > 0 ? voiced : unvoiced) += 1;
        EXPECT_GT(voiced, 5) << c.name;
        EXPECT_GT(unvoiced, 5) << c.name;
        for (int threads : {2, 3, 8}) {
            CAudioBuffer blocks;
            Load(blocks, sound, 10);
            blocks.RetainMethod = c.retainMethod;
            blocks.ComputePeakLevel(0, blocks.m_nValidFrames);
            ASSERT_EQ(blocks.ComputeFrameFZero(first, end, threads), 1) << c.name;
            ASSERT_EQ(blocks.m_nFrameRecords, inOrder.m_nFrameRecords);
            for (uint32_t i = 0; i < inOrder.m_nFrameRecords; ++i)
                ASSERT_EQ(std::memcmp(&blocks.m_pFrameRecords[i], &inOrder.m_pFrameRecords[i], sizeof(FRAMEITEM)), 0)
                    << c.name << " threads " << threads << " record " << i << ": Fo " << blocks.m_pFrameRecords[i].fo
                    << " against " << inOrder.m_pFrameRecords[i].fo;
            // The buffer is left holding the last frame's candidates, as the pass in order leaves it.
            EXPECT_EQ(blocks.ExportedCandidates, inOrder.ExportedCandidates) << c.name << " threads " << threads;
        }
    }
}

// With a stop callback the comb pass goes in chunks of records and asks the callback between them;
// when it answers false the records are the one pass's to the last bit, even when the callback runs a
// display's pass over the same buffer (which builds and frees the windows and the smoothing ring).
// Answering true ends the pass: the records it did not reach stay as they were.
TEST(FoRangeLoops, CombPassWithAStopCallbackStoresTheOnePassRecords)
{
    std::vector<int16_t> sound;
    for (int k = 0; k < 16; ++k) {
        const std::vector<int16_t> part = VoicedAndUnvoiced();
        sound.insert(sound.end(), part.begin(), part.end());
    }
    const auto prepare = [&](CAudioBuffer& b) {
        Load(b, sound, 10);
        b.ComputePeakLevel(0, b.m_nValidFrames);
    };
    CAudioBuffer onePass;
    prepare(onePass);
    ASSERT_EQ(onePass.ComputeFrameFZero(0, int(onePass.m_nValidFrames), 1), 1);
    ASSERT_GT(onePass.m_nFrameRecords, 1030u) << "the sound spans three chunks of records";
    const auto same = [&](const CAudioBuffer& b, const std::string& name) {
        ASSERT_EQ(b.m_nFrameRecords, onePass.m_nFrameRecords) << name;
        for (uint32_t i = 0; i < onePass.m_nFrameRecords; ++i)
            ASSERT_EQ(std::memcmp(&b.m_pFrameRecords[i], &onePass.m_pFrameRecords[i], sizeof(FRAMEITEM)), 0)
                << name << " record " << i << ": Fo " << b.m_pFrameRecords[i].fo << " against "
                << onePass.m_pFrameRecords[i].fo << ", smoothed " << b.m_pFrameRecords[i].smoothedFo << " against "
                << onePass.m_pFrameRecords[i].smoothedFo;
    };
    for (int threads : {1, 3}) {
        const std::string name = "threads " + std::to_string(threads);
        CAudioBuffer quiet;
        prepare(quiet);
        bool asked = false;
        ASSERT_EQ(quiet.ComputeFrameFZero(0, int(quiet.m_nValidFrames), threads, [&] { return !(asked = true); }), 1);
        EXPECT_TRUE(asked) << name;
        same(quiet, name + " quiet callback");

        // A display drawn in the callback runs its own pass over the start of the same buffer.
        CAudioBuffer drawn;
        prepare(drawn);
        ASSERT_EQ(drawn.ComputeFrameFZero(0, int(drawn.m_nValidFrames), threads, [&] {
            drawn.ComputeFrameFZero(0, 40 * 512, 1);
            return false;
        }),
                  1);
        same(drawn, name + " display drawn in the callback");
    }
    // Stopped at the first question: the records after the first chunk were not measured.
    CAudioBuffer stopped;
    prepare(stopped);
    ASSERT_EQ(stopped.ComputeFrameFZero(0, int(stopped.m_nValidFrames), 3, [] { return true; }), 0);
    EXPECT_EQ(std::memcmp(&stopped.m_pFrameRecords[0], &onePass.m_pFrameRecords[0], sizeof(FRAMEITEM)), 0);
    EXPECT_EQ(stopped.m_pFrameRecords[900].frameSize, 0) << "a record the stopped pass never reached";
}

TEST(FoDispatcher, EveryMethodGivesTheSameFoAtPositionsOnAnyNumberOfThreads)
{
    const std::vector<int16_t> sound = VoicedAndUnvoiced();
    for (int method = 0; method <= 7; ++method) {
        const auto prepare = [&](CAudioBuffer& b) {
            Load(b, sound, 10);
            b.ComputePeakLevel(0, b.m_nValidFrames);
            b.ResetMethodDefaults(method);
            b.FZeroPreset = 1;
            if (method == 5)
                b.DetectAllPeriodMarks(0, 0);
            if (method == 4)
                ComputeBrushPeaks(b, 0, b.m_nValidFrames, int(b.m_nValidFrames / 256));
        };
        std::vector<int> positions;
        for (int p = 300; p + 2048 < int(sound.size()); p += 173)
            positions.push_back(p);
        CAudioBuffer inOrder;
        prepare(inOrder);
        TRACKINGSELECTION record;
        inOrder.GetAnalysisParams(record);
        record.FZeroTracking = method;
        ASSERT_EQ(inOrder.BuildAnalysisWindows(), 1);
        std::vector<int> expected;
        for (int p : positions) {
            int intensity = 0, zc = 0, used = 0;
            expected.push_back(inOrder.ComputeFZeroAtPosition(p, intensity, zc, record, used));
        }
        int voiced = 0;
        for (int fo : expected)
            voiced += fo > 0;
        if (method != 4) {
            EXPECT_GT(voiced, 0) << "method " << method;
        }
        if (method != 7) { // the preset's test pattern is voiced everywhere
            EXPECT_LT(voiced, int(expected.size())) << "method " << method;
        }
        for (int threads : {1, 2, 3, 8}) {
            CAudioBuffer blocks;
            prepare(blocks);
            ASSERT_EQ(blocks.BuildAnalysisWindows(), 1);
            EXPECT_EQ(blocks.ComputeFZeroAtPositions(positions, record, threads), expected)
                << "method " << method << " threads " << threads;
            EXPECT_EQ(blocks.ExportedCandidates, inOrder.ExportedCandidates) << "method " << method;
        }
    }
}

// The tracking passes measure their frames (analysis and comb) in chunks of blocks on several
// threads and track them in order after: records, held spectra, tracked Fo and the comb outputs of
// the last frame must be what one thread in order leaves, for the passes and comb variants whose
// frames the workers measure, across several chunks and with a spectrum budget that drops blocks
// while the pass runs.
namespace {
struct TrackingCase {
    const char* name;
    bool selection;   // the interactive pass, else the silent one
    int mode;         // 2: reuse the spectra the records hold
    int retainMethod; // 1: the all-pole sieve
    bool brush;       // the comb core in brush mode
    size_t budget;    // bytes of spectra the records may hold; 0: the buffer's own
    int firstMs, endMs; // endMs 0: the whole sound
    bool stereo = false; // two channels, the second one analysed
};

void PrepareTracking(CAudioBuffer& b, const std::vector<int16_t>& sound, const TrackingCase& c)
{
    if (c.stereo) {
        // The second channel holds the sound, the first one the sound played backwards.
        testkit::FillBuffer(b, testkit::Interleave(std::vector<int16_t>(sound.rbegin(), sound.rend()), sound), kRate, 2);
        TRACKINGSELECTION r;
        b.GetAnalysisParams(r);
        r.LogNbPointProcess = 9;
        b.SetAnalysisParams(r, 0);
        b.m_nAnalysisChannel = 1;
    } else {
        Load(b, sound, 9);
    }
    b.ComputePeakLevel(0, b.m_nValidFrames);
    b.RetainMethod = c.retainMethod;
    if (c.budget)
        b.SetFrameSpectrumBudget(c.budget);
    if (c.brush) {
        b.ResetMethodDefaults(FOMETHOD_BRUSH);
        ASSERT_EQ(ComputeBrushPeaks(b, 0, b.m_nValidFrames, int(b.m_nValidFrames / 256)), 1);
        b.m_bBrushMode = 1;
    }
    if (c.mode == 2) {
        // Spectra from an earlier pass, some of them dropped by the budget, for the pass to reuse.
        ASSERT_EQ(b.ComputeFZeroRange(FZERORANGE{0, 0, int(b.m_nValidFrames)}, 1), 1);
        for (uint32_t i = 0; i < b.m_nFrameRecords; ++i)
            b.m_pFrameRecords[i].fo = -5;
    }
}

int RunTracking(CAudioBuffer& b, const TrackingCase& c, int threads)
{
    const int first = c.firstMs * kRate / 1000, end = c.endMs ? c.endMs * kRate / 1000 : int(b.m_nValidFrames);
    return c.selection ? b.ComputeFZeroSelection(FZERORANGE{c.mode, first, end}, threads)
                       : b.ComputeFZeroRange(FZERORANGE{c.mode, first, end}, threads);
}
} // namespace

TEST(FoRangeLoops, TrackingPassesStoreTheSameRecordsOnAnyNumberOfThreads)
{
    std::vector<int16_t> sound;
    for (int k = 0; k < 4; ++k) {
        const std::vector<int16_t> part = VoicedAndUnvoiced();
        sound.insert(sound.end(), part.begin(), part.end());
    }
    const TrackingCase cases[] = {
        {"range", false, 0, 0, false, 0, 0, 0},
        {"range part", false, 0, 0, false, 0, 420, 3130},
        {"range all-pole sieve", false, 0, 1, false, 0, 0, 0},
        {"range brush", false, 0, 0, true, 0, 0, 0},
        {"range small budget", false, 0, 0, false, 40000, 0, 0},
        {"range past the end", false, 0, 0, false, 0, 5000, 9000},
        {"selection", true, 0, 0, false, 0, 0, 0},
        {"selection part", true, 1, 0, false, 0, 1000, 2500},
        {"selection reusing spectra", true, 2, 0, false, 100000, 0, 0},
        {"selection reusing spectra, part", true, 2, 0, false, 0, 777, 3001},
        {"range stereo", false, 0, 0, false, 0, 0, 0, true},
        {"selection stereo", true, 0, 0, false, 0, 333, 3500, true},
        {"selection stereo reusing spectra", true, 2, 0, false, 100000, 0, 0, true},
    };
    for (const TrackingCase& c : cases) {
        CAudioBuffer inOrder;
        PrepareTracking(inOrder, sound, c);
        ASSERT_EQ(RunTracking(inOrder, c, 1), 1) << c.name;
        int voiced = 0, unvoiced = 0, tracked = 0;
        for (uint32_t i = 0; i < inOrder.m_nFrameRecords; ++i)
            if (inOrder.m_pFrameRecords[i].frameSize > 0 && inOrder.m_pFrameRecords[i].fo != -5) {
                (inOrder.m_pFrameRecords[i].fo > 0 ? voiced : unvoiced) += 1;
                tracked += inOrder.m_pFrameRecords[i].smoothedFo > 0;
            }
        // More than one chunk of two threads' blocks, voiced and unvoiced frames, a tracked Fo.
        if (c.firstMs < 5000) {
            EXPECT_GT(voiced + unvoiced, c.endMs ? 100 : 400) << c.name;
        }
        EXPECT_GT(voiced, 20) << c.name;
        EXPECT_GT(unvoiced, 20) << c.name;
        if (!c.brush) {
            EXPECT_GT(tracked, 20) << c.name;
        }
        for (int threads : {2, 3, 8}) {
            CAudioBuffer blocks;
            PrepareTracking(blocks, sound, c);
            ASSERT_EQ(RunTracking(blocks, c, threads), 1) << c.name;
            ASSERT_EQ(blocks.m_nFrameRecords, inOrder.m_nFrameRecords);
            for (uint32_t i = 0; i < inOrder.m_nFrameRecords; ++i) {
                const FRAMEITEM& got = blocks.m_pFrameRecords[i];
                const FRAMEITEM& want = inOrder.m_pFrameRecords[i];
                ASSERT_EQ(std::memcmp(&got, &want, sizeof(FRAMEITEM)), 0)
                    << c.name << " threads " << threads << " record " << i << ": Fo " << got.fo << " against "
                    << want.fo << ", tracked " << got.smoothedFo << " against " << want.smoothedFo;
                const auto same = [&](int32_t a, int32_t b) {
                    const size_t n = inOrder.m_frameBlocks.Size(b);
                    return blocks.m_frameBlocks.Size(a) == n &&
                           (n == 0 || std::memcmp(blocks.m_frameBlocks.Data(a), inOrder.m_frameBlocks.Data(b), 2 * n) == 0);
                };
                ASSERT_TRUE(same(got.spectrum, want.spectrum) && same(got.shortSpectrum, want.shortSpectrum))
                    << c.name << " threads " << threads << " spectra of record " << i;
            }
            EXPECT_EQ(blocks.FrameSpectrumBytesHeld(), inOrder.FrameSpectrumBytesHeld()) << c.name;
            // The buffer is left holding the last frame's comb outputs, as the pass in order leaves it.
            EXPECT_EQ(blocks.ExportedCandidates, inOrder.ExportedCandidates) << c.name << " threads " << threads;
            EXPECT_EQ(blocks.CombScoreCurve, inOrder.CombScoreCurve) << c.name << " threads " << threads;
            EXPECT_EQ(blocks.HarmonicPeakList.count, inOrder.HarmonicPeakList.count) << c.name;
        }
    }
}

// The interactive pass processes events between frames: one of them may close the sound or load
// another into the same buffer while the workers' chunk is half taken, or stop the pass there. The
// pass must end without touching the records that went, the frames after a new sound came must be
// measured on it, and a stop must leave what one thread in order leaves.
TEST(FoRangeLoops, InteractivePassFollowsASoundClosedOrReplacedBetweenFrames)
{
    std::vector<int16_t> sound, other;
    for (int k = 0; k < 4; ++k) {
        const std::vector<int16_t> part = VoicedAndUnvoiced();
        sound.insert(sound.end(), part.begin(), part.end());
    }
    const std::vector<int16_t> complex = testkit::HarmonicComplex(180, double(sound.size()) / kRate, kRate, 1, 10);
    other.assign(complex.begin(), complex.begin() + std::min(complex.size(), sound.size()));
    other.resize(sound.size(), 0);
    struct Case {
        const char* name;
        int event; // 0: the sound closed, 1: another sound loaded, 2: the pass stopped (Escape),
                   // 3: the comb's highest Fo set lower, 4: the frame window changed
    };
    for (const Case& c : {Case{"closed", 0}, Case{"replaced", 1}, Case{"stopped in the middle of a block", 2},
                          Case{"highest Fo changed", 3}, Case{"frame window changed", 4}}) {
        const auto run = [&](CAudioBuffer& b, int threads) {
            Load(b, sound, 9);
            b.ComputePeakLevel(0, b.m_nValidFrames);
            StopAfter sink(40, [&] {
                if (c.event == 1)
                    Load(b, other, 9);
                else if (c.event == 0)
                    b.FreeSampleBuffers();
                else if (c.event == 2)
                    qv::LongOperation::RequestCancel();
                else if (c.event == 3)
                    b.FZeroMax = 160;
                else
                    b.ProcessWindowType = b.ProcessWindowType == 0 ? 3 : 0;
            });
            CAudioBufferFo::SetFoPassProgress(&sink);
            const int ran = b.ComputeFZeroSelection(FZERORANGE{0, 0, int(b.m_nValidFrames)}, threads);
            CAudioBufferFo::SetFoPassProgress(nullptr);
            return ran;
        };
        CAudioBuffer inOrder;
        ASSERT_EQ(run(inOrder, 1), 1) << c.name;
        for (int threads : {2, 4}) {
            CAudioBuffer blocks;
            ASSERT_EQ(run(blocks, threads), 1) << c.name;
            ASSERT_EQ(blocks.m_nFrameRecords, inOrder.m_nFrameRecords) << c.name;
            int measured = 0;
            for (uint32_t i = 0; i < inOrder.m_nFrameRecords; ++i) {
                const FRAMEITEM& got = blocks.m_pFrameRecords[i];
                const FRAMEITEM& want = inOrder.m_pFrameRecords[i];
                measured += want.frameSize > 0;
                ASSERT_EQ(std::memcmp(&got, &want, sizeof(FRAMEITEM)), 0)
                    << c.name << " threads " << threads << " record " << i << ": Fo " << got.fo << " against "
                    << want.fo;
            }
            if (c.event == 1 || c.event >= 3) {
                EXPECT_GT(measured, 400) << c.name;
            }
            if (c.event == 2) {
                EXPECT_EQ(measured, 40) << c.name;
            }
            EXPECT_EQ(blocks.ExportedCandidates, inOrder.ExportedCandidates) << c.name << " threads " << threads;
            // The score curve up to the highest Fo the comb scores (cells above it keep what earlier
            // frames left, which the workers' copies do not share). After the comb's range changed
            // during the pass, cells the last sieve did not score hold what whichever frames the
            // worker measured before left there, which depends on how the blocks were shared out:
            // only the records are compared then.
            const size_t scored = std::min<size_t>(size_t(inOrder.FZeroMax) + 1, inOrder.CombScoreCurve.size());
            if (c.event != 3) {
                EXPECT_TRUE(std::equal(inOrder.CombScoreCurve.begin(), inOrder.CombScoreCurve.begin() + scored,
                                       blocks.CombScoreCurve.begin()))
                    << c.name << " threads " << threads;
            }
            // (With the sound closed the last frame's peak list is not made again: nothing is left to show it.)
            if (c.event != 0) {
                EXPECT_EQ(blocks.HarmonicPeakList.count, inOrder.HarmonicPeakList.count) << c.name;
            }
        }
    }
}
