// The highlight table file ".ght": the bytes written for a definition table, reading them back, and
// files written by hand or damaged.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "annotation/highlight_table_file.h"
#include "tests/common/signal_kit.h"

namespace {
// Compares the encoder's output with literal bytes, then sends tables through build, encode,
// decode and parse, in memory or through a file in a temporary folder, and checks which fields
// survive. The tests that write tables start from one helper that fills in a look with three
// features switched on, and change just the fields they are about. Saving and loading report
// failure through the return value and an error string, and a failed load must leave the caller's
// table alone.
HIGHLIGHT Definition(const QString& name)
{
    HIGHLIGHT d;
    d.Name = name;
    d.FZeroWidth = 6;
    d.FZeroColor = 0x0000FF;
    d.IntensityColor = 0x0080FF;
    d.WaveColor = 0xC00080;
    d.SpectroColor = 0x80FFFF;
    d.BackgroundColor = 0xC00000;
    d.FZeroOn = 1;
    d.IntensityOn = 1;
    d.WaveOn = 1;
    return d;
}
// The header line spells out weekday, date and time, so a fixed moment is needed for the bytes to
// be the same on each run.
const QDateTime kWhen(QDate(2026, 12, 13), QTime(7, 35, 0));
} // namespace

TEST(HighlightTableFile, GoldenBytesOfOneDefinition)
{
    HIGHLIGHT d = Definition(QStringLiteral("word"));
    d.DottedOn = 1;
    d.StartIndex = 12;
    d.StereoSide = 1;   // never written
    d.RecordIndex = 4;  // written as 0
    // Colours are held with red in the lowest byte: 0x0080FF has FF, 80, 00 from the low end up
    // and is written as RGB(255,128,0). The space after the digit in FZeroOn is part of the
    // expected bytes; the other switches have none.
    const QByteArray expected = "<Quavelux  Highlight table creationDate=Sunday, December 13, 2026 time 07h 35m 00s>\r\n"
                                "\r\n"
                                "<Highlight>\r\n"
                                "\t<Name>word</Name>\r\n"
                                "\t<StartIndex>12</StartIndex>\r\n"
                                "\t<EndIndex>0</EndIndex>\r\n"
                                "\t<StartTime></StartTime>\r\n"
                                "\t<EndTime></EndTime>\r\n"
                                "\t<StereoSide>0</StereoSide>\r\n"
                                "\t<FZeroWidth>6</FZeroWidth>\r\n"
                                "\t<FZeroColor>RGB(255,0,0)</FZeroColor>\r\n"
                                "\t<IntensityColor>RGB(255,128,0)</IntensityColor>\r\n"
                                "\t<WaveColor>RGB(128,0,192)</WaveColor>\r\n"
                                "\t<SpectroColor>RGB(255,255,128)</SpectroColor>\r\n"
                                "\t<BackgroundColor>RGB(0,0,192)</BackgroundColor>\r\n"
                                "\t<FZeroOn>1 </FZeroOn>\r\n"
                                "\t<IntensityOn>1</IntensityOn>\r\n"
                                "\t<WaveOn>1</WaveOn>\r\n"
                                "\t<SpectroOn>0</SpectroOn>\r\n"
                                "\t<BackgroundOn>0</BackgroundOn>\r\n"
                                "\t<DottedOn>1</DottedOn>\r\n"
                                "\t<RecordIndex>0</RecordIndex>\r\n"
                                "\t<NbImitation>0</NbImitation>\r\n"
                                "\t<Text></Text>\r\n"
                                "\t<URL></URL>\r\n"
                                "</Highlight>\r\n"
                                "\r\n";
    EXPECT_EQ(EncodeHighlightTableText(BuildHighlightTableText({d}, kWhen)), expected);
}

TEST(HighlightTableFile, SavedAndLoadedBackGivesTheSameLooks)
{
    // "Word" and "WORD" differ only in case and must come back as two entries, in the order given.
    std::vector<HIGHLIGHT> table = {Definition(QStringLiteral("LIMIT")), Definition(QStringLiteral("Word")),
                                    Definition(QStringLiteral("WORD"))};
    table[0].FZeroOn = table[0].IntensityOn = table[0].WaveOn = 0;
    table[0].BackgroundOn = 1;
    table[1].DottedOn = 1;
    table[1].FZeroWidth = 16;
    table[2].SpectroOn = 1;
    table[2].StartIndex = 100;
    table[2].EndIndex = 2000;
    table[2].StereoSide = 1;
    // This and the next fields get values other than their defaults so that the comparison below
    // shows they are dropped on the way through the file.
    table[2].RecordIndex = 7;
    table[2].NbImitation = 2;
    table[2].Glissando = 5;
    table[2].StartTime = QStringLiteral("1.000");
    const QString path = QDir(QString::fromStdString(testkit::TempDir())).filePath(QStringLiteral("t.ght"));
    QString error;
    ASSERT_TRUE(SaveHighlightTableFile(path, table, kWhen, error)) << error.toStdString();
    std::vector<HIGHLIGHT> back;
    ASSERT_TRUE(LoadHighlightTableFile(path, back, error)) << error.toStdString();
    ASSERT_EQ(back.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        HIGHLIGHT expected = table[i];
        // Categories carry no span, channel, take or glissando.
        expected.StartTime.clear();
        // StartIndex and EndIndex are not reset here, so the 100 and 2000 of the third entry must
        // come back from the file.
        expected.StereoSide = expected.RecordIndex = expected.NbImitation = 0;
        expected.Glissando = expected.GlissandoThreshold = 0;
        EXPECT_EQ(back[i], expected) << i;
    }
}

TEST(HighlightTableFile, NamesAndTextsSurviveMarkupAndCharactersOutsideTheCodePage)
{
    // Unescaped, the first name would end at its own closing tag and be read back as "a". The
    // third holds tab, CR and LF, which the file also uses for its layout.
    std::vector<HIGHLIGHT> table = {Definition(QStringLiteral("a</Name><Name>b & <c>")),
                                    Definition(QString::fromUtf8("\xce\xb1\xce\xb2 \xe2\x82\xac \xc3\xa9 \xf0\x9f\x98\x80")),
                                    Definition(QStringLiteral("tab\tline\r\nend"))};
    // If this text were written as it is, the parser would find a fourth block; the size check
    // below would catch that.
    table[0].Text = QStringLiteral("</Highlight><Highlight><Name>forged</Name>");
    table[1].URL = QStringLiteral("http://x/p;a=1&b=2");
    const QByteArray bytes = EncodeHighlightTableText(BuildHighlightTableText(table, kWhen));
    // Every byte is 8-bit text: the euro and e-acute are code-page characters, the Greek letters and
    // the emoji are references.
    EXPECT_TRUE(bytes.contains("\x80 \xe9"));
    EXPECT_TRUE(bytes.contains("&#x3b1;&#x3b2;"));
    EXPECT_FALSE(bytes.contains('?'));
    const std::vector<HIGHLIGHT> back = ParseHighlightTableText(DecodeHighlightTableBytes(bytes));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The emoji takes two UTF-16 units in a QString, so equality here also needs its reference
        // to be turned back into the full pair.
        EXPECT_EQ(back[i].Name, table[i].Name) << i;
        EXPECT_EQ(back[i].Text, table[i].Text) << i;
        EXPECT_EQ(back[i].URL, table[i].URL) << i;
    }
}

TEST(HighlightTableFile, FilesWrittenByHandOrDamaged)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int count;
        // May be left empty when the number of blocks is all that matters.
        std::function<void(const std::vector<HIGHLIGHT>&)> check;
    };
    const Case cases[] = {
        {"no block", "<Quavelux  Highlight table creationDate=x>\r\n\r\n", 0, {}},
        {"a block lacking URL does not take the next block's",
         "<Highlight><Name>a</Name></Highlight>\n<Highlight><Name>b</Name><URL>u</URL></Highlight>", 2,
         [](const std::vector<HIGHLIGHT>& v) {
             // A search for the tag that ran past the end of the first block would return "u"
             // here.
             EXPECT_EQ(v[0].URL, QString());
             EXPECT_EQ(v[1].URL, QStringLiteral("u"));
         }},
        {"an unclosed last block is not read", "<Highlight><Name>a</Name></Highlight><Highlight><Name>b", 1, {}},
        {"numbers stop at the first non-digit, unsigned values keep their bits",
         "<Highlight><FZeroWidth> 12px</FZeroWidth><StartIndex>4294967295</StartIndex>"
         "<FZeroOn>1 </FZeroOn><EndIndex>99999999999999</EndIndex><WaveColor>junk</WaveColor></Highlight>",
         1,
         [](const std::vector<HIGHLIGHT>& v) {
             EXPECT_EQ(v[0].FZeroWidth, 12);
             // 4294967295 has all 32 bits set, which is -1 as a signed index.
             EXPECT_EQ(v[0].StartIndex, -1);
             EXPECT_EQ(v[0].FZeroOn, 1);
             // The number does not fit in 32 bits. The result matches clamping to 4294967295 and
             // then reading that as signed; keeping just the low 32 bits would give 276447231.
             EXPECT_EQ(v[0].EndIndex, -1);
             EXPECT_EQ(v[0].WaveColor, 0u);
         }},
        {"Glissando is not read from GlissandoThreshold",
         "<Highlight><GlissandoThreshold>7</GlissandoThreshold></Highlight>", 1,
         [](const std::vector<HIGHLIGHT>& v) {
             // The tag name has to match as a whole: matching on the prefix "<Glissando" would
             // give 7.
             EXPECT_EQ(v[0].Glissando, 0);
             EXPECT_EQ(v[0].GlissandoThreshold, 7);
         }},
        {"an RTF document is read as its text",
         "{\\rtf1\\ansi <Highlight><Name>caf\\'e9</Name></Highlight>\\par }", 1,
         [](const std::vector<HIGHLIGHT>& v) { EXPECT_EQ(v[0].Name, QString::fromUtf8("caf\xc3\xa9")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<HIGHLIGHT> v = ParseHighlightTableText(DecodeHighlightTableBytes(k.bytes));
        // Must stop the test on a mismatch, because the checks index into the vector without
        // looking at its size.
        ASSERT_EQ(int(v.size()), k.count);
        if (k.check)
            k.check(v);
    }
}

TEST(HighlightTableFile, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    QString error;
    // Saving does not create the folders missing from a path; it fails and fills in the error
    // text.
    EXPECT_FALSE(SaveHighlightTableFile(QDir(dir).filePath(QStringLiteral("missing/folder/t.ght")),
                                        {Definition("a")}, kWhen, error));
    EXPECT_FALSE(error.isEmpty());

    // A read-only folder: the file in it stays as it was.
    const QString locked = QDir(dir).filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString path = QDir(locked).filePath(QStringLiteral("t.ght"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // Without write permission on the folder no file can be created or renamed in it, and the next
    // line stops writing to the file in place.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    const bool written = SaveHighlightTableFile(path, {Definition("a")}, kWhen, error);
    // Given back before the assertions, since a failing ASSERT returns at once and would leave the
    // folder locked.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A privileged user such as root is not bound by permission bits, so the save may succeed; the
    // old content is compared only when it was refused.
    if (!written) {
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), QByteArray("old"));
    }

    // Starts with one entry so that a load which cleared the table before failing would be
    // noticed.
    std::vector<HIGHLIGHT> loaded = {Definition("keep")};
    EXPECT_FALSE(LoadHighlightTableFile(QDir(dir).filePath(QStringLiteral("none.ght")), loaded, error));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].Name, QStringLiteral("keep"));
}
