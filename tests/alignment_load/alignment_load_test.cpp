// What the alignment loader does before the reader: the "&#x" references, the reading chosen by the
// extension, the deciphered copy that never outlives the load; and the aligned text of the Align page
// built from layers and prepared for files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "alignment/aligned_text.h"
#include "datafiles/alignment_load.h"
#include "datafiles/file_cipher.h"
#include "platform/rtf_store.h"
#include "platform/temp_files.h"

namespace {

// A failed ASSERT_TRUE leaves only this helper: the calling test is marked failed but runs on. The
// macro also needs a function that returns void.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nothing is closed by hand: the QFile destructor flushes and closes on return, so callers can
    // open the path at once.
    f.write(bytes);
}

// This test program keeps its private temporary folder under a temporary folder of its own, so that
// the copies other test programs decipher beside it never show up in the counts below. TMPDIR is set
// before anything asks for the private folder, which is fixed on first use.
const bool kOwnTemporaryFolder = [] {
    // Static, so that the folder lasts until the program ends. A plain local would be removed when
    // the lambda returns, leaving TMPDIR naming a folder that is gone.
    static QTemporaryDir own;
    // If no folder could be made, TMPDIR stays as it was, and the false result stops the
    // deciphering test at its own assertion.
    if (own.isValid())
        qputenv("TMPDIR", QFile::encodeName(own.path()));
    return own.isValid();
}();

// Names come sorted, QDir's default, so two listings can be compared directly. Hidden files are
// included so that a leftover with a leading dot is noticed; subfolders are not entered.
QStringList PrivateTempFiles()
{
    return QDir(qv::PrivateTempDir()).entryList(QDir::Files | QDir::Hidden);
}

TABLEITEM Segment(const char* start, const char* end, const QString& text)
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = text;
    return item;
}

} // namespace

TEST(AlignmentLoad, HexReferencesDecodedOnlyWhereSafe)
{
    const QString longRun = QStringLiteral("x&#x") + QString(40, u'a') + QStringLiteral(";y");
    // The expected 0xFEE9 follows from taking 'E' as a lower-case digit: 'E' - 'a' + 10 is -18,
    // then -18 * 16 + 9 is -279, which in 16 bits is 65257, or 0xFEE9.
    const struct {
        QString in;
        QString out;
        const char* why;
    } cases[] = {
        {QStringLiteral("caf&#xe9;"), QString::fromUtf8("caf\xC3\xA9"),
         "lower-case digits as the writer writes"},
        {QStringLiteral("caf&#xE9;"), QStringLiteral("caf") + QChar(0xFEE9),
         "upper-case digits count as lower-case arithmetic does: another character"},
        {QStringLiteral("&#x3b3;&#x3bb;"), QString::fromUtf8("\xCE\xB3\xCE\xBB"), "two references in a row"},
        {QStringLiteral("caf&#xe9 and more"), QStringLiteral("caf&#xe9 and more"), "no ';' after it"},
        {QStringLiteral("&#x41 &#x42;"), QStringLiteral("&#x41 B"), "text before a later ';' is never taken"},
        {longRun, longRun, "more than 31 digits: left as written, nothing read past a buffer"},
        {QStringLiteral("&#x;"), QStringLiteral("&#x;"), "no digit: no character 0"},
        {QStringLiteral("&#x26;lt;&#x3c;&#x22;"), QStringLiteral("&#x26;lt;&#x3c;&#x22;"),
         "markup characters stay for the reader, so an escaped label is not decoded twice"},
        {QStringLiteral("&#x1f600;"), QStringLiteral("&#x1f600;"), "beyond the basic plane: the reader's"},
        {QStringLiteral("&#xd83d;&#xde00;"), QStringLiteral("&#xd83d;&#xde00;"),
         "surrogates: the reader pairs them"},
        {QStringLiteral("&#x"), QStringLiteral("&#x"), "cut at the end"},
        {QStringLiteral("plain"), QStringLiteral("plain"), "nothing to decode"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAlignmentLoad::DecodeHexReferences(c.in), c.out) << c.why;
}

TEST(AlignmentLoad, ReadingChosenByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The escape ends at the '<', which is no hex digit, so the file holds the single byte E9, as
    // the declared ISO-8859-1 has it.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Alignment>caf\xE9</Alignment>";
    const QString text = QString::fromLatin1(xml);
    // The .alg row stores the same text as RTF and must read back equal to the XML rows. The last
    // row has ".xml" only in its folder's name, which must not count as an extension.
    const struct {
        const char* name;
        QByteArray bytes;
        CAlignmentLoad::ReadResult result;
    } cases[] = {
        {"a.xml", xml, CAlignmentLoad::ReadResult::Read},
        {"b.XML", xml, CAlignmentLoad::ReadResult::Read},
        {"a.alg", qv::RtfStore::ToRtf(text), CAlignmentLoad::ReadResult::Read},
        {"a.txt", xml, CAlignmentLoad::ReadResult::NotAlignmentExtension},
        {"folder.xml.d/none", xml, CAlignmentLoad::ReadResult::NotAlignmentExtension},
    };
    // Opening a file for writing does not create its parent folder, so this one must exist before
    // the loop reaches the last row.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.xml.d")));
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteAll(path, c.bytes);
        // Fresh for each row, so that text left from an earlier row cannot satisfy the comparison.
        QString read;
        EXPECT_EQ(CAlignmentLoad::ReadFileText(path, read), c.result) << c.name;
        if (c.result == CAlignmentLoad::ReadResult::Read) {
            EXPECT_EQ(read, text) << c.name;
        }
    }
    QString read;
    // The name has an accepted extension, so the result must come from the failed open and not
    // from the extension check.
    EXPECT_EQ(CAlignmentLoad::ReadFileText(dir.filePath(QStringLiteral("missing.xml")), read),
              CAlignmentLoad::ReadResult::CannotOpen);
}

TEST(AlignmentLoad, DecipheredCopyIsPrivateUniqueAndAlwaysRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.xml"));
    const QString crypted = dir.filePath(QStringLiteral("crypted.xml"));
    WriteAll(plain, "<Alignment>secret</Alignment>");
    ASSERT_EQ(qv::EncryptFile(plain, crypted, QStringLiteral("pw")), 1);
    ASSERT_TRUE(kOwnTemporaryFolder);
    // Taken after the encryption and before the first copy, so the comparison at the end covers
    // just what the copies add.
    const QStringList before = PrivateTempFiles();
    // Declared outside the block because the path is checked once the copies have been destroyed.
    QString copyPath;
    {
        // Both copies come from one source and are alive together; a name derived from the source
        // alone would make them collide.
        CDecipheredCopy first, second;
        QString error;
        ASSERT_TRUE(first.Decipher(crypted, QStringLiteral("pw"), error)) << error.toStdString();
        ASSERT_TRUE(second.Decipher(crypted, QStringLiteral("pw"), error));
        copyPath = first.Path();
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_TRUE(copyPath.startsWith(qv::PrivateTempDir()));
        // The suffix matters to the read below: ReadFileText chooses by extension and would refuse
        // a copy without it.
        EXPECT_TRUE(copyPath.endsWith(QStringLiteral(".xml")));
        QString text;
        ASSERT_EQ(CAlignmentLoad::ReadFileText(copyPath, text), CAlignmentLoad::ReadResult::Read);
        EXPECT_EQ(text, QStringLiteral("<Alignment>secret</Alignment>"));
    }
    EXPECT_FALSE(QFile::exists(copyPath));
    // A source that cannot be deciphered leaves no copy behind either.
    {
        CDecipheredCopy copy;
        QString error;
        EXPECT_FALSE(copy.Decipher(dir.filePath(QStringLiteral("missing.xml")), QStringLiteral("pw"), error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(copy.Path().isEmpty());
    }
    // Covers what the check on copyPath does not: the second copy, and anything the failed attempt
    // might have left under an unknown name.
    EXPECT_EQ(PrivateTempFiles(), before);
}

TEST(AlignedText, BuiltFromTextLayersInTimeOrder)
{
    CLayerBank bank;
    AlignmentLayers layers;
    // The field width of 2 pads the number, giving "L 1", so that the headers become "*L 1:".
    for (int L = 0; L < kLayerCount; ++L)
        layers[size_t(L)].shortName = QStringLiteral("L%1").arg(L + 1, 2);
    // Segments are added layer by layer, not by time, so the order expected below has to come from
    // the builder.
    bank[0].Add(Segment("0.000", "1.000", QStringLiteral("hello")));
    bank[0].Add(Segment("2.000", "3.000", QStringLiteral("again\r\nhere")));
    bank[1].Add(Segment("1.000", "2.000", QStringLiteral("world")));
    bank[2].Add(Segment("0.500", "0.600", QStringLiteral("a"))); // not a text layer: 1 / 2 < 2
    layers[3].shortName = QStringLiteral("Evt");
    bank[3].Add(Segment("0.000", "1.000", QStringLiteral("event")));
    layers[4].rank = 0;
    bank[4].Add(Segment("0.000", "1.000", QStringLiteral("unranked")));
    // By start time the order is hello (0.000), world (1.000), again (2.000). A header is written
    // whenever the layer changes, so "*L 1:" appears twice. The line break inside the third
    // segment is dropped without a blank, giving "againhere".
    EXPECT_EQ(CAlignedText::BuildTextFromLayers(bank, layers),
              QStringLiteral("\n\n*L 1:  hello$ \n\n*L 2:  world$ \n\n*L 1:  againhere$ "));
    EXPECT_TRUE(CAlignedText::BuildTextFromLayers(CLayerBank(), layers).isEmpty());
}

TEST(AlignedText, FormsForWindowFileAndLoadedText)
{
    // Each punctuation mark becomes one blank, so positions do not shift, and the separator '$' is
    // kept.
    EXPECT_EQ(CAlignedText::RereadForm(QStringLiteral("a.b,c;d\"e-f$")), QStringLiteral("a b c d e f$"));
    // Here the separators do become blanks, hence two after "one", and the '\r' is dropped.
    EXPECT_EQ(CAlignedText::FileForm(QStringLiteral("*L 1: one$ two$\r\n")),
              QStringLiteral("*L 1: one  two \n"));
    QString stamp;
    EXPECT_EQ(CAlignedText::RemoveTimeStamp(QStringLiteral("<TimeStamp>Monday</TimeStamp>text"), stamp),
              QStringLiteral("text"));
    EXPECT_EQ(stamp, QStringLiteral("Monday"));
    // The variable still holds "Monday" from the call before, so the check after this one shows
    // that a text without a stamp clears it.
    EXPECT_EQ(CAlignedText::RemoveTimeStamp(QStringLiteral("no stamp"), stamp), QStringLiteral("no stamp"));
    EXPECT_TRUE(stamp.isEmpty());
    // A run of breaks gets one blank in front, not one per break, and "\r\n" is not split.
    const struct {
        const char* in;
        const char* out;
    } breaks[] = {{"a\nb", "a \nb"}, {"a\n\nb", "a \n\nb"}, {"a\r\nb", "a \r\nb"}, {"a\n", "a \n"}};
    for (const auto& c : breaks)
        EXPECT_EQ(CAlignedText::BlankBeforeLineBreaks(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
}

TEST(AlignedText, GroupHeadersInOrderOfFirstAppearance)
{
    // In the last row the second '*' also has a ':' four places on, but it lies inside the header
    // already taken, so "*b:c:" is not listed. In the first row the repeated "*L 1:" is listed
    // once.
    const struct {
        const char* text;
        QStringList headers;
    } cases[] = {
        {"\n\n*L 1:  one$ two$\n\n*Spk:  three$\n\n*L 1:  four$ ",
         {QStringLiteral("*L 1:"), QStringLiteral("*Spk:")}},
        {"no header at all$ ", {}},
        {"*ab: x", {}},                          // the ':' must stand four places after the '*'
        {"*L 1:", {}},                           // a header that ends the text opens nothing
        {"*a*b:c: ", {QStringLiteral("*a*b:")}}, // the scan goes on after a header
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAlignedText::GroupHeaders(QString::fromLatin1(c.text)), c.headers) << c.text;

    // One group per layer: at most 96.
    QString many;
    // Zero-padding to three digits puts each ':' four places after its '*'. Numbering starts at 0,
    // so the 96th header is "*095:".
    for (int i = 0; i < 100; ++i)
        many += QStringLiteral("*%1: x$ ").arg(i, 3, 10, QLatin1Char('0'));
    const QStringList headers = CAlignedText::GroupHeaders(many);
    // ASSERT rather than EXPECT, since back() must not be called on an empty list.
    ASSERT_EQ(headers.size(), 96);
    EXPECT_EQ(headers.back(), QStringLiteral("*095:"));
}
