// NECTE TEI files: persons and their phonetic layers, orthographic utterances timed one second each from
// their block's anchor, phonetic runs spread by the pauses before the next anchor, codes turned into
// symbols, and files the reader refuses.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "corpus/necte_reader.h"
#include "platform/excel_dispatch.h"

namespace {

// The codes are numbers here, while the files write them with leading zeros: "0012" has to find
// 12.
const std::vector<SYMBOLITEM> kSymbols = {{12, QStringLiteral("a")}, {34, QStringLiteral("\u0283")}};

// The audio element goes into the header, ahead of the persons and the text sections. All three
// parts are filled in one arg call, so a percent sign in one of them is not expanded again.
QString Tei(const QString& persons, const QString& sections, const QString& audio = QString())
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<TEI.2 id=\"tlsg01\">\n<teiHeader><fileDesc>%3</fileDesc>"
                          "<profileDesc><particDesc>%1</particDesc></profileDesc></teiHeader>\n%2</TEI.2>\n")
        .arg(persons, sections, audio);
}

// One person per line, because the first test cuts this text after its first line break to keep
// only spk1.
const QString kPersons = QStringLiteral("<person id=\"spk1\" sex=\"m\"/>\n<person id=\"spk2\"/>\n");

QString Ortho(const QString& body)
{
    return QStringLiteral("<text id=\"tlsg01necteortho\"><body>\n") + body +
           QStringLiteral("\n</body></text>\n");
}

QString Phonetic(const QString& body)
{
    return QStringLiteral("<text id=\"tlsg01phonetic\"><body>\n") + body +
           QStringLiteral("\n</body></text>\n");
}

struct Seg {
    int layer;
    const char* text;
    const char* start;
    const char* end;
};

// The total over all layers is compared first, so a segment in a layer that the list does not
// mention also fails the test.
void ExpectLayers(const CLayerBank& bank, std::initializer_list<Seg> expected)
{
    int total = 0;
    for (const CLayerTable& t : bank)
        total += t.GetSize();
    ASSERT_EQ(total, int(expected.size()));
    // One counter per layer: the expected rows may switch between layers, but within a layer they
    // must come in the order of the bank.
    std::array<int, kLayerCount> next{};
    for (const Seg& e : expected) {
        SCOPED_TRACE(e.text);
        // The total can be right while one layer is short and another long, so each index is
        // checked before it is used.
        ASSERT_LT(next[size_t(e.layer)], bank[e.layer].GetSize());
        const TABLEITEM& item = bank[e.layer][next[size_t(e.layer)]++];
        EXPECT_EQ(item.text, QString::fromUtf8(e.text));
        EXPECT_EQ(item.start, QLatin1String(e.start));
        EXPECT_EQ(item.end, QLatin1String(e.end));
    }
}

} // namespace

TEST(NecteReader, OrthographicUtterancesAndEventsFromTheirAnchors)
{
    // The digits at the end of an anchor's id are its time in seconds, so a0040 starts at 40.
    // "hello there" takes 40 to 41, and the event and "second bit" both take 41 to 42. The
    // quotation marks written as entities do not reach the segment text.
    const QString text =
        Tei(kPersons.left(kPersons.indexOf(u'\n') + 1),
            Ortho(QStringLiteral(
                "<u who=\"spk1\"><anchor id=\"tlsg01a0040\"/>\nhello there\n"
                "<pause/>\n<event desc=\"laughs\"/>\nsecond &quot;bit&quot;\n"
                "<anchor id=\"tlsg01a0060\"/>\nthird\n<anchor id=\"tlsg01a0080\"/>\nlast\n</u>")));
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CNecteReader::ParseNecteTei(text, kSymbols, false, bank, read), QString());
    ASSERT_EQ(read.m_nLayerCount, 2);
    EXPECT_EQ(read.m_aNames[0], (LAYERNAMES{"spk1", "spk1", "Lc1"}));
    // Without a phonetic section a person has one layer, and the events come after the last
    // person.
    EXPECT_EQ(read.m_aNames[1], (LAYERNAMES{"EventEvt", "EventEvt", "Lc2"}));
    // One second per utterance from the anchor; the event does not move the time; after the last
    // anchor the segments have equal start and end.
    ExpectLayers(bank, {{0, "hello there", "40.000", "41.000"},
                        {0, "second bit", "41.000", "42.000"},
                        {0, "third", "60.000", "61.000"},
                        {0, "last", "80.000", "80.000"},
                        {1, "laughs", "41.000", "42.000"}});
    EXPECT_EQ(bank[0][0].channel, QString());
}

TEST(NecteReader, PhoneticLayersFollowTheirPersons)
{
    // With a phonetic section each person has two layers, so spk2 owns layers 2 and 3 and the
    // events move to layer 4. Layers are given by the list of persons, so spk1 keeps its two
    // although it says nothing.
    const QString text =
        Tei(kPersons, Ortho(QStringLiteral("<u who=\"spk2\"><anchor id=\"x0000\"/>\nyes\n</u>")) +
                          Phonetic(QStringLiteral("<u who=\"spk2\"><anchor id=\"x0040\"/>0012  0034  0099  "
                                                  "<pause/><pause/><anchor id=\"x0060\"/>0034  </u>")));
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CNecteReader::ParseNecteTei(text, kSymbols, false, bank, read), QString());
    const char* titles[] = {"spk1", "spk1Pho", "spk2", "spk2Pho", "EventEvt"};
    ASSERT_EQ(read.m_nLayerCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(read.m_aNames[size_t(i)].m_strTitle, QLatin1String(titles[i]));
        // The short name counts layers and not persons.
        EXPECT_EQ(read.m_aNames[size_t(i)].m_strShort, QStringLiteral("Lc%1").arg(i + 1));
    }
    // Two pauses before the next anchor: 20 / 5 = 4 s; an unknown code reads as a blank; after the last
    // anchor the step is 0.
    ExpectLayers(bank, {{2, "yes", "0.000", "0.000"},
                        {3, "a\u0283 ", "40.000", "44.000"},
                        {3, "\u0283", "60.000", "60.000"}});
    // The concordance reads no phonetic section and marks its segments "M".
    CLayerBank concordance;
    // The layout stays the same without the phonetic text: "yes" is still in layer 2.
    ASSERT_EQ(CNecteReader::ParseNecteTei(text, kSymbols, true, concordance, read), QString());
    ExpectLayers(concordance, {{2, "yes", "0.000", "0.000"}});
    EXPECT_EQ(concordance[2][0].channel, QStringLiteral("M"));
}

TEST(NecteReader, RefusedFilesChangeNoLayer)
{
    // These persons and the event layer together are more than a bank can hold, even with one
    // layer each and no utterances.
    QString manyPersons;
    for (int i = 0; i < 96; ++i)
        manyPersons += QStringLiteral("<person id=\"p%1\"/>").arg(i);
    // The second text leaves its elements open. The last two differ from a readable file only in
    // the sound name, which may neither climb out of the folder nor be empty.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"no orthographic section", Tei(kPersons, Phonetic(QStringLiteral("<anchor id=\"x0000\"/>0012  ")))},
        {"not XML", QStringLiteral("<TEI.2 id=\"x\"><text id=\"xnecteortho\">")},
        {"more persons than layers", Tei(manyPersons, Ortho(QString()))},
        {"sound outside the folder",
         Tei(kPersons, Ortho(QString()), QStringLiteral("<audio entity=\"../../x\"/>"))},
        {"empty sound name", Tei(kPersons, Ortho(QString()), QStringLiteral("<audio entity=\"\"/>"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank;
        TABLEITEM kept;
        kept.text = QStringLiteral("kept");
        bank[4].Add(kept);
        // Compared as a whole after the refusal, so the reader must not clear or fill a layer
        // before it knows that the file is good.
        const CLayerBank before = bank;
        TRANSCRIPTIONREAD read;
        EXPECT_FALSE(CNecteReader::ParseNecteTei(c.text, kSymbols, false, bank, read).isEmpty());
        EXPECT_EQ(bank, before);
    }
    TRANSCRIPTIONREAD read;
    CLayerBank bank;
    // The counterpart to the refused names: a plain entity is accepted with the same empty section
    // and is handed back as the media name.
    ASSERT_EQ(CNecteReader::ParseNecteTei(
                  Tei(kPersons, Ortho(QString()), QStringLiteral("<audio entity=\"tlsg01\"/>")), kSymbols,
                  false, bank, read),
              QString());
    EXPECT_EQ(read.m_strMediaName, QStringLiteral("tlsg01"));
}

TEST(NecteReader, SymbolTableFromAWorkbook)
{
    QTemporaryDir dir;
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    sheet->PutValue(1, 1, QStringLiteral("Code"));
    sheet->PutValue(1, 2, QStringLiteral("Symbol"));
    // Row 1 holds the headings and is not read as a symbol. Row r gets code r * 10, so row 40 has
    // code 400 and symbol s40.
    for (int row = 2; row <= 40; ++row) {
        sheet->PutValue(row, 1, QString::number(row * 10));
        sheet->PutValue(row, 2, QStringLiteral("s%1").arg(row));
    }
    // Row 41 stays empty and ends the table, so this code must not be found; the lookup of 999
    // below gives a blank.
    sheet->PutValue(42, 1, QStringLiteral("999"));
    const QString path = dir.filePath(QStringLiteral("symbols.xlsx"));
    ASSERT_TRUE(excel.SaveAs(path));
    std::vector<SYMBOLITEM> symbols;
    ASSERT_EQ(CNecteReader::LoadNecteSymbolTable(path, symbols), QString());
    // Rows 2 to 40, up to the first empty code cell: 39 symbols, row 40's included.
    ASSERT_EQ(symbols.size(), 39u);
    // Codes are compared as numbers, so the leading zero does not matter. A code that is not in
    // the table and a text that is not a number both read as one blank.
    EXPECT_EQ(CNecteReader::LookupNecteSymbol(symbols, QStringLiteral("0400")), QStringLiteral("s40"));
    EXPECT_EQ(CNecteReader::LookupNecteSymbol(symbols, QStringLiteral("999")), QStringLiteral(" "));
    EXPECT_EQ(CNecteReader::LookupNecteSymbol(symbols, QStringLiteral("xx")), QStringLiteral(" "));
    // No workbook: the message, the table as it was.
    EXPECT_EQ(CNecteReader::LoadNecteSymbolTable(dir.filePath(QStringLiteral("none.xlsx")), symbols),
              QStringLiteral("Default NECTE symbol table not found!\nPlease select another file"));
    // A failed load must not empty the table that the caller already has.
    EXPECT_EQ(symbols.size(), 39u);
}
