// TextGrid reader: encodings and forms, the label rules, corpus conventions, and refusals that leave the
// document's layers as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/test_paths.h"
#include "corpus/textgrid_reader.h"
#include "platform/codepage.h"
#include "textgrid_fixtures.h"

using namespace corpustest;

namespace {

// Returns the reader's message, which is empty on success. The bytes come from memory, so the path
// need not exist; some tests pass another one to see its effect on names, conventions or messages.
QString Read(const QByteArray& bytes, CLayerBank& bank, TEXTGRIDREAD& result,
             const QString& path = QStringLiteral("/data/t.TextGrid"), const TEXTGRIDOPTIONS& options = {})
{
    return CTextGridReader::ReadTextGrid(bytes, path, bank, options, result);
}

// Each entry puts a rule to the test: inner quotes, a letter that 8-bit text can hold, letters it
// cannot hold, a time with four decimals, an interval without text, and a point without a mark.
const std::vector<Tier> kTwoTiers = {
    {QStringLiteral("Mary"),
     false,
     {{0, 0.5, QStringLiteral("say \"hi\" caf\u00E9")},
      {0.5, 1.2345, QString::fromUtf16(u"\u0283\u0259 \u4E2D\u6587")},
      {1.2345, 2, QString()}}},
    {QStringLiteral("bell"), true, {{0.7, 0.7, QStringLiteral("ding")}, {1.5, 1.5, QString()}}},
};

// Shared by all encodings and forms, so a difference between two cases of the table shows up as a
// failure here. Times are cut to milliseconds, not rounded up (1.2345 gives 1.234), and the
// unlabelled interval from 1.2345 to 2 leaves no segment.
void ExpectTwoTiers(const CLayerBank& bank, const TEXTGRIDREAD& r)
{
    EXPECT_EQ(Rows(bank[0]), (QStringList{QStringLiteral("0.000-0.500 say \"hi\" caf\u00E9"),
                                          QStringLiteral("0.500-1.234 ") +
                                              QString::fromUtf16(u"\u0283\u0259 \u4E2D\u6587")}));
    // A point becomes a segment that runs from the point before it, or from 0, to its own time:
    // 0.7 and 1.5 give 0.000-0.700 and 0.700-1.500. The text is the fixed word Marker, which marks
    // the layer as points; the mark itself goes into the tag.
    EXPECT_EQ(Rows(bank[1]),
              (QStringList{QStringLiteral("0.000-0.700 Marker"), QStringLiteral("0.700-1.500 Marker")}));
    EXPECT_EQ(bank[1][0].tag, QStringLiteral("ding"));
    // A point with an empty mark is kept, unlike an interval with an empty text.
    EXPECT_EQ(bank[1][1].tag, QString());
    // An ordinary tier name serves as it is, and the short name is its first three letters.
    EXPECT_EQ(r.m_aNames[0],
              (LAYERNAMES{QStringLiteral("Mary"), QStringLiteral("Mary"), QStringLiteral("Mar")}));
    EXPECT_EQ(r.m_aNames[1].m_strTitle, QStringLiteral("bell"));
    EXPECT_EQ(r.m_nLayerCount, 2);
    EXPECT_TRUE(bank[2].IsEmpty());
}

TEST(TextGridReader, ReadsEveryEncodingAndForm)
{
    const QString longText = LongTextGrid(kTwoTiers);
    const QString shortText = ShortTextGrid(kTwoTiers);
    // The expected encoding and form sit beside the bytes, so a file that is read correctly but
    // reported as something else also fails.
    struct Case {
        const char* name;
        QByteArray bytes;
        TextFileEncoding encoding;
        TextGridForm form;
    } cases[] = {
        {"UTF-16 BE", Utf16(longText, true), TextFileEncoding::Utf16BigEndian, TextGridForm::Long},
        {"UTF-16 LE", Utf16(longText, false), TextFileEncoding::Utf16LittleEndian, TextGridForm::Long},
        {"UTF-16 LE no mark", Utf16(longText, false, false), TextFileEncoding::Utf16LittleEndian,
         TextGridForm::Long},
        {"UTF-8", longText.toUtf8(), TextFileEncoding::Utf8, TextGridForm::Long},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + longText.toUtf8(), TextFileEncoding::Utf8,
         TextGridForm::Long},
        {"short UTF-16", Utf16(shortText, true), TextFileEncoding::Utf16BigEndian, TextGridForm::Short},
        {"short CRLF", ShortTextGrid(kTwoTiers, 2.0, QStringLiteral("\r\n")).toUtf8(), TextFileEncoding::Utf8,
         TextGridForm::Short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bank and result are new for each case, so layers left by an earlier case cannot hide a
        // failed read.
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(Read(c.bytes, bank, r), QString());
        EXPECT_EQ(r.m_encoding, c.encoding);
        EXPECT_EQ(r.m_form, c.form);
        ExpectTwoTiers(bank, r);
    }
}

TEST(TextGridReader, EightBitFiles)
{
    // A Windows-1252 file; a label that is really UTF-8 (lead byte 0xD8 or above) is decoded.
    QByteArray bytes = qv::ToWindows1252(LongTextGrid(
        {{QStringLiteral("text"),
          false,
          {{0, 0.5, QStringLiteral("caf\u00E9 \u0153uvre")}, {0.5, 1, QStringLiteral("CJK")}}}}));
    // The UTF-8 bytes are put in after the conversion, because Windows-1252 has no codes for these
    // two characters. The other label keeps its single byte 0xE9 for the accented letter, followed
    // by a space; that is not valid UTF-8, so the file as a whole cannot pass as UTF-8.
    bytes.replace("CJK", "\xE4\xB8\xAD\xE6\x96\x87");
    CLayerBank bank;
    TEXTGRIDREAD r;
    ASSERT_EQ(Read(bytes, bank, r), QString());
    EXPECT_EQ(r.m_encoding, TextFileEncoding::EightBit);
    // Both labels must come out right from one file, which shows that the decoding is decided per
    // label and not once for the whole text.
    EXPECT_EQ(Rows(bank[0]),
              (QStringList{QStringLiteral("0.000-0.500 caf\u00E9 \u0153uvre"),
                           QStringLiteral("0.500-1.000 ") + QString::fromUtf16(u"\u4E2D\u6587")}));

    // Cyrillic pairs of a tier "rds" read as 8-bit text.
    QByteArray cyr = qv::ToWindows1252(
        LongTextGrid({{QStringLiteral("rds"),
                       false,
                       {{0, 0.5, QStringLiteral("CYR")}, {0.5, 1, QStringLiteral("\u00E9")}}}}));
    // These are the UTF-8 bytes of two Cyrillic letters. Their lead byte 0xD0 lies below the 0xD8
    // limit given above, so this case rests on the tier name. The lone accented letter in the
    // second interval again keeps the file from being valid UTF-8.
    cyr.replace("CYR", "\xD0\xB0\xD0\xB1");
    // The same bank is used again: a read without the add option replaces what the layer held, so
    // segment 0 is now the Cyrillic one.
    ASSERT_EQ(Read(cyr, bank, r), QString());
    EXPECT_EQ(bank[0][0].text, QString::fromUtf16(u"\u0430\u0431"));
}

TEST(TextGridReader, TimesAndLabels)
{
    // The intervals touch, so each difference in the rows below comes from a label or time rule
    // and not from a gap in the data.
    const std::vector<Tier> tiers = {
        {QStringLiteral("notes"),
         false,
         {{0, 1e-05, QStringLiteral("tiny")},
          {1e-05, 0.1234, QString()},
          {0.1234, 0.9999, QStringLiteral("SIL")},
          {0.9999, 1.005, QStringLiteral("{sil}")},
          {1.005, 1.2, QStringLiteral("SILENT PASILLO")},
          {1.2, 1.5, QStringLiteral("me@home 50%")},
          {1.5, 2, QStringLiteral("  ")}}},
    };
    CLayerBank bank;
    TEXTGRIDREAD r;
    ASSERT_EQ(Read(LongTextGrid(tiers).toUtf8(), bank, r), QString());
    // The empty interval disappears, while SIL and {sil} become the pause mark _. A label that
    // merely contains those letters stays whole, and so does one made of blanks: the last row has
    // one separating blank and then the two blanks of the label.
    EXPECT_EQ(Rows(bank[0]),
              (QStringList{QStringLiteral("0.000-0.000 tiny"), QStringLiteral("0.123-0.999 _"),
                           QStringLiteral("0.999-1.005 _"), QStringLiteral("1.005-1.200 SILENT PASILLO"),
                           QStringLiteral("1.200-1.500 me@home 50%"), QStringLiteral("1.500-2.000   ")}));
    // From 0.1234 to 0.9999 is 0.8765 s, stored as 0.876. Subtracting the shown times, 0.999 -
    // 0.123, gives the same figure.
    EXPECT_EQ(bank[0][1].duration, QStringLiteral("0.876"));
    EXPECT_EQ(bank[0][0].duration, QString()) << "no duration under 1 ms";

    // "ORF": starts move 10 ms earlier, not below 0.
    TEXTGRIDOPTIONS orf;
    orf.m_bOrf = true;
    orf.m_nSampleRate = 44100;
    const std::vector<Tier> early = {
        {QStringLiteral("notes"), false, {{0.005, 0.5, QStringLiteral("a")}, {0.5, 1, QStringLiteral("b")}}}};
    ASSERT_EQ(Read(LongTextGrid(early).toUtf8(), bank, r, QStringLiteral("/t.TextGrid"), orf), QString());
    // The start 0.005 would move to -0.005 and is held at 0, while 0.5 becomes 0.490. The ends do
    // not move, so the first segment now overlaps the second by 10 ms.
    EXPECT_EQ(Rows(bank[0]), (QStringList{QStringLiteral("0.000-0.500 a"), QStringLiteral("0.490-1.000 b")}));
}

// A label that spans lines keeps its line break as a line feed, with Windows, Unix or old Mac line ends
// in the file: no carriage return is left in the segment.
TEST(TextGridReader, ALabelSpanningLinesKeepsALineFeedWhateverTheFilesLineEnds)
{
    // The break sits inside the quotes, so the replacements below change it together with the
    // breaks between the lines of the file.
    const std::vector<Tier> tiers = {
        {QStringLiteral("notes"), false, {{0, 0.5, QStringLiteral("first\nsecond")}, {0.5, 1, QStringLiteral("one")}}}};
    const QByteArray unix = LongTextGrid(tiers).toUtf8();
    // The Windows text is made by putting a carriage return before each line feed. If the source
    // already held one, the result would have doubled returns and the case would test something
    // else.
    ASSERT_FALSE(unix.contains('\r'));
    QByteArray windows = unix;
    windows.replace("\n", "\r\n");
    QByteArray mac = unix;
    mac.replace('\n', '\r');
    for (const auto& [name, bytes] :
         {std::pair{"LF", unix}, std::pair{"CR LF", windows}, std::pair{"CR", mac}}) {
        SCOPED_TRACE(name);
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(Read(bytes, bank, r), QString());
        // One expectation serves all three files: the break inside the label must read as a single
        // line feed even where the file has two characters, or only a carriage return.
        EXPECT_EQ(Rows(bank[0]), (QStringList{QStringLiteral("0.000-0.500 first\nsecond"), QStringLiteral("0.500-1.000 one")}));
    }
}

TEST(TextGridReader, EveryTierIsRead)
{
    // Interval A, point B, interval C, interval D: four layers in file order.
    const std::vector<Tier> tiers = {
        {QStringLiteral("A"), false, {{0, 1, QStringLiteral("a")}}},
        {QStringLiteral("B"), true, {{0.4, 0.4, QStringLiteral("x")}}},
        {QStringLiteral("C"), false, {{0, 1, QStringLiteral("c")}}},
        {QStringLiteral("D"), false, {{0, 1, QStringLiteral("d")}}},
    };
    // The point tier stands between interval tiers on purpose: the layer index has to advance by
    // one for either class, or C and D would land in the wrong layers.
    CLayerBank bank;
    TEXTGRIDREAD r;
    ASSERT_EQ(Read(LongTextGrid(tiers).toUtf8(), bank, r), QString());
    EXPECT_EQ(r.m_nLayerCount, 4);
    EXPECT_EQ(Rows(bank[0]), QStringList{QStringLiteral("0.000-1.000 a")});
    // A single point at 0.4 has no point before it, so its segment starts at 0.
    EXPECT_EQ(Rows(bank[1]), QStringList{QStringLiteral("0.000-0.400 Marker")});
    EXPECT_EQ(Rows(bank[2]), QStringList{QStringLiteral("0.000-1.000 c")});
    EXPECT_EQ(Rows(bank[3]), QStringList{QStringLiteral("0.000-1.000 d")});
    EXPECT_EQ(r.m_aNames[3].m_strTitle, QStringLiteral("D"));
}

TEST(TextGridReader, AddToLayerFillsTheFirstEmptyLayers)
{
    // Layers 0 to 2 are filled first, so the first free layer is 3 and the two tiers belong in
    // layers 3 and 4.
    CLayerBank bank;
    for (int L = 0; L < 3; ++L) {
        TABLEITEM item;
        item.text = QStringLiteral("kept");
        item.start = QStringLiteral("0.000");
        item.end = QStringLiteral("1.000");
        bank[L].Add(item);
    }
    const std::vector<Tier> tiers = {{QStringLiteral("x"), false, {{0, 1, QStringLiteral("x")}}},
                                     {QStringLiteral("y"), false, {{0, 1, QStringLiteral("y")}}}};
    TEXTGRIDOPTIONS add;
    add.m_bAddToLayer = true;
    TEXTGRIDREAD r;
    ASSERT_EQ(Read(LongTextGrid(tiers).toUtf8(), bank, r, QStringLiteral("/t.TextGrid"), add), QString());
    // The first layer is a zero-based index. The layer count takes in the three layers that were
    // already filled: 3 + 2 gives 5, not the 2 tiers that were read.
    EXPECT_EQ(r.m_nFirstLayer, 3);
    EXPECT_EQ(r.m_nLayerCount, 5);
    EXPECT_EQ(bank[0][0].text, QStringLiteral("kept"));
    EXPECT_EQ(bank[3][0].text, QStringLiteral("x"));
    EXPECT_EQ(bank[4][0].text, QStringLiteral("y"));
}

TEST(TextGridReader, PhoneTiersAndCorpusNames)
{
    // The same label S@ stands in a phone tier and in a notes tier, so the test can tell
    // conversion by tier name from conversion of any text that looks like phone letters.
    const std::vector<Tier> tiers = {
        {QStringLiteral("phones"), false, {{0, 0.5, QStringLiteral("S@")}, {0.5, 1, QStringLiteral("E~")}}},
        {QStringLiteral("notes"), false, {{0, 1, QStringLiteral("S@")}}},
    };
    TEXTGRIDOPTIONS ipa;
    ipa.m_bIpa = true;
    CLayerBank bank;
    TEXTGRIDREAD r;
    ASSERT_EQ(Read(LongTextGrid(tiers).toUtf8(), bank, r, QStringLiteral("/t.TextGrid"), ipa), QString());
    // With the option on, each label is converted as a whole: S@ gives two letters, while E~ gives
    // one, so a letter and its modifier must be matched together.
    EXPECT_EQ(bank[0][0].text, QString::fromUtf16(u"\u0283\u0259"));
    EXPECT_EQ(bank[0][1].text, QString::fromUtf16(u"\u0207"));
    EXPECT_EQ(bank[1][0].text, QStringLiteral("S@")) << "only phone tiers are converted";

    // Without the "IPA" box the phone labels stay as written.
    ASSERT_EQ(Read(LongTextGrid(tiers).toUtf8(), bank, r), QString());
    // The earlier read left converted text in this layer, so this also shows that the second read
    // replaced it.
    EXPECT_EQ(bank[0][0].text, QStringLiteral("S@"));

    // DECODA speaker tiers get their short names; ctb tiers their renames.
    const std::vector<Tier> decoda = {
        {QStringLiteral("Conseiller words"), false, {{0, 1, QStringLiteral("oui")}}},
        {QStringLiteral("appelant phons"), false, {{0, 1, QStringLiteral("ch")}}},
    };
    // No options are passed here, yet the phone letters are converted below: the DECODA tier names
    // alone bring that about, without the IPA option.
    ASSERT_EQ(Read(LongTextGrid(decoda).toUtf8(), bank, r), QString());
    EXPECT_TRUE(r.m_bDecoda);
    // These short names are not the first three letters, which would be Con and app. They differ
    // between the speakers and between words and phones.
    EXPECT_EQ(r.m_aNames[0].m_strShort, QStringLiteral("wcs"));
    EXPECT_EQ(r.m_aNames[1].m_strShort, QStringLiteral("aph"));
    EXPECT_EQ(bank[1][0].text, QString::fromUtf16(u"\u0283")) << "DECODA phone letters";

    // This is the whole set of four tier names that makes a file a ctb file. The words a and b
    // touch, and a gap from 1.0 to 1.2 stands before c, which gives the joining a place to split.
    const std::vector<Tier> ctb = {
        {QStringLiteral("pitch"), false, {{0, 1, QStringLiteral("H")}}},
        {QStringLiteral("ac. events"), false, {{0, 1, QStringLiteral("e")}}},
        {QStringLiteral("tone units"), false, {{0, 1, QStringLiteral("u")}}},
        {QStringLiteral("words"),
         false,
         {{0, 0.5, QStringLiteral("a")}, {0.5, 1, QStringLiteral("b")}, {1.2, 1.5, QStringLiteral("c")}}},
    };
    ASSERT_EQ(Read(LongTextGrid(ctb).toUtf8(), bank, r), QString());
    EXPECT_EQ(r.m_dialect.m_bCtb, 1);
    EXPECT_EQ(r.m_aNames[0].m_strTitle, QStringLiteral("phr"));
    EXPECT_EQ(r.m_nLayerCount, 2);
    // The words are joined without being asked about, as no callback is set. After the gap, c
    // starts where the run before it ended, at 1.000, and not at its own 1.2. The first start is
    // written 0.0, with one decimal, so the row has to be spelled that way.
    EXPECT_EQ(Rows(bank[2]), (QStringList{QStringLiteral("0.0-1.000 a b"), QStringLiteral("1.000-1.500 c")}));
}

// The ctb convention is the file's own: a two-tier file kept under a folder (or with a name) that holds
// "ctb" reads as any other, and only the whole ctb tier set gets the ctb handling.
TEST(TextGridReader, TheCtbConventionComesFromTheTiersNotThePath)
{
    // The name of this file holds the letters ctb, and the folder made below holds them too. The
    // copy has a neutral file name, so file name and folder are tried separately.
    const QString fixture = QString::fromStdString(testkit::DataFile("victbook_two_tiers.TextGrid"));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("victbook")));
    const QString inFolder = dir.filePath(QStringLiteral("victbook/two_tiers.TextGrid"));
    // A copy of the same bytes: whatever differs between the two reads can only come from the
    // path.
    ASSERT_TRUE(QFile::copy(fixture, inFolder));
    for (const QString& path : {fixture, inFolder}) {
        SCOPED_TRACE(path.toStdString());
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(CTextGridReader::LoadTextGridFile(path, bank, {}, r), QString());
        // The titles and both layers are checked as well as the flag, because ctb handling would
        // also rename tiers and change the layer count.
        EXPECT_EQ(r.m_dialect.m_bCtb, 0);
        EXPECT_EQ(r.m_nLayerCount, 2);
        EXPECT_EQ(r.m_aNames[0].m_strTitle, QStringLiteral("words"));
        EXPECT_EQ(Rows(bank[0]), QStringList{QStringLiteral("0.000-2.000 hello")});
        EXPECT_EQ(Rows(bank[1]), QStringList{QStringLiteral("0.000-2.000 h")});
    }

    // A tier named "pitch" alone is renamed but brings no ctb handling.
    const std::vector<Tier> pitchOnly = {
        {QStringLiteral("pitch"), false, {{0, 1, QStringLiteral("H")}}},
        {QStringLiteral("words"), false, {{0, 1, QStringLiteral("a")}}},
    };
    CLayerBank bank;
    TEXTGRIDREAD r;
    ASSERT_EQ(Read(LongTextGrid(pitchOnly).toUtf8(), bank, r), QString());
    EXPECT_EQ(r.m_dialect.m_bCtb, 0);
    // The rename depends on the tier set: pitch becomes pit here, but phr when the other three ctb
    // tiers are present.
    EXPECT_EQ(r.m_aNames[0].m_strTitle, QStringLiteral("pit"));
    EXPECT_EQ(Rows(bank[0]), QStringList{QStringLiteral("0.000-1.000 H")});
    // The words tier stays in layer 1, directly after the pitch tier, so no layer was dropped or
    // moved.
    EXPECT_EQ(Rows(bank[1]), QStringList{QStringLiteral("0.000-1.000 a")});
}

// A UTF-16 long-form TextGrid with two interval tiers (times of 16 decimals) and a point tier named
// "pitch" keeps all three tiers, as its short-form twin does: a "pitch" tier alone does not make the
// file a ctb file, whose handling would drop the first two layers and leave the points alone.
TEST(TextGridReader, APitchPointTierKeepsTheIntervalTiersBeforeIt)
{
    // Both files must give exactly the same layers, so a fault in one form shows against the other
    // without a second set of expected values.
    for (const char* name : {"long_utf16_three_tiers.TextGrid", "short_utf16_three_tiers.TextGrid"}) {
        SCOPED_TRACE(name);
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(CTextGridReader::LoadTextGridFile(QString::fromStdString(testkit::DataFile(name)), bank, {}, r),
                  QString());
        EXPECT_EQ(r.m_encoding, TextFileEncoding::Utf16BigEndian);
        // Tiers are counted as found in the file, so this fails if a tier is lost in parsing,
        // while the rows below fail if it is lost later, when the layers are filled.
        EXPECT_EQ(r.m_nTierCount, 3);
        EXPECT_EQ(r.m_dialect.m_bCtb, 0);
        EXPECT_EQ(r.m_aNames[0].m_strTitle, QStringLiteral("phone"));
        EXPECT_EQ(r.m_aNames[1].m_strTitle, QStringLiteral("word"));
        // The label sil stays as written in this tier, whereas the notes tier of TimesAndLabels
        // expects SIL and {sil} to become _.
        EXPECT_EQ(Rows(bank[0]),
                  (QStringList{QStringLiteral("0.000-0.234 sil"), QStringLiteral("0.234-0.491 b"),
                               QStringLiteral("0.491-0.882 \u00E6"), QStringLiteral("0.882-1.330 t"),
                               QStringLiteral("1.330-1.869 sil")}));
        // The word runs from the start of b at 0.234 to the end of t at 1.330, so the two layers
        // can be checked against each other.
        EXPECT_EQ(Rows(bank[1]), QStringList{QStringLiteral("0.234-1.330 bat")});
        // Points at 0.6 and 1.2, turned into segments that each start where the one before ended.
        EXPECT_EQ(Rows(bank[2]),
                  (QStringList{QStringLiteral("0.000-0.600 Marker"), QStringLiteral("0.600-1.200 Marker")}));
    }
}

TEST(TextGridReader, WordTiersRegroupedAtDelimiters)
{
    // One long tier holds every kind of separator, in an order where a wrong decision at one mark
    // changes the rows around it. The other two tiers hold the near misses: a pause mark outside a
    // word tier, and a word tier with a single word.
    const std::vector<Tier> tiers = {
        {QStringLiteral("words"),
         false,
         {{0, 0.5, QStringLiteral("a")},
          {0.5, 1, QStringLiteral("b")},
          {1, 1.2, QStringLiteral("_")},
          {1.2, 1.6, QStringLiteral("c")},
          {1.6, 2, QStringLiteral("_")},
          {2, 2.5, QStringLiteral("_")},
          {2.5, 2.7, QStringLiteral("l'")},
          {2.7, 2.9, QStringLiteral("homme")},
          {2.9, 3, QStringLiteral("[noise]")},
          {3, 3.2, QStringLiteral("peut")},
          {3.2, 3.4, QStringLiteral("-\u00EAtre")},
          {3.4, 3.5, QStringLiteral("[point]")},
          {3.5, 3.6, QStringLiteral("x")},
          {3.6, 3.7, QStringLiteral("[speaker start]")},
          {3.7, 3.8, QStringLiteral("y")},
          {3.8, 3.9, QStringLiteral("[speaker end]")},
          {3.9, 4, QStringLiteral("last")}}},
        {QStringLiteral("phones"), false, {{0, 0.5, QStringLiteral("a")}, {0.5, 1, QStringLiteral("_")}}},
        {QStringLiteral("keywords"), false, {{0, 0.5, QStringLiteral("k")}}},
    };
    CLayerBank bank;
    TEXTGRIDREAD r;
    // The user agrees to join the words; a tier with nothing to join is not asked about.
    QStringList asked;
    TEXTGRIDOPTIONS join;
    // The list is captured by reference, so it records each question put during the read.
    // Answering yes lets the joining go ahead.
    join.m_confirmWordRegroup = [&asked](const QString& title) {
        asked << title;
        return true;
    };
    // The last interval ends at 4, so the grid's end is passed here instead of the default 2.
    ASSERT_EQ(Read(LongTextGrid(tiers, 4).toUtf8(), bank, r, QStringLiteral("/data/t.TextGrid"), join), QString());
    // Of the three tiers only words is asked about, and once. The tier keywords also counts as a
    // word tier, as the next test shows, but its one word leaves nothing to join.
    EXPECT_EQ(asked, QStringList{QStringLiteral("words")});
    // The mark _ ends a run and is dropped, and two in a row add no empty segment. [noise] is
    // dropped without ending the run, while [point] ends it. No blank is put after an apostrophe
    // or before a hyphen, so l' and homme give l'homme, and peut and -être give one word.
    EXPECT_EQ(Rows(bank[0]),
              (QStringList{QStringLiteral("0.000-1.000 a b"), QStringLiteral("1.200-1.600 c"),
                           QStringLiteral("2.500-3.400 l'homme peut-\u00EAtre"),
                           QStringLiteral("3.600-3.800 x y"), QStringLiteral("3.900-4.000 last")}));
    // In a phone tier _ is a label like any other and keeps its segment.
    EXPECT_EQ(Rows(bank[1]), (QStringList{QStringLiteral("0.000-0.500 a"), QStringLiteral("0.500-1.000 _")}));
    EXPECT_EQ(Rows(bank[2]), QStringList{QStringLiteral("0.000-0.500 k")});
}

// Joining words into stretches of speech removes boundaries: the DECODA word tiers are joined as
// their convention asks, any other word tier only when the user agrees, and without anyone to ask it
// keeps every word.
TEST(TextGridReader, OnlyDecodaWordTiersAreJoinedUnasked)
{
    // The two words touch, so joining gives one segment from 0 to 0.8. The final _ shows which way
    // was taken: joining drops it, and a tier left alone keeps it as a segment.
    const std::vector<Interval> words = {{0, 0.4, QStringLiteral("bonjour")},
                                       {0.4, 0.8, QStringLiteral("madame")},
                                       {0.8, 1.0, QStringLiteral("_")}};
    const QStringList joined = {QStringLiteral("0.000-0.800 bonjour madame")};
    const QStringList kept = {QStringLiteral("0.000-0.400 bonjour"), QStringLiteral("0.400-0.800 madame"),
                              QStringLiteral("0.800-1.000 _")};
    // Whether the question was put is checked apart from the rows, since a DECODA tier must be
    // joined without asking even when a callback is there to say no.
    struct Case {
        const char* name;
        QString tier;
        int answer; // -1: nobody to ask; 0 no; 1 yes
        bool asked;
        QStringList rows;
    } cases[] = {
        {"DECODA caller words, nobody asked", QStringLiteral("appelant words"), -1, false, joined},
        {"DECODA adviser words, declining does not matter", QStringLiteral("Conseiller words"), 0, false, joined},
        {"a Praat tier words, nobody to ask", QStringLiteral("words"), -1, false, kept},
        {"a Praat tier words, declined", QStringLiteral("words"), 0, true, kept},
        {"a Praat tier words, agreed", QStringLiteral("words"), 1, true, joined},
        {"keywords, declined", QStringLiteral("keywords"), 0, true, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEXTGRIDOPTIONS options;
        bool asked = false;
        // With -1 the callback stays unset, which is how a caller says that there is nobody to
        // ask. The reader must then keep the words and not call an empty function.
        if (c.answer >= 0)
            options.m_confirmWordRegroup = [&](const QString& title) {
                // The lambda refers to variables of this loop pass. That holds because the
                // options, and the callback in them, end with the same pass.
                asked = true;
                EXPECT_EQ(title, c.tier);
                return c.answer == 1;
            };
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(Read(LongTextGrid({{c.tier, false, words}}).toUtf8(), bank, r, QStringLiteral("/data/t.TextGrid"),
                       options),
                  QString());
        // This catches a question put needlessly, for example about a DECODA tier, which the rows
        // alone would not show.
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Rows(bank[0]), c.rows);
    }
}

TEST(TextGridReader, EmptyIntervalsSeparateTheWordsOfAWordTier)
{
    // A word tier as Praat users write it: the pauses are empty intervals, not "_" marks. Each gap
    // ends a stretch of speech, in every form and encoding of the file.
    const std::vector<Tier> separated = {
        {QStringLiteral("words"),
         false,
         {{0, 0.21, QString()},
          {0.21, 0.5, QStringLiteral("the")},
          {0.5, 0.62, QString()},
          {0.62, 1.0, QStringLiteral("quick")},
          {1.0, 1.1, QString()},
          {1.1, 1.4, QStringLiteral("brown")},
          {1.4, 1.45, QString()},
          {1.45, 1.8, QStringLiteral("fox")},
          {1.8, 2, QString()}}}};
    // No two words touch, so although the user agrees to joining, the four words keep their own
    // times. Even the shortest gap, from 1.4 to 1.45, separates brown from fox.
    const QStringList fourWords = {QStringLiteral("0.210-0.500 the"), QStringLiteral("0.620-1.000 quick"),
                                   QStringLiteral("1.100-1.400 brown"), QStringLiteral("1.450-1.800 fox")};
    // Words that touch still join; a gap or a "_" ends the run; the last run ends with its last word.
    const std::vector<Tier> mixed = {
        {QStringLiteral("words"),
         false,
         {{0.1, 0.3, QStringLiteral("a")},
          {0.3, 0.5, QStringLiteral("b")},
          {0.7, 0.9, QStringLiteral("c")},
          {0.9, 1.0, QStringLiteral("[noise]")},
          {1.0, 1.2, QStringLiteral("d")},
          {1.2, 1.3, QStringLiteral("_")},
          {1.3, 1.5, QStringLiteral("e")},
          {1.6, 1.7, QStringLiteral("[breath]")},
          {1.7, 1.9, QStringLiteral("f")}}}};
    // From 0.5 to 0.7 nothing is written, so b and c are apart. [noise] fills the time from 0.9 to
    // 1.0, so c and d still join, as 0.700-1.200. After _ the word e stands alone, and f starts at
    // its own 1.7, not at the 1.6 of [breath] before it.
    const QStringList mixedRuns = {QStringLiteral("0.100-0.500 a b"), QStringLiteral("0.700-1.200 c d"),
                                   QStringLiteral("1.300-1.500 e"), QStringLiteral("1.700-1.900 f")};
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList rows;
    } cases[] = {
        {"long UTF-8", LongTextGrid(separated).toUtf8(), fourWords},
        {"long UTF-16 BE", Utf16(LongTextGrid(separated), true), fourWords},
        {"long UTF-16 LE", Utf16(LongTextGrid(separated), false), fourWords},
        {"short UTF-8", ShortTextGrid(separated).toUtf8(), fourWords},
        {"short UTF-16 LE", Utf16(ShortTextGrid(separated), false), fourWords},
        {"long, touching words and marks", LongTextGrid(mixed).toUtf8(), mixedRuns},
    };
    TEXTGRIDOPTIONS join;
    // The answer is always yes, so words that stay apart do so because of the gaps and not because
    // joining was declined.
    join.m_confirmWordRegroup = [](const QString&) { return true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank;
        TEXTGRIDREAD r;
        ASSERT_EQ(Read(c.bytes, bank, r, QStringLiteral("/data/t.TextGrid"), join), QString());
        EXPECT_EQ(Rows(bank[0]), c.rows);
        EXPECT_EQ(r.m_nLayerCount, 1);
        // Runs that were split must stay in the one layer of their tier and not spill into the
        // next.
        EXPECT_TRUE(bank[1].IsEmpty());
    }
}

TEST(TextGridReader, ShortFormCorpusFiles)
{
    // CGN files: tiers arranged 2, 1, 0, ...; word tiers joined between pauses; phone tiers converted.
    const std::vector<Tier> tiers = {
        {QStringLiteral("N01001"),
         false,
         {{0, 0.2, QStringLiteral("a")},
          {0.2, 0.4, QStringLiteral("b*")},
          {0.4, 0.6, QString()},
          {0.6, 0.8, QStringLiteral("c")},
          {0.8, 1, QString()},
          {1, 1.2, QStringLiteral("d")}}},
        {QStringLiteral("N01001_FON"),
         false,
         {{0, 0.2, QStringLiteral("@")}, {0.2, 0.4, QStringLiteral("E")}}},
        {QStringLiteral("N01001_SEG"), false, {{0, 0.4, QStringLiteral("S")}}},
    };
    // Only the IPA option is set and there is no callback, so the joining of the first tier below
    // happens without a question.
    TEXTGRIDOPTIONS ipa;
    ipa.m_bIpa = true;
    CLayerBank bank;
    TEXTGRIDREAD r;
    // The path has the .awd ending and the text is the short form. The tier labels are plain
    // ASCII, so Latin-1 gives the same bytes as UTF-8 would.
    ASSERT_EQ(Read(ShortTextGrid(tiers, 1.2).toLatin1(), bank, r, QStringLiteral("/cgn/fn001.awd"), ipa),
              QString());
    EXPECT_EQ(r.m_form, TextGridForm::Short);
    // With three tiers the order is turned round: the first tier goes to layer 2, the second to
    // layer 1 and the third to layer 0. The short name is the last three characters, 001, where an
    // ordinary tier takes the first three.
    EXPECT_EQ(r.m_aNames[2].m_strTitle, QStringLiteral("N01001"));
    EXPECT_EQ(r.m_aNames[2].m_strShort, QStringLiteral("001"));
    // The star of b* is removed, and each word is followed by a blank, also the last one of a run,
    // so the rows end in a blank. The empty intervals from 0.4 to 0.6 and from 0.8 to 1 end the
    // runs.
    EXPECT_EQ(Rows(bank[2]),
              (QStringList{QStringLiteral("0.000-0.400 a b "), QStringLiteral("0.600-0.800 c "),
                           QStringLiteral("1.000-1.200 d ")}));
    // The letter E gives e: in these files, so the conversion used here is not a plain letter for
    // letter change to IPA signs.
    EXPECT_EQ(Rows(bank[1]), (QStringList{QStringLiteral("0.000-0.200 ") + QString::fromUtf16(u"\u0259"),
                                          QStringLiteral("0.200-0.400 e:")}));
    EXPECT_EQ(Rows(bank[0]), QStringList{QStringLiteral("0.000-0.400 ") + QString::fromUtf16(u"\u0283")});

    // Times are kept 0.1 s inside a loaded sound.
    TEXTGRIDOPTIONS sound;
    sound.m_dSoundSeconds = 1.0;
    const std::vector<Tier> plain = {
        {QStringLiteral("t"), false, {{0, 0.5, QStringLiteral("a")}, {0.5, 1.2, QStringLiteral("b")}}}};
    ASSERT_EQ(Read(ShortTextGrid(plain, 1.2).toUtf8(), bank, r, QStringLiteral("/t.TextGrid"), sound),
              QString());
    // The end 1.2 lies past the limit 1.0 - 0.1 and is set to 0.900. The times 0 and 0.5 lie below
    // it and do not change.
    EXPECT_EQ(Rows(bank[0]), (QStringList{QStringLiteral("0.000-0.500 a"), QStringLiteral("0.500-0.900 b")}));
}

TEST(TextGridReader, RefusalsLeaveTheLayersUntouched)
{
    // One bank serves all the cases and already holds a segment, so a refusal that clears or
    // partly fills a layer is caught by the comparison with the copy.
    CLayerBank bank;
    TABLEITEM item;
    item.text = QStringLiteral("keep me");
    item.start = QStringLiteral("0.000");
    item.end = QStringLiteral("1.000");
    bank[0].Add(item);
    const CLayerBank before = bank;
    const QString path = QStringLiteral("/data/t.TextGrid");
    const QString good = LongTextGrid(kTwoTiers);
    // The label is one line of 64000 characters in an otherwise correct file, so only its length
    // can be the reason for the refusal.
    QString longLabel = LongTextGrid({{QStringLiteral("t"), false, {{0, 1, QString(64000, u'x')}}}});

    // The binary case passes its length, 24, because the zero bytes at its end would otherwise be
    // cut off. The case without a closing quote removes the last quote of the file, so the final
    // empty mark opens and does not close. With 97 tiers the file is one over the 96 layers; layer
    // 0 counts as free although it holds a segment, since a plain read replaces the layers.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"binary", QByteArray("ooBinaryFile\x08TextGrid\0\0\0", 24),
         CTextGridReader::NotReadableMessage(path)},
        {"not a TextGrid", QByteArray("hello world\n"), CTextGridReader::NotReadableMessage(path)},
        {"empty", QByteArray(), CTextGridReader::NotReadableMessage(path)},
        {"Pitch", QByteArray("File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0\n"),
         path + QStringLiteral(" is a Praat Pitch 1 file, not a TextGrid.")},
        {"cut short", good.left(good.size() / 2).toUtf8(),
         path + QStringLiteral(" TextGrid file is incomplete or damaged and could not be read.")},
        {"no closing quote", good.left(good.lastIndexOf(u'"')).toUtf8(),
         path + QStringLiteral(" TextGrid file is incomplete or damaged and could not be read.")},
        {"line too long", longLabel.toUtf8(), CTextGridReader::LineTooLongMessage()},
        {"tiers beyond the layers",
         LongTextGrid(std::vector<Tier>(97, Tier{QStringLiteral("t"), false, {}})).toUtf8(),
         QStringLiteral("The TextGrid holds 97 tiers; only 96 layers are free from layer 1 on.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEXTGRIDREAD r;
        // Not an assertion that ends the test, so the remaining cases still run when one message
        // differs.
        EXPECT_EQ(Read(c.bytes, bank, r, path), c.message);
        EXPECT_EQ(bank, before);
    }
    TEXTGRIDREAD r;
    // The file loader has a refusal of its own, before there are bytes to read, and it must leave
    // the bank alone as well.
    EXPECT_EQ(CTextGridReader::LoadTextGridFile(QStringLiteral("/no/such/file.TextGrid"), bank, {}, r),
              QStringLiteral("/no/such/file.TextGrid could not be opened."));
    EXPECT_EQ(bank, before);
}

} // namespace
