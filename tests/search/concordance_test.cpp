/*
 * Follows corpus files from a folder to a finished concordance: names are filtered, each readable
 * text is cleaned and counted into a record, the records are searched for a key, and the rows
 * found are written out as text, as a worksheet or as a query file. The vector of records joins
 * these steps: Build fills it, SaveWft and LoadWft store and restore it, and Search reads it. The
 * word count kept in each record matters to the search too, since a record with a count of 0
 * yields no rows. Small helpers write the input files and make records by hand.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../corpus/textgrid_fixtures.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "search/concordance_database.h"
#include "search/corpus_search.h"
#include "search/query_file.h"
#include "tests/common/peer_tools.h"

namespace {

// Replaces the whole content of the file; the bytes are flushed and the file closed when f goes
// out of scope, so the folder can be scanned right after the call. A failed open ends only this
// helper, not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds a Transcriber document with one speaker and one turn, the words standing after the turn's
// only Sync mark. The words go in unescaped, so callers must pass text without XML markup.
QString Trs(const QString& words)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Trans audio_filename=\"talk\" version=\"1\">\n"
                          "<Speakers>\n<Speaker id=\"spk1\" name=\"A\"/>\n</Speakers>\n<Episode>\n"
                          "<Section type=\"report\" startTime=\"0\" endTime=\"9\">\n"
                          "<Turn speaker=\"spk1\" startTime=\"0\" endTime=\"4.0\">\n<Sync time=\"0\"/>\n%1\n"
                          "</Turn>\n</Section>\n</Episode>\n</Trans>\n")
        .arg(words);
}

// Takes the count from CountWords, in its mode for text with blanks, so the record agrees with
// what the database would store. Tests that need a count which does not fit the text fill in the
// record themselves.
WAVEFILETEXT Rec(const char* name, const char* text)
{
    const QString t = QString::fromUtf8(text);
    return {QString::fromLatin1(name), t, QString::number(CConcordanceDatabase::CountWords(t, false))};
}

} // namespace

TEST(ConcordanceDatabase, NamesCodesAndWordCounts)
{
    // Names come back in lower case, so expectations use "a.xml" for "A.xml". One XML file is
    // enough to drop both text files, while the sound file and the folder entry are dropped for
    // not being corpus files.
    EXPECT_EQ(CConcordanceDatabase::SelectCorpusFiles({"A.xml", "b.txt", "c.txt", "~d.xml", "e.wav", "."}),
              QStringList{"a.xml"})
        << "text files dropped beside an XML file, tilde names skipped";
    EXPECT_EQ(CConcordanceDatabase::SelectCorpusFiles({"x.TextGrid", "y.trs", "z.wav"}),
              (QStringList{"x.textgrid", "y.trs"}));
    // With an extension given, the other transcription format is left out, although both are kept
    // in the call above.
    EXPECT_EQ(CConcordanceDatabase::SelectCorpusFiles({"x.TextGrid", "y.trs"}, QStringLiteral("trs")),
              QStringList{"y.trs"});
    // A corpus extension in front of ".txt" decides the code, so an exported "a.trs.txt" is still
    // read as a Transcriber file and not as plain text.
    EXPECT_EQ(CConcordanceDatabase::CodeOfName(QStringLiteral("a.trs.txt")), kCorpusTranscriber);
    EXPECT_EQ(CConcordanceDatabase::CodeOfName(QStringLiteral("a.textgrid.txt")), kCorpusTextGrid);
    EXPECT_EQ(CConcordanceDatabase::CodeOfName(QStringLiteral("a.json")), kCorpusJson);
    EXPECT_EQ(CConcordanceDatabase::CodeOfName(QStringLiteral("a.doc")), kCorpusUnknown);
    EXPECT_EQ(CConcordanceDatabase::CodeOfChoice(5), kCorpusTextGrid);

    // One string covers the rules together: "$" and the line break become blanks, runs of blanks
    // shrink to one, the ends are trimmed, and the blank after an apostrophe goes, so "l' homme"
    // becomes "l'homme".
    EXPECT_EQ(CConcordanceDatabase::CleanText(QStringLiteral("  a$ b$c\r\nd l' homme  e ")),
              QStringLiteral("a b c d l'homme e"));
    // With noBlank set, characters are counted instead of words and punctuation is left out:
    // "ab,cd" gives 4, the same as "abcd".
    struct Case {
        const char* text;
        bool noBlank;
        int words;
    } cases[] = {
        {"one two three", false, 3},
        {"one-  two three", false, 2}, // counted on the raw text: the hyphen-blank pair takes one back
        {"abcd", true, 4},
        {"ab,cd", true, 4},
        {"", false, 0},
        {"x", false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConcordanceDatabase::CountWords(QString::fromLatin1(c.text), c.noBlank), c.words)
            << c.text;
    // Cleaning first does not change the result: the double blank shrinks to one, the hyphen is
    // still followed by a blank, and the count stays 2.
    EXPECT_EQ(CConcordanceDatabase::CountWords(
                  CConcordanceDatabase::CleanText(QStringLiteral("one-  two three")), false),
              2);
    // The bytes are a big-endian UTF-16 mark followed by 0041 and 0042, so the decoder has to take
    // the byte order from the mark.
    EXPECT_EQ(CConcordanceDatabase::DecodeTextFile(QByteArray::fromHex("FEFF00410042")),
              QStringLiteral("AB"));
}

// The five corpus files end in three ways: three become records, the broken TextGrid is listed as
// skipped with a reason, and the empty text appears in neither list.
TEST(ConcordanceDatabase, MixedFolderWithAnUnreadableFileAndWftRoundTrip)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    WriteFile(folder + "talk.trs", Trs(QStringLiteral("bonjour tout le monde")).toUtf8());
    // The three intervals are joined with blanks into "il etait une fois", which counts as 4 words
    // because the last interval holds two.
    WriteFile(
        folder + "Story.TextGrid",
        corpustest::LongTextGrid({{"words", false, {{0, 1, "il"}, {1, 1.5, "etait"}, {1.5, 2, "une fois"}}}})
            .toUtf8());
    WriteFile(folder + "notes.txt", "Le chat, le \"chien\" et l'homme.\n");
    WriteFile(folder + "broken.textgrid", "not a TextGrid at all");
    WriteFile(folder + "empty.txt", "");
    WriteFile(folder + "sound.wav", "RIFF");

    // The scan goes by name alone, so the broken and the empty file are still listed. The names
    // are sorted and in lower case, so on a case-sensitive file system Build must find
    // "Story.TextGrid" from "story.textgrid".
    const QStringList names = CConcordanceDatabase::ScanFolder(folder);
    EXPECT_EQ(names,
              (QStringList{"broken.textgrid", "empty.txt", "notes.txt", "story.textgrid", "talk.trs"}));
    std::vector<QString> seen;
    // The progress callback gets a zero-based index, the total of five names and the current name.
    // Files that add no record are reported too, so the index follows the list of names and not
    // the records.
    const CONCORDANCEBUILD build =
        CConcordanceDatabase::Build(folder, names, kCorpusAny, [&](int i, int n, const QString& name) {
            EXPECT_EQ(n, 5);
            EXPECT_EQ(i, int(seen.size()));
            seen.push_back(name);
        });
    EXPECT_FALSE(build.cancelled);
    ASSERT_EQ(build.skipped.size(), 1u);
    EXPECT_EQ(build.skipped[0].name, "broken.textgrid");
    EXPECT_FALSE(build.skipped[0].reason.isEmpty());
    ASSERT_EQ(build.records.size(), 3u) << "the empty file adds no record";
    EXPECT_EQ(build.records[0].name, "notes.txt");
    // The comma and the double quotes are gone but the apostrophe and the full stop stay, which
    // leaves six words, with "l'homme" counted as one.
    EXPECT_EQ(build.records[0].text, QStringLiteral("Le chat le chien et l'homme."));
    EXPECT_EQ(build.records[0].words, "6");
    EXPECT_EQ(build.records[1].name, "story.textgrid");
    EXPECT_EQ(build.records[1].text, QStringLiteral("il etait une fois"));
    EXPECT_EQ(build.records[1].words, "4");
    EXPECT_EQ(build.records[2].text, QStringLiteral("bonjour tout le monde"));

    // An Escape is asked about: No goes on through every file, Yes stops at the next one.
    for (const bool stop : {false, true}) {
        // The Escape comes while file 1, "empty.txt", is reported. Files 0 and 1 give no records,
        // so a Yes leaves none, while a No goes on to the three readable files. One question in
        // either run means that an Escape answered with No is not asked about again at later
        // files.
        int asked = 0;
        const CONCORDANCEBUILD again = CConcordanceDatabase::Build(
            folder, names, kCorpusAny,
            [](int i, int, const QString&) {
                if (i == 1)
                    qv::SignalEscape();
            },
            [&] {
                ++asked;
                return stop;
            });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(again.cancelled, stop);
        EXPECT_EQ(again.records.size(), stop ? 0u : 3u);
    }

    // The database is saved despite the unreadable file, and loads back to the same records.
    const QString wft = folder + "WaveFileText.wft";
    ASSERT_TRUE(CConcordanceDatabase::SaveWft(wft, build.records));
    QFile raw(wft);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The first record is "notes.txt", so the file starts with "n" and "o", low byte first. The
    // explicit length of 4 is needed because the literal contains zero bytes.
    EXPECT_EQ(bytes.left(4), QByteArray("n\0o\0", 4)) << "UTF-16LE without byte-order mark";
    std::vector<WAVEFILETEXT> loaded;
    ASSERT_TRUE(CConcordanceDatabase::LoadWft(wft, loaded));
    EXPECT_EQ(loaded, build.records);

    // A record cut short at the end is dropped; a name with a folder part keeps its file name.
    const QString cut = QStringLiteral("../x/a.txt\nsome text\n3\nb.txt\nmore");
    QByteArray cutBytes;
    // Writes each UTF-16 unit low byte first, the layout SaveWft uses, so ReadWft can be tested
    // without a file.
    for (QChar c : cut)
        cutBytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const std::vector<WAVEFILETEXT> partial = CConcordanceDatabase::ReadWft(cutBytes);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].name, "a.txt");
}

TEST(CorpusSearch, EdgeTable)
{
    // The second record holds the key twice but has a count of 0: it must give no rows and add no
    // words, yet it still counts as one of the three files.
    const std::vector<WAVEFILETEXT> records = {
        Rec("a.txt", "cat sat on the cat mat concat"),
        {QStringLiteral("zero.txt"), QStringLiteral("cat cat"), QStringLiteral("0")},
        Rec("b.txt", "l'homme et l'autre cat"),
    };
    // Keys match whole words, so "cat" is not found in "concat". A key ending in an apostrophe
    // needs no blank after it, which lets "l'" match in front of "homme" and "autre".
    struct Case {
        const char* key;
        std::vector<std::pair<QString, QString>> hits; // file, left|right
    } cases[] = {
        {"cat", {{"a.txt", "|sat on the"}, {"a.txt", "sat on the|mat concat"}, {"b.txt", "et l'autre|"}}},
        {"mat", {{"a.txt", "on the cat|concat"}}},
        {"l'", {{"b.txt", "|homme et"}, {"b.txt", "l'homme et|autre cat"}}},
        {"on the", {{"a.txt", "cat sat|cat mat"}}},
        {"dog", {}},
    };
    CORPUSSEARCHOPTIONS options;
    // The limit is in characters, and a word cut by it is dropped. After "on the" the 12
    // characters are " cat mat con", so the right context is "cat mat".
    options.leftChars = 12;
    options.rightChars = 12;
    for (const Case& c : cases) {
        const CORPUSSEARCHRESULT r = CCorpusSearch::Search(records, QString::fromLatin1(c.key), options);
        std::vector<std::pair<QString, QString>> got;
        for (const CONCORDANCEROW& row : r.rows) {
            got.push_back({row.name, row.left + u'|' + row.right});
            EXPECT_EQ(row.item, QString::fromLatin1(c.key));
        }
        EXPECT_EQ(r.files, 3) << c.key;
        // 7 words from a.txt and 4 from b.txt, where "l'homme" and "l'autre" are one word each.
        EXPECT_EQ(r.words, 7 + 4) << c.key;
        EXPECT_EQ(got, c.hits) << c.key;
        for (size_t i = 0; i < r.rows.size(); ++i)
            EXPECT_EQ(r.rows[i].number, QString::number(i + 1));
    }
}

// A text written without blanks (here a CTS-CN transcription) is searched as a string of characters;
// the other files of the same database keep whole-word matching, whatever their names hold ("a00").
TEST(CorpusSearch, EachRecordIsSearchedAsItsOwnTextIsWritten)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/CTS-CN/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // "stable" contains both "table" and "able", so whole-word matching must give one row for
    // "table" and none for "able".
    WriteFile(folder + "data001.txt", "la table est stable ici et la");
    // "ni hao shi jie ni hao" in six characters, without blanks.
    WriteFile(folder + "talk.txt", "[0,1]\tA\tF\t\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96"
                                   "\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD\n");
    const CONCORDANCEBUILD build =
        CConcordanceDatabase::Build(folder, CConcordanceDatabase::ScanFolder(folder), kCorpusAny);
    ASSERT_EQ(build.records.size(), 2u);
    // Both files lie in the same folder, yet only the second is marked as written without blanks:
    // the mark belongs to the record, not to the database.
    EXPECT_FALSE(build.records[0].noBlank) << build.records[0].name.toStdString();
    EXPECT_TRUE(build.records[1].noBlank);
    EXPECT_EQ(build.records[1].words, "6");

    // The last key is one Chinese character in UTF-8. It is the second and the sixth character of
    // the talk, hence two rows from the same file.
    const struct {
        const char* key;
        std::vector<QString> files;
    } cases[] = {
        {"able", {}},
        {"table", {"data001.txt"}},
        {"\xE5\xA5\xBD", {"talk.txt", "talk.txt"}},
    };
    for (const auto& c : cases) {
        const CORPUSSEARCHRESULT r = CCorpusSearch::Search(build.records, QString::fromUtf8(c.key), {});
        std::vector<QString> files;
        for (const CONCORDANCEROW& row : r.rows)
            files.push_back(row.name);
        EXPECT_EQ(files, c.files) << c.key;
    }

    // A database saved and loaded again tells the two kinds of text apart from their counts.
    const QString wft = folder + "WaveFileText.wft";
    ASSERT_TRUE(CConcordanceDatabase::SaveWft(wft, build.records));
    std::vector<WAVEFILETEXT> loaded;
    ASSERT_TRUE(CConcordanceDatabase::LoadWft(wft, loaded));
    EXPECT_EQ(loaded, build.records);
}

TEST(CorpusSearch, RowLimitAndTextExport)
{
    // Each "w" is a match, so the text offers 130000 rows. That number must stay above kMaxRows,
    // or the limit would not be reached and truncated would stay false.
    QString text;
    for (int i = 0; i < 130000; ++i)
        text += QStringLiteral("w ");
    const std::vector<WAVEFILETEXT> records = {{"big.txt", text.trimmed(), "130000"}};
    const CORPUSSEARCHRESULT r = CCorpusSearch::Search(records, QStringLiteral("w"), {});
    EXPECT_EQ(int(r.rows.size()), CCorpusSearch::kMaxRows);
    EXPECT_TRUE(r.truncated);

    // Both contexts are 70 characters long and come out as 60, with the item between them set off
    // by single blanks. Empty lines are dropped in the split, so the row is found at index 2
    // however many blank lines separate it from the headers.
    const QString out =
        CCorpusSearch::TextExport({{"1", "5", "f.txt", QString(70, u'L'), "key", QString(70, u'R')}});
    const QStringList lines = out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("No\tNb Words\tFileName\t")));
    EXPECT_EQ(lines[2], QStringLiteral("1\t5\tf.txt\t") + QString(60, u'L') + QStringLiteral(" key ") +
                            QString(60, u'R'));
}

TEST(QueryFile, SaveLoadEqualEscapedAndAcceptedByXmllint)
{
    QTemporaryDir dir;
    // The values are the ones XML can damage: markup characters, quotes, a line break inside a
    // note, empty fields, and a note of a single blank that must not be trimmed to nothing.
    const std::vector<QUERYFILEROW> rows = {
        {"1", "37", "a & b.trs", "left <ctx>", "cat", "right \"ctx\"", "note & more\nsecond line", "yes"},
        {"2", "9", "c.textgrid", "", "cat", "", " ", "no"},
    };
    const QString path = dir.filePath(QStringLiteral("cat  [corpus].xml"));
    // A fixed time is passed in so that the header text can be compared literally, including the
    // weekday and the two-digit hour.
    const QDateTime date(QDate(2026, 12, 13), QTime(9, 52, 29));
    ASSERT_TRUE(CQueryFile::Save(path, rows, date));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains(
        "Quavelux Query file - Version 1.0 \r\nDate:Sunday, December 13, 2026 Time: 09h 52m 29s"));
    EXPECT_TRUE(bytes.contains("a &amp; b.trs"));
    QUERYFILE loaded;
    ASSERT_TRUE(CQueryFile::Load(path, loaded));
    EXPECT_EQ(loaded.rows, rows);
    EXPECT_TRUE(loaded.folder.isEmpty());

    // The round trip is checked before this point, so those checks do not depend on xmllint. With
    // --noout the tool only parses the file, and exit code 0 means the XML is well formed.
    QV_REQUIRE_TOOL("xmllint");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(QueryFile, MissingNotesFoldersAndBadInput)
{
    // The bytes are Latin-1, as the declaration says, so \xe9 must be decoded through the declared
    // encoding. The first line has no Notes and the second has neither FileName nor Item, which
    // shows whether a missing field is filled from a neighbouring line.
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<QueryFile>\r\n"
        "<Folder>C:\\corpus\\</Folder>"
        "<Line><Rank>1</Rank><FileName>a.trs</FileName><Item>\xe9t\xe9</Item></Line>"
        "<Line><Rank>2</Rank><Notes>only mine</Notes></Line></QueryFile>";
    QUERYFILE file;
    ASSERT_TRUE(CQueryFile::Read(text, file));
    ASSERT_EQ(file.rows.size(), 2u);
    EXPECT_EQ(file.rows[0].notes, "") << "no note taken from a later block";
    EXPECT_EQ(file.rows[0].item, QString::fromUtf8("été"));
    EXPECT_EQ(file.rows[1].notes, "only mine");
    EXPECT_EQ(file.folder, "C:\\corpus\\");

    QString error;
    // The same file object is reused on purpose: one input is cut short, the other is well formed
    // with the wrong root element, and after both refusals the two rows read earlier must still be
    // there.
    EXPECT_FALSE(CQueryFile::Read("<QueryFile><Line>", file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CQueryFile::Read("<other/>", file));
    EXPECT_EQ(file.rows.size(), 2u) << "a refused file leaves the rows";

    QTemporaryDir dir;
    // The base is normalised first because the expected results are built from it by plain string
    // joining.
    const QString base = QDir::cleanPath(dir.path());
    QDir(base).mkpath(QStringLiteral("sub"));
    // An accepted folder, relative or absolute, lies under the base and comes back with a trailing
    // slash. A path that leads out of the base, or an empty one, gives the base itself.
    EXPECT_EQ(CQueryFile::SafeCorpusFolder(base, QStringLiteral("sub")), base + "/sub/");
    EXPECT_EQ(CQueryFile::SafeCorpusFolder(base, base + "/sub/"), base + "/sub/");
    EXPECT_EQ(CQueryFile::SafeCorpusFolder(base, QStringLiteral("../..")), base + u'/');
    EXPECT_EQ(CQueryFile::SafeCorpusFolder(base, QStringLiteral("/etc")), base + u'/');
    EXPECT_EQ(CQueryFile::SafeCorpusFolder(base, QString()), base + u'/');
    // Only a bare file name is returned; a name with a folder part, or "..", gives an empty
    // string, which callers have to treat as no file.
    EXPECT_EQ(CQueryFile::SafeFileName(QStringLiteral("a.trs")), "a.trs");
    EXPECT_EQ(CQueryFile::SafeFileName(QStringLiteral("../a.trs")), "");
    EXPECT_EQ(CQueryFile::SafeFileName(QStringLiteral("..")), "");
}

// The workbook of the occurrences: headers, row 2 empty, occurrence r in row 2 + r, the alternate
// fills over A..F, and the alignments of the name, context and item columns.
TEST(CorpusSearch, WorkbookExport)
{
    std::vector<CONCORDANCEROW> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back(
            {QString::number(i), "12", "one.txt", QStringLiteral("left %1").arg(i), "chat", "right"});
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
    // The result is the last row in use: three occurrences starting in row 3 end in row 5.
    EXPECT_EQ(CCorpusSearch::WriteWorkbook(sheet, rows), 5);
    const QStringList headers = {"No", "NB WORDS", "TEXT FILE", "LEFT CONTEXT", "ITEM", "RIGHT CONTEXT"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(sheet.Value(1, c + 1), headers[c]);
        EXPECT_EQ(sheet.Style(1, c + 1).align, qv::ExcelAlign::Center);
        EXPECT_TRUE(sheet.Value(2, c + 1).isEmpty());
    }
    EXPECT_EQ(sheet.Value(3, 4), "left 1");
    EXPECT_EQ(sheet.Value(5, 1), "3");
    EXPECT_TRUE(sheet.IsNumber(5, 2)) << "numeric text becomes a number";
    EXPECT_EQ(sheet.Value(6, 1), "") << "nothing after the last occurrence";
    // The fill is on rows 3 and 5 and not on row 4. Testing column 1 in one filled row and column
    // 6 in the other covers both ends of the range.
    EXPECT_EQ(sheet.Style(3, 1).fill, 0xE1DAD0u);
    EXPECT_EQ(sheet.Style(5, 6).fill, 0xE1DAD0u);
    EXPECT_FALSE(sheet.Style(4, 1).fill.has_value());
    // Name and left context are aligned right and the item is centred, so the left context ends
    // next to the item.
    EXPECT_EQ(sheet.Style(3, 3).align, qv::ExcelAlign::Right);
    EXPECT_EQ(sheet.Style(4, 4).align, qv::ExcelAlign::Right);
    EXPECT_EQ(sheet.Style(5, 5).align, qv::ExcelAlign::Center);

    // No occurrence: the headers and the empty row 2 alone.
    qv::CExcelDispatch empty;
    empty.AddWorkbook();
    // With no rows the result is 2, so the empty row counts as used even when nothing follows it.
    EXPECT_EQ(CCorpusSearch::WriteWorkbook(*empty.Worksheet(1), {}), 2);
    EXPECT_EQ(empty.Worksheet(1)->Value(1, 5), "ITEM");
    EXPECT_TRUE(empty.Worksheet(1)->Value(3, 1).isEmpty());
}

// The item column's width by the key's length and first character, on a 1600-pixel screen.
TEST(CorpusSearch, ItemColumnWidthTable)
{
    // The width does not grow steadily with the length: it falls from 180 to 140 between 15 and 16
    // characters, from 200 to 180 between 23 and 24, and from 240 to 220 between 31 and 32, so the
    // cases sit on both sides of each step. The first character matters as well: at 40 characters
    // "-" gives 280 and "z" gives 420, while at 3 characters a digit and a letter both give 60.
    const struct {
        int length;
        char16_t first;
        int width;
    } cases[] = {
        {0, u' ', 0},    {2, u'1', 80},   {2, u'a', 120},  {3, u'9', 60},        {3, u'c', 60},
        {4, u'c', 60},   {7, u'-', 80},   {8, u'-', 100},  {11, u'-', 140},      {12, u'-', 140},
        {15, u'-', 180}, {16, u'-', 140}, {23, u'-', 200}, {24, u'-', 180},      {31, u'-', 240},
        {32, u'-', 220}, {40, u'-', 280}, {40, u'z', 420}, {20, u'\u00e9', 240},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCorpusSearch::ItemColumnWidth(c.length, QChar(c.first), 1600), c.width)
            << c.length << " " << char(c.first);
}
