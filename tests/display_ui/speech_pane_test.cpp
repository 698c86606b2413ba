// The pane on real speech: espeak-ng speaks a sentence, the pane paints it offscreen, and the Fo it
// leaves in its column cache is compared with Praat's pitch at the same times.
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <cmath>

#include "tests/display_ui/pane_fixture.h"

namespace {
bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The tools are part of the test setup: on CI their absence is a failure.
bool ToolsMissing(const QStringList& tools)
{
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty())
            return true;
    return false;
}

struct Point {
    double time;
    double fo;
};

std::vector<Point> PraatPitch(const QString& dir, const QString& wav)
{
    const QString script = dir + "/pitch.praat";
    const QString out = dir + "/pitch.txt";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream(&f) << "form args\n  sentence in\n  sentence out\nendform\n"
                       "s = Read from file: in$\n"
                       "p = To Pitch: 0, 75, 600\n"
                       "n = Get number of frames\n"
                       "for i to n\n"
                       "  t = Get time from frame number: i\n"
                       "  v = Get value in frame: i, \"Hertz\"\n"
                       "  if v = undefined\n    v = 0\n  endif\n"
                       "  appendFileLine: out$, fixed$(t, 5), tab$, fixed$(v, 3)\n"
                       "endfor\n";
    f.close();
    QFile::remove(out);
    if (!RunTool(QStringLiteral("praat"), {"--run", script, wav, out}))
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

const Point* Nearest(const std::vector<Point>& points, double t)
{
    auto it = std::lower_bound(points.begin(), points.end(), t,
                               [](const Point& q, double v) { return q.time < v; });
    const Point* best = nullptr;
    for (auto c : {it - 1, it})
        if (c >= points.begin() && c < points.end() &&
            (!best || std::abs(c->time - t) < std::abs(best->time - t)))
            best = &*c;
    return best && std::abs(best->time - t) <= 0.006 ? best : nullptr;
}
} // namespace

class SpeechPaneTest : public PaneTest {};

TEST_F(SpeechPaneTest, ColumnFoAgreesWithPraatWhereBothAreVoiced)
{
    if (ToolsMissing({"espeak-ng", "sox", "praat"})) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "espeak-ng, sox or praat is missing";
        GTEST_SKIP() << "espeak-ng, sox or praat is not installed";
    }
    const QString raw = m_dir + "/raw.wav";
    QString wav = m_dir + "/speech.wav";
    ASSERT_TRUE(RunTool(QStringLiteral("espeak-ng"),
                        {"-v", "en", "-w", raw,
                         "Speech melody rises and falls, and the listener hears stress and intonation in the "
                         "voice of every speaker."}));
    ASSERT_TRUE(RunTool(QStringLiteral("sox"), {raw, "-r", "22050", "-b", "16", "-c", "1", wav}));
    const std::vector<Point> reference = PraatPitch(m_dir, wav);
    ASSERT_GT(reference.size(), 100u);

    ASSERT_TRUE(Doc().OpenSoundByPath(wav));
    ShowAll();
    const QImage image = Paint();
    const CAudioBuffer& audio = Doc().m_audio;
    const double rate = audio.m_nSampleRate;
    // The frame the Fo of a column is measured on starts rate / 70 samples before the column's
    // sample; its centre is the time compared.
    const double lead = double(audio.m_nFrameSize) / 2 - double(audio.m_nSampleRate / 70);
    int both = 0, agree = 0, voicedColumns = 0;
    for (int i = 1; i < View().CurveWidth(); ++i) {
        const SCREENCOLUMN& c = View().ScreenColumns()[size_t(i)];
        if (c.ColumnFZero <= 0)
            continue;
        ++voicedColumns;
        const Point* p = Nearest(reference, (c.ColumnSample + lead) / rate);
        if (!p || p->fo <= 0)
            continue;
        ++both;
        agree += std::abs(c.ColumnFZero - p->fo) <= 0.05 * p->fo;
    }
    ASSERT_GT(both, 300);
    const double share = double(agree) / both;
    RecordProperty("both_voiced_columns", both);
    RecordProperty("within_5_percent", agree);
    std::printf("[ figures  ] %d of %d columns voiced in both within 5 %% (%.1f %%), %d columns voiced\n",
                agree, both, 100.0 * share, voicedColumns);
    EXPECT_GE(share, 0.95);

    // The painted picture carries the Fo curve: the set-1 colour appears in the curve area.
    int foPixels = 0;
    const QColor fo = QColor(0, 0, 0);
    for (int y = 20; y < image.height() - 40; y += 2)
        for (int x = View().LeftMargin() + 5; x < image.width() - 20; x += 2)
            foPixels += QColor(image.pixel(x, y)) == fo;
    EXPECT_GT(foPixels, 200);

    // Under a real display the whole window is kept for a look.
    const QString shot = qEnvironmentVariable("QUAVELON_PANE_SCREENSHOT");
    if (!shot.isEmpty()) {
        m_frame->resize(1700, 1000);
        m_frame->show();
        m_split->showMaximized();
        for (int k = 0; k < 20; ++k)
            QApplication::processEvents();
        ShowAll();
        View().RefreshPane();
        QApplication::processEvents();
        EXPECT_TRUE(m_frame->grab().save(shot));
    }
}
