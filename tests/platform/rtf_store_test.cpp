#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "platform/rtf_store.h"
#include "tests/common/peer_tools.h"

namespace {
// Texts that must come back unchanged from our own RTF.
const QString kRoundTrips[] = {
    QString(),
    QStringLiteral("plain ASCII text"),
    QStringLiteral("accents: \u00e9t\u00e9, na\u00efve, \u00c5ngstr\u00f6m, \u0153uvre \u20ac"),
    QStringLiteral("CJK \u4e2d\u6587 \u65e5\u672c\u8a9e \ud55c\uad6d\uc5b4 and \U0001F600 (surrogates)"),
    QStringLiteral("braces {a} }{ and backslashes \\ \\\\ \\par \\u233? \\'e9"),
    QStringLiteral("line one\nline two\n\n\nafter empty lines\n"),
    QStringLiteral("\n\nleading empty lines"),
    QStringLiteral("tabs\tand  double  blanks \t "),
    QStringLiteral(" leading blank after the header"),
    QStringLiteral("digits after escapes: \u00e9123 \u00e9?x and a '?'"),
    QStringLiteral("\"PageTable\"+\"Select\":\"1\";\r"),
};

TEST(RtfStore, OwnTextsRoundTrip)
{
    for (const QString& text : kRoundTrips) {
        const QByteArray rtf = qv::RtfStore::ToRtf(text);
        EXPECT_TRUE(qv::RtfStore::IsRtf(rtf));
        // Everything outside printable ASCII is escaped, so the file itself is ASCII.
        for (char c : rtf)
            ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << rtf.toStdString();
        QString expected = text;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        EXPECT_EQ(qv::RtfStore::FromRtf(rtf), expected) << rtf.toStdString();
    }
}

TEST(RtfStore, WritesEscapesTheWayReadersExpect)
{
    const QByteArray rtf = qv::RtfStore::ToRtf(QStringLiteral("\u00e9{\\}\n\ud55c\tx"));
    EXPECT_TRUE(rtf.contains("\\u233?")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\{\\\\\\}\\par")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\u-10916?")) << rtf.toStdString(); // 0xD55C as a signed 16-bit value
    EXPECT_TRUE(rtf.contains("\\tab x")) << rtf.toStdString();
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
}

TEST(RtfStore, ReadsOtherWritersRtf)
{
    struct Case {
        const char* rtf;
        QString expected;
    };
    const Case cases[] = {
        // Tables and information groups are skipped, \par and \line are line breaks.
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 "
         "Normal;}}"
         "{\\info{\\title T}{\\author A}}\\pard a\\par b\\line c}",
         QStringLiteral("a\nb\nc")},
        // \'hh in Windows-1252, an ignorable destination, a \tab.
        {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80{\\*\\generator Writer;}\\tab x}",
         QStringLiteral("caf\u00e9 \u20ac\tx")},
        // \uN with the default fallback count of 1, and with \uc2 and two \'hh fallbacks.
        {"{\\rtf1 \\u233\\'e9t\\u233 e{\\uc2\\u20013\\'d6\\'d0!}}", QStringLiteral("\u00e9t\u00e9\u4e2d!")},
        // Negative \u values, \uc0, control symbols.
        {"{\\rtf1\\uc0\\u-10916\\~\\_\\-x\\{\\}\\\\}", QStringLiteral("\ud55c\u00a0\u2011x{}\\")},
        // Fields keep their result and drop their instruction; pictures and \bin data are skipped.
        {"{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} {\\pict\\pngblip 89504e47}"
         "{\\object\\objdata\\bin4 {}}x}end}",
         QStringLiteral("see link end")},
        // Quotes and dashes written as control words; line ends in the source are not text.
        {"{\\rtf1 \\ldblquote a\\rdblquote\r\n\\endash b\\emdash\n\\bullet}",
         QStringLiteral("\u201ca\u201d\u2013b\u2014\u2022")},
        // Malformed: missing closing braces, a stray closing brace, a truncated escape.
        {"{\\rtf1 {\\b bold} text", QStringLiteral("bold text")},
        {"{\\rtf1 a}b}", QStringLiteral("a")},
        {"{\\rtf1 a\\'e", QStringLiteral("a")},
        {"{\\rtf1 a\\", QStringLiteral("a")},
        {"{\\rtf1 \\u99999999999999 z}", QStringLiteral("z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::RtfStore::FromRtf(QByteArray(c.rtf)), c.expected) << c.rtf;
}

// Decoded in pieces, a document gives FromRtf's text whatever falls on a piece's edge: a run of plain
// text, a \uN escape, a run of \'hh bytes of a double-byte code page, a paragraph mark.
TEST(RtfStore, TextHandedOverInPiecesJoinsToTheWholeText)
{
    QString mixed;
    for (int i = 0; i < 30000; ++i)
        mixed += QStringLiteral("line %1 caf\u00e9 \u4e2d\U0001F600 {x}\\\t\n").arg(i);
    QByteArray bytes = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int i = 0; i < 80000; ++i)
        bytes += "\\'d6\\'d0";
    bytes += "\\par end}";
    const struct {
        const char* what;
        QByteArray rtf;
    } cases[] = {
        {"own document of many pieces", qv::RtfStore::ToRtf(mixed)},
        {"long run of code-page bytes", bytes},
        {"plain text longer than a piece", qv::RtfStore::ToRtf(QString(200000, u'a'))},
        {"empty document", qv::RtfStore::ToRtf(QString())},
    };
    for (const auto& c : cases) {
        QString joined;
        int pieces = 0;
        bool sized = true;
        qv::RtfStore::DecodeRtf(c.rtf, [&](QStringView piece) {
            ++pieces;
            sized = sized && !piece.isEmpty() && piece.size() <= 65536;
            joined += piece;
        });
        EXPECT_TRUE(sized) << c.what;
        EXPECT_EQ(joined, qv::RtfStore::FromRtf(c.rtf)) << c.what;
        EXPECT_EQ(pieces > 1, joined.size() > 65536) << c.what;
    }
    EXPECT_EQ(qv::RtfStore::FromRtf(qv::RtfStore::ToRtf(mixed)), mixed);
}

TEST(RtfStore, DeepNestingDoesNotExhaustTheStack)
{
    QByteArray rtf = "{\\rtf1 ";
    rtf.append(QByteArray(200000, '{'));
    rtf.append("deep");
    EXPECT_EQ(qv::RtfStore::FromRtf(rtf), QStringLiteral("deep"));
}

TEST(RtfStore, NonRtfFilesReadAsWindows1252)
{
    EXPECT_EQ(qv::RtfStore::DecodeFileBytes(QByteArray("caf\xe9 \x80\r\nx")),
              QStringLiteral("caf\u00e9 \u20ac\r\nx"));
    EXPECT_EQ(qv::RtfStore::DecodeFileBytes(QByteArray("\xEF\xBB\xBF\xc3\xa9")), QStringLiteral("\u00e9"));
    EXPECT_FALSE(qv::RtfStore::IsRtf(QByteArray(" {\\rtf1}")));
}

TEST(RtfStore, SaveAndLoadFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("macro.txt"));
    const QString text = QStringLiteral("\"PageTable\"+\"Select\";\n\u00e9t\u00e9 {x}\n");
    ASSERT_TRUE(qv::RtfStore::Save(path, text));
    QString read = QStringLiteral("unchanged");
    ASSERT_TRUE(qv::RtfStore::Load(path, read));
    EXPECT_EQ(read, text);

    // A plain Windows-1252 file.
    const QString plain = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("na\xefve\n");
    }
    ASSERT_TRUE(qv::RtfStore::Load(plain, read));
    EXPECT_EQ(read, QStringLiteral("na\u00efve\n"));

    // Failures report false, leave the text and the files alone.
    read = QStringLiteral("unchanged");
    QString error;
    EXPECT_FALSE(qv::RtfStore::Load(dir.filePath(QStringLiteral("missing.txt")), read, &error));
    EXPECT_EQ(read, QStringLiteral("unchanged"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(qv::RtfStore::Save(dir.filePath(QStringLiteral("no/such/folder/x.txt")), text, &error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

TEST(RtfStore, TextSavedInPartsGivesTheBytesOfTheWholeText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = QStringLiteral("a\r\n{b}\\\tc\u00E9\r\r\nd\n\U0001F600e\r");
    const QString wholePath = dir.filePath(QStringLiteral("whole.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(wholePath, whole));
    QFile wholeFile(wholePath);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray expected = wholeFile.readAll();
    // Every cut, with an empty part between the halves as well: a "\r\n" pair cut in two, a
    // surrogate pair cut in two, an empty first or last part.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        for (bool emptyMiddle : {false, true}) {
            const QStringView view(whole);
            std::vector<QStringView> parts = {view.left(cut), view.mid(cut)};
            if (emptyMiddle)
                parts.insert(parts.begin() + 1, QStringView());
            const QString path = dir.filePath(QStringLiteral("parts.rtf"));
            ASSERT_TRUE(qv::RtfStore::SaveParts(path, parts));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), expected)
                << "cut " << cut << (emptyMiddle ? " with an empty part" : "");
        }
    }
}

// Parts encoded on their own (side by side, as a large text's are) and written between parts given as
// text make the document of the whole text, wherever the cut falls, short of inside a "\r\n" pair;
// a "\r" that ends the text before an encoded part is a paragraph of its own.
TEST(RtfStore, PartsEncodedApartGiveTheBytesOfTheWholeText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = QStringLiteral("a\r\n{b}\\\tc\u00E9\r\r\nd\n\U0001F600e\u007F\uFFFF\r");
    QString error;
    const auto bytesOf = [&dir](const QString& path) {
        QFile file(dir.filePath(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    };
    ASSERT_TRUE(qv::RtfStore::Save(dir.filePath(QStringLiteral("whole.rtf")), whole, &error));
    const QByteArray expected = bytesOf(QStringLiteral("whole.rtf"));
    for (qsizetype a = 0; a <= whole.size(); ++a) {
        for (qsizetype b = a; b <= whole.size(); ++b) {
            const QStringView view(whole);
            if ((a > 0 && view[a - 1] == u'\r' && a < view.size() && view[a] == u'\n') ||
                (b > 0 && view[b - 1] == u'\r' && b < view.size() && view[b] == u'\n'))
                continue;
            // [0, a) as text, [a, b) encoded apart, [b, end) as text.
            QByteArray middle = "kept";
            qv::RtfStore::AppendRtfBody(view.sliced(a, b - a), middle);
            ASSERT_TRUE(middle.startsWith("kept"));
            {
                qv::RtfFileWriter writer(dir.filePath(QStringLiteral("parts.rtf")));
                ASSERT_TRUE(writer.Append(view.left(a)));
                ASSERT_TRUE(writer.AppendEncoded(QByteArrayView(middle).sliced(4)));
                ASSERT_TRUE(writer.Append(view.sliced(b)));
                ASSERT_TRUE(writer.Commit(&error)) << error.toStdString();
            }
            EXPECT_EQ(bytesOf(QStringLiteral("parts.rtf")), expected) << "parts " << a << " " << b;
        }
    }
    // A text part ending in "\r" before an encoded part: the same document as "\r" followed by the
    // encoded text, which does not start with "\n".
    QByteArray tail;
    qv::RtfStore::AppendRtfBody(u"x\ty", tail);
    {
        qv::RtfFileWriter writer(dir.filePath(QStringLiteral("return.rtf")));
        writer.Append(u"w\r");
        writer.AppendEncoded(tail);
        ASSERT_TRUE(writer.Commit(&error));
    }
    ASSERT_TRUE(qv::RtfStore::Save(dir.filePath(QStringLiteral("return-whole.rtf")), QStringLiteral("w\rx\ty")));
    EXPECT_EQ(bytesOf(QStringLiteral("return.rtf")), bytesOf(QStringLiteral("return-whole.rtf")));
}

// Saving over a large file: the new text replaces it whole and the old file's content is gone, while
// a file opened by another program before the save still reads the old content.
TEST(RtfStore, SavingOverALargeFileReplacesItWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.rtf"));
    const QString oldText(3 << 20, u'o');
    ASSERT_TRUE(qv::RtfStore::Save(path, oldText));
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QString newText = QStringLiteral("new \u00E9");
    ASSERT_TRUE(qv::RtfStore::Save(path, newText));
    QString read;
    ASSERT_TRUE(qv::RtfStore::Load(path, read));
    EXPECT_EQ(read, newText);
    EXPECT_EQ(qv::RtfStore::FromRtf(reader.readAll()), oldText);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("large.rtf")});
}

// Long runs of plain text are read in blocks: a character that ends a run (an escape, a control
// word, a character outside ASCII, a raw line break) at every place in and around a block reads back.
TEST(RtfStore, EveryCharacterEndsARunWhereverItFalls)
{
    const QString breakers[] = {QStringLiteral("\\"), QStringLiteral("{"), QStringLiteral("}"),
                                QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\u00E9"),
                                QStringLiteral("\u007F"), QStringLiteral("\u4E2D"), QStringLiteral("~")};
    for (const QString& breaker : breakers) {
        for (int at = 0; at < 40; ++at) {
            const QString text = QString(at, u'a') + breaker + QString(37, u'b') + breaker + QStringLiteral("c");
            EXPECT_EQ(qv::RtfStore::FromRtf(qv::RtfStore::ToRtf(text)), text) << at;
        }
    }
    // Bytes from 0x80 on and raw line breaks written by other programs, in and after a long run.
    for (int at = 0; at < 34; ++at) {
        const QByteArray plain(at, 'x');
        const QByteArray rtf = "{\\rtf1\\ansi " + plain + "\xE9" + plain + "\r\n" + plain + "\\'e9" + plain + "}";
        const QString expected =
            QString(at, u'x') + QChar(0xE9) + QString(at, u'x') + QString(at, u'x') + QChar(0xE9) + QString(at, u'x');
        EXPECT_EQ(qv::RtfStore::FromRtf(rtf), expected) << at;
    }
}

TEST(RtfStore, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file name at the system's length limit: the file exists, but no temporary file with a longer
    // name can be made beside it, so the save fails before anything is written.
    const QString path = dir.filePath(QString(251, QLatin1Char('e')) + QStringLiteral(".qve"));
    ASSERT_TRUE(qv::RtfStore::Save(path, QStringLiteral("good")));
    QString error;
    EXPECT_FALSE(qv::RtfStore::Save(path, QStringLiteral("bad"), &error));
    EXPECT_FALSE(error.isEmpty());
    QString read;
    ASSERT_TRUE(qv::RtfStore::Load(path, read));
    EXPECT_EQ(read, QStringLiteral("good"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// LibreOffice as the other writer and reader of RTF. One private profile serves every conversion.
class RtfWithLibreOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_home = std::make_unique<QTemporaryDir>(); }
    static void TearDownTestSuite() { s_home.reset(); }

    // Converts `input` into `dir` with the given --convert-to target; returns the output path or empty.
    static QString Convert(const QString& input, const QString& target, const QString& outExt,
                           const QStringList& extra = {})
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            return QString();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), s_home->path());
        process.setProcessEnvironment(env);
        const QString outDir = QFileInfo(input).absolutePath() + QStringLiteral("/out");
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("-env:UserInstallation=file://") + s_home->path() +
                             QStringLiteral("/profile")};
        args << extra << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outDir
             << input;
        process.start(soffice, args);
        if (!process.waitForFinished(180000) || process.exitCode() != 0)
            return QString();
        const QString output = outDir + QLatin1Char('/') + QFileInfo(input).completeBaseName() + outExt;
        return QFileInfo::exists(output) ? output : QString();
    }

    // LibreOffice ends the last paragraph with a break of its own; compare texts without trailing breaks.
    static QString WithoutTrailingBreaks(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }

    static inline std::unique_ptr<QTemporaryDir> s_home;
    QTemporaryDir m_dir;
    const QString m_text = QStringLiteral("Macro \"PageTable\"+\"Select\";\n"
                                          "\u00e9t\u00e9 \u00e0 Z\u00fcrich, \u0153uvre \u20ac5\n"
                                          "\n"
                                          "CJK \u4e2d\u6587 \u65e5\u672c\u8a9e\n"
                                          "{braces} and back\\slash\\par\n"
                                          "col1\tcol2\n");
};

TEST_F(RtfWithLibreOffice, ReadsTheRtfLibreOfficeWrites)
{
    QV_REQUIRE_TOOL("soffice");
    const QString txt = m_dir.filePath(QStringLiteral("source.txt"));
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(m_text.toUtf8());
    }
    const QString rtf = Convert(txt, QStringLiteral("rtf"), QStringLiteral(".rtf"),
                                {QStringLiteral("--infilter=Text (encoded):UTF8,LF,,,")});
    ASSERT_FALSE(rtf.isEmpty()) << "LibreOffice did not convert the text to RTF";
    QString read;
    ASSERT_TRUE(qv::RtfStore::Load(rtf, read));
    EXPECT_EQ(WithoutTrailingBreaks(read), WithoutTrailingBreaks(m_text));
}

TEST_F(RtfWithLibreOffice, LibreOfficeReadsTheRtfWeWrite)
{
    QV_REQUIRE_TOOL("soffice");
    const QString rtf = m_dir.filePath(QStringLiteral("ours.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(rtf, m_text));
    const QString txt = Convert(rtf, QStringLiteral("txt:Text (encoded):UTF8,LF,,,"), QStringLiteral(".txt"));
    ASSERT_FALSE(txt.isEmpty()) << "LibreOffice did not convert our RTF to text";
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    EXPECT_EQ(WithoutTrailingBreaks(QString::fromUtf8(bytes)), WithoutTrailingBreaks(m_text));
}
} // namespace
