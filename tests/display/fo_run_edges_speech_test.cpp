// The frame drawer's Fo on espeak-ng speech: voiced runs start and end where the voice does, without
// the steep slides that frames straddling a voicing edge leave after smoothing.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "display/screen_columns.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
// Run edges whose outer four columns move more than 12 % (a slide drawn as a near-vertical line).
int SteepRunEdges(const CScreenColumns& c, int width)
{
    int steep = 0;
    int i = 1;
    while (i < width) {
        if (c[size_t(i)].ColumnFZero <= 0) {
            ++i;
            continue;
        }
        const int begin = i;
        while (i < width && c[size_t(i)].ColumnFZero > 0)
            ++i;
        if (i - begin < 4)
            continue;
        const auto off = [&](int edge, int inner) {
            const double a = c[size_t(edge)].ColumnFZero, b = c[size_t(inner)].ColumnFZero;
            return std::abs(a - b) > 0.12 * b;
        };
        steep += off(begin, begin + 3) + off(i - 1, i - 4);
    }
    return steep;
}
} // namespace

TEST(FrameDrawerSpeech, VoicedRunsEndWithoutSlides)
{
    QV_REQUIRE_TOOL("espeak-ng");
    QV_REQUIRE_TOOL("sox");
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString raw = dir + "/edges_raw.wav", wav = dir + "/edges.wav";
    ASSERT_TRUE(testkit::RunTool(
        QStringLiteral("espeak-ng"),
        {"-v", "en", "-w", raw,
         "Phonetics studies the sounds of human speech. The larynx makes the voice, and the vocal folds "
         "vibrate "
         "many times each second. At the end of a long sentence, many speakers let the voice fall low and "
         "become creaky, and the pitch tracker must follow it down without jumping. Our measurements show "
         "that the intonation of questions rises at the end, while statements usually fall."}));
    ASSERT_TRUE(testkit::RunTool(QStringLiteral("sox"), {raw, "-r", "22050", "-b", "16", "-c", "1", wav}));

    CAudioBuffer b;
    CWave file;
    file.SetShowMessages(false);
    ASSERT_TRUE(file.Load(wav, b));
    // The analysis settings of a freshly opened 22050 Hz sound.
    b.m_nFrameSize = 1024;
    b.m_nFrameSizeLog2 = 10;
    b.ProcessMultFactor = 18;
    b.ResetFrameEngineForRate(b.m_nSampleRate);
    b.ComputePeakLevel(0, b.m_nValidFrames);
    CAudioBufferColumnAnalysis analysis(b);
    // About 5 ms per column, as a wide pane shows a sentence.
    FramePassRequest r;
    r.begin = 0;
    r.end = b.m_nValidFrames;
    r.width = int(b.m_nValidFrames / 110);
    r.fzero = true;
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(size_t(r.width) + 2));
    ASSERT_GT(ComputeScreenColumnsByMode(analysis, r, columns), 1000);

    int voiced = 0;
    for (int i = 1; i < r.width; ++i)
        voiced += columns[size_t(i)].ColumnFZero > 0;
    ASSERT_GT(voiced, 1000);
    EXPECT_LE(SteepRunEdges(columns, r.width), 2);
}
