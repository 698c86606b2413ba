// The pane on real speech: espeak-ng speaks a sentence, the pane paints it offscreen, and the Fo it
// leaves in its column cache is compared with Praat's pitch at the same times.
#include <QPainter>
#include <QStandardPaths>
#include <cmath>

#include "tests/common/praat_pitch.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
// The tools are part of the test setup: on CI their absence is a failure.
bool ToolsMissing(const QStringList& tools)
{
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty())
            return true;
    return false;
}

using testkit::PitchPoint;
using testkit::RunTool;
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
    const std::vector<PitchPoint> reference =
        testkit::PraatPitch(QStringLiteral("praat"), QStringLiteral("To Pitch: 0, 75, 600"), m_dir, wav);
    ASSERT_GT(reference.size(), 100u);

    ASSERT_TRUE(Doc().OpenSoundByPath(wav));
    ShowAll();
    const QImage image = Paint();
    const CAudioBuffer& audio = Doc().m_audio;
    const double rate = audio.m_nSampleRate;
    // The frame the Fo of a column is measured on starts rate / 70 samples before the column's
    // sample; its centre is the time compared.
    const double lead = double(audio.m_nFrameSize) / 2 - double(audio.m_nSampleRate / 70);
    int both = 0, agree = 0, voicedColumns = 0, octaves = 0;
    for (int i = 1; i < View().CurveWidth(); ++i) {
        const SCREENCOLUMN& c = View().ScreenColumns()[size_t(i)];
        if (c.ColumnFZero <= 0)
            continue;
        ++voicedColumns;
        const PitchPoint* p = testkit::NearestPitchPoint(reference, (c.ColumnSample + lead) / rate, 0.006);
        if (!p || p->fo <= 0)
            continue;
        ++both;
        agree += std::abs(c.ColumnFZero - p->fo) <= 0.05 * p->fo;
        octaves += c.ColumnFZero > 1.5 * p->fo || c.ColumnFZero * 1.5 < p->fo;
    }
    ASSERT_GT(both, 300);
    const double share = double(agree) / both;
    RecordProperty("both_voiced_columns", both);
    RecordProperty("within_5_percent", agree);
    std::printf("[ figures  ] %d of %d columns voiced in both within 5 %% (%.1f %%), %d columns voiced\n",
                agree, both, 100.0 * share, voicedColumns);
    EXPECT_GE(share, 0.95);
    // The drawn track has no octave jumps: hardly a column lies half or twice off Praat's value.
    std::printf("[ figures  ] %d columns an octave or more off\n", octaves);
    EXPECT_LE(octaves, both / 100);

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
