// The resynthesis engine on real speech (made by espeak-ng, resampled by sox) measured by Praat as the
// independent judge: a flat Fo target, an intensity change, a slower speed, and bypass; plus the
// engine's own invariants on test signals (block joins, the output cap, streamed = rendered).
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <thread>

#include "app/audio_buffer.h"
#include "app/frame_item.h"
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
// A playback through the engine detects the period marks again as it reads the sound, for the
// displays, unless the user locked them: with the overlap-add method, when the speed changes or the
// whole output is computed first (sound only); a streamed playback at the normal speed passes the
// sound through and the phase vocoder reads no periods, so both leave the marks.
TEST(StreamedPlayback, PeriodMarksAreDetectedAgainUnlessLocked)
{
    const int rate = 22050;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate), rate);
    UseOpeningSettings(b);
    const QString dir = QString::fromStdString(testkit::TempDir());
    struct LockNotify final : IPlaybackNotify {
        bool locked = false;
        bool PeriodMarksLocked() override { return locked; }
    };
    struct Case {
        const char* name;
        bool locked;
        int method;
        int speed;
        bool soundOnly;
        bool detected;
    };
    const Case cases[] = {
        {"slower", false, RESYNTH_PSOLA, 60, false, true},
        {"slower, locked", true, RESYNTH_PSOLA, 60, false, false},
        {"normal speed streamed", false, RESYNTH_PSOLA, 100, false, false},
        {"normal speed, sound only", false, RESYNTH_PSOLA, 100, true, true},
        {"sound only, locked", true, RESYNTH_PSOLA, 100, true, false},
        {"phase vocoder", false, RESYNTH_PHASE, 60, false, false},
    };
    const std::vector<int32_t> placed{1000, 1010, 1020};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.m_periodMarks = placed;
        b.m_nPeriodMarks = uint32_t(placed.size());
        LockNotify notify;
        notify.locked = c.locked;
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = c.speed;
        s.m_nSpeedMethod = c.method;
        qv::SelectOutputDevice(QStringLiteral("file:") + dir + QStringLiteral("/marks.wav"));
        g_StopSound = 1;
        CPlaybackEngine engine(b, &notify);
        engine.m_bSoundOnly = c.soundOnly;
        EXPECT_EQ(engine.PlayResynthesized(0, b.m_nValidFrames, {}, s), 1);
        qv::SelectOutputDevice(QString());
        if (c.detected) {
            // 120 Hz over a second: about 120 marks, none of the three placed 10 samples apart.
            EXPECT_GT(b.m_periodMarks.size(), 100u);
            EXPECT_EQ(std::count(b.m_periodMarks.begin(), b.m_periodMarks.end(), 1010), 0);
        } else {
            EXPECT_EQ(b.m_periodMarks, placed);
        }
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

// ---- Where the output starts, how long it lasts ----

// Output sample 0 is the first sample of the range: in bypass the range comes back from its very
// first sample, and at another speed the output lasts the range x 100 / speed, a short range too.
TEST(WholeOutput, StartsAtTheRangeAndLastsRangeOverSpeed)
{
    const int rate = 8000;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, rate), rate);
    UseOpeningSettings(b);
    const uint32_t start = 5000, end = 9000;
    RESYNTHESISOUTPUT out;
    ASSERT_TRUE(RenderResynthesis(b, {}, RESYNTHESISSETTINGS{}, start, end, out));
    const std::vector<int16_t> in = Channel0(b);
    ASSERT_GE(out.samples.size(), size_t(end - start - 200));
    size_t differ = 0;
    for (size_t i = 0; i + 200 < end - start; ++i)
        differ += out.samples[i] != in[start + i];
    EXPECT_EQ(differ, 0u);
    EXPECT_NEAR(double(out.sourceFrames[0]), double(start), 100.0);

    struct Case {
        int method, speed;
    };
    for (const Case c : {Case{RESYNTH_PSOLA, 50}, Case{RESYNTH_PSOLA, 200}, Case{RESYNTH_PERIODS, 50},
                         Case{RESYNTH_PHASE, 50}, Case{RESYNTH_PHASE, 200}}) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedMethod = c.method;
        s.m_nSpeedPercent = c.speed;
        ASSERT_TRUE(RenderResynthesis(b, {}, s, start, end, out));
        const double expected = double(end - start) * 100 / c.speed;
        EXPECT_NEAR(double(out.samples.size()), expected, 0.03 * expected + 150)
            << "method " << c.method << " speed " << c.speed;
        // The source map stays inside the range and walks it from its start.
        EXPECT_NEAR(double(out.sourceFrames.front()), double(start), 150.0) << c.method;
        EXPECT_TRUE(std::all_of(out.sourceFrames.begin(), out.sourceFrames.end(),
                                [&](uint32_t f) { return f >= start && f <= end; }))
            << c.method;
    }
}

// ---- The MIDI voice ----

// The period (in samples) with the strongest normalised autocorrelation between minLag and maxLag.
int StrongestPeriod(const std::vector<int16_t>& v, size_t from, size_t length, int minLag, int maxLag)
{
    int best = 0;
    double bestScore = -2.0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = from; i < from + length && i + lag < v.size(); ++i) {
            xy += double(v[i]) * v[i + size_t(lag)];
            xx += double(v[i]) * v[i];
            yy += double(v[i + size_t(lag)]) * v[i + size_t(lag)];
        }
        const double score = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : -1.0;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST(BridgeFZeroGaps, FillsGapsBetweenVoicedFramesOrLocksTheFo)
{
    struct Case {
        const char* name;
        std::vector<int> fo;
        size_t from, to;
        int locked;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {"one gap", {100, 0, 0, 0, 140, 140}, 0, 6, -1, {100, 110, 120, 130, 140, 140}},
        {"falling, integer steps", {200, 0, 0, 100}, 0, 4, -1, {200, 167, 134, 100}},
        {"two gaps", {100, 0, 120, 0, 0, 90}, 0, 6, -1, {100, 110, 120, 110, 100, 90}},
        {"a gap still open at the end stays", {100, 0, 0}, 0, 3, -1, {100, 0, 0}},
        {"leading unvoiced frames stay", {0, 0, 100, 100}, 0, 4, -1, {0, 0, 100, 100}},
        {"only inside the range", {100, 0, 140, 0, 180}, 2, 5, -1, {100, 0, 140, 160, 180}},
        {"locked", {100, 0, 140, 0}, 1, 3, 77, {100, 77, 77, 0}},
        {"range past the records", {100, 0, 120}, 0, 50, -1, {100, 110, 120}},
    };
    for (const Case& c : cases) {
        std::vector<FRAMEITEM> frames(c.fo.size());
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i].fo = c.fo[i];
        BridgeFZeroGaps(frames.data(), frames.size(), c.from, c.to, c.locked);
        std::vector<int> got;
        for (const FRAMEITEM& f : frames)
            got.push_back(f.fo);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The voice sings the pitch of the range's frames with the grain of the locked range: a 200 Hz
// melody over the grain of a 100 Hz vowel comes out at 200 Hz. An empty locked range computes
// nothing.
TEST(MidiVoice, RepeatsTheLockedGrainAtThePitchOfTheFrames)
{
    const int rate = 16000;
    std::vector<int16_t> sound = testkit::Vowel(200.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate, 9000.0);
    const std::vector<int16_t> grain = testkit::Vowel(100.0, {{400, 60}, {2000, 100}}, 1.0, rate, 9000.0);
    sound.insert(sound.end(), grain.begin(), grain.end());
    CAudioBuffer b;
    testkit::FillBuffer(b, sound, rate);
    UseOpeningSettings(b);

    RESYNTHESISSETTINGS s;
    s.m_nSpeedMethod = RESYNTH_MIDI_VOICE;
    s.m_nGrainStart = uint32_t(rate * 1.4);
    s.m_nGrainEnd = uint32_t(rate * 1.6);
    RESYNTHESISOUTPUT out;
    QString error;
    ASSERT_TRUE(RenderResynthesis(b, {}, s, 0, uint32_t(rate), out, &error)) << qPrintable(error);
    EXPECT_NEAR(double(out.samples.size()), double(rate), 0.05 * rate);
    const int period = StrongestPeriod(out.samples, size_t(rate / 4), size_t(rate / 4), rate / 400, rate / 60);
    EXPECT_NEAR(double(rate) / period, 200.0, 8.0);
    EXPECT_GT(Rms(out.samples), 100.0);
    // The frames written for the display carry the analysed Fo and no local rate.
    const auto voiced = std::count_if(out.frameTargets.begin(), out.frameTargets.end(), [](const FRAMETARGETS& t) {
        return std::abs(t.nTargetFZero - 200) <= 10 && t.nLocalRate == 0;
    });
    EXPECT_GT(voiced, 20);

    s.m_nGrainEnd = s.m_nGrainStart;
    EXPECT_FALSE(RenderResynthesis(b, {}, s, 0, uint32_t(rate), out, &error));
    EXPECT_TRUE(out.samples.empty());
    EXPECT_FALSE(error.isEmpty());
}

// With "Fo cont." the unvoiced gaps of the range take the Fo bridged across them, so the voice does
// not fall back to the 12 ms grains of unvoiced frames there; with the Fo locked every frame takes the
// grain's own Fo.
TEST(MidiVoice, FoContinuousAndLockedFoRewriteTheFrames)
{
    const int rate = 16000;
    std::vector<int16_t> sound = testkit::Vowel(160.0, {{700, 80}, {1200, 90}}, 0.5, rate, 9000.0);
    sound.insert(sound.end(), size_t(rate / 5), int16_t(0)); // 200 ms of silence
    const std::vector<int16_t> tail = testkit::Vowel(120.0, {{700, 80}, {1200, 90}}, 0.6, rate, 9000.0);
    sound.insert(sound.end(), tail.begin(), tail.end());
    struct Case {
        const char* name;
        bool continuous, lockFo;
        int gapFoMin, gapFoMax; // Fo of the frames in the middle of the silence
    };
    for (const Case c : {Case{"plain", false, false, 0, 0}, Case{"Fo cont.", true, false, 118, 162},
                         Case{"locked Fo", false, true, 110, 130}}) {
        CAudioBuffer b;
        testkit::FillBuffer(b, sound, rate);
        UseOpeningSettings(b);
        RESYNTHESISSETTINGS s;
        s.m_nSpeedMethod = RESYNTH_MIDI_VOICE;
        s.m_nGrainStart = uint32_t(rate * 0.9);
        s.m_nGrainEnd = uint32_t(rate * 1.1); // inside the 120 Hz vowel
        s.m_bFoContinuous = c.continuous;
        s.m_bMidiLockFZero = c.lockFo;
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(b, {}, s, 0, b.m_nValidFrames, out)) << c.name;
        const uint32_t middle = uint32_t(rate * 0.6) / b.m_nHop;
        ASSERT_LT(middle, b.m_nFrameRecords);
        const int fo = b.m_pFrameRecords[middle].fo;
        EXPECT_GE(fo, c.gapFoMin) << c.name;
        EXPECT_LE(fo, c.gapFoMax) << c.name;
    }
}

// ---- The phase vocoder's spectrogram-image filter ----

// Goertzel power of frequency hz over v[from, from + n).
double PowerAt(const std::vector<int16_t>& v, size_t from, size_t n, double hz, int rate)
{
    const double w = 2.0 * M_PI * hz / rate, k = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + n && i < v.size(); ++i) {
        const double s0 = v[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The image gives every bin its magnitude: what the picture shows dark is heard, what it shows blank
// is silent, whatever the sound holds there. The level is read at the frame's input position.
TEST(PhaseVocoder, SpectrogramImageSetsTheMagnitudes)
{
    const int rate = 16000;
    std::vector<int16_t> sound = testkit::Sine(3000.0, 1.0, rate, 6000.0);
    const std::vector<int16_t> low = testkit::Sine(500.0, 1.0, rate, 6000.0);
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = int16_t(sound[i] / 2 + low[i] / 2);
    CAudioBuffer b;
    testkit::FillBuffer(b, sound, rate);
    UseOpeningSettings(b);
    uint32_t lowest = UINT32_MAX, highest = 0;
    struct Case {
        const char* name;
        SpectroLevelFn level;
        bool silent;
    };
    const std::vector<Case> cases{
        {"blank picture", [](uint32_t, double) { return 0; }, true},
        {"dark below 1 kHz",
         [&](uint32_t at, double hz) {
             lowest = std::min(lowest, at);
             highest = std::max(highest, at);
             return hz < 1000.0 ? 4000 : 0;
         },
         false},
    };
    for (const Case& c : cases) {
        RESYNTHESISSETTINGS s;
        s.m_nSpeedMethod = RESYNTH_PHASE;
        s.m_bFilteredPlayback = true;
        s.m_nFilterType = RESYNTH_FILTER_SPECTRO_IMAGE;
        s.spectroLevel = c.level;
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(b, {}, s, 4000, 12000, out)) << c.name;
        ASSERT_GT(out.samples.size(), 6000u);
        if (c.silent) {
            EXPECT_EQ(Rms(out.samples), 0.0) << c.name;
            continue;
        }
        EXPECT_GT(Rms(out.samples), 20.0);
        const double below = PowerAt(out.samples, 2000, 2048, 500.0, rate);
        const double above = PowerAt(out.samples, 2000, 2048, 3000.0, rate);
        EXPECT_GT(below, 1000.0 * above) << "below " << below << " above " << above;
        // The frames read the picture where they take the sound: within the range and a frame.
        EXPECT_GE(lowest + 1024, 4000u);
        EXPECT_LE(highest, 12000u + 1024);
    }
    // Without a picture to read, the image mode leaves the sound as it is.
    RESYNTHESISSETTINGS s;
    s.m_nSpeedMethod = RESYNTH_PHASE;
    s.m_bFilteredPlayback = true;
    s.m_nFilterType = RESYNTH_FILTER_SPECTRO_IMAGE;
    RESYNTHESISOUTPUT plain;
    ASSERT_TRUE(RenderResynthesis(b, {}, s, 4000, 12000, plain));
    EXPECT_GT(PowerAt(plain.samples, 2000, 2048, 3000.0, rate), 0.1 * PowerAt(plain.samples, 2000, 2048, 500.0, rate));
}

// The engine reads the sound's analysis channel: of a stereo sound with a 500 Hz tone on the left
// and a 3000 Hz tone on the right, channel 0 gives the first and channel 1 the second, by both methods.
TEST(ResynthesisEngine, ReadsTheAnalysisChannel)
{
    const int rate = 16000;
    const std::vector<int16_t> stereo =
        testkit::Interleave(testkit::Sine(500.0, 1.0, rate, 6000.0), testkit::Sine(3000.0, 1.0, rate, 6000.0));
    CAudioBuffer b;
    testkit::FillBuffer(b, stereo, rate, 2);
    UseOpeningSettings(b);
    for (int method : {int(RESYNTH_PSOLA), int(RESYNTH_PHASE)}) {
        for (uint32_t channel : {0u, 1u}) {
            b.m_nAnalysisChannel = channel;
            RESYNTHESISSETTINGS s;
            s.m_nSpeedMethod = method;
            s.m_bIgnoreParameterSegments = true;
            RESYNTHESISOUTPUT out;
            ASSERT_TRUE(RenderResynthesis(b, {}, s, 0, b.m_nValidFrames, out)) << method << " " << channel;
            ASSERT_GT(out.samples.size(), 8000u);
            const double p500 = PowerAt(out.samples, 4000, 2048, 500.0, rate);
            const double p3000 = PowerAt(out.samples, 4000, 2048, 3000.0, rate);
            if (channel == 0)
                EXPECT_GT(p500, 100.0 * p3000) << "method " << method;
            else
                EXPECT_GT(p3000, 100.0 * p500) << "method " << method;
        }
    }
}

// ---- Playback through the engine with the panes following ----

// Stands in for the panes and the Align page: a zoomed upper pane of 4000 columns showing 1000, a
// lower pane 2000 samples wide, text tracking on, a label editor under the pointer when asked.
struct FollowingNotify : IPlaybackNotify {
    uint32_t lowerFirst = 0;
    std::vector<uint32_t> lowerPages;
    std::vector<int> upperOffsets;
    std::vector<int64_t> cursors, tracked, greyFrom;
    std::vector<bool> methodsEnabled;
    int trackingResets = 0, videoRuns = 0;
    bool overLabel = false;
    int labelContinue = -1;
    std::function<void(int64_t)> onCursor;
    uint32_t soundFrames = 0;

    void MovePlayCursors(int64_t, int64_t to) override
    {
        if (to < 0)
            return;
        cursors.push_back(to);
        if (onCursor)
            onCursor(to);
    }
    uint32_t LowerPaneFirstSample() override { return lowerFirst; }
    uint32_t LowerPaneWidth() override { return 2000; }
    bool ScrollLowerPaneTo(uint32_t first) override
    {
        lowerFirst = first;
        lowerPages.push_back(first);
        return false;
    }
    bool GetUpperPaneGeometry(UpperPaneGeometry& g) override
    {
        g.begin = 0;
        g.end = soundFrames;
        g.curveWidth = 4000;
        g.visibleWidth = 1000;
        g.zoom = 4;
        g.scrollOffset = 0;
        g.maxScrollOffset = 3000;
        return true;
    }
    void SetUpperPaneScroll(int offset) override { upperOffsets.push_back(offset); }
    void EnableResynthesisMethods(bool enable) override { methodsEnabled.push_back(enable); }
    bool TextTrackingOn() override { return true; }
    void ResetTextTracking() override { ++trackingResets; }
    void TrackPlaybackInText(int64_t position) override { tracked.push_back(position); }
    void RunVideo() override { ++videoRuns; }
    void GreyTextItemsFrom(int64_t sample) override { greyFrom.push_back(sample); }
    bool IsCursorOverLabelDlg() override { return overLabel; }
    void SetLabelDlgPlaying(bool c) override { labelContinue = c ? 1 : 0; }
    bool refresh = false, lab = false;
    int pageRefreshes = 0, positionScrolls = 0;
    bool LowerPaneRefresh() override { return refresh; }
    void RefreshPanesAfterPageTurn() override { ++pageRefreshes; }
    void ScrollLowerPaneToCurrentPosition() override { ++positionScrolls; }
    bool IsLanguageLabActive() override { return lab; }
};

class FollowingPlayback : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;
    void SetUp() override
    {
        testkit::FillBuffer(b, testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, kRate), kRate);
        UseOpeningSettings(b);
        notify.soundFrames = b.m_nValidFrames;
        path = QString::fromStdString(testkit::TempDir()) + "/following.wav";
        QFile::remove(path);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        g_StopSound = 1;
    }
    void TearDown() override
    {
        qv::SelectOutputDevice(QString());
        g_StopSound = 1;
    }
    std::vector<int16_t> Heard() const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll().mid(44);
        std::vector<int16_t> v(size_t(data.size() / 2));
        std::memcpy(v.data(), data.constData(), v.size() * 2);
        return v;
    }
    CAudioBuffer b;
    FollowingNotify notify;
    QString path;
};

// The lower pane turns its pages as the cursor passes them (the last one pulled back to end at the
// sound's end), the zoomed upper pane scrolls a visible width at a time and comes back to its own
// offset, the text follows from a fresh start, the video runs, and the Align page's method buttons
// are off while it plays.
TEST_F(FollowingPlayback, PanesTextAndMethodButtonsFollowThePlayback)
{
    CPlaybackEngine engine(b, &notify);
    RESYNTHESISSETTINGS s;
    s.m_nSpeedPercent = 200;
    s.m_bIgnoreParameterSegments = true;
    ASSERT_EQ(engine.PlayResynthesized(0, b.m_nValidFrames, {}, s), 1);
    EXPECT_TRUE(engine.m_bPlayedToEnd);
    // Pages by whole widths (a late poll may pass more than one at once), rising to the last one.
    const auto wholePages = [](const auto& v, int width) {
        return std::is_sorted(v.begin(), v.end()) &&
               std::all_of(v.begin(), v.end(), [width](auto x) { return x > 0 && int(x) % width == 0; });
    };
    ASSERT_FALSE(notify.lowerPages.empty());
    EXPECT_TRUE(wholePages(notify.lowerPages, 2000));
    EXPECT_EQ(notify.lowerPages.back(), 6000u);
    ASSERT_GE(notify.upperOffsets.size(), 2u);
    EXPECT_EQ(notify.upperOffsets.back(), 0) << "the pane's own offset comes back";
    const std::vector<int> turned(notify.upperOffsets.begin(), notify.upperOffsets.end() - 1);
    EXPECT_TRUE(wholePages(turned, 1000));
    EXPECT_EQ(turned.back(), 3000);
    EXPECT_EQ(notify.trackingResets, 1);
    ASSERT_GT(notify.tracked.size(), 3u);
    EXPECT_TRUE(std::is_sorted(notify.tracked.begin(), notify.tracked.end()));
    EXPECT_GT(notify.tracked.back(), 4000);
    EXPECT_EQ(notify.videoRuns, 1);
    // The text items go grey at the start and take their colours as the playback reaches them; at
    // the end every item has its own colour again.
    ASSERT_GT(notify.greyFrom.size(), 3u);
    EXPECT_EQ(notify.greyFrom.front(), 0);
    EXPECT_EQ(notify.greyFrom.back(), -1);
    EXPECT_TRUE(std::is_sorted(notify.greyFrom.begin(), notify.greyFrom.end() - 1));
    EXPECT_EQ(notify.methodsEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(engine.m_bResume);
    EXPECT_EQ(engine.m_nFirstSampleToShow, 0u);
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
}

// Stopped with the pointer over the label editor, the next playback resumes at the input sample
// being heard; stopped elsewhere, it starts again from the range start.
TEST_F(FollowingPlayback, StopOverTheLabelEditorKeepsTheResumePosition)
{
    for (bool over : {true, false}) {
        SCOPED_TRACE(over);
        notify = FollowingNotify{};
        notify.soundFrames = b.m_nValidFrames;
        notify.overLabel = over;
        notify.onCursor = [](int64_t at) {
            if (at > 3000)
                g_StopSound = 1;
        };
        CPlaybackEngine engine(b, &notify);
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = 50;
        s.m_bIgnoreParameterSegments = true;
        ASSERT_EQ(engine.PlayResynthesized(1000, b.m_nValidFrames, {}, s), 1);
        EXPECT_FALSE(engine.m_bPlayedToEnd);
        EXPECT_EQ(engine.m_bResume, over);
        EXPECT_EQ(notify.labelContinue, over ? 1 : 0);
        if (over) {
            EXPECT_GT(engine.m_nResumePosition, 3000u);
            EXPECT_LT(engine.m_nResumePosition, 4500u);
        } else {
            EXPECT_EQ(engine.m_nResumePosition, 1000u);
        }
        EXPECT_EQ(notify.methodsEnabled, (std::vector<bool>{false, true}));
    }
}

// Sound only: the call starts the whole output and returns at once, the machine free; the device
// plays the rendered output to its end. A failed preparation gives the method buttons back.
TEST_F(FollowingPlayback, SoundOnlyStartsTheOutputAndReturns)
{
    RESYNTHESISSETTINGS s;
    s.m_nSpeedPercent = 200;
    RESYNTHESISOUTPUT rendered;
    ASSERT_TRUE(RenderResynthesis(b, {}, s, 2000, 6000, rendered));
    CPlaybackEngine engine(b, &notify);
    engine.m_bSoundOnly = true;
    ASSERT_EQ(engine.PlayResynthesized(2000, 6000, {}, s), 1);
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    EXPECT_TRUE(notify.cursors.empty()) << "no loop follows a sound-only output";
    // Wait for the device to play it all (a quarter of a second of output).
    uint32_t at = 0;
    for (int i = 0; i < 400 && engine.GetDevicePosition(at) && at < rendered.samples.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(at, rendered.samples.size());
    engine.CloseWaveDevices();
    EXPECT_EQ(Heard(), rendered.samples);

    // A new playback ends a sound-only output still running.
    engine.m_bSoundOnly = true;
    ASSERT_EQ(engine.PlayResynthesized(0, b.m_nValidFrames, {}, s), 1);
    engine.m_bSoundOnly = false;
    notify.methodsEnabled.clear();
    EXPECT_EQ(engine.PlayResynthesized(0, 0, {}, s), 0); // an empty range plays nothing
    engine.m_bSoundOnly = false;
    ASSERT_EQ(engine.PlayResynthesized(0, 2000, {}, s), 1);
    EXPECT_EQ(notify.methodsEnabled, (std::vector<bool>{false, true}));

    // The MIDI voice with an empty locked range cannot be prepared.
    RESYNTHESISSETTINGS midi;
    midi.m_nSpeedMethod = RESYNTH_MIDI_VOICE;
    notify.methodsEnabled.clear();
    EXPECT_EQ(engine.PlayResynthesized(0, 2000, {}, midi), 0);
    EXPECT_EQ(notify.methodsEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    EXPECT_FALSE(b.m_szMmError.isEmpty());
}
} // namespace

// With the lower pane's Refresh setting on, each page turn repaints the panes and the pane shows its
// current position afterwards; the language lab's lesson windows keep their own scrolling: no
// repaint per page and no scroll afterwards, while the cursor and pages still follow.
TEST_F(FollowingPlayback, LanguageLabKeepsItsLowerPaneScrolling)
{
    for (const bool lab : {false, true}) {
        SCOPED_TRACE(lab ? "language lab" : "other page");
        FollowingNotify n;
        n.soundFrames = b.m_nValidFrames;
        n.refresh = true;
        n.lab = lab;
        CPlaybackEngine engine(b, &n);
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = 200;
        s.m_bIgnoreParameterSegments = true;
        g_StopSound = 1;
        ASSERT_EQ(engine.PlayResynthesized(0, b.m_nValidFrames, {}, s), 1);
        ASSERT_FALSE(n.lowerPages.empty());
        EXPECT_GT(n.cursors.size(), 3u);
        EXPECT_EQ(n.pageRefreshes, lab ? 0 : int(n.lowerPages.size()));
        EXPECT_EQ(n.positionScrolls, lab ? 0 : 1);
    }
}

// A voice at a steady 100 Hz broken by stretches of noise: wherever the target curve is drawn it is
// the voice's Fo, never the period of a window that reaches across a voicing boundary into the noise.
// In bypass the curve only shows the Fo; at another speed the grains are placed at that period, so
// the voice heard keeps its Fo at the boundaries too.
TEST(TargetCurve, StaysOnASteadyVoiceAcrossVoicingBoundaries)
{
    const int rate = 16000;
    std::vector<int16_t> sound;
    for (int k = 0; k < 6; ++k) {
        const auto voiced = testkit::Vowel(100.0, {{500, 80}, {1500, 100}, {2500, 120}}, 0.3, rate);
        const auto noise = testkit::Noise(0.15, rate, 3000.0, uint32_t(k + 1));
        sound.insert(sound.end(), voiced.begin(), voiced.end());
        sound.insert(sound.end(), noise.begin(), noise.end());
    }
    const struct {
        int logPoints; // analysis frames of 2^logPoints samples
        int speed;
    } cases[] = {{10, 100}, {10, 90}, {9, 100}, {9, 90}, {11, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames of 2^" << c.logPoints << ", speed " << c.speed);
        CAudioBuffer b;
        testkit::FillBuffer(b, sound, rate);
        UseOpeningSettings(b);
        TRACKINGSELECTION r;
        b.GetAnalysisParams(r);
        r.LogNbPointProcess = c.logPoints;
        b.SetAnalysisParams(r, 0);
        RESYNTHESISSETTINGS s;
        s.m_nSpeedPercent = c.speed;
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(b, {}, s, 0, b.m_nValidFrames, out));
        int drawn = 0;
        std::string off;
        for (size_t k = 0; k < out.frameTargets.size(); ++k) {
            const int fo = out.frameTargets[k].nTargetFZero;
            if (fo <= 0)
                continue;
            ++drawn;
            if (fo < 90 || fo > 110)
                off += " frame " + std::to_string(k) + ": " + std::to_string(fo) + " Hz";
        }
        // Every voiced stretch is drawn: most of its frames carry the curve.
        EXPECT_GT(drawn, int(out.frameTargets.size()) / 2);
        EXPECT_TRUE(off.empty()) << off;
    }
}

// The Fo the interface gives (the pane's) decides the voicing and the Fo of the overlap-add: a
// 200 Hz voice whose middle third the source calls unvoiced, with a flat 150 Hz target. The source
// is asked once for the range with the frame step; its voiced frames carry the target and are heard
// at 150 Hz, its unvoiced ones carry none and go through the unvoiced grains, keeping the voice's own
// 200 Hz. With no change asked the output is the input, whatever the source says; a source that
// gives no value per frame leaves the engine to its own analysis.
TEST(FollowedFo, TheGivenVoicingAndFoAreFollowed)
{
    const int rate = 22050;
    CAudioBuffer b;
    testkit::FillBuffer(b, testkit::HarmonicComplex(200.0, 1.5, rate), rate);
    UseOpeningSettings(b);
    const uint32_t n = b.m_nValidFrames, third = n / 3;
    std::vector<std::array<uint32_t, 3>> asked;
    const auto source = [&](uint32_t begin, uint32_t end, uint32_t step) {
        asked.push_back({begin, end, step});
        std::vector<int32_t> fo;
        for (uint32_t k = begin / step; k <= (end - 1) / step; ++k) {
            const uint32_t centre = k * step + step / 2;
            fo.push_back(centre >= third && centre < 2 * third ? 0 : 200);
        }
        return fo;
    };
    const auto unvoicedFrame = [&](size_t k, uint32_t step) {
        const uint64_t centre = uint64_t(k) * step + step / 2;
        return centre >= third && centre < 2 * third;
    };

    RESYNTHESISSETTINGS s;
    s.frameFZero = source;
    RESYNTHESISOUTPUT out;
    ASSERT_TRUE(RenderResynthesis(b, {Flat(SEGMENT_FZERO, n, 150)}, s, 0, n, out));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::array<uint32_t, 3>{0, n, out.frameStep}));
    int voiced = 0, unvoiced = 0;
    for (size_t k = 0; k < out.frameTargets.size(); ++k) {
        const int target = out.frameTargets[k].nTargetFZero;
        if (unvoicedFrame(k, out.frameStep)) {
            EXPECT_EQ(target, 0) << "frame " << k;
            unvoiced += out.frameTargets[k].nTargetIntensity != 0;
        } else if (target != 0) {
            EXPECT_EQ(target, 150) << "frame " << k;
            ++voiced;
        }
    }
    EXPECT_GT(unvoiced, 10);
    EXPECT_GT(voiced, 20);
    // Heard: 150 Hz in the first third, the voice's 200 Hz in the middle one.
    ASSERT_GT(out.samples.size(), size_t(2 * n / 3));
    const int window = rate / 10;
    EXPECT_NEAR(StrongestPeriod(out.samples, third / 2 - window / 2, size_t(window), rate / 400, rate / 100),
                rate / 150.0, 2.0);
    size_t middle = 0; // the output sample heard at the middle of the input
    while (middle < out.sourceFrames.size() && out.sourceFrames[middle] < n / 2)
        ++middle;
    EXPECT_NEAR(StrongestPeriod(out.samples, middle - window / 2, size_t(window), rate / 400, rate / 100),
                rate / 200.0, 2.0);

    // No change: the input back, sample for sample, away from the first and last grain.
    RESYNTHESISOUTPUT same;
    ASSERT_TRUE(RenderResynthesis(b, {}, s, 0, n, same));
    const std::vector<int16_t> in = Channel0(b);
    ASSERT_GT(same.samples.size(), in.size() - 2000);
    size_t differ = 0;
    for (size_t i = 1000; i + 1000 < same.samples.size(); ++i)
        differ += same.samples[i] != in[i];
    EXPECT_EQ(differ, 0u);

    // A source without a value per frame: the comb's 200 Hz voice throughout.
    s.frameFZero = [](uint32_t, uint32_t, uint32_t) { return std::vector<int32_t>{}; };
    RESYNTHESISOUTPUT own;
    ASSERT_TRUE(RenderResynthesis(b, {Flat(SEGMENT_FZERO, n, 150)}, s, 0, n, own));
    int ownVoiced = 0;
    for (size_t k = 0; k < own.frameTargets.size(); ++k)
        ownVoiced += unvoicedFrame(k, own.frameStep) && own.frameTargets[k].nTargetFZero == 150;
    EXPECT_GT(ownVoiced, 10);
}
