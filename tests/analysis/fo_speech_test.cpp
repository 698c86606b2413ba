// The spectral comb on synthetic speech, checked against Praat's autocorrelation pitch: speech is
// made by espeak-ng, resampled to 22050 Hz 16-bit mono by sox, analysed by both, and the frames
// that both call voiced are compared by time.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {
bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Point {
    double time;
    double fo;
};

// Praat's To Pitch (ac) with its standard settings, one "time<TAB>Fo" line per frame (0 = unvoiced).
std::vector<Point> PraatPitch(const QString& praat, const QString& dir, const QString& wav)
{
    const QString script = dir + "/pitch.praat";
    const QString out = dir + "/pitch.txt";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream(&f) << "form args\n  sentence in\n  sentence out\nendform\n"
                       "s = Read from file: in$\n"
                       "p = To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600\n"
                       "n = Get number of frames\n"
                       "for i to n\n"
                       "  t = Get time from frame number: i\n"
                       "  v = Get value in frame: i, \"Hertz\"\n"
                       "  if v = undefined\n    v = 0\n  endif\n"
                       "  appendFileLine: out$, fixed$(t, 5), tab$, fixed$(v, 3)\n"
                       "endfor\n";
    f.close();
    QFile::remove(out);
    if (!RunTool(praat, {"--run", script, wav, out}))
        return {};
    std::vector<Point> points;
    QFile in(out);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!in.atEnd()) {
        const QStringList parts = QString::fromUtf8(in.readLine()).trimmed().split('\t');
        if (parts.size() == 2)
            points.push_back({parts[0].toDouble(), parts[1].toDouble()});
    }
    return points;
}

// Comb pass over the whole sound with the settings a 22050 Hz sound gets when it is opened
// (1024-point frames, contrast 1.8) and the peak level of the whole sound; one point per frame at the
// frame's centre.
std::vector<Point> CombPitch(const QString& wav)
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
    std::vector<Point> points;
    const double n = b.m_nFrameSize;
    for (uint32_t i = 0; i < b.m_nFrameRecords && double(i) * b.m_nHop + n <= b.m_nValidFrames; ++i)
        points.push_back({(i * double(b.m_nHop) + n / 2) / b.m_nSampleRate, double(b.m_pFrameRecords[i].fo)});
    return points;
}

struct Agreement {
    int both = 0;
    int agree = 0;
    double Ratio() const { return both ? double(agree) / both : 0.0; }
};

Agreement Compare(const std::vector<Point>& ours, const std::vector<Point>& praat)
{
    Agreement a;
    for (const Point& p : ours) {
        auto it = std::lower_bound(praat.begin(), praat.end(), p.time,
                                   [](const Point& q, double t) { return q.time < t; });
        const Point* best = nullptr;
        for (auto c : {it - 1, it})
            if (c >= praat.begin() && c < praat.end() &&
                (!best || std::abs(c->time - p.time) < std::abs(best->time - p.time)))
                best = &*c;
        // Praat's frames are 10 ms apart: the nearest one lies within 5 ms.
        if (!best || std::abs(best->time - p.time) > 0.006 || p.fo <= 0 || best->fo <= 0)
            continue;
        ++a.both;
        if (std::abs(p.fo - best->fo) <= 0.2 * best->fo)
            ++a.agree;
    }
    return a;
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
    const std::vector<Point> reference = PraatPitch(praat, dir, wav);
    ASSERT_GT(reference.size(), 100u);
    const std::vector<Point> ours = CombPitch(wav);
    ASSERT_GT(ours.size(), 50u);
    const Agreement a = Compare(ours, reference);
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
