// The spectral comb on synthetic speech, checked against Praat's autocorrelation pitch: speech is
// made by espeak-ng, resampled to 22050 Hz 16-bit mono by sox, analysed by both, and the frames
// that both call voiced are compared by time.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
using testkit::PitchPoint;
using testkit::RunTool;

// Praat's To Pitch (ac) with its standard settings.
const QString kPraatToPitch =
    QStringLiteral("To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600");

// Comb pass over the whole sound with the settings a 22050 Hz sound gets when it is opened
// (1024-point frames, contrast 1.8) and the peak level of the whole sound; one point per frame at the
// frame's centre.
std::vector<PitchPoint> CombPitch(const QString& wav)
{
    CAudioBuffer b;
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(wav, b))
        return {};
    b.ResetFrameEngineForRate(b.m_nSampleRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = 0;
    b.SetAnalysisParams(r, 0);
    // The comb's level reference, as the analysis pane measures it over the whole sound shown.
    b.ComputePeakLevel(0, b.m_nValidFrames);
    if (!b.ComputeFrameFZero(0, static_cast<int>(b.m_nValidFrames * b.m_nChannels)))
        return {};
    std::vector<PitchPoint> points;
    const double n = b.m_nFrameSize;
    for (uint32_t i = 0; i < b.m_nFrameRecords && double(i) * b.m_nHop + n <= b.m_nValidFrames; ++i)
        points.push_back({(i * double(b.m_nHop) + n / 2) / b.m_nSampleRate, double(b.m_pFrameRecords[i].fo)});
    return points;
}

struct SpeechCase {
    const char* name;
    const char* voice;
    double minimum; // agreement required
};

class CombVersusPraat : public ::testing::TestWithParam<SpeechCase> {};

TEST_P(CombVersusPraat, AgreesOnFramesBothCallVoiced)
{
    const QString espeak = QStandardPaths::findExecutable("espeak-ng");
    const QString sox = QStandardPaths::findExecutable("sox");
    const QString praat = QStandardPaths::findExecutable("praat");
    QV_REQUIRE_PEER(!(espeak.isEmpty() || sox.isEmpty() || praat.isEmpty()), "espeak-ng, sox or praat");
    const SpeechCase c = GetParam();
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString raw = dir + "/raw.wav";
    const QString wav = dir + "/speech.wav";
    const QString text =
        "Every analysis pass builds the window tables it needs at its start. Speech melody rises "
        "and falls, and the listener hears stress and intonation in the voice.";
    ASSERT_TRUE(RunTool(espeak, {"-v", c.voice, "-w", raw, text}));
    ASSERT_TRUE(RunTool(sox, {raw, "-r", "22050", "-b", "16", "-c", "1", wav}));
    const std::vector<PitchPoint> reference = testkit::PraatPitch(praat, kPraatToPitch, dir, wav);
    ASSERT_GT(reference.size(), 100u);
    const std::vector<PitchPoint> ours = CombPitch(wav);
    ASSERT_GT(ours.size(), 50u);
    const testkit::PitchAgreement a = testkit::CompareWithPraat(ours, reference);
    ASSERT_GT(a.both, 50);
    RecordProperty("both_voiced", a.both);
    RecordProperty("agree", a.agree);
    EXPECT_GE(a.Ratio(), c.minimum) << a.agree << " of " << a.both << " frames within 20 %";
}

INSTANTIATE_TEST_SUITE_P(
    Voices, CombVersusPraat,
    // Each floor sits a little under the measured agreement, so that a regression shows.
    ::testing::Values(SpeechCase{"EnglishMale", "en", 0.98}, // measured 248 of 248 frames
                      SpeechCase{"FrenchMale", "fr", 0.98},  // measured 224 of 225 frames, 0.996
                      // Known gap: espeak-ng's "f3" voice puts clear peaks half-way between its
                      // harmonics (about 1.5 Fo), and the comb's spacing votes then favour Fo/2 on about
                      // a third of the frames (measured: 171 of 253 frames agree, 0.676).
                      SpeechCase{"EnglishFemaleKnownGap", "en+f3", 0.65}),
    [](const ::testing::TestParamInfo<SpeechCase>& i) { return std::string(i.param.name); });
} // namespace
