// TextGrid writer: the tiers written, the TextGrid shape made on a copy, point tiers, quoting, the
// encoding, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"
#include "textgrid_fixtures.h"

using namespace corpustest;

namespace {

// The times are stored as the strings given, so a test controls their exact spelling. The tag
// carries the mark of a point, and the duration is left unset.
void AddSegment(CLayerTable& table, const char* start, const char* end, const QString& text,
                const QString& tag = {})
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = text;
    item.tag = tag;
    table.Add(item);
}

// Titles count from 1 while the bank counts from 0: bank[1] is written as Layer 2. Every layer
// gets a title, also the empty ones, because an empty layer between filled ones is written as a
// tier too.
CTextGridWriter::LayerTitles Titles()
{
    CTextGridWriter::LayerTitles titles;
    for (int L = 0; L < kLayerCount; ++L)
        titles[static_cast<size_t>(L)] = QStringLiteral("Layer %1").arg(L + 1);
    return titles;
}

// Writes the bank and reads the text back with the program's reader.
CLayerBank RoundTrip(const CLayerBank& bank, const CTextGridWriter::LayerTitles& titles, TEXTGRIDREAD& r)
{
    // The checks here are the non-fatal kind, since gtest allows fatal ones only in functions that
    // return nothing. After a failed write the function goes on and returns what could be read.
    QString text;
    EXPECT_EQ(CTextGridWriter::WriteTextGrid(bank, titles, text), QString());
    CLayerBank back;
    EXPECT_EQ(CTextGridReader::ReadTextGrid(CTextGridWriter::EncodeTextGrid(text),
                                            QStringLiteral("/t.TextGrid"), back, {}, r),
              QString());
    return back;
}

TEST(TextGridWriter, TiersAreShapedOnACopy)
{
    // Layer 0 has a gap from 0.5 to 0.8 and layer 1 an overlap from 0.5 to 0.6, the two things an
    // interval tier cannot hold. The layers also end at different times, 1.0 and 1.2.
    CLayerBank bank;
    AddSegment(bank[0], "0.100", "0.500", QStringLiteral("a"));
    AddSegment(bank[0], "0.800", "1.000", QStringLiteral("b"));
    AddSegment(bank[1], "0.100", "0.600", QStringLiteral("a"));
    AddSegment(bank[1], "0.500", "0.900", QStringLiteral("b"));
    AddSegment(bank[1], "0.900", "1.200", QStringLiteral("c"));
    const CLayerBank before = bank;

    TEXTGRIDREAD r;
    const CLayerBank back = RoundTrip(bank, Titles(), r);
    EXPECT_EQ(bank, before) << "the document's layers are not changed";
    EXPECT_EQ(r.m_nTierCount, 2);
    // Gaps are filled with _ segments, also before the first label and up to the common end 1.2,
    // which comes from the other layer.
    EXPECT_EQ(Rows(back[0]), (QStringList{QStringLiteral("0.000-0.100 _"), QStringLiteral("0.100-0.500 a"),
                                          QStringLiteral("0.500-0.800 _"), QStringLiteral("0.800-1.000 b"),
                                          QStringLiteral("1.000-1.200 _")}));
    // The overlap is settled by cutting the earlier segment: a ends at 0.500, where b begins, and
    // b keeps its full length.
    EXPECT_EQ(Rows(back[1]), (QStringList{QStringLiteral("0.000-0.100 _"), QStringLiteral("0.100-0.500 a"),
                                          QStringLiteral("0.500-0.900 b"), QStringLiteral("0.900-1.200 c")}));
    EXPECT_EQ(r.m_aNames[1].m_strTitle, QStringLiteral("Layer 2"));
}

TEST(TextGridWriter, LayersAfterAnEmptyLayerAreWritten)
{
    // Layers 1, 3 and 4 stay empty. The text Marker makes layer 5 a point tier, with its point at
    // the segment's end, 1.5.
    CLayerBank bank;
    AddSegment(bank[0], "0.000", "1.000", QStringLiteral("first"));
    AddSegment(bank[2], "0.500", "2.000", QStringLiteral("after a gap"));
    AddSegment(bank[5], "1.000", "1.500", QStringLiteral("Marker"), QStringLiteral("p"));
    auto titles = Titles();
    titles[2] = QStringLiteral("third");

    TEXTGRIDREAD r;
    const CLayerBank back = RoundTrip(bank, titles, r);
    EXPECT_EQ(r.m_nTierCount, 6) << "every layer up to the last one in use is a tier";
    EXPECT_EQ(Rows(back[0]),
              (QStringList{QStringLiteral("0.000-1.000 first"), QStringLiteral("1.000-2.000 _")}));
    // The empty layer was written as an interval without text, and the reader makes no segment of
    // that, so the layer comes back empty while those after it keep their places.
    EXPECT_TRUE(back[1].IsEmpty());
    EXPECT_EQ(Rows(back[2]),
              (QStringList{QStringLiteral("0.000-0.500 _"), QStringLiteral("0.500-2.000 after a gap")}));
    EXPECT_EQ(r.m_aNames[2].m_strTitle, QStringLiteral("third"));
    EXPECT_TRUE(back[3].IsEmpty());
    EXPECT_TRUE(back[4].IsEmpty());
    ASSERT_EQ(back[5].GetSize(), 1);
    EXPECT_EQ(back[5][0].tag, QStringLiteral("p"));
    for (int L = 6; L < kLayerCount; ++L)
        EXPECT_TRUE(back[L].IsEmpty());

    // The empty layer is a tier Praat accepts: one empty interval over the whole file.
    QString text;
    // The round trip above cannot show the form of an empty tier, so the text itself is searched.
    ASSERT_EQ(CTextGridWriter::WriteTextGrid(bank, titles, text), QString());
    EXPECT_TRUE(
        text.contains(QStringLiteral("\tname = \"Layer 2\"\r\n\t\txmin = 0.000\r\n\t\txmax = 2.000\r\n"
                                     "\t\tintervals: size = 1\r\n\t\tintervals [1]:\r\n\t\t\txmin = "
                                     "0.000\r\n\t\t\txmax = 2.000\r\n\t\t\ttext = \"\"\r\n")));
}

TEST(TextGridWriter, TheFileAsWritten)
{
    CLayerBank bank;
    AddSegment(bank[0], "0.000", "0.500", QStringLiteral("say \"hi\""));
    AddSegment(bank[0], "0.500", "1.000", QStringLiteral("caf\u00E9"));
    AddSegment(bank[1], "0.000", "0.250", QStringLiteral("Marker"), QStringLiteral("ding"));
    AddSegment(bank[1], "0.250", "0.750", QStringLiteral("Marker"));
    auto titles = Titles();
    titles[0] = QStringLiteral("the \"tier\"");
    QString text;
    ASSERT_EQ(CTextGridWriter::WriteTextGrid(bank, titles, text), QString());
    // Compared in full, so spacing, line ends and number format are fixed as well. A point stands
    // at the end of its segment: 0.000-0.250 gives time 0.250. Points are written with the keys
    // time and text, while the fixtures use number and mark; the reader takes both. The tier name
    // ends in three quotes: the doubled inner one and the closing one.
    const QString expected = QStringLiteral(
        "File type = \"ooTextFile\"\r\nObject class = \"TextGrid\"\r\n\r\nxmin = 0\r\nxmax = 1.000\r\n"
        "tiers? <exists>\r\nsize = 2\r\nitem []: \r\n"
        "\titem [1]:\r\n\t\tclass = \"IntervalTier\"\r\n\t\tname = \"the \"\"tier\"\"\"\r\n"
        "\t\txmin = 0.000\r\n\t\txmax = 1.000\r\n\t\tintervals: size = 2\r\n"
        "\t\tintervals [1]:\r\n\t\t\txmin = 0.000\r\n\t\t\txmax = 0.500\r\n\t\t\ttext = \"say "
        "\"\"hi\"\"\"\r\n"
        "\t\tintervals [2]:\r\n\t\t\txmin = 0.500\r\n\t\t\txmax = 1.000\r\n\t\t\ttext = \"caf\u00E9\"\r\n"
        "\titem [2]:\r\n\t\tclass = \"TextTier\"\r\n\t\tname = \"Layer 2\"\r\n"
        "\t\txmin = 0\r\n\t\txmax = 1.000\r\n\t\tpoints: size = 2\r\n"
        "\t\tpoints [1]:\r\n\t\t\ttime = 0.250\r\n\t\t\ttext = \"ding\"\r\n"
        "\t\tpoints [2]:\r\n\t\t\ttime = 0.750\r\n\t\t\ttext = \"\"\r\n");
    EXPECT_EQ(text, expected);

    // Read back: the quotes, the point layer with its marks.
    TEXTGRIDREAD r;
    const CLayerBank back = RoundTrip(bank, titles, r);
    EXPECT_EQ(r.m_aNames[0].m_strTitle, QStringLiteral("the \"tier\""));
    EXPECT_EQ(back[0][0].text, QStringLiteral("say \"hi\""));
    // Only end times are written for points. The starts come back because each segment began where
    // the one before it ended.
    EXPECT_EQ(Rows(back[1]),
              (QStringList{QStringLiteral("0.000-0.250 Marker"), QStringLiteral("0.250-0.750 Marker")}));
    EXPECT_EQ(back[1][0].tag, QStringLiteral("ding"));
}

TEST(TextGridWriter, EncodingKeepsEveryCharacter)
{
    // UTF-16 is expected as soon as one character does not fit Latin-1, and also for a label that
    // fits but whose bytes, 0xC3 0xA9, the reader would take for the UTF-8 form of a single
    // letter.
    struct Case {
        const char16_t* label;
        bool utf16;
    } cases[] = {
        {u"plain", false},
        {u"caf\u00E9 na\u00EFve", false},
        {u"\u0153uvre", true}, // in Windows-1252 but not Latin-1: Praat would misread it
        {u"\u0283\u0259 \u4E2D\u6587", true},
        {u"\u00C3\u00A9", true}, // 8-bit bytes that would read back as UTF-8
        {u"\U0001F600", true},
    };
    for (const Case& c : cases) {
        const QString label = QString::fromUtf16(c.label);
        SCOPED_TRACE(label.toStdString());
        CLayerBank bank;
        AddSegment(bank[0], "0.000", "1.000", label);
        QString text;
        ASSERT_EQ(CTextGridWriter::WriteTextGrid(bank, Titles(), text), QString());
        const QByteArray bytes = CTextGridWriter::EncodeTextGrid(text);
        // The big-endian mark at the start is the sign of UTF-16; the 8-bit files must start
        // without it.
        EXPECT_EQ(bytes.startsWith("\xFE\xFF"), c.utf16);
        TEXTGRIDREAD r;
        // The label has to survive both the choice of encoding and the reader's guess at it, so
        // this check goes through the reader.
        EXPECT_EQ(RoundTrip(bank, Titles(), r)[0][0].text, label);
    }
}

TEST(TextGridWriter, FilesAndFailures)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("keep.TextGrid"));
    {
        // The inner block closes the file, so its contents are on disk before the export is tried.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // Layer 1 has a segment, so the refusal depends on the first layer and not on the whole bank
    // being empty.
    CLayerBank empty;
    AddSegment(empty[1], "0.000", "1.000", QStringLiteral("layer 0 is empty"));
    EXPECT_EQ(CTextGridWriter::ExportTextGrid(target, empty, Titles()),
              CTextGridWriter::EmptyFirstLayerMessage());
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A refused export must not have opened the target for writing, since that alone would have
    // emptied it.
    EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.TextGrid"));
    EXPECT_FALSE(CTextGridWriter::ExportTextGrid(fresh, empty, Titles()).isEmpty());
    EXPECT_FALSE(QFile::exists(fresh)) << "no empty file left behind";

    CLayerBank bank;
    AddSegment(bank[0], "0.000", "1.000", QStringLiteral("x"));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.TextGrid"));
    EXPECT_EQ(CTextGridWriter::ExportTextGrid(missing, bank, Titles()),
              QStringLiteral("The file ") + missing + QStringLiteral(" could not be created."));
    // The same target that survived the refusal is now replaced, and reading it back shows that
    // none of the old contents remain.
    EXPECT_EQ(CTextGridWriter::ExportTextGrid(target, bank, Titles()), QString());
    TEXTGRIDREAD r;
    CLayerBank back;
    EXPECT_EQ(CTextGridReader::LoadTextGridFile(target, back, {}, r), QString());
    EXPECT_EQ(Rows(back[0]), QStringList{QStringLiteral("0.000-1.000 x")});
    // The listing covers the whole folder, so a temporary file left over from any of the exports
    // would show up here as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.TextGrid")});

    // Every layer filled: all 96 become tiers.
    CLayerBank full;
    // The upper limit: the tier count in the text has to equal the number of layers, with none cut
    // off at the end.
    for (int L = 0; L < kLayerCount; ++L)
        AddSegment(full[L], "0.000", "1.000", QStringLiteral("s"));
    QString text;
    ASSERT_EQ(CTextGridWriter::WriteTextGrid(full, Titles(), text), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("size = 96\r\n")));
}

TEST(TextGridWriter, SavePath)
{
    // A .TextGrid.txt name loses both endings and does not become .TextGrid.TextGrid. The folder
    // u.v holds a dot to show that only the file name is searched for an ending; otherwise
    // /home/u.v/talk would be cut at the folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/talk.TextGrid.txt", "/home/u/talk.TextGrid"},
        {"/home/u/talk", "/home/u/talk.TextGrid"},
        {"/home/u.v/talk.wav", "/home/u.v/talk.TextGrid"},
        {"/home/u.v/talk", "/home/u.v/talk.TextGrid"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CTextGridWriter::TextGridSavePath(QString::fromLatin1(in)), QString::fromLatin1(out));
}

} // namespace

// Segments Praat would not keep whole (two starting together, two points at one time, a segment of no
// length) are written so that none is lost: the extra ones on tiers of their own after the layers'
// tiers, named after their layer. The grid spans the whole sound when its length is given.
TEST(TextGridWriter, EverySegmentKeepsItsOwnIntervalAndTheGridSpansTheSound)
{
    // Three segments start at 0.1, one has no length, and the two points of layer 1 differ in
    // start but share the end 0.4, which is the time written for a point.
    CLayerBank bank;
    AddSegment(bank[0], "0.100", "0.500", QStringLiteral("a"));
    AddSegment(bank[0], "0.100", "0.300", QStringLiteral("b"));
    AddSegment(bank[0], "0.100", "0.200", QStringLiteral("c"));
    AddSegment(bank[0], "0.600", "0.600", QStringLiteral("d"));
    AddSegment(bank[1], "0.000", "0.400", QStringLiteral("Marker"), QStringLiteral("x"));
    AddSegment(bank[1], "0.100", "0.400", QStringLiteral("Marker"), QStringLiteral("y"));
    auto titles = Titles();
    titles[0] = QStringLiteral("speech");

    QString text;
    // The length is in milliseconds: 3000 gives an end of 3.000, well past the latest segment at
    // 0.6.
    ASSERT_EQ(CTextGridWriter::WriteTextGrid(bank, titles, text, 3000), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nxmax = 3.000\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("xmin = 0.100\r\n\t\t\txmax = 0.100"))) << "no interval of no length";
    CLayerBank back;
    TEXTGRIDREAD r;
    ASSERT_EQ(CTextGridReader::ReadTextGrid(CTextGridWriter::EncodeTextGrid(text), QStringLiteral("/t.TextGrid"),
                                            back, {}, r),
              QString());
    // Two tiers for the layers, two more for b and c, and one for the second point: 2 + 2 + 1.
    ASSERT_EQ(r.m_nTierCount, 5);
    // The first of the three keeps its place in the layer's tier. The segment without length gets
    // one by running on to the next boundary, here the end of the grid, so d comes back as
    // 0.600-3.000.
    EXPECT_EQ(Rows(back[0]), (QStringList{QStringLiteral("0.000-0.100 _"), QStringLiteral("0.100-0.500 a"),
                                          QStringLiteral("0.500-0.600 _"), QStringLiteral("0.600-3.000 d")}));
    EXPECT_EQ(r.m_aNames[2].m_strTitle, QStringLiteral("speech (2)"));
    // An extra tier is shaped like any other, with _ before and after its segment up to the end of
    // the sound.
    EXPECT_EQ(Rows(back[2]), (QStringList{QStringLiteral("0.000-0.100 _"), QStringLiteral("0.100-0.300 b"),
                                          QStringLiteral("0.300-3.000 _")}));
    EXPECT_EQ(r.m_aNames[3].m_strTitle, QStringLiteral("speech (3)"));
    EXPECT_EQ(Rows(back[3]), (QStringList{QStringLiteral("0.000-0.100 _"), QStringLiteral("0.100-0.200 c"),
                                          QStringLiteral("0.200-3.000 _")}));
    // Extra tiers follow the order of the layers, and the number in brackets starts at 2 for each
    // layer anew.
    EXPECT_EQ(r.m_aNames[4].m_strTitle, QStringLiteral("Layer 2 (2)"));
    ASSERT_EQ(back[1].GetSize(), 1);
    ASSERT_EQ(back[4].GetSize(), 1);
    EXPECT_EQ(back[1][0].tag, QStringLiteral("x"));
    EXPECT_EQ(back[4][0].tag, QStringLiteral("y"));

    // Without the sound's length the grid ends with its latest segment, whatever the table order.
    CLayerBank unsorted;
    // The later segment is added first, so taking the end of the last row would give 0.5 and cut
    // off the other one.
    AddSegment(unsorted[0], "1.000", "2.500", QStringLiteral("late"));
    AddSegment(unsorted[0], "0.000", "0.500", QStringLiteral("early"));
    ASSERT_EQ(CTextGridWriter::WriteTextGrid(unsorted, Titles(), text), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nxmax = 2.500\r\n")));
}
