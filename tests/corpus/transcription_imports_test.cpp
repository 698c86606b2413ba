// Transcriber, context text (TSV, TXT/ALG), PFC and Santa Barbara transcriptions read into the layer
// tables: segment texts, times and durations, layer naming, where reading stops, and refused files
// that leave the tables as they were.
#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "corpus/cts_cn_reader.h"
#include "corpus/text_lines.h"
#include "corpus/transcription_imports.h"

namespace {

// One row a table must hold after a read. The times are kept as text because the tables hold text,
// so the comparison is exact: "0.5" and "0.500" count as different. This lets a row show whether a
// reader keeps a time as written or writes it anew with three decimals.
struct Expected {
    int layer;
    const char* text;
    const char* start;
    const char* end;
    const char* duration;
};

// Compares the whole bank with the rows expected. Rows of one layer must stand in that layer's
// table order, while layers may be mixed freely in the list. Old content a reader failed to clear
// also shows up, through the total. An ASSERT in here leaves only this helper, so the calling test
// goes on after it.
void ExpectSegments(const CLayerBank& bank, std::initializer_list<Expected> expected)
{
    int total = 0;
    for (const CLayerTable& table : bank)
        total += table.GetSize();
    // Only this count catches a surplus segment on a layer that no row names, since the loop below
    // looks up just the expected rows.
    ASSERT_EQ(total, int(expected.size()));
    std::array<int, kLayerCount> next{};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        // Each layer has its own cursor in next, moved on after use: rows for layers 0, 0, 1 are
        // looked up as bank[0][0], bank[0][1] and bank[1][0].
        const TABLEITEM& item = bank[e.layer][next[size_t(e.layer)]++];
        EXPECT_EQ(item.text, QString::fromUtf8(e.text));
        EXPECT_EQ(item.start, QString::fromLatin1(e.start));
        EXPECT_EQ(item.end, QString::fromLatin1(e.end));
        EXPECT_EQ(item.duration, QString::fromLatin1(e.duration));
        EXPECT_EQ(item.layer, e.layer);
    }
}

// A file read into one layer, and the segments it must give.
struct OneLayerCase {
    const char* name;
    const char* text;
    // Handed to the reader as its second argument, in seconds even where the file counts
    // milliseconds. A line that ends beyond it gives no segment: with 2.9, the PFC line "2:3 b" is
    // dropped although it starts at 2. A negative limit lets nothing through.
    double limit;
    // Refers to its rows without owning them. The rows live as long as the named array that is
    // filled with braces, as the tests do; a copy of a case kept beyond that array would point at
    // dead rows.
    std::initializer_list<Expected> segments;
};

using LimitedReader = QString (*)(const QString&, double, CLayerBank&, TRANSCRIPTIONREAD&);

void ExpectOneLayerCases(std::span<const OneLayerCase> cases, LimitedReader reader, const QString& title);

// Puts one segment on each of layers 0, 3 and 95. After a read that replaces everything, these
// three must be gone; after a refused read, the bank must equal a second, freshly built one, so no
// copy has to be saved beforehand. The segment texts differ by layer, so a swap between layers
// would show as well.
CLayerBank BankWithOldContent()
{
    CLayerBank bank;
    for (int L : {0, 3, 95}) {
        TABLEITEM item;
        item.text = QStringLiteral("old %1").arg(L);
        item.start = QStringLiteral("0.000");
        item.end = QStringLiteral("1.000");
        bank[L].Add(item);
    }
    return bank;
}

// Runs each case on its own freshly filled bank, so nothing carries over from one case to the
// next. The layer count must be 1 even for cases that give no segments at all. A reader that
// reports an error ends the loop, and the cases after it are not run.
void ExpectOneLayerCases(std::span<const OneLayerCase> cases, LimitedReader reader, const QString& title)
{
    for (const OneLayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank = BankWithOldContent();
        TRANSCRIPTIONREAD read;
        // The readers return an error message, so an empty string means the text was accepted.
        // This convention holds for every Parse call in these tests.
        ASSERT_EQ(reader(QString::fromUtf8(c.text), c.limit, bank, read), QString());
        EXPECT_EQ(read.m_nLayerCount, 1);
        EXPECT_EQ(read.m_aNames[0].m_strTitle, title);
        ExpectSegments(bank, c.segments);
    }
}

// Wraps the two parts into a complete Transcriber document with one section and the media name
// "talk", which some tests replace afterwards. Both parts go in through a single arg call, which
// fills the two places in one pass, so a "%2" inside the speakers would not be taken for the place
// of the turns.
QString Trs(const QString& speakers, const QString& turns)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Trans audio_filename=\"talk\" version=\"1\">\n"
                          "<Speakers>\n%1</Speakers>\n<Episode>\n<Section type=\"report\" startTime=\"0\" "
                          "endTime=\"9\">\n%2</Section>\n</Episode>\n</Trans>\n")
        .arg(speakers, turns);
}

// The ids, not the names A and B, are what turns refer to and what the layers are titled after.
const QString kTwoSpeakers =
    QStringLiteral("<Speaker id=\"spk1\" name=\"A\"/>\n<Speaker id=\"spk2\" name=\"B\"/>\n");

TEST(TranscriberReader, TurnsSplitAtSyncPointsWithEventsAndComments)
{
    const QString text =
        Trs(kTwoSpeakers,
            QStringLiteral(
                "<Turn speaker=\"spk1\" startTime=\"1.2345\" endTime=\"4.0\">\n<Sync time=\"1.2345\"/>\n"
                "bonjour <Event desc=\"rire\" type=\"noise\" extent=\"instantaneous\"/> tout\n"
                "le   monde\n<Sync time=\"2.5\"/>\nsecond <Comment desc=\"unclear\"/>part\n</Turn>\n"
                "<Turn speaker=\"spk2\" startTime=\"4.0\" endTime=\"5\">\n<Sync time=\"4.0\"/>\n"
                "oui\n<Sync time=\"4.5\"/>\n<Event type=\"noise\" extent=\"begin\"/>\n</Turn>\n"));
    // Old content on layers 0, 3 and 95 must vanish, also on layer 95, which this file does not
    // use. A stretch runs from its Sync to the next one, and the last stretch to the turn's end:
    // the first turn gives 1.2345 to 2.5 and 2.5 to 4.0. Line breaks and runs of blanks in the
    // words shrink to one blank, and an event's text is its desc, type and extent joined by
    // hyphens.
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseTranscriber(text, bank, read), QString());
    EXPECT_EQ(read.m_nLayerCount, 4);
    EXPECT_TRUE(read.m_bMediaNamed);
    EXPECT_EQ(read.m_strMediaName, QStringLiteral("talk"));
    // Speakers take the first layers in the order of the speaker list, then come Event and
    // Comment. The short name of a speaker is the last three characters of the id, "spk1" giving
    // "pk1", which keeps numbered ids apart; the PFC and Santa Barbara readers take the first
    // three instead.
    const LAYERNAMES names[] = {{"spk1", "spk1", "pk1"},
                                {"spk2", "spk2", "pk2"},
                                {"Event", "Event", "Evt"},
                                {"Comment", "Comment", "Com"}};
    for (int L = 0; L < 4; ++L)
        EXPECT_EQ(read.m_aNames[size_t(L)], names[L]) << L;
    // The second stretch of spk2 has no words: no final stretch, its event is lost.
    ExpectSegments(bank, {{0, "bonjour tout le monde", "1.234", "2.500", "1.266"},
                          {0, "second part", "2.500", "4.000", "1.500"},
                          {1, "oui", "4.000", "4.500", "0.500"},
                          {2, "rire-noise-instantaneous", "1.234", "2.500", "1.266"},
                          {3, "unclear", "2.500", "4.000", "1.500"}});
    // The creation number runs from 0 over the speakers' segments of all layers in reading order:
    // "bonjour tout le monde" is 0, "second part" 1 and "oui" 2. The event and the comment read in
    // between do not move it on.
    EXPECT_EQ(bank[0][1].creation, 1);
    EXPECT_EQ(bank[1][0].creation, 2);
    EXPECT_EQ(bank[0][0].channel, QStringLiteral("M"));
}

TEST(TranscriberReader, SpeakerTableAndOverlappingTurns)
{
    // Duplicate, blank-holding and empty identifiers are skipped; "<Who nb=2/>" picks the second
    // speaker of an overlapping turn; without it the turn falls to layer 0.
    const QString speakers =
        QStringLiteral("<Speaker id=\"spk1\"/><Speaker id=\"spk1\"/><Speaker id=\"a b\"/>"
                       "<Speaker id=\"\"/><Speaker id=\"Bo\"/>\n");
    const QString text =
        Trs(speakers,
            QStringLiteral("<Turn speaker=\"spk1 Bo\" startTime=\"0\" endTime=\"1\"><Sync time=\"0\"/>"
                           "<Who nb=\"2\"/> hi</Turn><Turn speaker=\"Bo spk1\" startTime=\"1\" endTime=\"2\">"
                           "<Sync time=\"1\"/>both</Turn>"));
    // An id with a blank could never be referred to, because a turn's speaker attribute is itself
    // a list parted by blanks. Of the five entries spk1 and Bo remain, and with Event and Comment
    // that makes four layers.
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseTranscriber(text, bank, read), QString());
    EXPECT_EQ(read.m_nLayerCount, 4);
    EXPECT_EQ(read.m_aNames[1], (LAYERNAMES{"Bo", "Bo", "Bo"}));
    // "both" lands on layer 0, which is spk1, although its turn names Bo first: without a Who the
    // order inside the turn has no say. Rows are grouped by layer here, so the later segment is
    // listed first.
    ExpectSegments(bank, {{0, "both", "1.000", "2.000", "1.000"}, {1, "hi", "0.000", "1.000", "1.000"}});
}

TEST(TranscriberReader, RefusedTextsLeaveTheTablesAlone)
{
    // An empty text, a speaker list that never ends, a closing tag with nothing opened, and 5000
    // opening brackets that form no element. For each the reader must come to an end, return a
    // message and leave the bank untouched.
    for (const QString& text : {QString(), QStringLiteral("<Trans><Speakers><Speaker id=\"a\"/>"),
                                QStringLiteral("plain text </Speakers>"), QString(5000, u'<')}) {
        CLayerBank bank = BankWithOldContent();
        TRANSCRIPTIONREAD read;
        EXPECT_FALSE(CTranscriptionImports::ParseTranscriber(text, bank, read).isEmpty());
        EXPECT_EQ(bank, BankWithOldContent());
    }
}

TEST(TranscriberReader, MalformedOrCraftedFilesAreRefusedAndChangeNoLayer)
{
    QString manySpeakers;
    // 95 speakers alone would fit, as the bank has a layer with index 95. Event and Comment raise
    // the need to 97 layers, so the refusal has to count these two as well.
    for (int i = 0; i < 95; ++i)
        manySpeakers += QStringLiteral("<Speaker id=\"s%1\"/>").arg(i);
    // Each case starts from the well-formed document of Trs and spoils one thing. The media name
    // is replaced together with its quotes, so only the attribute value changes. Names that climb
    // out with ".." or start at the root are refused, and the refusal covers the whole file, not
    // just the name.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        // A turn without its end, a Sync without "/>", a huge Who number.
        {"unclosed elements",
         Trs(kTwoSpeakers, QStringLiteral("<Turn speaker=\"spk1\" startTime=\"0\" endTime=\"3\"><Sync time=\"0\"/>"
                                          "<Who nb=\"99999999999999999999\"/>a<Sync time=\"1\"</Turn><Turn"))},
        {"more speakers than layers", Trs(manySpeakers, QString())},
        {"media outside the folder",
         Trs(kTwoSpeakers, QString()).replace(QStringLiteral("\"talk\""), QStringLiteral("\"../../etc/x\""))},
        {"absolute media path",
         Trs(kTwoSpeakers, QString()).replace(QStringLiteral("\"talk\""), QStringLiteral("\"/tmp/x\""))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank = BankWithOldContent();
        TRANSCRIPTIONREAD read;
        EXPECT_FALSE(CTranscriptionImports::ParseTranscriber(c.text, bank, read).isEmpty());
        EXPECT_EQ(bank, BankWithOldContent());
    }
}

TEST(TranscriberReader, LayoutDoesNotMatterAndEventsOfAWordlessStretchAreKept)
{
    // Single quotes, attributes in another order, a DOCTYPE, line breaks inside tags; the last stretch
    // holds only an event and a comment, which are kept; two speakers of one turn by Who.
    const QString text = QStringLiteral(
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<!DOCTYPE Trans SYSTEM 'trans-14.dtd'>\n"
        "<Trans version='1' audio_filename='talk'><Speakers><Speaker name='A' id='a1'/>"
        "<Speaker\n id='b2'/></Speakers><Episode><Section type='report' startTime='0' endTime='9'>"
        "<Turn endTime='6' startTime='2' speaker='a1 b2'><Sync time='2'/><Who nb='1'/>yes <Who nb='2'/> no"
        "<Sync time='4'/><Event extent='instantaneous' type='noise' desc='b'/><Comment desc='c &amp; d'/>"
        "</Turn></Section></Episode></Trans>");
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseTranscriber(text, bank, read), QString());
    EXPECT_EQ(read.m_strMediaName, QStringLiteral("talk"));
    // The attributes are written as extent, type, desc, yet the text comes out as desc, type,
    // extent: "b-noise-instantaneous". Both speakers get the full stretch from 2 to 4, as the time
    // of a stretch is not divided between them, and the entity in the comment is turned back into
    // "&".
    ExpectSegments(bank, {{0, "yes", "2.000", "4.000", "2.000"},
                          {1, "no", "2.000", "4.000", "2.000"},
                          {2, "b-noise-instantaneous", "4.000", "6.000", "2.000"},
                          {3, "c & d", "4.000", "6.000", "2.000"}});
}

TEST(TranscriberReader, ElementHelpers)
{
    // The first "<Sync" begins at index 2, so a search from 0 finds it and a search from 3 goes on
    // to the second. The first result includes the blank that follows "/>"; the second ends with
    // the text and has nothing after it.
    const QString text = QStringLiteral("x <Sync time=\"1.5\"/> <Sync time=\"2\"/>");
    EXPECT_EQ(CTranscriptionImports::ExtractElement(text, QStringLiteral("<Sync"), QStringLiteral("/>"), 0),
              QStringLiteral("<Sync time=\"1.5\"/> "));
    EXPECT_EQ(CTranscriptionImports::ExtractElement(text, QStringLiteral("<Sync"), QStringLiteral("/>"), 3),
              QStringLiteral("<Sync time=\"2\"/>"));
    EXPECT_EQ(CTranscriptionImports::ExtractElement(text, QStringLiteral("<Turn"), QStringLiteral("/>"), 0),
              QString());
    // With several matches the first one counts. A value whose closing quote is absent gives an
    // empty string and not the rest of the text.
    EXPECT_EQ(CTranscriptionImports::GetQuotedValue(text, QStringLiteral("time=")), QStringLiteral("1.5"));
    EXPECT_EQ(CTranscriptionImports::GetQuotedValue(QStringLiteral("a=\"open"), QStringLiteral("a=")),
              QString());
}

// The first line is passed over as a heading. Each further line holds start and end in
// milliseconds and a label, and all of them go to layer 0. A blank is added after each label, so
// an empty label becomes " " and still makes a segment.
TEST(ContextTsvReader, LinesToTheFirstLayer)
{
    // Times are divided by 1000 and written with three decimals: 1500 and 2750 give 1.500, 2.750
    // and the duration 1.250. A line that lacks the text field is left out without ending the
    // reading, while one with an empty text field is kept. Equal times give an empty duration, not
    // "0.000". Letters that were encoded twice as UTF-8 are put right, so "cafÃ©" is read as
    // "café".
    const OneLayerCase cases[] = {
        {"header only", "start\tend\ttext\n", 100, {}},
        {"cleaned text and times",
         "h\n1500\t2750\t*A: hello\n",
         100,
         {{0, "A hello ", "1.500", "2.750", "1.250"}}},
        {"two tabs act as one", "h\n1500\t\t2750\thello\n", 100, {{0, "hello ", "1.500", "2.750", "1.250"}}},
        {"limit ends before the line",
         "h\n0\t1000\ta\n10000\t10040\tb\n",
         10.05 - 0.1,
         {{0, "a ", "0.000", "1.000", "1.000"}}},
        {"empty text keeps its own line",
         "h\n0\t1000\t\n2000\t3000\tb\n",
         100,
         {{0, " ", "0.000", "1.000", "1.000"}, {0, "b ", "2.000", "3.000", "1.000"}}},
        {"empty lines and a line without text field",
         "h\n\n0\t1000\ta\n\n1500\t2000\n2000\t3000\tb\n",
         100,
         {{0, "a ", "0.000", "1.000", "1.000"}, {0, "b ", "2.000", "3.000", "1.000"}}},
        // The line end is no part of a label: an empty text stays a segment of its own.
        {"CRLF line ends",
         "h\r\n0\t1000\t\r\n2000\t3000\tb\r\n3000\t4000\tc d\r\n",
         100,
         {{0, " ", "0.000", "1.000", "1.000"}, {0, "b ", "2.000", "3.000", "1.000"}, {0, "c d ", "3.000", "4.000", "1.000"}}},
        {"zero length", "h\n500\t500\tx\n", 100, {{0, "x ", "0.500", "0.500", ""}}},
        {"last line without text", "h\n0\t1000\ta\n2000", 100, {{0, "a ", "0.000", "1.000", "1.000"}}},
        {"no sound", "h\n0\t1000\ta\n", -0.1, {}},
        {"French accents", "h\n0\t1000\tcafÃ©\n", 100, {{0, "café ", "0.000", "1.000", "1.000"}}},
    };
    // The one layer gets no title in this format, unlike a PFC file without speakers, whose layer
    // is called "L 1".
    ExpectOneLayerCases(cases, &CTranscriptionImports::ParseContextTsv, QString());
}

TEST(ContextTxtAlgReader, TiersFromTheOpeningRunAndSegmentsFromTheAlignment)
{
    // "ABC hello\r\nDEF yes\r\nABC bye\r\n": characters numbered from 1.
    const QString txt = QStringLiteral("ABC hello\r\nDEF yes\r\nABC bye\r\n");
    // An alignment line holds first character, character after the last, start and end. 1 to 6
    // covers "ABC h"; the tier code is cut off and a blank added, giving " h ". 6 to 10 covers
    // "ello", and 12 to 19 covers "DEF yes", because CR and LF take numbers 10 and 11. The fifth
    // field "9" on that line is ignored. Start and end are kept as written; only the duration is
    // worked out.
    const QString alg = QStringLiteral("1\t6\t0.5\t1.0\n6\t10\t1.0\t1.25\n12\t19\t1.25\t2\t9\n"
                                       "21\t28\t2.5\t3.0\r\n99\t120\t4\t5\n");
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseContextText(txt, alg, 100, bank, read), QString());
    // The first three characters of each line are its tier code, and the codes are gathered until
    // one repeats: ABC, DEF, then ABC again ends the run with two tiers.
    EXPECT_EQ(read.m_nLayerCount, 2);
    EXPECT_EQ(read.m_aNames[0].m_strTitle, QStringLiteral("ABC"));
    EXPECT_EQ(read.m_aNames[1].m_strShort, QStringLiteral("DEF"));
    // "ello" continues ABC's line; DEF starts after CRLF; the fourth line goes back to ABC;
    // the fifth reaches past the text and ends the reading.
    ExpectSegments(bank, {{0, " h ", "0.5", "1.0", "0.500"},
                          {0, "ello ", "1.0", "1.25", "0.250"},
                          {0, " bye ", "2.5", "3.0", "0.500"},
                          {1, " yes ", "1.25", "2", "0.750"}});
}

TEST(ContextTxtAlgReader, SpeakerCodesAndTierQuestions)
{
    struct Case {
        const char* name;
        const char* txt;
        // Replies to the question whether a code is a tier, in the order asked. With none, no
        // question function is handed over and every code of the run is taken.
        std::vector<bool> answers;
        std::vector<const char*> tiers;
    };
    // "GHI" is no tier in the first case, as the repeated "ABC" before it has ended the run. A
    // code is the three characters after a line end whatever they are, so after an empty line it
    // is that line's own end plus two letters, "\nDE". A text shorter than three characters is a
    // code as a whole.
    const Case cases[] = {
        {"repeat ends the run", "ABC a\nDEF b\nABC c\nGHI d\n", {}, {"ABC", "DEF"}},
        {"empty line", "ABC a\n\nDEF b\nGHI c\n", {}, {"ABC", "\nDE", "GHI"}},
        {"No ends the questions", "ABC a\nDEF b\nGHI c\n", {true, false}, {"ABC"}},
        {"short text", "AB", {}, {"AB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves on with each question. In the "No" case ABC takes the true and DEF the false. Once
        // the replies run out the answer is yes, so a third question would add GHI to the tiers
        // and make the test fail: this proves that asking stops at the first No.
        size_t asked = 0;
        std::function<bool(const QString&)> ask;
        if (!c.answers.empty())
            ask = [&](const QString&) { return asked < c.answers.size() ? bool(c.answers[asked++]) : true; };
        CLayerBank bank;
        TRANSCRIPTIONREAD read;
        // The alignment "x" holds no usable line, so only the tiers are under test. Such an
        // alignment gives no segments but is not refused.
        ASSERT_EQ(CTranscriptionImports::ParseContextText(QString::fromLatin1(c.txt), QStringLiteral("x"),
                                                          100, bank, read, ask),
                  QString());
        ASSERT_EQ(read.m_nLayerCount, int(c.tiers.size()));
        for (size_t i = 0; i < c.tiers.size(); ++i)
            EXPECT_EQ(read.m_aNames[i].m_strTitle, QString::fromLatin1(c.tiers[i]));
    }
}

TEST(ContextTxtAlgReader, UnmatchedCodeBeforeAnyMatchGoesAfterTheLastTier)
{
    // "XYZ yo" covers characters 9 to 14, so the span 9 to 15 takes it whole. With ABC as the only
    // tier, at index 0, the unknown code goes to index 1. The next span, 5 to 3, is reversed and
    // ends the reading, so the well-formed third line no longer adds a segment on layer 0.
    const QString txt = QStringLiteral("ABC hi\r\nXYZ yo\r\n");
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    // Only ABC is kept, so XYZ matches no tier; a reversed or zero span ends the reading.
    ASSERT_EQ(CTranscriptionImports::ParseContextText(
                  txt, QStringLiteral("9\t15\t1\t2\n5\t3\t2\t3\n1\t5\t0\t1\n"), 100, bank, read,
                  [](const QString& code) { return code == QStringLiteral("ABC"); }),
              QString());
    ExpectSegments(bank, {{1, " yo ", "1", "2", "1.000"}});
}

TEST(PfcReader, SpeakersPassagesAndTexts)
{
    // After the times and the speaker's name two characters are dropped, whatever they are. "AB:
    // bonjour" leaves "bonjour", "Marie : salut" leaves " salut" with its blank, and "CD  : x"
    // leaves ": x". The line "AB:" has no text and gives no segment.
    const QString text = QStringLiteral("0.000:1.250 AB: bonjour\n"
                                        "1.5:2.0 Marie : salut\n"
                                        "\n"
                                        "2.0:4.0 AB: oui <CD: non> d'accord\n"
                                        "4.0:6.0 CD: a <AB: b> c <Zed: d>\n"
                                        "6.0:7.0 AB:\n"
                                        "7.0:8.0 CD  : x\n");
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParsePfcText(text, 100, bank, read), QString());
    // CD is given its layer by the passage "<CD: non>", before any line of its own, and so comes
    // third. Names shorter than three characters are filled up with X, AB giving "ABX"; longer
    // ones keep their title and have a short name of the first three letters.
    ASSERT_EQ(read.m_nLayerCount, 3);
    EXPECT_EQ(read.m_aNames[0], (LAYERNAMES{"ABX", "ABX", "ABX"}));
    EXPECT_EQ(read.m_aNames[1], (LAYERNAMES{"Marie", "Marie", "Mar"}));
    EXPECT_EQ(read.m_aNames[2], (LAYERNAMES{"CDX", "CDX", "CDX"}));
    // "Zed" has no layer: its passage goes to the current layer, AB's from the passage before.
    ExpectSegments(bank, {{0, "bonjour ", "0.000", "1.250", "1.250"},
                          {0, "oui <CD: non> d'accord ", "2.0", "4.0", "2.000"},
                          {0, "b", "4.000", "5.000", "1.000"},
                          {0, "d", "5.000", "6.000", "1.000"},
                          {1, " salut ", "1.5", "2.0", "0.500"},
                          {2, "non", "2.000", "4.000", "2.000"},
                          {2, "a <AB: b> c <Zed: d> ", "4.0", "6.0", "2.000"},
                          {2, ": x ", "7.0", "8.0", "1.000"}});
}

// A heading, a remark without a colon and a note line stand between the timed lines of a file with
// speakers: each is passed over and every timed line after them is read.
TEST(PfcReader, LinesWithoutAColonAndNotesArePassedOver)
{
    // The first note holds a colon of its own, so it must be recognised by its "#" and not by the
    // lack of a colon. The second shows that blanks may stand before the "#".
    const QString text = QStringLiteral("0.0:1.0 AB: un\n"
                                        "Enregistrement du 12 mai\n"
                                        "# note: la suite est bruitee\n"
                                        "1.0:2.0 CD: deux\n"
                                        "   # une autre note\n"
                                        "2.0:3.0 AB: trois\n");
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParsePfcText(text, 100, bank, read), QString());
    ASSERT_EQ(read.m_nLayerCount, 2);
    ExpectSegments(bank, {{0, "un ", "0.0", "1.0", "1.000"},
                          {0, "trois ", "2.0", "3.0", "1.000"},
                          {1, "deux ", "1.0", "2.0", "1.000"}});
    // Without speakers a note is passed over too; a line without a colon still ends the reading.
    CLayerBank plain;
    // "3.0:4.0 c" is well formed but comes after "end", so it is not read. In a file with speakers
    // the same kind of line is merely skipped, which makes the two sorts of file differ in where
    // they stop.
    ASSERT_EQ(CTranscriptionImports::ParsePfcText(QStringLiteral("1.0:2.0 a\n# note\n2.0:3.0 b\nend\n3.0:4.0 c\n"),
                                                  100, plain, read),
              QString());
    ExpectSegments(plain, {{0, "a ", "1.0", "2.0", "1.000"}, {0, "b ", "2.0", "3.0", "1.000"}});
}

TEST(PfcReader, FilesWithoutSpeakers)
{
    // In the limit case the second line starts at 2, below 2.9, but ends at 3 and is left out.
    // Start and end keep the digits of the file, "1" and "2", while the duration is written with
    // three decimals.
    const OneLayerCase cases[] = {
        {"one layer L 1",
         "1.0:2.0 hello\n2.0:3.0 world\n",
         100,
         {{0, "hello ", "1.0", "2.0", "1.000"}, {0, "world ", "2.0", "3.0", "1.000"}}},
        {"a line without colon ends",
         "1.0:2.0 a\nnothing\n3.0:4.0 b\n",
         100,
         {{0, "a ", "1.0", "2.0", "1.000"}}},
        {"limit", "1:2 a\n2:3 b\n", 2.9, {{0, "a ", "1", "2", "1.000"}}},
    };
    ExpectOneLayerCases(cases, &CTranscriptionImports::ParsePfcText, QStringLiteral("L 1"));
}

// Speakers are named only in the first three lines: a later line holding two colons is text of the
// one layer "L 1", with everything after its first blank, and no layer is named after a word in it.
TEST(PfcReader, TwoColonsAfterTheThirdLineStayText)
{
    // The first colon of a line parts its two times, so "4:5 XY: d" holds two, and the second one
    // would mark a speaker if the file had any. Here the first three lines with text hold one
    // colon each, which settles that the file has no speakers, and "XY:" stays part of the text.
    const OneLayerCase cases[] = {
        {"a speaker first named on line 5",
         "1:2 a\n2:3 b\n3:4 c\n4:5 XY: d\n5:6 ZZ: e\n",
         100,
         {{0, "a ", "1", "2", "1.000"},
          {0, "b ", "2", "3", "1.000"},
          {0, "c ", "3", "4", "1.000"},
          {0, "XY: d ", "4", "5", "1.000"},
          {0, "ZZ: e ", "5", "6", "1.000"}}},
        {"a quoted sentence on line 4",
         "0.5:1.0 well\n1.0:2.0 then\n2.0:3.0 so\n3.0:4.0 he said: yes\n4.0:5.0 fine\n",
         100,
         {{0, "well ", "0.5", "1.0", "0.500"},
          {0, "then ", "1.0", "2.0", "1.000"},
          {0, "so ", "2.0", "3.0", "1.000"},
          {0, "he said: yes ", "3.0", "4.0", "1.000"},
          {0, "fine ", "4.0", "5.0", "1.000"}}},
        {"empty lines are not counted",
         "1:2 a\n\n\n2:3 b\n\n3:4 c\n4:5 he said: yes\n",
         100,
         {{0, "a ", "1", "2", "1.000"},
          {0, "b ", "2", "3", "1.000"},
          {0, "c ", "3", "4", "1.000"},
          {0, "he said: yes ", "4", "5", "1.000"}}},
    };
    ExpectOneLayerCases(cases, &CTranscriptionImports::ParsePfcText, QStringLiteral("L 1"));

    // A speaker named on line 3 makes it a file with speakers, and later names are added to it.
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParsePfcText(QStringLiteral("1:2 a\n2:3 b\n3:4 AB: c\n4:5 CD: d\n"), 100,
                                                  bank, read),
              QString());
    ASSERT_EQ(read.m_nLayerCount, 2);
    EXPECT_EQ(read.m_aNames[0].m_strTitle, QStringLiteral("ABX"));
    EXPECT_EQ(read.m_aNames[1].m_strTitle, QStringLiteral("CDX"));
    ExpectSegments(bank, {{0, "a ", "1", "2", "1.000"},
                          {0, "b ", "2", "3", "1.000"},
                          {0, "c ", "3", "4", "1.000"},
                          {1, "d ", "4", "5", "1.000"}});
}

TEST(SantaBarbaraReader, EveryLayerItFillsIsEmptiedFirst)
{
    // Old segments on the layers the speakers take are gone; a layer no speaker takes keeps its own.
    CLayerBank bank = BankWithOldContent();
    // Layer 1 is empty in the usual old content, so it gets a segment here: speaker B will take
    // that layer, and the old row must not be left in front of B's.
    TABLEITEM stale;
    stale.text = QStringLiteral("stale");
    bank[1].Add(stale);
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseSantaBarbara(QStringLiteral("0\t1\tA: x\n1\t2\tB: y\n"), bank, read),
              QString());
    // Sizes are checked layer by layer because ExpectSegments counts the whole bank, and the old
    // rows this reader leaves on layers 3 and 95 would upset its total.
    ASSERT_EQ(bank[1].GetSize(), 1);
    EXPECT_EQ(bank[1][0].text, QStringLiteral("y"));
    ASSERT_EQ(bank[0].GetSize(), 1);
    EXPECT_EQ(bank[0][0].text, QStringLiteral("x"));
    EXPECT_EQ(bank[3].GetSize(), 1);
}

TEST(SantaBarbaraReader, SpeakersByNameInLineOrder)
{
    // Tabs and blanks both part the fields. "Jamie" and "jamie" are one speaker, since names are
    // compared and titled in capitals. A line without a name goes on with the last speaker, so
    // "so" belongs to JAMIE and "more" to NOTE. A word with a colon is taken as a speaker whatever
    // it means, as "note:" shows.
    const QString text =
        QStringLiteral("0.00\t1.25\tJamie:\tokay\n1.25\t2.00\t\tso\n\n2.00 3.00 jamie: again\n"
                       "3.00\t4.00\tnote: see above\n4.00\t4.50\t\n\r\n5.00\t5.5\tmore\n");
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseSantaBarbara(text, bank, read), QString());
    EXPECT_EQ(read.m_nLayerCount, 2);
    EXPECT_EQ(read.m_aNames[0], (LAYERNAMES{"JAMIE", "JAMIE", "JAM"}));
    EXPECT_EQ(read.m_aNames[1], (LAYERNAMES{"NOTE", "NOTE", "NOT"}));
    // Layer 0 is emptied; layers 3 and 95 keep their old segments. The line holding only a carriage
    // return is an empty line (a CR LF line end) and is not counted in the ranks.
    EXPECT_EQ(bank[3].GetSize(), 1);
    EXPECT_EQ(bank[95].GetSize(), 1);
    ASSERT_EQ(bank[0].GetSize(), 3);
    // Ranks run through the whole file and not per layer: layer 1 begins with 4 because layer 0
    // used up 1 to 3. The line with times but no text counts and gives a segment with an empty
    // text; the two empty lines do not count.
    const struct {
        int layer, index;
        const char* text;
        const char* duration;
        int rank;
    } rows[] = {{0, 0, "okay", "1.250", 1},      {0, 1, "so", "0.750", 2}, {0, 2, "again", "1.000", 3},
                {1, 0, "see above", "1.000", 4}, {1, 1, "", "0.500", 5},   {1, 2, "more", "0.500", 6}};
    for (const auto& r : rows) {
        const TABLEITEM& item = bank[r.layer][r.index];
        EXPECT_EQ(item.text, QString::fromLatin1(r.text)) << r.text;
        EXPECT_EQ(item.duration, QString::fromLatin1(r.duration)) << r.text;
        EXPECT_EQ(item.rank, r.rank) << r.text;
        EXPECT_EQ(item.channel, QStringLiteral("M"));
        EXPECT_EQ(item.reserved2, -1);
    }
}

// An annotation graph in the Transcriber tool's form: anchors, the speaker list, turn annotations
// and unit annotations that refer to them.
QString AnnotationGraph(const QString& media, const QString& annotations)
{
    // Repeats spk1 and the anchor a1 on purpose. The first entry of an id holds, so a1 stands for
    // 12.5 and not 99, and the tests below would show wrong times or an extra layer if the later
    // entry won.
    return QStringLiteral("<?xml version=\"1.0\"?><AG id=\"t1\">") + media +
           QStringLiteral("<Speakers><Speaker id=\"spk1\" name=\"Ann\"/><Speaker id=\"spk2\" name=\"Bob\"/>"
                          "<Speaker id=\"spk1\" name=\"again\"/></Speakers>"
                          "<Anchor id=\"a0\" offset=\"0\" unit=\"sec\"></Anchor>"
                          "<Anchor id=\"a1\" offset=\"12.5\" unit=\"sec\"></Anchor>"
                          "<Anchor id=\"a2\" offset=\"14.25\" unit=\"sec\"></Anchor>"
                          "<Anchor id=\"a1\" offset=\"99\" unit=\"sec\"></Anchor>") +
           annotations + QStringLiteral("</AG>");
}

QString Annotation(const char* id, const char* type, const char* start, const char* end, const QString& features)
{
    // The features are added with "+" after the arg call, so a percent sign followed by a digit in
    // a feature is never taken for a place to fill.
    return QStringLiteral("<Annotation id=\"%1\" type=\"%2\" start=\"%3\" end=\"%4\">")
               .arg(QLatin1String(id), QLatin1String(type), QLatin1String(start), QLatin1String(end)) +
           features + QStringLiteral("</Annotation>");
}

QString Feature(const char* name, const QString& value)
{
    return QStringLiteral("<Feature name=\"%1\">%2</Feature>").arg(QLatin1String(name), value);
}

TEST(AnnotationGraphReader, UnitsGoToTheirTurnsSpeakerWithOffsetsAsWritten)
{
    // A unit carries no speaker itself. It is placed by finding the turn with the same start
    // anchor, end anchor and order: U1 has a0, a1 and 1 like T1, so it goes to spk2 on layer 1. U3
    // shares both anchors with T2, but its order 7 fits no turn. The value of U2 is "café" encoded
    // twice, which is put right on reading.
    const QString text = AnnotationGraph(
        QString(),
        Annotation("T1", "turn", "a0", "a1", Feature("speaker", QStringLiteral("spk2")) + Feature("order", QStringLiteral("1"))) +
            Annotation("T2", "turn", "a1", "a2", Feature("speaker", QStringLiteral("spk1")) + Feature("order", QStringLiteral("2"))) +
            Annotation("U1", "unit_text", "a0", "a1", Feature("order", QStringLiteral("1")) + Feature("value", QStringLiteral("hello there"))) +
            Annotation("U2", "unit_text", "a1", "a2", Feature("order", QStringLiteral("2")) + Feature("value", QString::fromUtf8("caf\xC3\x83\xC2\xA9"))) +
            // No turn has these anchors and this order: not placed.
            Annotation("U3", "unit_text", "a1", "a2", Feature("order", QStringLiteral("7")) + Feature("value", QStringLiteral("lost"))) +
            // An empty value places nothing.
            Annotation("U4", "unit_text", "a0", "a1", Feature("order", QStringLiteral("1")) + Feature("value", QString())));
    CLayerBank bank = BankWithOldContent();
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseTranscriberTag(text, bank, read), QString());
    ExpectSegments(bank, {{1, "hello there", "0", "12.5", "12.500"}, {0, "café", "12.5", "14.25", "1.750"}});
    // Creation numbers follow the order of the units in the file across layers, so U1 on layer 1
    // has 0 and U2 on layer 0 has 1. Start and end above are the anchors' offsets unchanged, "0"
    // and "12.5".
    EXPECT_EQ(bank[1][0].creation, 0);
    EXPECT_EQ(bank[0][0].creation, 1);
    EXPECT_EQ(read.m_nLayerCount, 3); // spk1, spk2 (the repeated id is one speaker), Event
    const struct {
        int layer;
        const char* title;
        const char* shortName;
    } names[] = {{0, "spk1", "pk1"}, {1, "spk2", "pk2"}, {2, "Event", "Evt"}};
    for (const auto& n : names) {
        EXPECT_EQ(read.m_aNames[size_t(n.layer)].m_strTitle, QLatin1String(n.title));
        EXPECT_EQ(read.m_aNames[size_t(n.layer)].m_strShort, QLatin1String(n.shortName));
    }
    EXPECT_FALSE(read.m_bMediaNamed);
}

TEST(AnnotationGraphReader, EventUnitsGoToTheEventLayer)
{
    // The event spans a1 to a2 while the only turn spans a0 to a1, so an event needs no matching
    // turn. Its text comes from the desc feature, and its layer is the one after the two speakers.
    const QString text = AnnotationGraph(
        QString(), Annotation("T1", "turn", "a0", "a1", Feature("speaker", QStringLiteral("spk1"))) +
                       Annotation("E1", "unit_event", "a1", "a2", Feature("desc", QStringLiteral("laugh"))));
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CTranscriptionImports::ParseTranscriberTag(text, bank, read), QString());
    ExpectSegments(bank, {{2, "laugh", "12.5", "14.25", "1.750"}});
}

TEST(AnnotationGraphReader, MediaNameFromHrefAndMimeType)
{
    // The type becomes the file extension, with "wave" shortened to "wav". An empty href counts as
    // named but gives an empty name, not a bare ".mp3"; without a Signal element nothing is named.
    // One Annotation without attributes is enough for the text to be accepted.
    const struct {
        QString media;
        bool named;
        const char* name;
    } cases[] = {
        {QStringLiteral("<Signal mimeClass=\"audio\" mimeType=\"wav\" href=\"interview\"/>"), true, "interview.wav"},
        {QStringLiteral("<Signal mimeType=\"wave\" href=\"interview\"/>"), true, "interview.wav"},
        {QStringLiteral("<Signal mimeType=\"mp3\" href=\"\"/>"), true, ""},
        {QString(), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank;
        TRANSCRIPTIONREAD read;
        ASSERT_EQ(CTranscriptionImports::ParseTranscriberTag(AnnotationGraph(c.media, QStringLiteral("<Annotation></Annotation>")), bank, read),
                  QString());
        EXPECT_EQ(read.m_bMediaNamed, c.named);
        EXPECT_EQ(read.m_strMediaName, QLatin1String(c.name));
    }
}

TEST(AnnotationGraphReader, RefusedAndBrokenTexts)
{
    // Not an annotation graph: refused, the tables as they were.
    for (const QString& text : {QString(), QStringLiteral("<Trans><Speakers></Speakers></Trans>")}) {
        CLayerBank bank = BankWithOldContent();
        TRANSCRIPTIONREAD read;
        EXPECT_FALSE(CTranscriptionImports::ParseTranscriberTag(text, bank, read).isEmpty());
        EXPECT_EQ(bank, BankWithOldContent());
    }
    // Elements cut short, too many speakers, media outside the folder: refused, the tables as they were.
    QString speakers;
    // 96 speakers fill the bank on their own, and the Event layer would be the 97th. This format
    // adds no Comment layer, hence one speaker more than in the Transcriber test above.
    for (int i = 0; i < 96; ++i)
        speakers += QStringLiteral("<Speaker id=\"s%1\"/>").arg(i);
    const QStringList broken = {
        AnnotationGraph(QString(), QStringLiteral("<Annotation id=\"U\" type=\"unit_text\" start=\"a0")),
        QStringLiteral("<Annotation><Speaker id=\"x<Anchor id=\"a\" offset=\"1"),
        QStringLiteral("<Annotation") + QString(3000, u'<') + QStringLiteral("</Annotation>"),
        QStringLiteral("<AG>") + speakers + QStringLiteral("<Annotation/></AG>"),
        AnnotationGraph(QStringLiteral("<Signal mimeType=\"wav\" href=\"../up\"/>"), QStringLiteral("<Annotation/>")),
    };
    for (const QString& text : broken) {
        CLayerBank bank = BankWithOldContent();
        TRANSCRIPTIONREAD read;
        // The message shows only the first 60 characters, as one of these texts is more than 3000
        // characters long.
        EXPECT_FALSE(CTranscriptionImports::ParseTranscriberTag(text, bank, read).isEmpty()) << qPrintable(text.left(60));
        EXPECT_EQ(bank, BankWithOldContent());
    }
}

TEST(TranscriptionReaders, EmptyOrZeroFilesAreRefused)
{
    // Decoding stops at a zero byte, so a file of nothing but zeros becomes an empty text, and
    // each reader must then refuse it like an empty file.
    const QString zeros = CTranscriptionImports::DecodeTextBytes(QByteArray(64, '\0'));
    EXPECT_TRUE(zeros.isEmpty());
    // Has a line, but none with times. Only ParseSantaBarbara is tried on it; the other three
    // readers are checked with the empty text alone, which is why they stand behind the isEmpty
    // test.
    const QString noTimes = QStringLiteral("oneword\n\r\n");
    for (const QString& text : {zeros, noTimes}) {
        CLayerBank bank = BankWithOldContent();
        TRANSCRIPTIONREAD read;
        if (text.isEmpty()) {
            EXPECT_FALSE(CTranscriptionImports::ParseContextTsv(text, 10, bank, read).isEmpty());
            EXPECT_FALSE(CTranscriptionImports::ParsePfcText(text, 10, bank, read).isEmpty());
            EXPECT_FALSE(CTranscriptionImports::ParseContextText(text, text, 10, bank, read).isEmpty());
        }
        EXPECT_FALSE(CTranscriptionImports::ParseSantaBarbara(text, bank, read).isEmpty());
        EXPECT_EQ(bank, BankWithOldContent());
    }
}

TEST(TranscriptionReaders, DecodeTextBytes)
{
    // Valid UTF-8 is taken as such, and other bytes as Windows-1252, where 0x80 is the euro sign.
    // A byte order mark selects UTF-16 in either order and does not appear in the text; there,
    // zero bytes are halves of characters and end nothing. The explicit lengths are needed because
    // QByteArray would otherwise stop at the first zero of the literal.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("caf\xC3\xA9"), QStringLiteral("café")},
        {QByteArray("caf\xE9 \x80"), QStringLiteral("café €")},
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {QByteArray("\xFE\xFF\0h\0\xE9", 6), QStringLiteral("hé")},
        {QByteArray("\xFF\xFEh\0i\0", 6), QStringLiteral("hi")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTranscriptionImports::DecodeTextBytes(c.bytes), c.text);
}

} // namespace

// Times that are no times of a sound (negative, huge, "nan") are bounded where they are read: each
// segment keeps its text, with times within 0..4294967.295 s and a duration made from those times.
TEST(TranscriptionReaders, TimesOutOfRangeAreBoundedWhereTheyAreRead)
{
    // The limit of 1e308 keeps the huge times from being cut off as too late, so it is the
    // bounding that is tested. Only a time out of range is rewritten: "-5" and "nan" become
    // "0.000", while "1.5" and "2" stay as written. Both times of b meet at the upper bound, so
    // its length is zero and its duration empty.
    const OneLayerCase pfc[] = {
        {"negative, huge and no number",
         "-5:1.5 a\n1e300:1e301 b\nnan:2 c\n",
         1e308,
         {{0, "a ", "0.000", "1.5", "1.500"},
          {0, "b ", "4294967.295", "4294967.295", ""},
          {0, "c ", "0.000", "2", "2.000"}}},
    };
    ExpectOneLayerCases(pfc, &CTranscriptionImports::ParsePfcText, QStringLiteral("L 1"));

    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    // This reader takes no limit, so the bounds are all that holds back 1e300. The second line
    // names no speaker and stays with A, which puts both segments on layer 0.
    ASSERT_EQ(CTranscriptionImports::ParseSantaBarbara(QStringLiteral("-5\t1e300\tA: x\nnan\t1.0\ty\n"), bank, read),
              QString());
    ASSERT_EQ(bank[0].GetSize(), 2);
    EXPECT_EQ(bank[0][0].start, QStringLiteral("0.000"));
    EXPECT_EQ(bank[0][0].end, QStringLiteral("4294967.295"));
    EXPECT_EQ(bank[0][0].duration, QStringLiteral("4294967.295"));
    EXPECT_EQ(bank[0][1].start, QStringLiteral("0.000"));
    EXPECT_EQ(bank[0][1].end, QStringLiteral("1.0"));
}

namespace {

// A line-end style a transcription file may be written in.
struct LineEndStyle {
    const char* name;
    const char* end;  // written for every line end
    bool finalEnd;    // whether the last line has one
};

// Every reader case is run once per entry, so a style added here is tried on all of them. The two
// entries without a final end check that the last line is not lost or cut short.
constexpr LineEndStyle kLineEndStyles[] = {
    {"LF", "\n", true},
    {"CR LF", "\r\n", true},
    {"LF, last line without end", "\n", false},
    {"CR LF, last line without end", "\r\n", false},
};

// The text written with LF line ends rewritten in a style.
QString InStyle(const QString& lfText, const LineEndStyle& style)
{
    // The last line end is taken off while it is still a single character; after the replacement,
    // chop(1) would leave a carriage return behind in the CR LF style. The text must come with LF
    // ends only, since an existing CR LF would turn into two carriage returns and a LF.
    QString text = lfText;
    if (!style.finalEnd && text.endsWith(u'\n'))
        text.chop(1);
    return text.replace(u'\n', QString::fromLatin1(style.end));
}

} // namespace

TEST(TranscriptionReaders, SplitTextLinesTakesEveryLineEndStyle)
{
    // A line end closes a line and does not open another: "a\nb\n" has two lines, "\n" has one
    // empty line, and an empty text has none. A carriage return is dropped before a LF or at the
    // very end of the text, but inside a line, as in "a\rb", it is part of the text.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r", {"a", "b"}},
        {"a\r\n\r\n\nb", {"a", "", "", "b"}},
        {"\n", {""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(QString::fromLatin1(c.text)), c.lines) << c.text;
    // Only the pair CR LF is changed; the single carriage return between b and c stays.
    EXPECT_EQ(UnixLineEnds(QStringLiteral("a\r\n\r\nb\rc\n")), QStringLiteral("a\n\nb\rc\n"));
}

// Every transcription reader that reads lines (and the CTS-CN reader, which reads records) gives the
// same layers and segments from a file with LF line ends, one with CR LF line ends, and either of them
// without an end on its last line. Each file holds
// an empty line between its timed lines (in a Windows file a line holding only the carriage return).
TEST(TranscriptionReaders, EveryLineEndStyleReadsAlike)
{
    struct ReaderCase {
        const char* name;
        // Gets the style and not a finished text, so each case can build its own input. The
        // TXT/ALG case depends on this, because its character numbers change with the line ends.
        std::function<QString(const LineEndStyle&, CLayerBank&, TRANSCRIPTIONREAD&)> read;
        std::vector<const char*> titles;
        std::initializer_list<Expected> segments;
    };
    // The TXT/ALG pair: the alignment's character numbers are those of the TXT file as written in the
    // style, one alignment line per TXT line.
    const auto readTxtAlg = [](const LineEndStyle& style, CLayerBank& bank, TRANSCRIPTIONREAD& read) {
        // The repeated ABC ends the run of tier codes before the empty line is reached. That line
        // therefore cannot bring in a code made of a line end and two letters, and the tiers stay
        // ABC and DEF in all styles.
        const QString txt = InStyle(QStringLiteral("ABC hello\nDEF yes\nABC bye\n\nDEF end\n"), style);
        const char* lineTexts[] = {"ABC hello", "DEF yes", "ABC bye", "DEF end"};
        const char* times[] = {"0.5\t1.0", "1.25\t2", "2.5\t3.0", "3.0\t3.5"};
        QString alg;
        for (int i = 0; i < 4; ++i) {
            // Positions count from 1 and the second number is the one after the last character.
            // "DEF yes" lies at index 10 with LF, giving 11 and 18, and at index 11 with CR LF,
            // giving 12 and 19. Fixed numbers would fit one style only.
            const qsizetype first = txt.indexOf(QLatin1String(lineTexts[i])) + 1;
            const qsizetype after = first + qsizetype(qstrlen(lineTexts[i]));
            alg += QStringLiteral("%1\t%2\t%3\n").arg(first).arg(after).arg(QLatin1String(times[i]));
        }
        return CTranscriptionImports::ParseContextText(txt, InStyle(alg, style), 100, bank, read);
    };
    // The expected rows are written once per reader and hold for all four styles, so a carriage
    // return left in a text or time shows up as a difference from the LF result.
    const ReaderCase cases[] = {
        {"TSV",
         [](const LineEndStyle& style, CLayerBank& bank, TRANSCRIPTIONREAD& read) {
             return CTranscriptionImports::ParseContextTsv(
                 InStyle(QStringLiteral("h\n1500\t2750\t*A: hello\n\n3000\t4000\tb\n"), style), 100, bank, read);
         },
         {""},
         {{0, "A hello ", "1.500", "2.750", "1.250"}, {0, "b ", "3.000", "4.000", "1.000"}}},
        {"TXT/ALG",
         readTxtAlg,
         {"ABC", "DEF"},
         {{0, " hello ", "0.5", "1.0", "0.500"},
          {0, " bye ", "2.5", "3.0", "0.500"},
          {1, " yes ", "1.25", "2", "0.750"},
          {1, " end ", "3.0", "3.5", "0.500"}}},
        {"PFC without speakers",
         [](const LineEndStyle& style, CLayerBank& bank, TRANSCRIPTIONREAD& read) {
             return CTranscriptionImports::ParsePfcText(
                 InStyle(QStringLiteral("1.0:2.0 hello\n\n2.0:3.0 world\n3.0:4.0 again\n\n4.0:5.0 end\n"), style),
                 100, bank, read);
         },
         {"L 1"},
         {{0, "hello ", "1.0", "2.0", "1.000"},
          {0, "world ", "2.0", "3.0", "1.000"},
          {0, "again ", "3.0", "4.0", "1.000"},
          {0, "end ", "4.0", "5.0", "1.000"}}},
        {"PFC with speakers",
         [](const LineEndStyle& style, CLayerBank& bank, TRANSCRIPTIONREAD& read) {
             return CTranscriptionImports::ParsePfcText(
                 InStyle(QStringLiteral("0.000:1.250 AB: bonjour\n\n2.0:4.0 AB: oui <CD: non> d'accord\n"
                                        "4.0:5.0 CD: ah\n"),
                         style),
                 100, bank, read);
         },
         {"ABX", "CDX"},
         {{0, "bonjour ", "0.000", "1.250", "1.250"},
          {0, "oui <CD: non> d'accord ", "2.0", "4.0", "2.000"},
          {1, "non", "2.000", "4.000", "2.000"},
          {1, "ah ", "4.0", "5.0", "1.000"}}},
        {"Santa Barbara",
         [](const LineEndStyle& style, CLayerBank& bank, TRANSCRIPTIONREAD& read) {
             return CTranscriptionImports::ParseSantaBarbara(
                 InStyle(QStringLiteral("0.00\t1.25\tJamie:\tokay\n\n1.25\t2.00\t\tso\n2.00 3.00 jamie: again\n"),
                         style),
                 bank, read);
         },
         {"JAMIE"},
         {{0, "okay", "0.00", "1.25", "1.250"}, {0, "so", "1.25", "2.00", "0.750"}, {0, "again", "2.00", "3.00", "1.000"}}},
        // Records read from bracket to bracket: the line ends are no part of a text.
        {"CTS-CN",
         [](const LineEndStyle& style, CLayerBank& bank, TRANSCRIPTIONREAD& read) {
             // Takes bytes and not decoded text, unlike the other readers here, hence the
             // conversion after the line ends are set.
             return CCtsCnReader::ParseCtsCn(
                 InStyle(QStringLiteral("[0.00,1.50]\tA\tF\tone\n\n[1.50,2.75]\tB\tF\ttwo\n"), style).toUtf8(),
                 true, bank, read);
         },
         {"XX1A", "XX2B"},
         {{0, "one", "0.00", "1.50", "1.500"}, {1, "two", "1.50", "2.75", "1.250"}}},
    };
    // Six readers times four styles make 24 reads, each into an empty bank. The trace names reader
    // and style, because the rows alone would not tell which combination failed.
    for (const ReaderCase& c : cases) {
        for (const LineEndStyle& style : kLineEndStyles) {
            SCOPED_TRACE(std::string(c.name) + ", " + style.name);
            CLayerBank bank;
            TRANSCRIPTIONREAD read;
            ASSERT_EQ(c.read(style, bank, read), QString());
            ASSERT_EQ(read.m_nLayerCount, int(c.titles.size()));
            for (size_t L = 0; L < c.titles.size(); ++L)
                EXPECT_EQ(read.m_aNames[L].m_strTitle, QString::fromLatin1(c.titles[L]));
            ExpectSegments(bank, c.segments);
            if (std::string(c.name) == "Santa Barbara") // ranks count the lines that are not empty
                for (int i = 0; i < bank[0].GetSize(); ++i)
                    EXPECT_EQ(bank[0][i].rank, i + 1);
        }
    }
}
