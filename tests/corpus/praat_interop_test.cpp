// Praat as the peer: TextGrids and Pitch files that Praat writes are read here into the expected layers
// and tracks, and the files written here are read by Praat with the same tiers, times, labels and Fo.
// Without praat these tests are skipped, except under CI where they fail.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "corpus/praat_pitch_reader.h"
#include "corpus/praat_pitch_writer.h"
#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"
#include "display/screen_columns.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"
#include "textgrid_fixtures.h"

using namespace corpustest;

namespace {

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in;
// from a helper the test itself would carry on. Under CI the failure returns before the skip is
// reached.
#define REQUIRE_PRAAT()                                                                                      \
    do {                                                                                                     \
        if (QStandardPaths::findExecutable(QStringLiteral("praat")).isEmpty()) {                             \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                FAIL() << "praat is needed (scripts/install-deps.sh --test)";                                \
            GTEST_SKIP() << "praat is not installed";                                                        \
        }                                                                                                    \
    } while (0)

// Runs a Praat script with one text argument (a folder or a file); returns what it printed.
QString RunPraat(const QTemporaryDir& dir, const QString& script, const QString& argument)
{
    // Every run in a folder uses the same script file, so it is truncated on opening; a shorter
    // script would otherwise keep the tail of a longer one.
    const QString path = dir.filePath(QStringLiteral("script.praat"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The form takes the command-line argument and makes it available to the script as arg$, the
    // name all the scripts here use.
    file.write((QStringLiteral("form Run\n  sentence arg /\nendform\n") + script).toUtf8());
    // Closing writes out the buffered text, which has to be on disk before Praat starts.
    file.close();
    QProcess praat;
    praat.start(QStringLiteral("praat"), {QStringLiteral("--run"), path, argument});
    // These checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever was printed.
    EXPECT_TRUE(praat.waitForFinished(60000));
    EXPECT_EQ(praat.exitCode(), 0) << praat.readAllStandardError().toStdString();
    return QString::fromUtf8(praat.readAllStandardOutput());
}

// A TextGrid as Praat sees it: tiers, names, every interval's times (ms) and text, every point.
const char* kDumpTextGrid = R"(Read from file: arg$
n = Get number of tiers
writeInfoLine: n
for t to n
  name$ = Get tier name: t
  isInt = Is interval tier: t
  if isInt
    m = Get number of intervals: t
    appendInfoLine: "I", tab$, name$, tab$, m
    for i to m
      s = Get start time of interval: t, i
      en = Get end time of interval: t, i
      lab$ = Get label of interval: t, i
      appendInfoLine: round(s * 1000), tab$, round(en * 1000), tab$, lab$
    endfor
  else
    m = Get number of points: t
    appendInfoLine: "P", tab$, name$, tab$, m
    for i to m
      s = Get time of point: t, i
      lab$ = Get label of point: t, i
      appendInfoLine: round(s * 1000), tab$, lab$
    endfor
  endif
endfor
)";

TEST(PraatInterop, PraatTextGridsReadIntoLayers)
{
    REQUIRE_PRAAT();
    QTemporaryDir dir;
    // Mary and John are interval tiers and bell is a point tier. The text writing preference
    // changes between the saves, so one script yields UTF-16, UTF-8 and Latin-1 files. It ends on
    // the setting under which labels beyond ASCII are written as UTF-16.
    RunPraat(dir, QStringLiteral(R"(
Create TextGrid: 0, 2, "Mary John bell", "bell"
Insert boundary: 1, 0.5
Insert boundary: 1, 1.2345
Set interval text: 1, 1, "say ""hi"" café"
Set interval text: 1, 2, "ʃə 中文"
Insert point: 3, 0.7, "ding"
Insert point: 3, 1.5, ""
Save as text file: arg$ + "/long.TextGrid"
Save as short text file: arg$ + "/short.TextGrid"
Save as chronological text file: arg$ + "/chrono.TextGrid"
Text writing preferences: "UTF-8"
Save as text file: arg$ + "/utf8.TextGrid"
Text writing preferences: "try ISO Latin-1, then UTF-16"
Create TextGrid: 0, 1, "w", ""
Set interval text: 1, 1, "déjà vu"
Save as text file: arg$ + "/latin.TextGrid"
Text writing preferences: "try ASCII, then UTF-16"
)"),
             dir.path());

    QFile beFile(dir.filePath(QStringLiteral("long.TextGrid")));
    ASSERT_TRUE(beFile.open(QIODevice::ReadOnly));
    QByteArray bytes = beFile.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFE\xFF")) << "Praat writes such labels as UTF-16 big-endian";
    // Swapping every pair of bytes turns the big-endian file into a little-endian one, byte order
    // mark included: FE FF becomes FF FE.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    QFile le(dir.filePath(QStringLiteral("le.TextGrid")));
    ASSERT_TRUE(le.open(QIODevice::WriteOnly));
    le.write(bytes);
    le.close();

    struct Case {
        const char* file;
        TextGridForm form;
        TextFileEncoding encoding;
    } cases[] = {
        {"long.TextGrid", TextGridForm::Long, TextFileEncoding::Utf16BigEndian},
        {"le.TextGrid", TextGridForm::Long, TextFileEncoding::Utf16LittleEndian},
        {"short.TextGrid", TextGridForm::Short, TextFileEncoding::Utf16BigEndian},
        {"chrono.TextGrid", TextGridForm::Chronological, TextFileEncoding::Utf16BigEndian},
        {"utf8.TextGrid", TextGridForm::Long, TextFileEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(CTextGridReader::LoadTextGridFile(dir.filePath(QString::fromLatin1(c.file)), bank, {}, r),
                  QString());
        EXPECT_EQ(r.m_form, c.form);
        EXPECT_EQ(r.m_encoding, c.encoding);
        EXPECT_EQ(r.m_nLayerCount, 3);
        EXPECT_EQ(r.m_aNames[0].m_strTitle, QStringLiteral("Mary"));
        EXPECT_EQ(r.m_aNames[1].m_strTitle, QStringLiteral("John"));
        EXPECT_EQ(r.m_aNames[2].m_strTitle, QStringLiteral("bell"));
        // The boundary at 1.2345 is cut to 1.234. The interval after it has no label and gives no
        // segment, and the doubled quotes of the file come back as single ones.
        EXPECT_EQ(Rows(bank[0]), (QStringList{QStringLiteral("0.000-0.500 say \"hi\" caf\u00E9"),
                                              QStringLiteral("0.500-1.234 ") +
                                                  QString::fromUtf16(u"\u0283\u0259 \u4E2D\u6587")}));
        // A tier without labels still takes a layer with its name, so that bell stays the third.
        EXPECT_TRUE(bank[1].IsEmpty());
        // A point becomes a segment that ends at the point and starts at the point before it, or
        // at 0 for the first. The text is always "Marker" and the label goes into the tag, so the
        // point without a label is kept too.
        EXPECT_EQ(Rows(bank[2]),
                  (QStringList{QStringLiteral("0.000-0.700 Marker"), QStringLiteral("0.700-1.500 Marker")}));
        EXPECT_EQ(bank[2][0].tag, QStringLiteral("ding"));
    }

    CLayerBank bank;
    TEXTGRIDREAD r;
    ASSERT_EQ(CTextGridReader::LoadTextGridFile(dir.filePath(QStringLiteral("latin.TextGrid")), bank, {}, r),
              QString());
    // The letters of this file fit in one byte each and there is no byte order mark, so it has to
    // be recognised as 8-bit text and not as UTF-8.
    EXPECT_EQ(r.m_encoding, TextFileEncoding::EightBit);
    EXPECT_EQ(Rows(bank[0]), QStringList{QStringLiteral("0.000-1.000 d\u00E9j\u00E0 vu")});
}

TEST(PraatInterop, OurTextGridsReadByPraat)
{
    REQUIRE_PRAAT();
    QTemporaryDir dir;
    const auto add = [](CLayerTable& t, const char* s, const char* e, const QString& text,
                        const QString& tag = {}) {
        TABLEITEM item;
        item.start = QString::fromLatin1(s);
        item.end = QString::fromLatin1(e);
        item.text = text;
        item.tag = tag;
        t.Add(item);
    };
    CTextGridWriter::LayerTitles titles;
    // Quotes inside a name have to be doubled in a TextGrid, or Praat would end the name there;
    // the dump must show them single again.
    titles[0] = QStringLiteral("Tier \"one\"");
    titles[1] = QStringLiteral("accents");
    titles[2] = QStringLiteral("bell");
    struct Case {
        const char* name;
        CLayerBank bank;
        QString expected;
    } cases[2];
    cases[0].name = "UTF-16";
    // The gaps before, between and after the segments are written as intervals labelled "_",
    // because an interval tier has to cover the whole span without holes. Two segments therefore
    // give five intervals, up to 1200 ms, the latest end in the bank.
    add(cases[0].bank[0], "0.100", "0.500", QStringLiteral("say \"hi\""));
    add(cases[0].bank[0], "0.800", "1.000", QString::fromUtf16(u"\u0283\u0259 \u4E2D\u6587"));
    // These two overlap: the second starts at 0.500 before the first ends at 0.600. Intervals
    // cannot overlap, so the first one ends at 500 ms in the file.
    add(cases[0].bank[1], "0.000", "0.600", QStringLiteral("d\u00E9j\u00E0"));
    add(cases[0].bank[1], "0.500", "1.200", QStringLiteral("\u0153uvre"));
    // "Marker" segments make a point tier. Each point lies at the end of its segment, 250 and 750
    // ms, and carries the tag as its label, which may be empty.
    add(cases[0].bank[2], "0.000", "0.250", QStringLiteral("Marker"), QStringLiteral("ding"));
    add(cases[0].bank[2], "0.250", "0.750", QStringLiteral("Marker"));
    cases[0].expected =
        QStringLiteral("3\nI\tTier \"one\"\t5\n0\t100\t_\n100\t500\tsay \"hi\"\n500\t800\t_\n800\t1000\t") +
        QString::fromUtf16(u"\u0283\u0259 \u4E2D\u6587") +
        QStringLiteral("\n1000\t1200\t_\nI\taccents\t2\n0\t500\td\u00E9j\u00E0\n500\t1200\t\u0153uvre\n"
                       "P\tbell\t2\n250\tding\n750\t\n");
    cases[1].name = "8-bit";
    // Only characters that fit in one byte, for the 8-bit form. The other two titles are set but
    // their layers are empty, so Praat must see a single tier.
    add(cases[1].bank[0], "0.000", "1.500", QStringLiteral("d\u00E9j\u00E0 vu, na\u00EFve"));
    cases[1].expected = QStringLiteral("1\nI\tTier \"one\"\t1\n0\t1500\td\u00E9j\u00E0 vu, na\u00EFve\n");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("ours.TextGrid"));
        ASSERT_EQ(CTextGridWriter::ExportTextGrid(path, c.bank, titles), QString());
        EXPECT_EQ(RunPraat(dir, QString::fromLatin1(kDumpTextGrid), path), c.expected);
    }
}

// What Praat keeps of our TextGrid: every segment of a layer, also two that start together (the second
// goes to a tier of its own after the layers' tiers, so that no interval of no length makes Praat drop
// the one after it), both points at one time, and the whole sound as the grid's span.
TEST(PraatInterop, PraatKeepsEverySegmentAndTheWholeSound)
{
    QV_REQUIRE_TOOL("praat");
    QTemporaryDir dir;
    const auto add = [](CLayerTable& t, const char* s, const char* e, const QString& text,
                        const QString& tag = {}) {
        TABLEITEM item;
        item.start = QString::fromLatin1(s);
        item.end = QString::fromLatin1(e);
        item.text = text;
        item.tag = tag;
        t.Add(item);
    };
    CLayerBank bank;
    // The first two segments start together at 0.100. The longer one stays in the layer's own tier
    // and the other goes to "words (2)", with its own "_" intervals around it.
    add(bank[0], "0.100", "0.500", QStringLiteral("a"));
    add(bank[0], "0.100", "0.300", QStringLiteral("b starts with a"));
    add(bank[0], "0.500", "0.800", QStringLiteral("c"));
    // Without a length this segment could not be an interval, so it is written up to the next
    // boundary, here the end of the grid: 900 to 2000 ms.
    add(bank[0], "0.900", "0.900", QStringLiteral("d of no length"));
    // Both markers end at 0.400, and a point tier cannot hold two points at one time. The second
    // goes to "bell (2)", which follows the tiers of the layers.
    add(bank[1], "0.000", "0.400", QStringLiteral("Marker"), QStringLiteral("x"));
    add(bank[1], "0.200", "0.400", QStringLiteral("Marker"), QStringLiteral("y at the time of x"));
    CTextGridWriter::LayerTitles titles;
    titles[0] = QStringLiteral("words");
    titles[1] = QStringLiteral("bell");
    const QString path = dir.filePath(QStringLiteral("ours.TextGrid"));
    // The last argument is the length of the sound in milliseconds. It sets the end of the grid to
    // 2000, although the last segment ends at 900.
    ASSERT_EQ(CTextGridWriter::ExportTextGrid(path, bank, titles, 2000), QString());

    // The dump of the other tests, after the grid's end time.
    const QString script = QStringLiteral("Read from file: arg$\nend = Get end time\nwriteInfoLine: round(end * "
                                          "1000)\nn = Get number of tiers\nappendInfoLine: n\n") +
                           QString::fromLatin1(kDumpTextGrid).section(u'\n', 3);
    // The script leaves out the first three lines of the dump, since its own opening already reads
    // the file and writes the tier count. The output therefore starts with the end time, then 4
    // tiers: two for the layers and two for what did not fit in them.
    EXPECT_EQ(RunPraat(dir, script, path),
              QStringLiteral("2000\n4\n"
                             "I\twords\t5\n0\t100\t_\n100\t500\ta\n500\t800\tc\n800\t900\t_\n900\t2000\td of no length\n"
                             "P\tbell\t1\n400\tx\n"
                             "I\twords (2)\t3\n0\t100\t_\n100\t300\tb starts with a\n300\t2000\t_\n"
                             "P\tbell (2)\t1\n400\ty at the time of x\n"));
}

TEST(PraatInterop, PitchFilesBothWays)
{
    REQUIRE_PRAAT();
    QTemporaryDir dir;

    // Ours read by Praat: the same frame count and the same Fo at the frame times.
    PRAATPITCHOUTPUT rows;
    // One Fo per frame, 0 for an unvoiced one. With a first row at 10 ms and a step of 10 ms the
    // six frames lie at 10 to 60 ms.
    rows.m_arrFo = {0, 120, 150, 0, 200, 210};
    rows.m_nFirstRowMs = 10;
    rows.m_nMsSampling = 10;
    // The sound is longer than the last frame at 60 ms, and this must not add frames: Praat has to
    // count six.
    rows.m_nSoundMs = 100;
    rows.m_nFoMaximum = 600;
    const QString ours = dir.filePath(QStringLiteral("ours.Pitch"));
    ASSERT_EQ(CPraatPitchWriter::WritePraatPitchFile(ours, rows), QString());
    // The value is asked for at the frame's own time, so the linear interpolation gives the
    // frame's Fo itself, also next to an unvoiced neighbour. Praat prints an unvoiced frame as
    // --undefined--.
    const QString dump = RunPraat(dir, QStringLiteral(R"(Read from file: arg$
n = Get number of frames
writeInfoLine: n
for i to n
  t = Get time from frame number: i
  v = Get value at time: t, "Hertz", "linear"
  appendInfoLine: round(t * 1000), tab$, fixed$(v, 3)
endfor
)"),
                                  ours);
    EXPECT_EQ(
        dump,
        QStringLiteral(
            "6\n10\t--undefined--\n20\t120.000\n30\t150.000\n40\t--undefined--\n50\t200.000\n60\t210.000\n"));

    // Praat's own Pitch file (several candidates per frame) imported here: the Fo Praat reports.
    const QString theirs = dir.filePath(QStringLiteral("theirs.Pitch"));
    // The argument is where Praat saves the Pitch; the values are printed from the same object.
    // The tone is 180 Hz up to 0.3 s and silence follows. Undefined values become 0 and the others
    // are rounded down, because the import holds whole hertz with 0 for unvoiced.
    const QString values = RunPraat(dir, QStringLiteral(R"(
Create Sound from formula: "s", 1, 0, 0.5, 16000, "if x < 0.3 then 0.5 * sin(2 * pi * 180 * x) else 0 fi"
To Pitch: 0, 75, 600
Save as text file: arg$
n = Get number of frames
x1 = Get time from frame number: 1
writeInfoLine: n, tab$, round(x1 * 1000)
for i to n
  v = Get value in frame: i, "Hertz"
  if v = undefined
    v = 0
  endif
  appendInfoLine: floor(v)
endfor
)"),
                                    theirs);
    QStringList lines = values.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    // The first line holds the frame count and the time of the first frame in ms. Taking it off
    // leaves one line per frame.
    const QStringList head = lines.takeFirst().split(u'\t');
    PRAATPITCHTRACK track;
    ASSERT_EQ(CPraatPitchImport::ImportPraatPitchFile(theirs, track), QString());
    EXPECT_EQ(track.m_nFrameCount, head[0].toInt());
    EXPECT_EQ(static_cast<int>(std::lround(track.m_dFirstFrameTime * 1000)), head[1].toInt());
    std::vector<int32_t> expected;
    for (const QString& line : lines)
        expected.push_back(line.toInt());
    // Comparing the whole vectors also checks their length, so a missing or extra frame fails
    // here.
    EXPECT_EQ(track.m_arrFo, expected);
    // This check and the next make sure that the track has both silent and voiced frames; two
    // tracks of zeros would otherwise agree and prove nothing.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 0) << "the silent end is unvoiced";
    EXPECT_TRUE(
        std::any_of(expected.begin(), expected.end(), [](int32_t f) { return f >= 178 && f <= 182; }));
}

// Every frame of a Pitch as Praat reads it: its time in ms and its Fo (0 when unvoiced), one line each,
// after the frame count.
const char* kDumpPitchFrames = R"(n = Get number of frames
writeInfoLine: n
for i to n
  t = Get time from frame number: i
  v = Get value in frame: i, "Hertz"
  if v = undefined
    v = 0
  endif
  appendInfoLine: round(t * 1000), tab$, floor(v)
endfor
)";

TEST(PraatInterop, TheFoOfASoundWrittenAsPitchReadsTheSameInPraat)
{
    QV_REQUIRE_TOOL("praat");
    QTemporaryDir dir;
    CAudioBuffer buffer;
    // A vowel, a pause and a second vowel, so the track has voiced and unvoiced frames.
    std::vector<int16_t> samples = testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 0.6, 16000);
    const std::vector<int16_t> pause = testkit::Silence(0.3, 16000);
    const std::vector<int16_t> second =
        testkit::Vowel(190.0, {{500, 80}, {1800, 90}, {2500, 120}}, 0.5, 16000);
    samples.insert(samples.end(), pause.begin(), pause.end());
    samples.insert(samples.end(), second.begin(), second.end());
    testkit::FillBuffer(buffer, samples, 16000);
    buffer.ResetFrameEngineForRate(16000);
    CAudioBufferColumnAnalysis analysis(buffer);
    // The three parts last 0.6 + 0.3 + 0.5 = 1.4 s, which is about 140 rows at a step of 10 ms and
    // 70 at 20 ms.
    for (uint32_t step : {10u, 20u}) {
        SCOPED_TRACE(step);
        const PRAATPITCHOUTPUT rows = CPraatPitchWriter::SampleSoundFo(analysis, step);
        // The limits hold for both steps. Together with the next two they stop the test if the
        // analysis found almost no voice or no pause, since the comparison with Praat would then
        // say little.
        ASSERT_GT(rows.m_arrFo.size(), 50u);
        ASSERT_GT(std::count_if(rows.m_arrFo.begin(), rows.m_arrFo.end(), [](uint32_t f) { return f > 100; }),
                  20);
        ASSERT_GT(std::count(rows.m_arrFo.begin(), rows.m_arrFo.end(), 0u), 5);
        const QString path = dir.filePath(QStringLiteral("ours.Pitch"));
        ASSERT_EQ(CPraatPitchWriter::WritePraatPitchFile(path, rows), QString());
        QString expected = QString::number(rows.m_arrFo.size()) + u'\n';
        // The first row belongs to one step after the start and not to 0: with a step of 20 the
        // rows lie at 20, 40, 60 ms. The expected text has the same form as the dump, so the two
        // can be compared as strings.
        for (size_t r = 0; r < rows.m_arrFo.size(); ++r)
            expected += QStringLiteral("%1\t%2\n").arg((r + 1) * step).arg(rows.m_arrFo[r]);
        EXPECT_EQ(RunPraat(dir,
                           QStringLiteral("Read from file: arg$\n") + QString::fromLatin1(kDumpPitchFrames),
                           path),
                  expected);
    }
}

TEST(PraatInterop, PitchFilesPraatWritesInEitherTextFormReadAsPraatReportsThem)
{
    QV_REQUIRE_TOOL("praat");
    QTemporaryDir dir;
    // The save command is put into the script as text, so the same sound and checks serve the long
    // and the short form of the file.
    for (const char* save : {"Save as text file", "Save as short text file"}) {
        SCOPED_TRACE(save);
        const QString path = dir.filePath(QStringLiteral("theirs.Pitch"));
        // The tone is 160 Hz up to 0.35 s, then silence, then 230 Hz from 0.5 s on. "To Pitch"
        // leaves the new Pitch selected, so the save and the dump added after it both work on that
        // object.
        const QString dump = RunPraat(
            dir,
            QStringLiteral("Create Sound from formula: \"s\", 1, 0, 0.8, 16000, \"if x < 0.35 then 0.5 * "
                           "sin(2 * pi * 160 * x) else if x > 0.5 then 0.4 * sin(2 * pi * 230 * x) else 0 fi "
                           "fi\"\nTo Pitch: 0, 75, 600\n%1: arg$\n")
                    .arg(QString::fromLatin1(save)) +
                QString::fromLatin1(kDumpPitchFrames),
            path);
        QStringList lines = dump.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        // The count line is taken off so that line i is frame i + 1.
        const int count = lines.takeFirst().toInt();
        PRAATPITCHTRACK track;
        ASSERT_EQ(CPraatPitchImport::ImportPraatPitchFile(path, track), QString());
        // Both counts are asserted, because the loop uses the same index for the track and for the
        // lines.
        ASSERT_EQ(track.m_nFrameCount, count);
        ASSERT_EQ(lines.size(), count);
        for (int i = 0; i < count; ++i) {
            const QStringList parts = lines[i].split(u'\t');
            EXPECT_EQ(track.m_arrFo[size_t(i)], parts[1].toInt()) << "frame " << i + 1;
            // The Fo preset method finds the frame at its own time.
            const int64_t position = std::lround(parts[0].toInt() * 16.0);
            // At 16000 Hz a millisecond is 16 samples, so a frame at 30 ms is looked up at
            // position 480. The printed times are rounded to whole milliseconds, so the position
            // can be up to 8 samples away from the frame's exact time and must still lead to the
            // same frame.
            EXPECT_EQ(PresetFo(2, position, 0, 16000, track), parts[1].toInt()) << "frame " << i + 1;
        }
    }
}

} // namespace
