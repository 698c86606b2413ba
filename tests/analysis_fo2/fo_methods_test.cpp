// The time-domain, cepstral and prescribed Fo methods through the dispatcher: known harmonic
// complexes and pulse trains, silence, and the boundaries of each method's reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

struct MethodCase {
    const char* name;
    int method;
    int autoType;        // the autocorrelation variant (method 3 only)
    bool decidesVoicing; // the method rejects unvoiced frames (noise) by itself
};

// The classic, normalised and spectral autocorrelation variants have no voicing decision: they give
// the strongest periodicity of whatever they read, silence excepted.
const MethodCase kAnalysingMethods[] = {
    {"Amdf", FOMETHOD_AMDF, 0, true},
    {"AutoClassic", FOMETHOD_AUTOCORRELATION, 0, false},
    {"AutoPraatLike", FOMETHOD_AUTOCORRELATION, 1, false},
    {"AutoYinLike", FOMETHOD_AUTOCORRELATION, 2, true},
    {"AutoSpectrum", FOMETHOD_AUTOCORRELATION, 3, false},
    {"Cepstrum", FOMETHOD_CEPSTRUM, 0, true},
};

// The Fo of the method at a position of the buffer's sound, through the dispatcher, with the
// settings of a freshly opened 22050 Hz sound (1024-point frames).
int FoAt(CAudioBuffer& b, const MethodCase& m, int position)
{
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.FZeroTracking = m.method;
    b.AutoType = m.autoType;
    int intensity = 0, zeroCrossings = 0, used = -1;
    const int fo = b.ComputeFZeroAtPosition(position, intensity, zeroCrossings, r, used);
    EXPECT_EQ(used, m.method);
    return fo;
}

enum class Signal { Complex, PulseTrain };
struct SignalCase {
    Signal kind;
    double fo;
};

// The cepstrum sees the Fo in the ripple of the log spectrum, so its complexes reach 20 harmonics;
// the time-domain methods get 8, which keeps the frames under the zero-crossing voicing limit.
std::vector<int16_t> Make(const SignalCase& s, int method, double seconds)
{
    if (s.kind == Signal::Complex)
        return testkit::HarmonicComplex(s.fo, seconds, kRate, 1, method == FOMETHOD_CEPSTRUM ? 20 : 8);
    return testkit::Vowel(s.fo, {{700, 80}, {1200, 90}, {2600, 120}}, seconds, kRate);
}

class KnownFo : public ::testing::TestWithParam<std::tuple<MethodCase, SignalCase>> {};

// Every analysing method finds the Fo of a steady signal within 2 % at positions across it.
TEST_P(KnownFo, WithinTwoPercent)
{
    const auto [m, s] = GetParam();
    CAudioBuffer b;
    testkit::FillBuffer(b, Make(s, m.method, 1.0), kRate);
    for (int position : {4000, 7000, 11025, 15000}) {
        const int fo = FoAt(b, m, position);
        EXPECT_NEAR(fo, s.fo, 0.02 * s.fo) << m.name << " at " << position;
    }
    b.ReleaseAnalysisWindows();
}

// Pulse trains at Fo whose period is a whole number of samples (210, 147 and 98), so that the train
// repeats exactly at its period; harmonic complexes at any Fo.
const SignalCase kSignals[] = {{Signal::Complex, 100},    {Signal::Complex, 150},
                               {Signal::Complex, 230},    {Signal::PulseTrain, 105},
                               {Signal::PulseTrain, 150}, {Signal::PulseTrain, 225}};

INSTANTIATE_TEST_SUITE_P(Methods, KnownFo,
                         ::testing::Combine(::testing::ValuesIn(kAnalysingMethods),
                                            ::testing::ValuesIn(kSignals)),
                         [](const auto& info) {
                             const MethodCase& m = std::get<0>(info.param);
                             const SignalCase& s = std::get<1>(info.param);
                             return std::string(m.name) + (s.kind == Signal::Complex ? "Complex" : "Pulses") +
                                    std::to_string(int(s.fo));
                         });

class Unvoiced : public ::testing::TestWithParam<MethodCase> {};

// Digital silence gives no Fo (the cepstrum of a silent frame, which has no finite log spectrum,
// included); white noise gives none from the methods that decide voicing.
TEST_P(Unvoiced, SilenceAndNoiseGiveNoFo)
{
    const MethodCase m = GetParam();
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Silence(1.0, kRate), kRate);
    for (int position : {0, 3000, 11025})
        EXPECT_EQ(FoAt(b, m, position), 0) << "silence at " << position;
    if (!m.decidesVoicing)
        return;
    testkit::FillBuffer(b, testkit::Noise(1.0, kRate, 8000), kRate);
    int voiced = 0;
    for (int position = 3000; position < 19000; position += 1000)
        voiced += FoAt(b, m, position) > 0;
    EXPECT_LE(voiced, 3) << "noise";
    b.ReleaseAnalysisWindows();
}

INSTANTIATE_TEST_SUITE_P(Methods, Unvoiced, ::testing::ValuesIn(kAnalysingMethods),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CepstrumFo, SilentFrameGivesNoFoAndAFiniteCurve)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Silence(0.5, kRate), kRate);
    CFoSettings s;
    s.IntensSeuil = -1000; // the voicing test alone would pass
    std::vector<double> curve;
    EXPECT_EQ(CepstrumFo(b.ChannelView(0), kRate, 2000, 512, 2, s, 0, 0, curve), 0);
    ASSERT_EQ(curve.size(), 128u);
    for (double c : curve)
        EXPECT_TRUE(std::isfinite(c));
}

TEST(CepstrumFo, CurveHoldsAQuarterFrameAndTheRangeIsEnforced)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::HarmonicComplex(110, 0.5, kRate, 1, 30), kRate);
    CFoSettings s;
    std::vector<double> curve;
    const int fo = CepstrumFo(b.ChannelView(0), kRate, 3000, 1024, 2, s, 60, 10, curve);
    EXPECT_EQ(curve.size(), 256u);
    EXPECT_NEAR(fo, 110, 2.2);
    s.FZeroMin = 120; // the same peak below the floor
    EXPECT_EQ(CepstrumFo(b.ChannelView(0), kRate, 3000, 1024, 2, s, 60, 10, curve), 0);
}

// A vowel keeps its formant structure after the whitening, strongest at low quefrencies; those
// shorter than the period of FZeroMax do not compete, so the period's peak wins over it.
TEST(CepstrumFo, VowelsGiveTheirFoNotTheirFormants)
{
    struct Case {
        double fo;
        std::vector<testkit::Formant> formants;
    };
    const Case cases[] = {
        {100, {{700, 80}, {1200, 90}, {2600, 120}}},
        {130, {{300, 60}, {2300, 100}, {3000, 120}}},
        {210, {{500, 70}, {900, 80}, {2500, 120}}},
    };
    for (const Case& c : cases) {
        CAudioBuffer b;
        testkit::FillBuffer(b, testkit::Vowel(c.fo, c.formants, 0.5, kRate), kRate);
        CFoSettings s;
        std::vector<double> curve;
        for (int position : {2000, 4000, 6000})
            EXPECT_NEAR(CepstrumFo(b.ChannelView(0), kRate, position, 1024, 2, s, 60, 10, curve), c.fo,
                        c.fo * 0.02)
                << c.fo << " at " << position;
    }
    // The search covers 10 .. N/4 - 2, starting no lower than the period of FZeroMax.
    CFoSettings s;
    s.FZeroMin = 70;
    s.FZeroMax = 500;
    EXPECT_EQ(CepstrumSearchRange(22050, 1024, s).first, 23);
    EXPECT_EQ(CepstrumSearchRange(22050, 1024, s).last, 254);
    s.FZeroMin = 20;
    s.FZeroMax = 2000;
    EXPECT_EQ(CepstrumSearchRange(22050, 1024, s).first, 10);
    EXPECT_EQ(CepstrumSearchRange(22050, 1024, s).last, 254);
}

// With 2048-point frames a periodic voice shows peaks at two and three times its period as well,
// and the rules that pull the choice towards long quefrencies (away from the formant residue) may
// land there. Voices whose harmonics stand far apart must still give their own Fo, not its half or
// third.
TEST(CepstrumFo, HighVoicesInLongFramesGiveTheirFoNotAFraction)
{
    const std::vector<std::vector<testkit::Formant>> vowels = {
        {{700, 80}, {1200, 90}, {2600, 120}},
        {{300, 60}, {2300, 100}, {3000, 120}},
        {{500, 70}, {900, 80}, {2500, 120}},
        {{400, 60}, {2000, 100}, {2800, 120}},
    };
    for (double fo : {180.0, 220.0, 280.0, 300.0, 360.0, 400.0})
        for (size_t v = 0; v < vowels.size(); ++v) {
            CAudioBuffer b;
            testkit::FillBuffer(b, testkit::Vowel(fo, vowels[v], 0.5, kRate), kRate);
            CFoSettings s;
            std::vector<double> curve;
            for (int position : {1000, 3000, 5000, 7000})
                EXPECT_NEAR(CepstrumFo(b.ChannelView(0), kRate, position, 2048, 2, s, 60, 10, curve), fo,
                            0.03 * fo)
                    << fo << " Hz, vowel " << v << ", at " << position;
        }
}

TEST(LagRefinement, CentredPeakAndFlatNeighbours)
{
    // Quefrency/lag 100 at 22050 Hz with equal depths: 220.5 truncated.
    EXPECT_EQ(RefineLagFo(kRate, 100, 1.0, 1.0), 220);
    EXPECT_EQ(RefineLagFo(kRate, 100, 0.0, 0.0), 220);
    // A deeper drop towards the longer lag moves the Fo up, towards the shorter lag down.
    EXPECT_GT(RefineLagFo(kRate, 100, 0.1, 1.0), 220);
    EXPECT_LT(RefineLagFo(kRate, 100, 1.0, 0.1), 220);
}

TEST(Amdf, LagRangeAndVoicing)
{
    CFoSettings s;
    s.FZeroMin = 70;
    s.FZeroMax = 500;
    const FoLagRange lags = FoLagRangeOf(s, kRate);
    EXPECT_EQ(lags.shortest, 44);
    EXPECT_EQ(lags.longest, 315); // lags 44..314
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Sine(200, 1.0, kRate), kRate);
    const PcmChannelView v = b.ChannelView(0);
    EXPECT_NEAR(AmdfLagSearch(v, kRate, 8000, s, 1), 110, 1);
    FoMethodInput in;
    in.samples = v;
    in.rate = kRate;
    in.position = 8000;
    in.intensity = 60;
    in.zeroCrossings = 4;
    EXPECT_NEAR(FoMethodAmdf(in, s, b), 200, 2);
    in.zeroCrossings = s.VoisSeuil + 1;
    EXPECT_EQ(FoMethodAmdf(in, s, b), 0);
    in.zeroCrossings = 4;
    in.intensity = s.IntensSeuil - 1;
    EXPECT_EQ(FoMethodAmdf(in, s, b), 0);
    // Too close to either end of the sound to compare two stretches.
    EXPECT_EQ(AmdfAtLag(v, s.AmdfLength - 1, 110, 30, s.AmdfLength), 0.0);
    EXPECT_EQ(AmdfAtLag(v, int(v.frames) - s.AmdfLength - 110, 110, 30, s.AmdfLength), 0.0);
}

TEST(Autocorrelation, VariantsNearTheEdgesAndTheirCurves)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 8), kRate);
    const PcmChannelView v = b.ChannelView(0);
    CFoSettings s;
    std::vector<double> curve;
    struct Case {
        int type;
        int position;
        bool voiced;
        size_t curveSize;
    };
    const Case cases[] = {
        {0, 11025, true, size_t(kRate / s.FZeroMin) + 1},
        {1, 11025, true, size_t(kRate / s.FZeroMin) + 1},
        {2, 11025, true, size_t(kRate / s.FZeroMin) + 1},
        {3, 11025, true, size_t(kRate / (2 * s.FZeroMin)) + 1},
        // The analysis starts 30 ms early, clamped at 0: the frame-to-lag segment of the classic
        // variant does not fit before it; the other variants read ahead of their start and do.
        {0, 100, false, size_t(kRate / s.FZeroMin) + 1},
        {3, 100, true, size_t(kRate / (2 * s.FZeroMin)) + 1},
        // At the very end nothing fits.
        {1, int(v.frames) - 10, false, size_t(kRate / s.FZeroMin) + 1},
        {3, int(v.frames) - 10, false, size_t(kRate / (2 * s.FZeroMin)) + 1},
        {7, 11025, false, 0},
    };
    for (const Case& c : cases) {
        s.AutoType = c.type;
        curve.assign(3, 1.0);
        const int fo = AutocorrelationVariantFo(v, kRate, c.position, 50, s, curve);
        if (c.voiced)
            EXPECT_NEAR(fo, 150, 3) << c.type << " at " << c.position;
        else
            EXPECT_EQ(fo, 0) << c.type << " at " << c.position;
        if (c.curveSize)
            EXPECT_EQ(curve.size(), c.curveSize) << c.type;
    }
}

TEST(Autocorrelation, YinLikeLongWindowIsCutToFortyMs)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::HarmonicComplex(150, 1.0, kRate, 1, 8), kRate);
    CFoSettings s;
    s.AutoType = 2;
    std::vector<double> curve40, curve150;
    const int at40 = AutocorrelationVariantFo(b.ChannelView(0), kRate, 11025, 40, s, curve40);
    const int at150 = AutocorrelationVariantFo(b.ChannelView(0), kRate, 11025, 150, s, curve150);
    EXPECT_EQ(at40, at150);
    EXPECT_EQ(curve40, curve150);
}

TEST(Autocorrelation, EightBitSoundsAreReadAroundTheirMidpoint)
{
    const std::vector<int16_t> wide = testkit::HarmonicComplex(150, 1.0, kRate, 1, 8, 100 * 256);
    CAudioBuffer b;
    testkit::FillBuffer(b, wide, kRate);
    // Rewrite the sound as unsigned 8-bit samples.
    std::vector<uint8_t> bytes(wide.size());
    for (size_t i = 0; i < wide.size(); ++i)
        bytes[i] = uint8_t(128 + wide[i] / 256);
    PcmChannelView v{bytes.data(), uint32_t(bytes.size()), 1, 1, 0};
    CFoSettings s;
    std::vector<double> curve;
    for (int type : {0, 1, 2, 3}) {
        s.AutoType = type;
        EXPECT_NEAR(AutocorrelationVariantFo(v, kRate, 11025, 50, s, curve), 150, 3) << type;
    }
}

TEST(FoPreset, TestPatternAndImportedTrack)
{
    PRAATPITCHTRACK none;
    struct Case {
        int preset;
        int64_t position;
        int fo;
    };
    for (const Case& c : {Case{1, 0, 90}, Case{1, 550, 90}, Case{1, 551, 110}, Case{1, 1101, 110},
                          Case{1, 1102, 90}, Case{0, 551, 0}, Case{3, 551, 0}, Case{2, 551, 0}})
        EXPECT_EQ(PresetFo(c.preset, c.position, 0, kRate, none), c.fo) << c.preset << " " << c.position;
    // The pattern counts from its origin.
    EXPECT_EQ(PresetFo(1, 1000 + 551, 1000, kRate, none), 110);

    PRAATPITCHTRACK track;
    track.m_nFrameStep = 10;
    track.m_nTimeOffset = 0;
    track.m_nFrameCount = 100;
    for (int i = 0; i < 100; ++i)
        track.m_arrFo.push_back(100 + i);
    EXPECT_EQ(PresetFo(2, kRate / 2, 0, kRate, track), 150); // 0.5 s: step 50
    EXPECT_EQ(PresetFo(2, 0, 0, kRate, track), 100);
    EXPECT_EQ(PresetFo(2, 2 * kRate, 0, kRate, track), 0); // beyond the track
    track.m_nFrameStep = 0;                                // a track without a step gives nothing
    EXPECT_EQ(PresetFo(2, kRate / 2, 0, kRate, track), 0);
}

TEST(FoPreset, ThroughTheDispatcher)
{
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::HarmonicComplex(150, 1.0, kRate), kRate);
    b.FZeroPreset = 1;
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.FZeroTracking = FOMETHOD_PRESET;
    int intensity = 0, zeroCrossings = 0, used = 0;
    EXPECT_EQ(b.ComputeFZeroAtPosition(8 * 1102 + 551, intensity, zeroCrossings, r, used), 110);
    EXPECT_EQ(b.GetPresetFZero(551, 0), 110);
    b.ReleaseAnalysisWindows();
}
} // namespace
