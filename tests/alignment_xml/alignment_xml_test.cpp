// The alignment text: what the writer writes (body, whole file, range, merged text), what the reader
// reads back (also older unescaped files), and broken texts that leave the layers as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/peer_tools.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"

namespace {

// Takes the times as plain seconds text such as "1.200", the form the reader puts back into its
// tables; the " s" after them belongs to the written attributes. Duration is not set here.
void Add(CLayerTable& table, const char* start, const char* end, const QString& text,
         const QString& channel = QStringLiteral("M"), const QString& tag = {})
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = text;
    item.channel = channel;
    item.tag = tag;
    table.Add(item);
}

// Titles must differ from layer to layer, because a UNIT names its layer by title. Tests change
// single fields of this set and also use it as what a reader starts from.
AlignmentLayers DefaultLayers()
{
    AlignmentLayers layers;
    for (int L = 0; L < kLayerCount; ++L) {
        ALIGNMENTLAYER& l = layers[size_t(L)];
        l.title = QStringLiteral("Layer %1").arg(L + 1);
        l.id = QStringLiteral("Layer%1").arg(L + 1);
        // The field width of 2 pads one-digit numbers with a blank, so the first short name is "L
        // 1", as the expected body in BodyAsWritten spells it, and the tenth is "L10".
        l.shortName = QStringLiteral("L%1").arg(L + 1, 2);
    }
    return layers;
}

// At 10000 samples a second one millisecond is exactly 10 samples, so no time in these tests is
// rounded by the rate. The range of 1,000,000 samples is 100 s, beyond the last segment used with
// it.
ALIGNMENTWRITE Options(bool full)
{
    ALIGNMENTWRITE o;
    o.fullFile = full;
    o.sampleRate = 10000;
    o.rangeStart = 0;
    o.rangeEnd = 100 * 10000;
    // A fixed clock makes the TimeStamp text predictable, so whole texts can be compared
    // literally.
    o.now = QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9));
    return o;
}

// "start-end text [channel/tag]" of every segment of a table.
QStringList Rows(const CLayerTable& table)
{
    QStringList rows;
    for (const TABLEITEM& s : table)
        rows << QStringLiteral("%1-%2 %3 [%4/%5]").arg(s.start, s.end, s.text, s.channel, s.tag);
    return rows;
}

// The order counts: the first test gives the label at index 3 a tag of its own, and the xmllint
// test expects index 2 as the first segment of the third layer. New labels belong at the end.
const QString kHostile[] = {
    QStringLiteral("say \"hi\""),
    QStringLiteral("a < b & c > d"),
    QStringLiteral("</UNIT><UNIT speaker=\"x\">"),
    QStringLiteral("&amp; &lt; &#x41; written as such"),
    QString::fromUtf8("\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 \xCA\x83\xC9\x99 caf\xC3\xA9"),
    QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
    QStringLiteral("100% sure, 1 of 11"),
    QStringLiteral("'apostrophe' and tab\tinside"),
};

} // namespace

// Writes a bank and reads it back in three forms: the bare body, and the whole file with and
// without Unicode references. The whole file also goes through its bytes and back.
TEST(AlignmentXml, HostileLabelsAndNamesReadBackAsWritten)
{
    CLayerBank bank;
    int i = 0;
    for (const QString& label : kHostile) {
        const QByteArray s = QString::number(i).toLatin1() + ".000",
                         e = QString::number(i + 1).toLatin1() + ".000";
        // Even labels go to layer 1 and odd ones to layer 3, so layer 2 stays empty between two
        // used layers. The checks below need that gap.
        Add(bank[i % 2 == 0 ? 0 : 2], s.constData(), e.constData(), label, QStringLiteral("M"),
            i == 3 ? QStringLiteral("N&V") : QString());
        ++i;
    }
    AlignmentLayers layers = DefaultLayers();
    layers[0].title = QStringLiteral("Speaker \"A\" <1> & co");
    layers[0].tagSet = {QStringLiteral("N"), QStringLiteral("<V>")};
    layers[0].color = 0x00336699;
    // The literal is split because a hex escape takes every hex digit that follows: "\xA9a" in one
    // piece would be read as one number, not as a byte and the letter a.
    layers[2].title = QString::fromUtf8("L\xC3\xA9"
                                        "a \xE4\xB8\xAD\xF0\x9F\x98\x80");
    layers[2].shortName = QStringLiteral("*T");

    struct Case {
        const char* name;
        bool full;
        bool unicodeCodes;
    } cases[] = {{"body", false, true}, {"file, Unicode code", true, true}, {"file, plain", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALIGNMENTWRITE o = Options(c.full);
        o.unicodeCodes = c.unicodeCodes;
        const ALIGNMENTTEXTS written = CAlignmentXml::WriteAlignment(bank, layers, o);
        QString text = written.fileText;
        if (c.full) {
            const QByteArray bytes = CAlignmentXml::FileBytes(text);
            // The file is single-byte text; a zero byte would mean that UTF-16 units had got into
            // it.
            for (char b : bytes)
                ASSERT_NE(b, '\0');
            text = CAlignmentXml::DecodeFileBytes(bytes);
            // One of the labels itself holds "</UNIT>". The count equals the number of labels only
            // if that one was escaped.
            EXPECT_EQ(text.count(QStringLiteral("</UNIT>")), int(std::size(kHostile)));
        } else {
            // The label that holds "&#x41;" as plain text passes this only because its ampersand
            // is escaped, which gives "&amp;#x41;".
            EXPECT_FALSE(text.contains(QStringLiteral("&#x"))) << "the body carries no numeric references";
        }
        ALIGNMENTREAD read;
        read.layers = DefaultLayers();
        // The returned text is the error message; an empty one means that reading succeeded.
        ASSERT_EQ(CAlignmentXml::ReadAlignment(text, {}, read), QString());
        // Layer elements run from 1 to the highest layer with segments. Here that is layer 3, so
        // the empty layer 2 is declared and counted too.
        EXPECT_EQ(read.layerElements, 3);
        EXPECT_EQ(read.layersInUse, 3);
        EXPECT_TRUE(read.multiLayer);
        for (int L : {0, 2}) {
            EXPECT_EQ(read.layers[size_t(L)].title, layers[size_t(L)].title);
            EXPECT_EQ(read.layers[size_t(L)].shortName, layers[size_t(L)].shortName);
            EXPECT_EQ(read.layers[size_t(L)].tagSet, layers[size_t(L)].tagSet);
            EXPECT_EQ(read.layers[size_t(L)].color, layers[size_t(L)].color);
            // ASSERT rather than EXPECT, since the loop below indexes both tables up to this size.
            ASSERT_EQ(read.tables[L].GetSize(), bank[L].GetSize());
            for (int k = 0; k < bank[L].GetSize(); ++k) {
                EXPECT_EQ(read.tables[L][k].text, bank[L][k].text);
                EXPECT_EQ(read.tables[L][k].start, bank[L][k].start);
                EXPECT_EQ(read.tables[L][k].end, bank[L][k].end);
                EXPECT_EQ(read.tables[L][k].tag, bank[L][k].tag);
                EXPECT_EQ(read.tables[L][k].channel, bank[L][k].channel);
            }
        }
        EXPECT_TRUE(read.tables[1].IsEmpty());
    }
}

// Compares the whole body literally, so a change of blanks, line breaks or attribute order in the
// writer shows up here.
TEST(AlignmentXml, BodyAsWritten)
{
    CLayerBank bank;
    // One leading blank of a label is dropped in writing: two blanks here, one in the expected
    // UNIT text.
    Add(bank[0], "1.200", "2.500", QStringLiteral("  two blanks"));
    // This segment is earlier than the one in layer 1 but is written after it: units go out layer
    // by layer, not by time. Using layer 4 also brings out the elements of the empty layers 2 and
    // 3.
    Add(bank[3], "0.005", "0.100", QStringLiteral("a<b"), QStringLiteral("1"), QStringLiteral("N"));
    AlignmentLayers layers = DefaultLayers();
    // Each tag is written with a semicolon after it, the last one too, which gives "N;V;".
    layers[3].tagSet = {QStringLiteral("N"), QStringLiteral("V")};
    // A tag name of a single blank is written as an empty attribute.
    layers[3].tagName = QStringLiteral(" ");
    // Red is the low byte: 0x00FF8000 has red 0x00, green 0x80 and blue 0xFF, written as
    // RGB(0,128,255).
    layers[0].color = 0x00FF8000;
    const ALIGNMENTTEXTS w = CAlignmentXml::WriteAlignment(bank, layers, Options(false));
    const QString expected =
        QStringLiteral("<TimeStamp Value=\"Monday, March 02, 2026 time 14h 05m 09s\"/>\r\n\r\n"
                       "<Quavelon Program=\"Corpus\"  Version=\"Version U2.00\"/>\r\n\r\n"
                       "\r\n"
                       "<Layer1 Name=\"Layer 1\" ID=\"Layer1\" Short=\"L 1\" TagName=\"\" TagSet=\"\" "
                       "Color=\"RGB(0,128,255)\"/>\r\n"
                       "<Layer2 Name=\"Layer 2\" ID=\"Layer2\" Short=\"L 2\" TagName=\"\" TagSet=\"\" "
                       "Color=\"RGB(255,255,255)\"/>\r\n"
                       "<Layer3 Name=\"Layer 3\" ID=\"Layer3\" Short=\"L 3\" TagName=\"\" TagSet=\"\" "
                       "Color=\"RGB(255,255,255)\"/>\r\n"
                       "<Layer4 Name=\"Layer 4\" ID=\"Layer4\" Short=\"L 4\" TagName=\"\" TagSet=\"N;V;\" "
                       "Color=\"RGB(255,255,255)\"/>\r\n"
                       "\r\n"
                       "<UNIT speaker=\"Layer 1\" startTime=\"1.200 s\" endTime=\"2.500 s\" Channel=\"M\" "
                       "Tag=\"\" Rank=\"1\"> two "
                       "blanks</UNIT>\r\n"
                       "<UNIT speaker=\"Layer 4\" startTime=\"0.005 s\" endTime=\"0.100 s\" Channel=\"1\" "
                       "Tag=\"N\" Rank=\"1\">a&lt;b"
                       "</UNIT>\r\n");
    EXPECT_EQ(w.fileText, expected);
    // Only the whole file refers to a DTD, so the body comes without one.
    EXPECT_TRUE(w.dtdText.isEmpty());

    // No segment: no Layer and no UNIT element, and the whole file closes its root.
    ALIGNMENTTEXTS none = CAlignmentXml::WriteAlignment(CLayerBank(), layers, Options(true));
    EXPECT_TRUE(none.fileText.endsWith(QStringLiteral("\r\n\r\n\r\n</Alignment>\r\n")));
    EXPECT_FALSE(none.fileText.contains(QStringLiteral("<Layer")));
    EXPECT_TRUE(none.mergedText.isEmpty());
}

TEST(AlignmentXml, WholeFileWithDtdAndFileNames)
{
    CLayerBank bank;
    Add(bank[0], "0.000", "1.000", QStringLiteral("x"));
    AlignmentLayers layers = DefaultLayers();
    layers[0].title = QString::fromUtf8("L\xC3\xA9"
                                        "a");
    // unicodeCodes is left at its default here; the references expected below rely on that default
    // being on.
    ALIGNMENTWRITE o = Options(true);
    o.soundFileName = QStringLiteral("talk.wav");
    o.textFileName = QStringLiteral("talk.rtf");
    const ALIGNMENTTEXTS w = CAlignmentXml::WriteAlignment(bank, layers, o);
    EXPECT_TRUE(w.fileText.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<!DOCTYPE Alignment SYSTEM "
        "\"alignment.dtd\">\r\n\r\n<Alignment>\r\n\r\n<TimeStamp Value=\"Monday, March 02, 2026")));
    EXPECT_TRUE(w.fileText.endsWith(QStringLiteral("</UNIT>\r\n\r\n</Alignment>\r\n")));
    // With the Unicode-code setting the names are references, colour, times, channel and rank plain.
    EXPECT_TRUE(w.fileText.contains(QStringLiteral("<Layer1 Name=\"&#x4c;&#xe9;&#x61;\"")));
    EXPECT_TRUE(
        w.fileText.contains(QStringLiteral("speaker=\"&#x4c;&#xe9;&#x61;\" startTime=\"0.000 s\" "
                                           "endTime=\"1.000 s\" Channel=\"M\" Tag=\"\" Rank=\"1\">&#x78;<")));
    EXPECT_TRUE(w.fileText.contains(QStringLiteral("Color=\"RGB(255,255,255)\"")));
    EXPECT_TRUE(
        w.fileText.contains(QStringLiteral("<Trans version=\"1\" creationDate=\"Monday, March 02, 2026 time "
                                           "14h 05m 09s\" audioFilename=\"talk.wav\" videoFilename=\"\" "
                                           "textFilename=\"talk.rtf\"/>")));
    // Must be the name that the DOCTYPE line gives, or an XML parser would not find the DTD beside
    // the file.
    EXPECT_EQ(w.dtdName, QStringLiteral("alignment.dtd"));
    EXPECT_TRUE(
        w.dtdText.startsWith(QStringLiteral("\r\n<!-- DTD : Quavelon Corpus -->\r\n<!-- Version : 1 -->")));
    // The DTD declares the attributes of all 96 possible layers, although this file uses one.
    EXPECT_EQ(w.dtdText.count(QStringLiteral("<!ATTLIST Layer")), 96);
    // Written twice: the same text.
    EXPECT_EQ(CAlignmentXml::WriteAlignment(bank, layers, o).fileText, w.fileText);

    // The reader finds the file names the loaders need.
    ALIGNMENTREAD read;
    // The reader gets the text with the names still as references, so this also checks that file
    // names are found beside encoded values.
    ASSERT_EQ(CAlignmentXml::ReadAlignment(w.fileText, {}, read), QString());
    EXPECT_TRUE(read.hasAudioName);
    EXPECT_EQ(read.audioFileName, QStringLiteral("talk.wav"));
    EXPECT_EQ(read.textFileName, QStringLiteral("talk.rtf"));
}

TEST(AlignmentXml, XmlFilePassesXmllint)
{
    QV_REQUIRE_TOOL("xmllint");
    CLayerBank bank;
    int i = 0;
    for (const QString& label : kHostile) {
        const QByteArray s = QString::number(i).toLatin1() + ".000",
                         e = QString::number(i + 1).toLatin1() + ".000";
        // Spreads the eight labels over three layers: 0, 3 and 6 go to the first, 1, 4 and 7 to
        // the second, 2 and 5 to the third. That is why tables[2][0] must read back as
        // kHostile[2].
        Add(bank[i % 3], s.constData(), e.constData(), label);
        ++i;
    }
    // Control characters (XML carries tab and line breaks only as references, the others not at all),
    // a lone surrogate, and values holding attribute names.
    Add(bank[0], "20.000", "21.000",
        QString::fromUtf16(u"c\u0001\u0007\u001F\t\r\n\uFFFE") + QChar(0xD800) + QStringLiteral(" speaker=\"x\""));
    AlignmentLayers layers = DefaultLayers();
    layers[1].title = QStringLiteral("\"quoted\" & <angled>");
    // This title is also the speaker value of each unit in the layer. The units find their layer
    // again only if the control character is treated alike in both places.
    layers[0].title = QString::fromUtf16(u"a speaker=\"b\" ID=\"c\" \u0002\t");
    QTemporaryDir dir;
    for (bool codes : {true, false}) {
        ALIGNMENTWRITE o = Options(true);
        o.unicodeCodes = codes;
        const QString path = dir.filePath(QStringLiteral("a.xml"));
        // Saves the XML text and its DTD into the same folder. The second pass writes over the
        // first one's file.
        ASSERT_EQ(CAlignmentXml::SaveAlignmentFile(path, CAlignmentXml::WriteAlignment(bank, layers, o)),
                  QString());
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("alignment.dtd"))));
        QProcess lint;
        // Without --valid, xmllint checks that the file is well formed, not that it follows the
        // DTD; --noout keeps it from printing the document.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        // Also false if the program could not be started, so the exit code below is always that of
        // a finished run.
        ASSERT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        QString text;
        ASSERT_EQ(CAlignmentXml::LoadAlignmentFileText(path, text), QString());
        ALIGNMENTREAD read;
        ASSERT_EQ(CAlignmentXml::ReadAlignment(text, {}, read), QString());
        EXPECT_EQ(read.layers[1].title, layers[1].title);
        // U+0002 is gone, while the tab, carried as a reference, comes back.
        EXPECT_EQ(read.layers[0].title, QStringLiteral("a speaker=\"b\" ID=\"c\" \t"));
        EXPECT_EQ(read.tables[2][0].text, kHostile[2]);
        EXPECT_EQ(read.tables[0].GetSize(), bank[0].GetSize());
        // Of the label's special characters, U+0001, U+0007, U+001F and U+FFFE are dropped, tab,
        // CR and LF stay, and the lone surrogate comes back as U+FFFD.
        EXPECT_EQ(read.tables[0][read.tables[0].GetSize() - 1].text,
                  QString::fromUtf16(u"c\t\r\n\uFFFD speaker=\"x\""));
    }
}

// Values that hold attribute names ("speaker=", "ID=", "endTime=" ...) or control characters: every
// layer and unit reads back (the attributes are read as XML reads them), tab and line breaks as they
// were; the characters XML cannot carry at all are left out of the XML file (XmlFilePassesXmllint).
TEST(AlignmentXml, AttributeNamesAndControlCharactersInValues)
{
    // A reader that merely searched for "speaker=" or "ID=" would stop inside these values. The
    // last one begins with a blank, which must survive: only labels lose a leading blank,
    // attribute values don't.
    const QString names[] = {
        QStringLiteral("a speaker=\"b\" ID=\"c\""),
        QStringLiteral("Short=x Tag=y endTime=\"9 s\""),
        QStringLiteral(" speaker= audioFilename=\"evil.wav\" "),
    };
    const QString labels[] = {
        QStringLiteral("speaker=\"x\" startTime=\"7 s\" endTime=\"8 s\" Tag=\"z\""),
        QStringLiteral("tab\tline\ncr\r\nend"),
        QString::fromUtf16(u"bell\u0007 \u0001x\u001F"),
        QStringLiteral(" ID=1 Short=2"),
    };
    CLayerBank bank;
    AlignmentLayers layers = DefaultLayers();
    for (int L = 0; L < 3; ++L) {
        layers[size_t(L)].title = names[L];
        // The identifiers are the titles moved on by one, so a reader that mixed up Name and ID
        // would return a wrong value for each layer.
        layers[size_t(L)].id = names[(L + 1) % 3];
        layers[size_t(L)].shortName = QStringLiteral("ID=");
        layers[size_t(L)].tagName = QStringLiteral("TagName=\"q\"");
        // The entries may hold an equals sign but no semicolon, since that separates the tags.
        layers[size_t(L)].tagSet = {QStringLiteral("Tag="), QStringLiteral("speaker=")};
        int k = 0;
        for (const QString& label : labels) {
            const QByteArray s = QString::number(k).toLatin1() + ".000", e = QString::number(k + 1).toLatin1() + ".000";
            Add(bank[L], s.constData(), e.constData(), label, QStringLiteral("M"), QStringLiteral("Tag=\"t\""));
            ++k;
        }
    }
    // What a label reads back as: the XML file leaves out what XML cannot carry.
    const auto inFile = [](QString label) {
        // For example, the label with the bell comes back from the file as "bell x".
        label.remove(QChar(0x07)).remove(QChar(0x01)).remove(QChar(0x1F));
        // The one leading blank that the writer drops: " ID=1 Short=2" becomes "ID=1 Short=2".
        return label.startsWith(u' ') ? label.mid(1) : label;
    };
    // The data file (an RTF document) keeps a line break as a line feed.
    const auto inBody = [](QString label) {
        // CR LF becomes a single LF, so "cr\r\nend" reads back as "cr\nend". The control
        // characters stay, unlike in the XML file.
        label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return label.startsWith(u' ') ? label.mid(1) : label;
    };

    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool full;
        bool unicodeCodes;
    } cases[] = {{"body in a data file", false, true}, {"file, Unicode code", true, true}, {"file, plain", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALIGNMENTWRITE o = Options(c.full);
        o.unicodeCodes = c.unicodeCodes;
        o.soundFileName = QStringLiteral("talk.wav");
        const ALIGNMENTTEXTS written = CAlignmentXml::WriteAlignment(bank, layers, o);
        QString text = written.fileText;
        if (c.full) {
            const QString path = dir.filePath(QStringLiteral("a.xml"));
            ASSERT_EQ(CAlignmentXml::SaveAlignmentFile(path, written), QString());
            ASSERT_EQ(CAlignmentXml::LoadAlignmentFileText(path, text), QString());
        } else {
            // The body as a data file carries it, and as opening the data file finds it again.
            const QString path = dir.filePath(QStringLiteral("a.qv2"));
            DATAFILECONTENT content;
            content.audioFilename = QStringLiteral("a.wav");
            QString error;
            ASSERT_TRUE(qv::datafile::WriteDataFile(path, content, 22050, 22050, QDateTime(), text, error));
            // The content is filled from the file again, so the body taken from it below has
            // really been through the RTF text.
            ASSERT_EQ(qv::datafile::ReadDataFile(path, content, error), qv::datafile::DataFileRead::Read);
            text = content.alignmentBody;
        }
        ALIGNMENTREAD read;
        read.layers = DefaultLayers();
        ASSERT_EQ(CAlignmentXml::ReadAlignment(text, {}, read), QString());
        EXPECT_EQ(read.layerElements, 3);
        // The third title holds audioFilename="evil.wav". The name must come from the file's own
        // attribute, not from inside that value.
        if (c.full)
            EXPECT_EQ(read.audioFileName, QStringLiteral("talk.wav"));
        for (int L = 0; L < 3; ++L) {
            SCOPED_TRACE(L);
            EXPECT_EQ(read.layers[size_t(L)].title, layers[size_t(L)].title);
            EXPECT_EQ(read.layers[size_t(L)].id, layers[size_t(L)].id);
            EXPECT_EQ(read.layers[size_t(L)].shortName, layers[size_t(L)].shortName);
            EXPECT_EQ(read.layers[size_t(L)].tagName, layers[size_t(L)].tagName);
            EXPECT_EQ(read.layers[size_t(L)].tagSet, layers[size_t(L)].tagSet);
            ASSERT_EQ(read.tables[L].GetSize(), bank[L].GetSize());
            for (int k = 0; k < bank[L].GetSize(); ++k) {
                // Only the label text depends on the way it was carried; times and tags must be
                // the same for both.
                EXPECT_EQ(read.tables[L][k].text, c.full ? inFile(bank[L][k].text) : inBody(bank[L][k].text));
                EXPECT_EQ(read.tables[L][k].start, bank[L][k].start);
                EXPECT_EQ(read.tables[L][k].end, bank[L][k].end);
                EXPECT_EQ(read.tables[L][k].tag, bank[L][k].tag);
            }
        }
    }
}

// The range of samples 10000 to 30000 is 1.0 s to 3.0 s. Units that cross either end are left out
// whole, not cut; those inside are moved so that the range starts at 0.
TEST(AlignmentXml, SaveRangeCropsAndShiftsUnits)
{
    CLayerBank bank;
    Add(bank[0], "0.500", "1.500", QStringLiteral("before the range"));
    Add(bank[0], "1.200", "2.500", QStringLiteral("inside"));
    Add(bank[0], "2.000", "4.000", QStringLiteral("past the end"));
    Add(bank[1], "1.000", "3.000", QStringLiteral("exactly the range"));
    ALIGNMENTWRITE o = Options(false);
    o.rangeStart = 10000;
    o.rangeEnd = 30000;
    const ALIGNMENTTEXTS w = CAlignmentXml::WriteAlignment(bank, DefaultLayers(), o);
    ASSERT_EQ(w.merged.size(), 2u);
    EXPECT_EQ(w.merged[0].text, QStringLiteral("inside"));
    // 1.200 s less the range start of 1.000 s. The stored time stays available unshifted in
    // startAsStored.
    EXPECT_EQ(w.merged[0].start, QStringLiteral("0.200 s"));
    EXPECT_EQ(w.merged[0].end, QStringLiteral("1.500 s"));
    EXPECT_EQ(w.merged[0].rank, QStringLiteral("2")) << "ranks count the whole table";
    EXPECT_EQ(w.merged[0].startAsStored, QStringLiteral("1.200"));
    EXPECT_DOUBLE_EQ(w.merged[0].startSeconds, 0.2);
    // A unit that starts and ends exactly on the limits belongs to the range.
    EXPECT_EQ(w.merged[1].start, QStringLiteral("0.000 s"));
    EXPECT_EQ(w.merged[1].end, QStringLiteral("2.000 s"));
    EXPECT_EQ(w.fileText.count(QStringLiteral("<UNIT")), 2);
    EXPECT_EQ(w.fileText.count(QStringLiteral("<Layer")), 2);

    // A range starting 5 ms into the sound at 44.1 kHz, truncated, never rounded; a rate of 0 writes
    // no unit but the Layer elements.
    CLayerBank one;
    // At 44.1 kHz 1.005 s is 44320.5 samples. Going through whole samples would give 44320 / 44100
    // = 1.00499 s, cut to 1.004, so the first check fails if the time is forced onto a sample.
    Add(one[0], "1.005", "1.010", QStringLiteral("x"));
    o.sampleRate = 44100;
    o.rangeStart = 0;
    o.rangeEnd = 44100 * 2;
    EXPECT_EQ(CAlignmentXml::WriteAlignment(one, DefaultLayers(), o).merged.at(0).start,
              QStringLiteral("1.005 s"));
    // One sample is about 0.023 ms. 1005 ms less that is 1004.977 ms, which is cut to 1.004 s;
    // rounding would give 1.005.
    o.rangeStart = 1;
    EXPECT_EQ(CAlignmentXml::WriteAlignment(one, DefaultLayers(), o).merged.at(0).start,
              QStringLiteral("1.004 s"));
    o.sampleRate = 0;
    const ALIGNMENTTEXTS zero = CAlignmentXml::WriteAlignment(one, DefaultLayers(), o);
    EXPECT_FALSE(zero.fileText.contains(QStringLiteral("<UNIT")));
    // The blank after the number tells Layer1 from Layer10 and the following ones.
    EXPECT_TRUE(zero.fileText.contains(QStringLiteral("<Layer1 ")));
}

// In the merged text each layer starts on a new line with a star and its short name, and "$ "
// closes each segment. Percent signs and digits in labels must not be taken for placeholders when
// the text is put together.
TEST(AlignmentXml, MergedTextKeepsEveryCharacter)
{
    CLayerBank bank;
    Add(bank[0], "0.000", "1.000", QStringLiteral("100%"));
    Add(bank[0], "1.000", "2.000", QStringLiteral("one 1"));
    Add(bank[1], "0.000", "2.000", QStringLiteral("third"));
    Add(bank[2], "0.000", "2.000", QStringLiteral("not a text layer"));
    AlignmentLayers layers = DefaultLayers();
    layers[0].shortName = QStringLiteral("A");
    layers[1].shortName = QStringLiteral("B");
    // A layer of rank 0 is left out of the merged text, though it has a segment.
    layers[2].rank = 0;
    ALIGNMENTWRITE o = Options(false);
    EXPECT_EQ(CAlignmentXml::WriteAlignment(bank, layers, o).mergedText,
              QStringLiteral("\r\n*A: 100%$ one 1$ \r\n*B: third$ \r\n"));
    // The numbers run on across layers: the first segment of B is [3], not [1].
    o.numberSegments = true;
    EXPECT_EQ(CAlignmentXml::WriteAlignment(bank, layers, o).mergedText,
              QStringLiteral("\r\n*A: [1] 100%$ [2] one 1$ \r\n*B: [3] third$ \r\n"));
}

TEST(AlignmentXml, OlderFilesStillRead)
{
    // Written by earlier versions: unescaped values, UTF-16 code units as references, word markup,
    // units sharing their times, tags "0" and "05", no Channel, a speaker that names no layer.
    const QString text = QStringLiteral(
        "<TimeStamp Value=\"x\"/>\r\n<Quavelon Program=\"Corpus\"  Version=\"Version U2.00\"/>\r\n\r\n"
        "<Layer1 Name=\"Words\" ID=\"W\" Short=\"W\" TagName=\"\" TagSet=\"a;b;;c;\" "
        "Color=\"RGB(1,2,3)\"/>\r\n"
        "<Layer2 Name=\"Sp > 2\" ID=\"S\" Short=\"S\" TagName=\"cat\" TagSet=\"\" Color=\"RGB(4,5,6)\"/>\r\n"
        "<UNIT speaker=\"Words\" startTime=\"0.100 s\" endTime=\"0.400 s\" Channel=\"M\" Tag=\"05\" "
        "Rank=\"1\">R&B & "
        "co</UNIT>\r\n"
        "<UNIT speaker=\"Words\" startTime=\"1.000 s\" endTime=\"1.300 s\" Tag=\"10\"><w id=\"1\">un</w> <w "
        "id=\"2\">deux</w><w id=\"3\">trois</w></UNIT>\r\n"
        "<UNIT speaker=\"Words\" startTime=\"2.000 s\" endTime=\"2.0005 s\" Tag=\"0\">too short</UNIT>\r\n"
        "<UNIT speaker=\"Words\" startTime=\"3.000 s\" endTime=\"3.001 s\" Tag=\"0\">one ms</UNIT>\r\n"
        "<UNIT speaker=\"Sp > 2\" startTime=\"1.000 s\" endTime=\"1.300 s\">a</UNIT>\r\n"
        "<UNIT speaker=\"Sp > 2\" startTime=\"1.000 s\" endTime=\"1.300 s\">b</UNIT>\r\n"
        "<UNIT speaker=\"Sp > 2\" startTime=\"1.000 s\" endTime=\"1.300 s\">c</UNIT>\r\n"
        "<UNIT speaker=\"Nobody\" startTime=\"4.000 s\" endTime=\"5.000 s\">&#xd83d;&#xde00; &#x4c;&#xe9; "
        "&amp;lt;</UNIT>\r\n");
    // The default layers are there to be replaced: the file declares layers 1 and 2 with values of
    // its own.
    ALIGNMENTREAD read;
    read.layers = DefaultLayers();
    ASSERT_EQ(CAlignmentXml::ReadAlignment(text, {}, read), QString());
    // The tag list ends at the first empty entry, so "a;b;;c;" gives a and b, and c is not read.
    EXPECT_EQ(read.layers[0].tagSet, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // RGB(1,2,3) with red in the low byte.
    EXPECT_EQ(read.layers[0].color, 0x030201u);
    // A bare > inside a quoted value must not end the tag.
    EXPECT_EQ(read.layers[1].title, QStringLiteral("Sp > 2"));
    EXPECT_EQ(read.layers[1].tagName, QStringLiteral("cat"));
    // Tags "05" and "0" read as no tag while "10" stays, and a missing Channel reads as M. Each
    // word element gives its word and one blank. The unit from 2.000 to 2.0005 s has no length
    // once cut to milliseconds and is dropped; the one of 1 ms is kept.
    EXPECT_EQ(Rows(read.tables[0]), (QStringList{QStringLiteral("0.100-0.400 R&B & co [M/]"),
                                                 QStringLiteral("1.000-1.300 un deux trois  [M/10]"),
                                                 QStringLiteral("3.000-3.001 one ms [M/]")}));
    // Three units share 1.000 to 1.300 s, so the 300 ms are split into 100 ms each, in file order.
    // The unit of the unknown speaker joins the layer of the unit before it. Its two surrogate
    // references become one character, and "&amp;lt;" is decoded once, to "&lt;".
    EXPECT_EQ(Rows(read.tables[1]),
              (QStringList{QStringLiteral("1.000-1.100 a [M/]"), QStringLiteral("1.100-1.200 b [M/]"),
                           QStringLiteral("1.200-1.300 c [M/]"),
                           QString::fromUtf8("4.000-5.000 \xF0\x9F\x98\x80 L\xC3\xA9 &lt; [M/]")}));
    // Worked out from the divided times, not from the 0.300 s in the file.
    EXPECT_EQ(read.tables[1][0].duration, QStringLiteral("0.100"));
    EXPECT_EQ(read.layersInUse, 2);

    // The concatenation offset moves every unit.
    ALIGNMENTREADOPTIONS shifted;
    shifted.offsetMs = 2000;
    ALIGNMENTREAD later;
    ASSERT_EQ(CAlignmentXml::ReadAlignment(text, shifted, later), QString());
    // Index 2 is the 1 ms unit, because the one without length is gone: 3.000 s plus the 2000 ms
    // offset.
    EXPECT_EQ(later.tables[0][2].start, QStringLiteral("5.000"));

    // Before any unit found its layer, an unknown speaker goes to the layer after the declared ones, and
    // never beyond the 96 layers.
    QString many;
    // Fills every layer, so that the layer after the declared ones would be number 97; the unit
    // must land in the last table, index 95.
    for (int n = 1; n <= 96; ++n)
        many += QStringLiteral("<Layer%1 Name=\"N%1\"/>\r\n").arg(n);
    many += QStringLiteral("<UNIT speaker=\"?\" startTime=\"0\" endTime=\"1\">x</UNIT>");
    ALIGNMENTREAD all;
    ASSERT_EQ(CAlignmentXml::ReadAlignment(many, {}, all), QString());
    EXPECT_EQ(all.layerElements, 96);
    EXPECT_EQ(all.tables[95].GetSize(), 1);
    // "<Layer1" is not "<Layer10": a file that starts at layer 10 declares no layer.
    ALIGNMENTREAD gap;
    // Layers are looked for in order from 1, so a missing Layer1 ends the search at once. The text
    // still counts as an alignment and gives no error.
    ASSERT_EQ(CAlignmentXml::ReadAlignment(QStringLiteral("<Quavelon/><Layer10 Name=\"x\"/>"), {}, gap),
              QString());
    EXPECT_EQ(gap.layerElements, 0);
}

TEST(AlignmentXml, BrokenTextsLeaveTheLayersAsTheyWere)
{
    CLayerBank bank;
    Add(bank[0], "0.000", "1.000", QStringLiteral("kept"));
    // An intact body to cut off: the first case ends after "ke" of the label, the second just
    // before the Rank attribute.
    const QString good = CAlignmentXml::WriteAlignment(bank, DefaultLayers(), Options(false)).fileText;
    // The placeholders take start and end time, so a case can put one bad time into an otherwise
    // complete unit.
    const QString unit =
        QStringLiteral("<Quavelon/><UNIT speaker=\"Layer 1\" startTime=\"%1\" endTime=\"%2\">x</UNIT>");
    struct Case {
        const char* name;
        QString text;
        bool ok;
    } cases[] = {
        {"truncated inside a unit", good.left(good.indexOf(QStringLiteral("kept")) + 2), false},
        {"a unit whose start tag never ends", good.left(good.indexOf(QStringLiteral("Rank="))), false},
        {"a layer element without its end", QStringLiteral("<Quavelon/><Layer1 Name=\"x\" ID=\"y"), false},
        {"a time of 80 digits", unit.arg(QString(80, u'9'), QStringLiteral("1")), false},
        {"a negative time", unit.arg(QStringLiteral("-2.5"), QStringLiteral("1")), false},
        {"an exponent beyond the range", unit.arg(QStringLiteral("0"), QStringLiteral("1e300")), false},
        {"a file of zeros", QString(4096, QChar(0)), false},
        {"no alignment at all", QStringLiteral("just some text"), false},
        {"an empty text", QString(), false},
        {"a name of 5,000 characters is cut",
         QStringLiteral("<Layer1 Name=\"%1\"/>").arg(QString(5000, u'n')), true},
        {"an exponent inside the range", unit.arg(QStringLiteral("0"), QStringLiteral("1e-2")), true},
        {"a time that is no number reads as 0", unit.arg(QStringLiteral("abc"), QStringLiteral("0.5 s")),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALIGNMENTREAD read;
        read.layers = DefaultLayers();
        // An empty segment in a layer that none of the texts mention: a reader that cleared the
        // tables before it failed would lose it.
        read.tables[5].Add(TABLEITEM{});
        const ALIGNMENTREAD before = read;
        const QString message = CAlignmentXml::ReadAlignment(c.text, {}, read);
        if (c.ok) {
            EXPECT_EQ(message, QString());
            // Matters for the name of 5,000 characters, which is cut to the limit and not refused.
            // The other good cases have short titles.
            EXPECT_LE(read.layers[0].title.size(), CAlignmentXml::kValueLimit);
            continue;
        }
        EXPECT_FALSE(message.isEmpty());
        // Together with the layers this demands all or nothing: a failed read may not leave part
        // of its result behind.
        EXPECT_EQ(read.tables, before.tables);
        EXPECT_EQ(read.layers, before.layers);
    }
}

TEST(AlignmentXml, TimeTextsAndReferences)
{
    // Digits after the third decimal are cut, so 12.3456 s gives 12345 ms. The largest time is
    // 4294967295 ms, the top of an unsigned 32-bit number; one millisecond more is refused. Text
    // that is no number gives 0, but a negative time is an error.
    struct TimeCase {
        const char* text;
        bool ok;
        int64_t ms;
    } times[] = {{"1.005", true, 1005},      {"1.2 s", true, 1200},
                 {"  12.3456", true, 12345}, {"7", true, 7000},
                 {"abc", true, 0},           {"-0", true, 0},
                 {"-1", false, 0},           {"4294967.295", true, 4294967295},
                 {"4294967.296", false, 0},  {"99999999999999999999", false, 0}};
    for (const TimeCase& t : times) {
        SCOPED_TRACE(t.text);
        // No case expects -1, so a parser that reports success without setting the value is
        // noticed.
        int64_t ms = -1;
        EXPECT_EQ(CAlignmentXml::ParseTimeMs(QString::fromLatin1(t.text), ms), t.ok);
        if (t.ok)
            EXPECT_EQ(ms, t.ms);
    }
    // Decoding goes over the text once, so "&amp;lt;" becomes "&lt;" and not "<". A surrogate pair
    // written as two references is joined and a half one becomes U+FFFD. References without valid
    // digits, or above U+10FFFF, stay as they were written.
    struct RefCase {
        const char16_t* in;
        const char16_t* out;
    } refs[] = {{u"&amp;lt;", u"&lt;"},         {u"&#x41;&#66;", u"AB"},
                {u"&#x1f600;", u"\U0001F600"},  {u"&#xd83d;&#xde00;", u"\U0001F600"},
                {u"&#xd83d;x", u"\uFFFDx"},     {u"&#x;&#xZZ; &", u"&#x;&#xZZ; &"},
                {u"&#x110000;", u"&#x110000;"}, {u"&quot;&apos;&gt;", u"\"'>"}};
    for (const RefCase& r : refs)
        EXPECT_EQ(CAlignmentXml::DecodeXml(QString::fromUtf16(r.in)), QString::fromUtf16(r.out));
    // One reference for each character, not for each UTF-16 unit: the emoji is the single
    // &#x1f600;, where older files have two.
    EXPECT_EQ(CAlignmentXml::EncodeUnicodeCodes(QString::fromUtf16(u"a\u00E9\U0001F600")),
              QStringLiteral("&#x61;&#xe9;&#x1f600;"));
    // Byte 0x80 shows which character set was used: with ISO-8859-1 declared it is U+0080, while
    // without a declaration it is the euro sign of the Windows code page.
    EXPECT_EQ(
        CAlignmentXml::DecodeFileBytes(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\x80"))
            .back(),
        QChar(0x80));
    EXPECT_EQ(CAlignmentXml::DecodeFileBytes(QByteArray("<UNIT>\x80")).back(), QChar(0x20AC))
        << "older ANSI files";
}
