// Training patterns of contour items and the three training files, read back by Python's struct
// module as an independent reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "annotation/contour_training.h"
#include "common/peer_tools.h"
#include "platform/excel_dispatch.h"

namespace {

SEGMENTITEM Item(const char* name, int start, int end)
{
    SEGMENTITEM it;
    it.Name = QString::fromLatin1(name);
    it.StartSampleIndex = start;
    it.EndSampleIndex = end;
    return it;
}

// Every bin at 40 dB but one negative bin; Fo is the position / 100.
ContourPatternSource Source(const std::vector<SEGMENTITEM>& items, uint32_t rate)
{
    ContourPatternSource s;
    s.path = QStringLiteral("/corpus/take1.qv2");
    s.items = items;
    s.sentenceText = QStringLiteral("le chat");
    s.rate = rate;
    s.spectrumAt = [](uint32_t) {
        std::vector<int> levels(1024, 40);
        levels[20] = -5;
        return levels;
    };
    s.foAt = [](uint32_t position) { return int(position / 100); };
    return s;
}

int Level(const CONTOURITEM& item, int step, int bin)
{
    return item.Pattern[size_t(step) * size_t(item.VerSize) + size_t(bin)];
}

} // namespace

TEST(ContourTraining, PatternSizesFollowTheRate)
{
    const struct {
        uint32_t rate;
        int ver, hor;
    } cases[] = {{22050, 111, 25}, {16000, 153, 19}, {11025, 200, 13}, {8000, 200, 9}, {44100, 55, 25}};
    for (const auto& c : cases) {
        const ContourPatternParams p = ComputeContourPatternParams(c.rate);
        EXPECT_EQ(p.verSize, c.ver) << c.rate;
        EXPECT_EQ(p.horSize, c.hor) << c.rate;
        EXPECT_DOUBLE_EQ(p.columnStepMs, 250.0 / c.hor);
    }
    EXPECT_EQ(ContourClassCode(QStringLiteral("Cfap")), 6);
    EXPECT_EQ(ContourClassCode(QStringLiteral("C2#")), 6);
    EXPECT_EQ(ContourClassCode(QStringLiteral("cdec")), 0);
    EXPECT_EQ(ContourClassCode(QStringLiteral("Cins")), 0);
}

// At 22050 Hz an item of 120 ms fills steps 0..12 and leaves the rest at 0; bins below 70 Hz and
// negative levels read 0; the last item of the file ends with a column of 255; "Ccom" spans the next
// item, which gives none; reserved labels give nothing; a trailing "Ccom" keeps its own end.
TEST(ContourTraining, PatternsOfOneFile)
{
    const uint32_t rate = 22050;
    const ContourPatternParams p = ComputeContourPatternParams(rate);
    const std::vector<SEGMENTITEM> items{Item("Cris", 0, 2646),    Item("Ccom", 3000, 4000),
                                         Item("Cfal", 4000, 6000), Item("Cins", 6000, 7000),
                                         Item("Cdec", 8000, 9000), Item("Ccom", 10000, 12000)};
    ContourTrainingRun run;
    BuildContourPatterns(Source(items, rate), p, run);
    ASSERT_EQ(run.items.size(), 4u);
    const CONTOURITEM& rise = run.items[0];
    EXPECT_EQ(rise.FileName, QStringLiteral("take1.qv2"));
    EXPECT_EQ(rise.FZero1, 13);
    EXPECT_EQ(Level(rise, 0, 10), 40);
    EXPECT_EQ(Level(rise, 12, 10), 40);
    EXPECT_EQ(Level(rise, 13, 10), 0);
    EXPECT_EQ(Level(rise, 0, 6), 0);  // 64.6 Hz
    EXPECT_EQ(Level(rise, 0, 7), 40); // 75.4 Hz
    EXPECT_EQ(Level(rise, 0, 20), 0); // negative level
    const CONTOURITEM& complex = run.items[1];
    EXPECT_EQ(complex.ClassCode, 4);
    EXPECT_EQ(complex.EndSample, 6000);
    EXPECT_EQ(run.items[2].ContourName, QStringLiteral("Cdec"));
    const CONTOURITEM& last = run.items[3];
    EXPECT_EQ(last.EndSample, 12000);
    EXPECT_EQ(Level(last, p.horSize - 1, 0), 255);
    EXPECT_EQ(Level(last, p.horSize - 1, 50), 255);
    EXPECT_EQ(Level(run.items[2], p.horSize - 1, 50), 0);
    ASSERT_EQ(run.sentences.size(), 1u);
    const SENTENCECONTOUR& s = run.sentences[0];
    EXPECT_EQ(s.SentenceText, QStringLiteral("le chat"));
    EXPECT_EQ((std::vector<int>(s.ClassCodes.begin(), s.ClassCodes.begin() + 6)),
              (std::vector<int>{3, 4, 0, 0, 1, 4}));
    EXPECT_EQ(run.contourNames[0], QStringLiteral("Cris Ccom Cdec Ccom "));

    // More than 20 items: codes for the first 20, every retained item in the training data.
    std::vector<SEGMENTITEM> many;
    for (int i = 0; i < 25; ++i)
        many.push_back(Item("Cneu", i * 1000, i * 1000 + 500));
    ContourTrainingRun big;
    BuildContourPatterns(Source(many, rate), p, big);
    EXPECT_EQ(big.items.size(), 25u);
    EXPECT_EQ(big.sentences[0].ClassCodes[19], 7);

    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    WriteContourSummary(*excel.Worksheet(1), run);
    EXPECT_EQ(excel.Worksheet(1)->Value(2, 1), QStringLiteral("take1.qv2"));
    EXPECT_EQ(excel.Worksheet(1)->Value(2, 3), QStringLiteral("4 "));
    EXPECT_EQ(excel.Worksheet(1)->Value(2, 4), QStringLiteral(" Cris "));
    EXPECT_EQ(excel.Worksheet(1)->Value(2, 5), QStringLiteral(" Ccom "));
    qv::CExcelDispatch table;
    table.AddWorkbook();
    ASSERT_TRUE(WritePatternTable(*table.Worksheet(1), run.items, p, rate));
    EXPECT_EQ(table.Worksheet(1)->Value(1, 13 + 7), QStringLiteral(" 75 Hz "));
    EXPECT_EQ(table.Worksheet(1)->Value(2, 4), QStringLiteral("0.000"));
    EXPECT_EQ(table.Worksheet(1)->Value(2 + 13, 12), QStringLiteral("130"));
}

// The three files, read back by Python's struct: sizes N x H x V + 6, N + 2 and 8N + 12, headers and
// values as written; counts that do not fit 16 bits are refused.
TEST(ContourTraining, TrainingFilesReadBackByPython)
{
    const uint32_t rate = 16000;
    const ContourPatternParams p = ComputeContourPatternParams(rate);
    ContourTrainingRun run;
    BuildContourPatterns(Source({Item("Cris", 1600, 4800), Item("Cdec", 8000, 16000)}, rate), p, run);
    ASSERT_EQ(run.items.size(), 2u);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    QString error;
    const QByteArray x = BuildPatternFileBytes(run.items, p, &error);
    const QByteArray y = BuildClassFileBytes(run.items, &error);
    const QByteArray f = BuildFZeroFileBytes(run.items, rate, &error);
    ASSERT_TRUE(WriteTrainingFile(dir.filePath(QStringLiteral("x.bin")), x, error)) << error.toStdString();
    ASSERT_TRUE(WriteTrainingFile(dir.filePath(QStringLiteral("y.bin")), y, error));
    ASSERT_TRUE(WriteTrainingFile(dir.filePath(QStringLiteral("f.bin")), f, error));
    EXPECT_EQ(x.size(), 2 * 19 * 153 + 6);
    EXPECT_EQ(y.size(), 4);
    EXPECT_EQ(f.size(), 8 * 2 + 12);

    QV_REQUIRE_TOOL("python3");
    const char* script = R"(
import struct, sys
d = sys.argv[1]
x = open(d + '/x.bin', 'rb').read()
n, h, v = struct.unpack('<HHH', x[:6])
assert (n, h, v) == (2, 19, 153), (n, h, v)
assert len(x) == n * h * v + 6
p = x[6:]
assert p[10] == 40 and p[0] == 0
last = p[h * v + (h - 1) * v: h * v + h * v]
assert set(last) == {255}, set(last)
y = open(d + '/y.bin', 'rb').read()
assert struct.unpack('<H', y[:2])[0] == 2 and list(y[2:]) == [3, 1], list(y)
f = open(d + '/f.bin', 'rb').read()
w = struct.unpack('<%dH' % (len(f) // 2), f)
assert w[:3] == (2, 2, 2), w[:3]
assert w[3:7] == (100, 300, 32, 32), w[3:7]
assert w[7:11] == (500, 1000, 120, 120), w[7:11]
assert w[11:] == (0, 0, 0) and len(f) == 8 * 2 + 12
print('ok')
)";
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), tmp.path()});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("ok"));

    // Counts beyond 16 bits are refused with a reason, nothing built.
    const std::vector<CONTOURITEM> tooMany(65536);
    QString why;
    EXPECT_TRUE(BuildClassFileBytes(tooMany, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("65535")));
    EXPECT_TRUE(BuildPatternFileBytes(tooMany, p).isEmpty());
    // Times beyond 65.535 s do not fit the FZero file.
    std::vector<CONTOURITEM> late(1);
    late[0].StartSample = 70 * 16000;
    late[0].EndSample = 71 * 16000;
    EXPECT_TRUE(BuildFZeroFileBytes(late, rate, &why).isEmpty());
    // A failed write leaves the file it would have replaced as it was.
    EXPECT_FALSE(WriteTrainingFile(dir.filePath(QStringLiteral("missing/x.bin")), x, why));
}
