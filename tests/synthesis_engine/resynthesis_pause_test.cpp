// Pauses and the Fo range transform of the resynthesis, heard by Praat: a pause segment adds a
// silence of its own length wherever it stands, and the range transform moves a steady voice's Fo
// where the transform's line puts it.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include "app/audio_buffer.h"
#include "synthesis/resynthesis.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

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

SEGMENTITEM Segment(int type, uint32_t start, uint32_t end, int value)
{
    SEGMENTITEM s;
    s.Type = type;
    s.StartSampleIndex = int32_t(start);
    s.EndSampleIndex = int32_t(end);
    s.StartValue = s.EndValue = value;
    return s;
}

QString Praat()
{
    return QStandardPaths::findExecutable(QStringLiteral("praat"));
}

// The longest silent interval Praat finds in `wav`, in seconds (-1 when Praat fails).
double LongestSilence(const QString& wav, const QString& dir)
{
    const QString script = dir + QStringLiteral("/silences.praat");
    const QString result = dir + QStringLiteral("/silences.txt");
    QFile::remove(result);
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1;
        QTextStream out(&f);
        out << "sound = Read from file: \"" << wav << "\"\n"
            << "grid = To TextGrid (silences): 100, 0, -25, 0.05, 0.02, \"silent\", \"sounding\"\n"
            << "n = Get number of intervals: 1\n"
            << "longest = 0\n"
            << "for i to n\n"
            << "  label$ = Get label of interval: 1, i\n"
            << "  if label$ = \"silent\"\n"
            << "    t1 = Get start time of interval: 1, i\n"
            << "    t2 = Get end time of interval: 1, i\n"
            << "    if t2 - t1 > longest\n"
            << "      longest = t2 - t1\n"
            << "    endif\n"
            << "  endif\n"
            << "endfor\n"
            << "writeFileLine: \"" << result << "\", fixed$ (longest, 4)\n";
    }
    if (!testkit::RunTool(Praat(), {QStringLiteral("--run"), script}))
        return -1;
    QFile f(result);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double v = QString::fromLatin1(f.readAll()).trimmed().toDouble(&ok);
    return ok ? v : -1;
}

double MedianVoiced(const std::vector<testkit::PitchPoint>& track)
{
    std::vector<double> f;
    for (const testkit::PitchPoint& p : track)
        if (p.fo > 0)
            f.push_back(p.fo);
    if (f.empty())
        return 0.0;
    std::nth_element(f.begin(), f.begin() + std::ptrdiff_t(f.size() / 2), f.end());
    return f[f.size() / 2];
}

class PraatJudgesResynthesis : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_PEER(!Praat().isEmpty(), "praat");
        m_dir = QString::fromStdString(testkit::TempDir());
    }
    void LoadVowel(double fo, double seconds)
    {
        testkit::FillBuffer(b, testkit::Vowel(fo, {{700, 80}, {1200, 90}, {2600, 120}}, seconds, kRate), kRate);
        UseOpeningSettings(b);
    }
    QString Render(const std::vector<SEGMENTITEM>& segments, const RESYNTHESISSETTINGS& s, const QString& name,
                   RESYNTHESISOUTPUT& out)
    {
        QString error;
        EXPECT_TRUE(RenderResynthesis(b, segments, s, 0, b.m_nValidFrames, out, &error)) << qPrintable(error);
        const QString path = m_dir + QStringLiteral("/") + name + QStringLiteral(".wav");
        EXPECT_TRUE(SaveResynthesisWave(path, out, &error)) << qPrintable(error);
        return path;
    }
    QString m_dir;
    CAudioBuffer b;
};
} // namespace

// A point pause in the middle of a 200 Hz vowel, alone or under an Fo segment: the output is longer
// by the pause, and Praat hears a silence of the pause's length.
TEST_F(PraatJudgesResynthesis, PauseLastsItsValue)
{
    LoadVowel(200.0, 2.0);
    const uint32_t n = b.m_nValidFrames;
    struct Case {
        int pauseMs;
        bool foSegment;
    };
    for (const Case c : {Case{300, false}, Case{1000, false}, Case{300, true}, Case{1000, true}}) {
        const QString name = QStringLiteral("pause%1%2").arg(c.pauseMs).arg(c.foSegment ? "fo" : "");
        SCOPED_TRACE(name.toStdString());
        std::vector<SEGMENTITEM> segments{Segment(SEGMENT_PAUSE, n / 2, n / 2, c.pauseMs)};
        if (c.foSegment)
            segments.push_back(Segment(SEGMENT_FZERO, 0, n, 200));
        RESYNTHESISOUTPUT out;
        const QString path = Render(segments, RESYNTHESISSETTINGS{}, name, out);
        // Within a tenth of the pause (whole synthesis periods, the grains at its edges).
        const double tolerance = 0.1 * c.pauseMs + 10.0;
        const double addedMs = (double(out.samples.size()) - n) * 1000.0 / kRate;
        EXPECT_NEAR(addedMs, c.pauseMs, tolerance);
        const double silence = LongestSilence(path, m_dir);
        ASSERT_GE(silence, 0.0) << "praat failed";
        EXPECT_NEAR(silence * 1000.0, c.pauseMs, tolerance);
    }
}

// The Fo range transform around an average of 150 Hz: at 50 % a 250 Hz voice comes out at 200 Hz and
// a 100 Hz voice at 125 Hz; at 100 % the Fo stays; at 200 % 200 Hz goes to 250 Hz.
TEST_F(PraatJudgesResynthesis, FoRangeTransformMovesTheVoiceAlongItsLine)
{
    const QString toPitch = QStringLiteral("To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600");
    struct Case {
        double fo;
        int range;
        double heard;
    };
    for (const Case c : {Case{250, 50, 200}, Case{100, 50, 125}, Case{200, 100, 200}, Case{200, 200, 250}}) {
        const QString name = QStringLiteral("range%1_%2").arg(c.fo).arg(c.range);
        SCOPED_TRACE(name.toStdString());
        LoadVowel(c.fo, 1.0);
        RESYNTHESISSETTINGS s;
        s.m_nFZeroCentre = 150;
        s.m_nFZeroRangePercent = c.range;
        RESYNTHESISOUTPUT out;
        const QString path = Render({}, s, name, out);
        const double median = MedianVoiced(testkit::PraatPitch(Praat(), toPitch, m_dir, path));
        EXPECT_NEAR(median, c.heard, 0.03 * c.heard);
    }
}
