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
        const QString raw = dir + "/raw.wav";
        s_wav = dir + "/speech.wav";
        const QString text =
            "Every analysis pass builds the window tables it needs at its start. Speech "
            "melody rises and falls, and the listener hears stress and intonation in the voice.";
        if (!testkit::RunTool(espeak, {"-v", "en", "-w", raw, text}) ||
            !testkit::RunTool(sox, {raw, "-r", "22050", "-b", "16", "-c", "1", s_wav}))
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
    int both = 0, agree = 0;
    for (const PitchPoint& p : ours) {
        const PitchPoint* theirs = testkit::NearestPitchPoint(s_reference, p.time, 0.006);
        if (!theirs || p.fo <= 0 || theirs->fo <= 0)
            continue;
        ++both;
        agree += std::abs(p.fo - theirs->fo) <= 0.2 * theirs->fo;
    }
    RecordProperty("both_voiced", both);
    RecordProperty("agree", agree);
    ASSERT_GE(both, m.minimumFrames);
    EXPECT_GE(double(agree) / both, m.minimum) << agree << " of " << both << " frames within 20 %";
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
} // namespace
