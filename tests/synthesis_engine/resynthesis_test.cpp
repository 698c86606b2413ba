// The resynthesis engine on real speech (made by espeak-ng, resampled by sox) measured by Praat as the
// independent judge: a flat Fo target, an intensity change, a slower speed, and bypass; plus the
// engine's own invariants on test signals (block joins, the output cap, streamed = rendered).
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "audio_io/playback_engine.h"
#include "synthesis/resynthesis.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
using testkit::PitchPoint;

const QString kPraatToPitch =
    QStringLiteral("To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600");

// The analysis settings a 22050 Hz sound gets when it is opened (1024-point frames, contrast 1.8).
void UseOpeningSettings(CAudioBuffer& b)
{
    b.ResetFrameEngineForRate(b.m_nSampleRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = 0;
    b.SetAnalysisParams(r, 0);
}

bool LoadWave(const QString& path, CAudioBuffer& b)
{
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(path, b))
        return false;
    UseOpeningSettings(b);
    return true;
}

std::vector<int16_t> Channel0(const CAudioBuffer& b)
{
    std::vector<int16_t> v(b.m_nValidFrames);
    std::memcpy(v.data(), b.Samples(), v.size() * 2);
    return v;
}

double Rms(const std::vector<int16_t>& v)
{
    double e = 0.0;
    for (int16_t s : v)
        e += double(s) * s;
    return v.empty() ? 0.0 : std::sqrt(e / double(v.size()));
}

double MedianVoiced(const std::vector<PitchPoint>& track)
{
    std::vector<double> f;
    for (const PitchPoint& p : track)
        if (p.fo > 0)
            f.push_back(p.fo);
    if (f.empty())
        return 0.0;
    std::nth_element(f.begin(), f.begin() + std::ptrdiff_t(f.size() / 2), f.end());
    return f[f.size() / 2];
}

SEGMENTITEM Flat(int type, uint32_t frames, int value)
{
    SEGMENTITEM s;
    s.Type = type;
    s.StartSampleIndex = 0;
    s.EndSampleIndex = int32_t(frames);
    s.StartValue = s.EndValue = value;
    return s;
}

// Speech made once for the whole suite, at 22050 Hz, 16-bit mono, 6 dB below full scale (room for
// +6 dB).
class SpeechResynthesis : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_espeak = QStandardPaths::findExecutable("espeak-ng");
        s_sox = QStandardPaths::findExecutable("sox");
        s_praat = QStandardPaths::findExecutable("praat");
        if (s_espeak.isEmpty() || s_sox.isEmpty() || s_praat.isEmpty())
            return;
        s_dir = QString::fromStdString(testkit::TempDir());
        const QString raw = s_dir + "/raw.wav";
        s_speech = s_dir + "/speech.wav";
        const QString text = "Every analysis pass builds the window tables it needs at its start. Speech melody "
                             "rises and falls, and the listener hears stress and intonation in the voice.";
        if (!testkit::RunTool(s_espeak, {"-v", "en", "-w", raw, text}) ||
            !testkit::RunTool(s_sox, {raw, "-r", "22050", "-b", "16", "-c", "1", s_speech, "gain", "-n", "-6"}))
            s_speech.clear();
    }
    void SetUp() override
    {
        QV_REQUIRE_PEER(!(s_espeak.isEmpty() || s_sox.isEmpty() || s_praat.isEmpty()), "espeak-ng, sox or praat");
        ASSERT_FALSE(s_speech.isEmpty()) << "espeak-ng or sox failed";
        ASSERT_TRUE(LoadWave(s_speech, b));
    }
    // Renders with the settings and segments; writes the output for Praat and returns its track.
    std::vector<PitchPoint> RenderAndMeasure(const std::vector<SEGMENTITEM>& segments, const RESYNTHESISSETTINGS& s,
                                             RESYNTHESISOUTPUT& out, const QString& name)
    {
        QString error;
        EXPECT_TRUE(RenderResynthesis(b, segments, s, 0, b.m_nValidFrames, out, &error)) << qPrintable(error);
        const QString path = s_dir + "/" + name + ".wav";
        EXPECT_TRUE(SaveResynthesisWave(path, out, &error)) << qPrintable(error);
        return testkit::PraatPitch(s_praat, kPraatToPitch, s_dir, path);
    }
    static QString s_espeak, s_sox, s_praat, s_dir, s_speech;
    CAudioBuffer b;
};
QString SpeechResynthesis::s_espeak, SpeechResynthesis::s_sox, SpeechResynthesis::s_praat, SpeechResynthesis::s_dir,
    SpeechResynthesis::s_speech;

// A flat 150 Hz target: where Praat hears voice, it hears 150 Hz within 3 %, for both time scales.
TEST_F(SpeechResynthesis, FlatFoTargetIsHeardByPraat)
{
    for (int speed : {100, 50}) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = speed;
        RESYNTHESISOUTPUT out;
        const auto track = RenderAndMeasure({Flat(SEGMENT_FZERO, b.m_nValidFrames, 150)}, s, out,
                                            QStringLiteral("fo150_%1").arg(speed));
        int voiced = 0, near = 0;
        for (const PitchPoint& p : track) {
            if (p.fo <= 0)
                continue;
            ++voiced;
            near += std::abs(p.fo - 150.0) <= 4.5;
        }
        ASSERT_GT(voiced, 200) << speed;
        EXPECT_GE(double(near) / voiced, 0.9) << "speed " << speed << ": " << near << " of " << voiced;
    }
}

// +6 dB doubles the RMS (10^0.3 = 1.995); the Fo does not move.
TEST_F(SpeechResynthesis, SixDecibelsDoubleTheRms)
{
    RESYNTHESISOUTPUT out;
    const auto track =
        RenderAndMeasure({Flat(SEGMENT_INTENSITY, b.m_nValidFrames, 6)}, RESYNTHESISSETTINGS{}, out, "gain6");
    const double ratio = Rms(out.samples) / Rms(Channel0(b));
    EXPECT_NEAR(ratio, 1.995, 0.06);
    const auto original = testkit::PraatPitch(s_praat, kPraatToPitch, s_dir, s_speech);
    EXPECT_NEAR(MedianVoiced(track), MedianVoiced(original), 0.03 * MedianVoiced(original));
}

// Half speed doubles the length and keeps the Fo, by each method that changes the speed.
TEST_F(SpeechResynthesis, HalfSpeedDoublesTheLengthAndKeepsTheFo)
{
    const auto original = testkit::PraatPitch(s_praat, kPraatToPitch, s_dir, s_speech);
    const double fo = MedianVoiced(original);
    ASSERT_GT(fo, 60.0);
    for (int method : {RESYNTH_PSOLA, RESYNTH_PHASE, RESYNTH_PERIODS}) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = 50;
        s.m_nSpeedMethod = method;
        RESYNTHESISOUTPUT out;
        const auto track = RenderAndMeasure({}, s, out, QStringLiteral("half_%1").arg(method));
        EXPECT_NEAR(double(out.samples.size()) / b.m_nValidFrames, 2.0, 0.03) << "method " << method;
        EXPECT_NEAR(MedianVoiced(track), fo, 0.03 * fo) << "method " << method;
    }
}

// Speed 100 without segments gives the input back sample for sample (away from the first and last
// grain), and the source map points at the sample heard.
TEST_F(SpeechResynthesis, BypassReturnsTheInput)
{
    RESYNTHESISOUTPUT out;
    ASSERT_TRUE(RenderResynthesis(b, {}, RESYNTHESISSETTINGS{}, 0, b.m_nValidFrames, out));
    const std::vector<int16_t> in = Channel0(b);
    ASSERT_GT(out.samples.size(), in.size() - 2000);
    const size_t edge = 1000;
    size_t differ = 0;
    for (size_t i = edge; i + edge < out.samples.size(); ++i)
        differ += out.samples[i] != in[i];
    EXPECT_EQ(differ, 0u);
    for (size_t i : {size_t(5000), size_t(50000), size_t(100000)})
        EXPECT_NEAR(double(out.sourceFrames[i]), double(i), 300.0) << i;
}

// ---- Invariants on test signals ----

// The phase vocoder carries its phases from block to block: at speed 100 a sine comes back as it
// went in, and at 50 % it stays a smooth sine across every block join (no step larger than the
// sine's own steepest one).
TEST(PhaseVocoder, BlockJoinsDoNotClick)
{
    const int rate = 22050;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Sine(440.0, 2.0, rate, 8000.0), rate);
    UseOpeningSettings(b);
    for (int speed : {100, 50}) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedMethod = RESYNTH_PHASE;
        s.m_nSpeedPercent = speed;
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(b, {}, s, 0, b.m_nValidFrames, out));
        const double slope = 8000.0 * 2 * M_PI * 440.0 / rate;
        const size_t from = 3000, to = out.samples.size() - 3000;
        ASSERT_GT(to, from + 4 * size_t(rate / 4));
        double worst = 0.0;
        for (size_t i = from; i < to; ++i)
            worst = std::max(worst, std::abs(double(out.samples[i]) - out.samples[i - 1]));
        EXPECT_LT(worst, slope * 1.1) << "speed " << speed;
        double peak = 0.0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(double(out.samples[i])));
        EXPECT_NEAR(peak, 8000.0, 400.0) << "speed " << speed;
    }
}

// A time segment asking for an hour of output from one second: the output stops at the cap and
// says so, without sizing a buffer for the hour.
TEST(WholeOutput, IsCappedAndSaysSo)
{
    const int rate = 8000;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(120.0, {{700, 80}, {1200, 90}}, 1.0, rate), rate);
    UseOpeningSettings(b);
    SEGMENTITEM hour = Flat(SEGMENT_TIME_ABS, b.m_nValidFrames, 3600 * 1000);
    RESYNTHESISOUTPUT out;
    ASSERT_TRUE(RenderResynthesis(b, {hour}, RESYNTHESISSETTINGS{}, 0, b.m_nValidFrames, out, nullptr, 3));
    EXPECT_TRUE(out.truncated);
    EXPECT_EQ(out.samples.size(), size_t(3 * rate));
    EXPECT_EQ(out.sourceFrames.size(), out.samples.size());

    RESYNTHESISOUTPUT plain;
    ASSERT_TRUE(RenderResynthesis(b, {}, RESYNTHESISSETTINGS{}, 0, b.m_nValidFrames, plain, nullptr, 3));
    EXPECT_FALSE(plain.truncated);
}

// The duration a range gets from the speed and from the time segments: a relative time segment is a
// duration percentage (value + 100), a TimeAbs segment the duration wanted for its own span.
TEST(WholeOutput, LengthFollowsSpeedAndTimeSegments)
{
    const int rate = 22050;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate), rate);
    UseOpeningSettings(b);
    const uint32_t n = b.m_nValidFrames;
    struct Case {
        const char* name;
        std::vector<SEGMENTITEM> segments;
        int speed;
        double ratio;
    };
    const std::vector<Case> cases{
        {"speed 200", {}, 200, 0.5},
        {"speed 50", {}, 50, 2.0},
        {"relative time +100", {Flat(SEGMENT_TIME, n, 100)}, 100, 2.0},
        {"relative time -50", {Flat(SEGMENT_TIME, n, -50)}, 100, 0.5},
        {"two seconds asked of one", {Flat(SEGMENT_TIME_ABS, n, 2000)}, 100, 2.0},
        {"time segment and speed 50", {Flat(SEGMENT_TIME, n, 100)}, 50, 4.0},
    };
    for (const Case& c : cases) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = c.speed;
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(b, c.segments, s, 0, n, out)) << c.name;
        EXPECT_NEAR(double(out.samples.size()) / n, c.ratio, 0.05 * c.ratio) << c.name;
    }
}

// A resynthesis reads the period marks' stretch again only when asked, and then replaces only the
// marks of the stretch it read: marks placed elsewhere stay.
TEST(WholeOutput, PeriodMarksOutsideTheReadStretchStay)
{
    const int rate = 22050;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, rate), rate);
    UseOpeningSettings(b);
    const std::vector<int32_t> placed{100, 40000};
    for (bool detect : {false, true}) {
        b.m_periodMarks = placed;
        b.m_nPeriodMarks = uint32_t(placed.size());
        RESYNTHESISSETTINGS s;
        s.m_bDetectPeriodMarks = detect;
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(b, {Flat(SEGMENT_FZERO, b.m_nValidFrames, 150)}, s, 5000, 15000, out));
        const auto& m = b.m_periodMarks;
        EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
        EXPECT_EQ(b.m_nPeriodMarks, m.size());
        for (int32_t p : placed)
            EXPECT_NE(std::find(m.begin(), m.end(), p), m.end()) << "mark " << p << " detect " << detect;
        const auto inside = std::count_if(m.begin(), m.end(), [](int32_t p) { return p > 5000 && p < 15000; });
        if (detect)
            EXPECT_GT(inside, 50); // 120 Hz over 10000 samples: about 54 periods
        else
            EXPECT_EQ(m, placed);
    }
}

TEST(WholeOutput, RefusesNoSoundAndEmptyRange)
{
    CAudioBuffer empty;
    RESYNTHESISOUTPUT out;
    QString error;
    EXPECT_FALSE(RenderResynthesis(empty, {}, RESYNTHESISSETTINGS{}, 0, 100, out, &error));
    EXPECT_FALSE(error.isEmpty());
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Sine(200.0, 0.5, 22050), 22050);
    EXPECT_FALSE(RenderResynthesis(b, {}, RESYNTHESISSETTINGS{}, 3000, 3000, out, &error));
    EXPECT_TRUE(out.samples.empty());
}

// Streamed playback through the file device writes the same samples as the whole-output render,
// block joins included, in bypass and with a target.
TEST(StreamedPlayback, FileDeviceHearsTheRenderedOutput)
{
    const int rate = 22050;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(110.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.3, rate), rate);
    UseOpeningSettings(b);
    const QString dir = QString::fromStdString(testkit::TempDir());
    struct Case {
        const char* name;
        std::vector<SEGMENTITEM> segments;
        int speed;
    };
    const std::vector<Case> cases{{"bypass", {}, 100},
                                  {"target", {Flat(SEGMENT_FZERO, b.m_nValidFrames, 150)}, 100}};
    for (const Case& c : cases) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = c.speed;
        RESYNTHESISOUTPUT rendered;
        ASSERT_TRUE(RenderResynthesis(b, c.segments, s, 0, b.m_nValidFrames, rendered));

        const QString path = dir + "/" + c.name + ".wav";
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        g_StopSound = 1;
        CPlaybackEngine engine(b);
        EXPECT_EQ(engine.PlayResynthesized(0, b.m_nValidFrames, c.segments, s), 1) << c.name;
        EXPECT_TRUE(engine.m_bPlayedToEnd) << c.name;
        qv::SelectOutputDevice(QString());

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll().mid(44);
        const size_t n = std::min(rendered.samples.size(), size_t(data.size() / 2));
        ASSERT_GE(n, rendered.samples.size()) << c.name << ": the device stopped early";
        size_t differ = 0;
        for (size_t i = 0; i < n; ++i) {
            int16_t v;
            std::memcpy(&v, data.constData() + 2 * i, 2);
            differ += v != rendered.samples[i];
        }
        EXPECT_EQ(differ, 0u) << c.name;
    }
}
// Slow or fast playback of a stereo sound goes through the engine: the file device hears the range
// at the new length, 16-bit mono, with the pitch kept.
TEST(StreamedPlayback, StereoSoundAtAnotherSpeedIsResynthesized)
{
    const int rate = 22050;
    const std::vector<int16_t> mono = testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate);
    std::vector<int16_t> stereo(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i)
        stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    const QString dir = QString::fromStdString(testkit::TempDir());
    for (int speed : {50, 200}) {
        SCOPED_TRACE(speed);
        CAudioBuffer b;
        testkit::FillBuffer(b, stereo, rate, 2);
        UseOpeningSettings(b);
        const QString path = dir + QStringLiteral("/stereo%1.wav").arg(speed);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        g_StopSound = 1;
        CPlaybackEngine engine(b);
        engine.PlayRangeAtSpeed(0, b.m_nValidFrames, speed);
        qv::SelectOutputDevice(QString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray wave = f.readAll();
        ASSERT_GT(wave.size(), 44);
        uint16_t channels = 0;
        std::memcpy(&channels, wave.constData() + 22, 2);
        EXPECT_EQ(channels, 1);
        const double heard = double(wave.size() - 44) / 2.0 / rate;
        EXPECT_NEAR(heard, 1.0 * 100 / speed, 0.15);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        EXPECT_EQ(b.m_nValidFrames, mono.size()) << "the sound keeps its length";
    }
}
} // namespace
