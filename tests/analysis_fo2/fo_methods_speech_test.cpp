// The time-domain, cepstral and period Fo methods on synthetic speech, checked against Praat's
// autocorrelation pitch: speech made by espeak-ng, resampled to 22050 Hz 16-bit mono by sox,
// analysed by both, and the frames that both call voiced compared by time.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cmath>

#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
using testkit::PitchPoint;

const QString kPraatToPitch =
    QStringLiteral("To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600");

struct SpeechMethod {
    const char* name;
    int method;
    int autoType;
    int log2FrameSize;
    double minimum;    // agreement required on frames both call voiced
    int minimumFrames; // frames both must call voiced
};

// The method's Fo every half frame through the dispatcher, each point at the centre of the frame
// that the dispatcher measures (which starts rate/70 samples before the position).
std::vector<PitchPoint> MethodPitch(const QString& wav, const SpeechMethod& m)
{
    CAudioBuffer b;
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(wav, b))
        return {};
    b.ResetFrameEngineForRate(b.m_nSampleRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = m.log2FrameSize;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = m.method;
    b.SetAnalysisParams(r, 0);
    b.AutoType = m.autoType;
    b.ComputePeakLevel(0, b.m_nValidFrames);
    if (m.method == FOMETHOD_PERIOD)
        b.DetectAllPeriodMarks(0, 0);
    std::vector<PitchPoint> points;
    const uint32_t n = b.m_nFrameSize, rate = b.m_nSampleRate, lead = rate / 70;
    for (uint64_t start = 0; start + n + lead < b.m_nValidFrames; start += n / 2) {
        int intensity = 0, zeroCrossings = 0, used = 0;
        const int fo = b.ComputeFZeroAtPosition(int(start + lead), intensity, zeroCrossings, r, used);
        points.push_back({(double(start) + n / 2.0) / rate, double(fo)});
    }
    b.ReleaseAnalysisWindows();
    return points;
}

// Speech by espeak-ng with the given voice arguments, resampled to 22050 Hz 16-bit mono by sox, into
// `dir`; empty when a tool fails.
QString SpeechWav(const QString& espeak, const QString& sox, const QStringList& voice, const QString& text,
                  const QString& dir)
{
    const QString raw = dir + "/raw.wav", wav = dir + "/speech.wav";
    if (!testkit::RunTool(espeak, QStringList(voice) << "-w" << raw << text) ||
        !testkit::RunTool(sox, {raw, "-r", "22050", "-b", "16", "-c", "1", wav}))
        return {};
    return wav;
}

class MethodVersusPraat : public ::testing::TestWithParam<SpeechMethod> {
public:
    static void SetUpTestSuite()
    {
        const QString espeak = QStandardPaths::findExecutable("espeak-ng");
        const QString sox = QStandardPaths::findExecutable("sox");
        const QString praat = QStandardPaths::findExecutable("praat");
        if (espeak.isEmpty() || sox.isEmpty() || praat.isEmpty())
            return;
        const QString dir = QString::fromStdString(testkit::TempDir());
        const QString text =
            "Every analysis pass builds the window tables it needs at its start. Speech "
            "melody rises and falls, and the listener hears stress and intonation in the voice.";
        s_wav = SpeechWav(espeak, sox, {"-v", "en"}, text, dir);
        if (s_wav.isEmpty())
            return;
        s_reference = testkit::PraatPitch(praat, kPraatToPitch, dir, s_wav);
    }
    static inline QString s_wav;
    static inline std::vector<PitchPoint> s_reference;
};

TEST_P(MethodVersusPraat, AgreesOnFramesBothCallVoiced)
{
    QV_REQUIRE_PEER(!s_reference.empty(), "espeak-ng, sox or praat");
    ASSERT_GT(s_reference.size(), 100u);
    const SpeechMethod m = GetParam();
    const std::vector<PitchPoint> ours = MethodPitch(s_wav, m);
    ASSERT_GT(ours.size(), 50u);
    const testkit::PitchAgreement a = testkit::CompareWithPraat(ours, s_reference);
    RecordProperty("both_voiced", a.both);
    RecordProperty("agree", a.agree);
    ASSERT_GE(a.both, m.minimumFrames);
    EXPECT_GE(a.Ratio(), m.minimum) << a.agree << " of " << a.both << " frames within 20 %";
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodVersusPraat,
    // Each floor sits a little under the measured agreement, so that a regression shows.
    ::testing::Values(SpeechMethod{"Amdf", FOMETHOD_AMDF, 0, 10, 0.95, 200},
                      SpeechMethod{"AutoClassic", FOMETHOD_AUTOCORRELATION, 0, 10, 0.95, 200},
                      SpeechMethod{"AutoPraatLike", FOMETHOD_AUTOCORRELATION, 1, 10, 0.95, 200},
                      SpeechMethod{"AutoYinLike", FOMETHOD_AUTOCORRELATION, 2, 10, 0.95, 180},
                      SpeechMethod{"AutoSpectrum", FOMETHOD_AUTOCORRELATION, 3, 10, 0.90, 200},
                      SpeechMethod{"Period", FOMETHOD_PERIOD, 0, 10, 0.93, 200},
                      // The cepstrum with 2048-point frames; the residue of the spectral envelope
                      // at short quefrencies must not win over the period (upward errors of 2.5 to
                      // 5 times the Fo).
                      SpeechMethod{"Cepstrum", FOMETHOD_CEPSTRUM, 0, 11, 0.92, 100}),
    [](const ::testing::TestParamInfo<SpeechMethod>& i) { return std::string(i.param.name); });

// The cepstrum on a longer passage read by male, female and low voices: its octave errors run both
// ways (residue of the formants above the Fo on low voices, twice the period on high ones), so one
// voice can hide a fault that another shows.
struct VoiceCase {
    const char* name;
    QStringList voice; // espeak-ng arguments
    double minimum;    // agreement required on frames both call voiced
};

class CepstrumVoicesVersusPraat : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(CepstrumVoicesVersusPraat, AgreesOnFramesBothCallVoiced)
{
    const QString espeak = QStandardPaths::findExecutable("espeak-ng");
    const QString sox = QStandardPaths::findExecutable("sox");
    const QString praat = QStandardPaths::findExecutable("praat");
    QV_REQUIRE_PEER(!espeak.isEmpty() && !sox.isEmpty() && !praat.isEmpty(), "espeak-ng, sox and praat");
    const VoiceCase c = GetParam();
    const QString text =
        "The North Wind and the Sun were disputing which was the stronger, when a traveler came along "
        "wrapped in a warm cloak. They agreed that the one who first succeeded in making the traveler take "
        "his cloak off should be considered stronger than the other. Then the North Wind blew as hard as he "
        "could, but the more he blew the more closely did the traveler fold his cloak around him; and at "
        "last the North Wind gave up the attempt. Then the Sun shined out warmly, and immediately the "
        "traveler took off his cloak. And so the North Wind was obliged to confess that the Sun was the "
        "stronger of the two.";
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString wav = SpeechWav(espeak, sox, c.voice, text, dir);
    ASSERT_FALSE(wav.isEmpty()) << "espeak-ng or sox failed";
    const std::vector<PitchPoint> reference = testkit::PraatPitch(praat, kPraatToPitch, dir, wav);
    ASSERT_GT(reference.size(), 1000u);
    const std::vector<PitchPoint> ours = MethodPitch(wav, {c.name, FOMETHOD_CEPSTRUM, 0, 11, c.minimum, 0});
    const testkit::PitchAgreement a = testkit::CompareWithPraat(ours, reference);
    RecordProperty("both_voiced", a.both);
    RecordProperty("agree", a.agree);
    ASSERT_GE(a.both, 150);
    EXPECT_GE(a.Ratio(), c.minimum) << a.agree << " of " << a.both << " frames within 20 %";
}

INSTANTIATE_TEST_SUITE_P(Voices, CepstrumVoicesVersusPraat,
                         // 2048-point frames. Each floor sits a little under the measured agreement.
                         ::testing::Values(VoiceCase{"Male", {"-v", "en"}, 0.95},
                                           VoiceCase{"Female", {"-v", "en+f3"}, 0.92},
                                           VoiceCase{"SecondMale", {"-v", "en+m3"}, 0.90},
                                           VoiceCase{"LowMale", {"-v", "en", "-p", "15"}, 0.88},
                                           VoiceCase{"GermanFemale", {"-v", "de+f4"}, 0.95},
                                           VoiceCase{"French", {"-v", "fr"}, 0.94}),
                         [](const ::testing::TestParamInfo<VoiceCase>& i) {
                             return std::string(i.param.name);
                         });
} // namespace
