// Layers from recorded speech events: phones with their joins and stress tags, words between their
// boundaries with pauses cut out, pause-delimited word groups, bookmarks; and the conditions under
// which each layer is rebuilt or left alone.
#include <QList>
#include <gtest/gtest.h>

#include "synthesis/speech_layers.h"

namespace {

PHONESYNTHE Phone(int id, int start, int duration, int next = 0, int stress = 0)
{
    PHONESYNTHE p;
    p.PhoneId = id;
    p.Start = start;
    p.Duration = duration;
    p.NextPhoneId = next;
    p.Stress = stress;
    return p;
}

using Lines = std::vector<std::string>;

// Texts and times of a layer as "text start-end" lines.
Lines Rows(const CLayerTable& t)
{
    Lines out;
    for (const TABLEITEM& i : t.Items())
        out.push_back((i.text + QLatin1Char('|') + i.start + QLatin1Char('-') + i.end).toStdString());
    return out;
}

SPEECHLAYERREQUEST Request(const char* language, uint32_t soundMs = 800)
{
    SPEECHLAYERREQUEST r;
    r.text = QStringLiteral("ab cd");
    r.language = QString::fromLatin1(language);
    r.phoneLayer = 0;
    r.wordLayer = 1;
    r.sentenceLayer = 2;
    r.bookmarkLayer = 3;
    r.soundMs = soundMs;
    return r;
}

// "ab cd" in the English (United States) small ids: pause, a(10) b(17), pause, c(30) d(19), with
// word boundaries at 100 and 400 ms.
SPEECHEVENTS TwoWords(bool finalPause)
{
    SPEECHEVENTS e;
    e.m_PhoneEvents = {Phone(7, 0, 100), Phone(10, 100, 100, 0, 1), Phone(17, 200, 100), Phone(7, 300, 100),
                       Phone(30, 400, 100, 0, 2), Phone(19, 500, 100)};
    if (finalPause)
        e.m_PhoneEvents.push_back(Phone(7, 600, 100));
    e.m_WordEvents = {{0, 2, 100}, {3, 2, 400}};
    return e;
}

} // namespace

TEST(SpeechLayers, PhonesWordsGroupsAndBookmarks)
{
    CLayerBank bank;
    SPEECHEVENTS e = TwoWords(true);
    e.m_BookmarkEvents = {{QStringLiteral("here"), 250}};
    std::vector<int> reset;
    BuildSpeechLayers(bank, e, Request("language=409"), [&](int layer) { reset.push_back(layer); });
    EXPECT_EQ(reset, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Rows(bank[0]), (Lines{"_|0.000-0.100", "ɑ|0.100-0.200", "b|0.200-0.300", "_|0.300-0.400",
                                    "k|0.400-0.500", "d|0.500-0.600", "_|0.600-0.700"}));
    EXPECT_EQ(bank[0][1].tag, QStringLiteral("S"));
    EXPECT_EQ(bank[0][4].tag, QStringLiteral("E"));
    EXPECT_EQ(bank[0][2].tag, QString());
    EXPECT_EQ(bank[0][6].rank, 7);
    EXPECT_EQ(bank[0][1].duration, QStringLiteral("0.100"));
    EXPECT_EQ(bank[0][1].channel, QStringLiteral("M"));
    EXPECT_EQ(bank[0][1].reserved2, -1);
    // Each word from its own boundary to the next, the last to the last phone, cut at the pauses.
    EXPECT_EQ(Rows(bank[1]),
              (Lines{"_|0.000-0.100", "ab|0.100-0.300", "_|0.300-0.400", "cd|0.400-0.600", "_|0.600-0.700"}));
    EXPECT_EQ(bank[1][1].duration, QStringLiteral("0.200"));
    EXPECT_EQ(Rows(bank[2]), (Lines{"_|0.000-0.100", "ab |0.100-0.300", "cd |0.400-0.600", "_|0.600-0.800"}));
    EXPECT_EQ(Rows(bank[3]), (Lines{"here|0.250-0.750"}));
    EXPECT_EQ(bank[3][0].duration, QStringLiteral("0.500"));
}

TEST(SpeechLayers, EdgeCasesOfTheEvents)
{
    struct Case {
        const char* what;
        SPEECHEVENTS events;
        SPEECHLAYERREQUEST request;
        int layer;
        Lines rows;
    };
    SPEECHEVENTS join;
    join.m_PhoneEvents = {Phone('a', 0, 100, 0x2D0), Phone(0x2D0, 100, 50), Phone('b', 150, 50)};
    SPEECHEVENTS pauses;
    pauses.m_PhoneEvents = {Phone(7, 0, 100), Phone(7, 100, 100), Phone(7, 200, 100), Phone(10, 300, 100)};
    pauses.m_WordEvents = {{0, 2, 300}};
    SPEECHEVENTS noPhones;
    noPhones.m_WordEvents = {{0, 2, 100}, {3, 2, 400}};
    const Case cases[] = {
        {"a language without a table gives empty labels with their times", TwoWords(true), Request("language=c04"), 0,
         {"|0.000-0.100", "|0.100-0.200", "|0.200-0.300", "|0.300-0.400", "|0.400-0.500", "|0.500-0.600",
          "|0.600-0.700"}},
        {"a joined phone adds its duration and gets no item", join, Request("language=401"), 0,
         {"a:|0.000-0.150", "b|0.150-0.200"}},
        {"three pauses in a row become two", pauses, Request("language=409"), 0,
         {"_|0.000-0.200", "_|0.200-0.300", "ɑ|0.300-0.400"}},
        {"a last word without a pause after it loses its group", TwoWords(false), Request("language=409"), 2,
         {"_|0.000-0.100", "ab |0.100-0.300", "_|0.300-0.800"}},
        {"a voice without phoneme events still gets words to the sound's end", noPhones, Request("language=409"), 1,
         {"_|0.000-0.100", "ab|0.100-0.400", "cd|0.400-0.800"}},
        {"and its words make one group", noPhones, Request("language=409"), 2,
         {"_|0.000-0.100", "ab cd |0.100-0.800"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerBank bank;
        BuildSpeechLayers(bank, c.events, c.request);
        EXPECT_EQ(Rows(bank[c.layer]), c.rows);
    }
    // The joined phone gets no line of its own: the line after it is numbered on without a gap.
    CLayerBank bank;
    BuildSpeechLayers(bank, join, Request("language=401"));
    EXPECT_EQ(bank[0][0].rank, 1);
    EXPECT_EQ(bank[0][1].rank, 2);
}

TEST(SpeechLayers, LayersNotRequestedOrWithoutTheirConditionsStay)
{
    TABLEITEM kept;
    kept.text = QStringLiteral("x");
    kept.start = QStringLiteral("0.200");
    kept.end = QStringLiteral("0.300");
    struct Case {
        const char* what;
        int phone, word, sentence, bookmark;
        Lines phones, words, groups, marks;
    };
    const Lines x{"x|0.200-0.300"};
    const Case cases[] = {
        {"no word layer: the groups are not rebuilt but get their leading and trailing pauses", 0, -1, 2, 3,
         {"ɑ|0.000-0.100"}, x, {"_|0.000-0.200", "x|0.200-0.300", "_|0.300-0.800"}, x},
        {"no phone layer: only the groups' pauses", -1, 1, 2, 3, x, x,
         {"_|0.000-0.200", "x|0.200-0.300", "_|0.300-0.800"}, x},
        {"nothing requested", -1, -1, -1, -1, x, x, x, x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerBank bank;
        for (int L = 0; L < 4; ++L)
            bank[L].Add(kept);
        SPEECHEVENTS e;
        e.m_PhoneEvents = {Phone(10, 0, 100)};
        e.m_WordEvents = {{0, 2, 50}};
        e.m_BookmarkEvents = {{QStringLiteral("m"), 10}};
        SPEECHLAYERREQUEST r = Request("language=409");
        r.phoneLayer = c.phone;
        r.wordLayer = c.word;
        r.sentenceLayer = c.sentence;
        r.bookmarkLayer = c.bookmark;
        BuildSpeechLayers(bank, e, r);
        EXPECT_EQ(Rows(bank[0]), c.phones);
        EXPECT_EQ(Rows(bank[1]), c.words);
        EXPECT_EQ(Rows(bank[2]), c.groups);
        EXPECT_EQ(Rows(bank[3]), c.marks);
    }
}

TEST(SpeechLayers, TimesAreWrittenInMilliseconds)
{
    const std::pair<uint32_t, const char*> cases[] = {{0, "0.000"}, {5, "0.005"}, {1234, "1.234"}, {60000, "60.000"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(LayerTimeFromMs(ms), QString::fromLatin1(text)) << ms;
}

// Phones reported as IPA text: a table of IPA code points relabels their symbols, any other table
// (or none) leaves the IPA as reported.
TEST(SpeechLayers, PhonesReportedAsIpa)
{
    struct Case {
        const char* language;
        const char* ipa;
        int next;
        const char* label;
        bool joins;
    };
    const Case cases[] = {
        {"language=809", "iː", -1, "i:", false},  // the label already shows the length
        {"language=809", "ɐ", -1, "ɐ", false},    // a symbol the table does not list stays
        {"language=809", "ɪ", -1, "ı", false},
        {"language=809", "ɡ", -1, "g", false},    // the IPA script g is the table's g
        {"language=401", "a", 0x2D0, "a:", true}, // joins the next phone
        {"language=401", "aː", -1, "a:", false},  // or the length mark within the phone
        {"language=409", "oʊ", -1, "oʊ", false},  // a table of another voice's phone numbers
        {"language=c04", "ma", -1, "ma", false},  // no table
        {"language=809", "_", -1, "_", false},    // a pause
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.ipa);
        PHONESYNTHE p;
        p.Ipa = QString::fromUtf8(c.ipa);
        p.PhoneId = int(p.Ipa.toUcs4().value(0));
        p.NextPhoneId = c.next;
        bool joins = !c.joins;
        EXPECT_EQ(SpeechPhoneLabel({p}, 0, QString::fromLatin1(c.language), joins), QString::fromUtf8(c.label));
        EXPECT_EQ(joins, c.joins);
    }
}

// The synthesiser may give several words of the text one word event ("on the" reported as "on"):
// every word the event covers gets its own item, the event's time shared by the words' letters.
TEST(SpeechLayers, AWordEventCoveringSeveralWordsGivesEachWordAnItem)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<WORDSYNTHE> words;
        Lines expected;
    };
    const Case cases[] = {
        {"inside the text",
         "sat on the mat",
         {{0, 3, 100}, {4, 2, 300}, {11, 3, 600}},
         {"_|0.000-0.100", "sat|0.100-0.300", "on|0.300-0.420", "the|0.420-0.600", "mat|0.600-0.900"}},
        {"the last event, up to the last phone",
         "sat on the.",
         {{0, 3, 100}, {4, 2, 300}},
         {"_|0.000-0.100", "sat|0.100-0.300", "on|0.300-0.540", "the|0.540-0.900"}},
        {"punctuation between the words",
         "sat, on the mat",
         {{0, 3, 100}, {5, 2, 300}, {12, 3, 600}},
         {"_|0.000-0.100", "sat|0.100-0.300", "on|0.300-0.420", "the|0.420-0.600", "mat|0.600-0.900"}},
        {"markup tags are not words",
         "sat <emphasis>on</emphasis> mat",
         {{0, 3, 100}, {28, 3, 600}},
         {"_|0.000-0.100", "sat|0.100-0.400", "on|0.400-0.600", "mat|0.600-0.900"}},
        {"two events on one written word stay two",
         "23 cats",
         {{0, 2, 100}, {0, 2, 300}, {3, 4, 500}},
         {"_|0.000-0.100", "23|0.100-0.300", "23|0.300-0.500", "cats|0.500-0.900"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPEECHEVENTS e;
        e.m_PhoneEvents = {Phone(10, 0, 900)};
        e.m_WordEvents = c.words;
        SPEECHLAYERREQUEST r = Request("language=409", 1000);
        r.text = QString::fromUtf8(c.text);
        CLayerBank bank;
        BuildSpeechLayers(bank, e, r);
        EXPECT_EQ(Rows(bank[1]), c.expected);
    }
    // With the phones known, the share ends on the phone boundary nearest to it ("the" from 400).
    SPEECHEVENTS e;
    e.m_PhoneEvents = {Phone(10, 100, 200), Phone(10, 300, 50),  Phone(30, 350, 50),
                       Phone(19, 400, 50),  Phone(10, 450, 150), Phone(30, 600, 300)};
    e.m_WordEvents = {{0, 3, 100}, {4, 2, 300}, {11, 3, 600}};
    SPEECHLAYERREQUEST r = Request("language=409", 1000);
    r.text = QStringLiteral("sat on the mat");
    CLayerBank bank;
    BuildSpeechLayers(bank, e, r);
    EXPECT_EQ(Rows(bank[1]), (Lines{"_|0.000-0.100", "sat|0.100-0.300", "on|0.300-0.400", "the|0.400-0.600",
                                    "mat|0.600-0.900"}));
}

// Two pauses in a row become one line: the lines after it are numbered on without a gap.
TEST(SpeechLayers, LinesAreNumberedWithoutGapsAfterMergedPauses)
{
    CLayerBank bank;
    SPEECHEVENTS e = TwoWords(true);
    e.m_PhoneEvents.insert(e.m_PhoneEvents.begin() + 4, Phone(7, 350, 50));
    e.m_PhoneEvents[3].Duration = 50;
    BuildSpeechLayers(bank, e, Request("language=409"));
    for (int layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        ASSERT_GT(bank[layer].GetSize(), 1);
        for (int i = 0; i < bank[layer].GetSize(); ++i)
            EXPECT_EQ(bank[layer][i].rank, i + 1);
    }
    EXPECT_EQ(Rows(bank[0])[3], "_|0.300-0.400");
}
