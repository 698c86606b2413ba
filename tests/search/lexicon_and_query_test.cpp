/*
 * Runs the search helpers without any window: text is split into words, joined to a lexicon and
 * sorted, worksheet rows answer word look-ups, grammar patterns go to disk and back, and criteria
 * rows select segments. Layers are filled through one segment builder and results are compared as
 * exact lists, so their order is part of what is checked. Each test makes its own banks, sheets
 * and files, so none depends on another. Inside a test the order does matter: a bank or sheet is
 * filled before it is read, and fields are joined before the records are sorted.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/excel_dispatch.h"
#include "platform/rtf_store.h"
#include "search/grammar_file.h"
#include "search/lexicon_list.h"
#include "search/table_query.h"

namespace {

// Times are seconds written as text: "0.500" to "0.550" makes a segment of 50 ms for the duration
// criteria. Tests that don't look at rank or creation number leave them at 1 and 0.
TABLEITEM Seg(const QString& text, const QString& start, const QString& end, int rank = 1, int creation = 0)
{
    TABLEITEM t;
    t.text = text;
    t.start = start;
    t.end = end;
    t.rank = rank;
    t.creation = creation;
    t.channel = QStringLiteral("M");
    return t;
}

} // namespace

TEST(LexiconList, TokenizerTable)
{
    // An apostrophe ends a word and stays with it, so "l'homme" gives "l'" and "homme". Brackets,
    // "xxx", "..." and runs of blanks leave no word behind, and empty text gives an empty list.
    // With the Chinese flag each character is a word.
    struct Case {
        const char* text;
        bool chinese;
        QStringList words;
    } cases[] = {
        {"l'homme est là", false, {"l'", "homme", "est", "là"}},
        {"(oui) [non] xxx ... bon", false, {"oui", "non", "bon"}},
        {"a&b!c d&e", false, {"a", "b!c", "de"}}, // "!" and "&" cut only the first token
        {"  un   deux  ", false, {"un", "deux"}},
        {"\" + / // ? { } mot", false, {"mot"}},
        {"中文", true, {"中", "文"}},
        {"", false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLexiconList::TokenizeSegmentText(QString::fromUtf8(c.text), c.chinese), c.words) << c.text;
}

TEST(LexiconList, RankedLayersJoinedToTheTextLexiconAndSorted)
{
    // Layer 1 is filled but not ranked, so its word must not appear: three words from layer 0 and
    // one from layer 2 make the four records.
    CLayerBank bank;
    bank[0].Add(Seg("le chat", "0", "1", 1));
    bank[0].Add(Seg("dort", "1", "2", 2));
    bank[1].Add(Seg("ignored", "0", "1"));
    bank[2].Add(Seg("Chat", "0", "1", 7));
    // The empty braces set every flag to false, so only the layers switched on below are
    // collected.
    std::array<bool, kLayerCount> ranked{};
    ranked[0] = ranked[2] = true;
    std::vector<LEXITEM> items = CLexiconList::CollectLexItems(bank, ranked, false);
    // Stops the test here on a wrong count, as the lines below index up to items[3].
    ASSERT_EQ(items.size(), 4u);
    // Before sorting, records follow layer, then segment, then word order. Both words of "le chat"
    // carry segment "0", and "dort" carries "1".
    EXPECT_EQ(items[1].word, "chat");
    EXPECT_EQ(items[1].segment, "0");
    EXPECT_EQ(items[2].segment, "1");
    EXPECT_EQ(items[3].layer, 2);
    EXPECT_EQ(items[3].rank, "7");

    // TAB-separated lines; an empty field is skipped; the last matching line wins; the last line of
    // the lexicon is matched like any other.
    CLexiconList::JoinTextLexicon(items,
                                  QStringLiteral("chat\tNOM\t\tSa\nle\tART\nchat\tN2\tS-a\ndort\tVER\tdOR"));
    // Sorting moves whole records, so the joined fields travel with their words and the checks
    // below use the sorted positions.
    CLexiconList::SortLexItems(items);
    QStringList words;
    for (const LEXITEM& i : items)
        words << i.word;
    EXPECT_EQ(words, (QStringList{"Chat", "chat", "dort", "le"}));
    EXPECT_EQ(items[0].fields[0], "N2") << "looked up in lower case";
    EXPECT_EQ(items[1].fields[1], "S-a");
    EXPECT_EQ(items[2].fields[0], "VER");
    EXPECT_EQ(items[2].fields[1], "dOR");
    EXPECT_EQ(items[3].fields[0], "ART");
    // The line for "le" holds one field only, so the second stays empty.
    EXPECT_EQ(items[3].fields[1], "");
}

// The lexicon-list workbook: the four headers, row 2 empty, one row per record with its layer's short
// name; numeric words stay values as the spreadsheet reads them.
TEST(LexiconList, ListWorkbook)
{
    std::vector<LEXITEM> items(3);
    items[0] = {"chat", 0, "4", "0", {}};
    // The last two texts are rank and segment: "7" goes under Rank and "3" under Reference, in
    // sheet row 4 because records start at row 3.
    items[1] = {"12", 2, "7", "3", {}};
    items[2] = {"dort", 95, "1", "1", {}};
    std::array<QString, kLayerCount> shortNames;
    shortNames[0] = "L 1";
    shortNames[2] = "L 3";
    shortNames[95] = "L96";
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
    // The result is the last row written: headers in row 1, row 2 empty, three records in rows 3
    // to 5.
    EXPECT_EQ(CLexiconList::WriteLexiconListSheet(sheet, items, shortNames), 5);
    EXPECT_EQ(sheet.Value(1, 1), "Lex");
    EXPECT_EQ(sheet.Value(1, 2), "Speaker");
    EXPECT_EQ(sheet.Value(1, 3), "Rank");
    EXPECT_EQ(sheet.Value(1, 4), "Reference");
    EXPECT_TRUE(sheet.Value(2, 1).isEmpty());
    EXPECT_EQ(sheet.Value(3, 1), "chat");
    EXPECT_EQ(sheet.Value(4, 2), "L 3");
    EXPECT_EQ(sheet.Value(4, 4), "3");
    EXPECT_EQ(sheet.Value(5, 2), "L96");
    EXPECT_EQ(sheet.UsedColumns(), 4);
    qv::CExcelDispatch empty;
    empty.AddWorkbook();
    // Without records the result is 1, not 2: the empty second row is not counted when nothing
    // follows it.
    EXPECT_EQ(CLexiconList::WriteLexiconListSheet(*empty.Worksheet(1), {}, shortNames), 1);
    EXPECT_EQ(empty.Worksheet(1)->UsedRows(), 1);
}

TEST(LexiconList, AddFieldsKeepsTheDelimiters)
{
    // Unknown fields read "?". They are left out of the braces, so "chat" gets two fields rather
    // than eight, and "le", found with nothing known, gets no braces at all.
    const CLexiconList::FieldLookup lookup = [](const QString& word, std::array<QString, 8>& fields) {
        fields.fill(QStringLiteral("?"));
        if (word == u"chat") {
            fields[0] = QStringLiteral("Sa");
            fields[1] = QStringLiteral("NOM");
            return true;
        }
        return word == u"le"; // found, but no field known
    };
    const QString once = CLexiconList::AddLexiconFields(QStringLiteral("le chat, (le) chien."), lookup);
    EXPECT_EQ(once, QStringLiteral("le chat{Sa|NOM}, (le) chien."));
    EXPECT_EQ(CLexiconList::AddLexiconFields(once, lookup), once) << "a second run adds nothing";
    EXPECT_EQ(CLexiconList::AddLexiconFields(QString(), lookup), QString());
}

TEST(LexiconCells, LookupsOverAWorksheet)
{
    qv::CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    const std::vector<QStringList> rows = {
        {"avoir", "a-vwaR", "VER:inf", "x"}, {"chat", "Sa", "NOM", "y"}, {"est", "E", "VER:ind", "z"},
        {"est", "Est", "NOM", "w"},          {"est", "E2", "AUX", "v"},  {"zoo", "zo", "NOM", "last"},
    };
    // Worksheet rows and columns count from 1, the vectors from 0.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            sheet.PutText(r + 1, c + 1, rows[size_t(r)][c]);
    // Row 7 stays empty, which puts this text beyond the end of the lexicon.
    sheet.PutText(8, 1, QStringLiteral("after a gap"));
    CLexiconCells cells;
    QStringList categories;
    std::array<QString, CLexiconCells::kFieldCount> fields;
    // With no rows read, both look-ups fail, and the fields are still overwritten with "?" so that
    // nothing old remains in them.
    EXPECT_FALSE(cells.ReadLexiconFields(QStringLiteral("chat"), fields));
    EXPECT_EQ(fields[0], "?");
    EXPECT_FALSE(cells.LookupWordCategories(QStringLiteral("chat"), categories));

    cells.ReadWorksheet(sheet);
    EXPECT_EQ(cells.RowCount(), 6) << "the rows end at the first empty cell of column A";
    EXPECT_EQ(cells.ColumnCount(), 4);
    // Field 0 is column B, as the headword is not a field. The row of "chat" has four cells, hence
    // three fields and then "?".
    ASSERT_TRUE(cells.ReadLexiconFields(QStringLiteral("chat"), fields));
    EXPECT_EQ(fields[0], "Sa");
    EXPECT_EQ(fields[1], "NOM");
    EXPECT_EQ(fields[2], "y");
    EXPECT_EQ(fields[3], "?");
    ASSERT_TRUE(cells.ReadLexiconFields(QStringLiteral("zoo"), fields)) << "the last row is found";
    EXPECT_EQ(fields[2], "last");
    ASSERT_TRUE(cells.ReadLexiconFields(QStringLiteral("avoir"), fields)) << "the first row is found";

    // "est" stands in three rows. Each gives its category in row order, cut before the colon:
    // "VER:ind" becomes "VER".
    ASSERT_TRUE(cells.LookupWordCategories(QStringLiteral("est"), categories));
    EXPECT_EQ(categories, (QStringList{"VER", "NOM", "AUX"}));
    ASSERT_TRUE(cells.LookupWordCategories(QStringLiteral("zoo"), categories));
    EXPECT_EQ(categories, QStringList{"NOM"});
    // Once rows are loaded an unknown word still succeeds and counts as "NOM", so true does not
    // mean that the word was found.
    ASSERT_TRUE(cells.LookupWordCategories(QStringLiteral("chien"), categories));
    EXPECT_EQ(categories, QStringList{"NOM"});
    ASSERT_TRUE(cells.LookupWordCategories(QStringLiteral("_"), categories));
    EXPECT_EQ(categories, QStringList{"_"});

    // Accent phrases: column A only.
    CLexiconCells phrases;
    // "chat" is in column A here too, but with no field columns held the look-up of its fields
    // fails.
    phrases.ReadWorksheet(sheet, true);
    EXPECT_EQ(phrases.ColumnCount(), 1);
    EXPECT_FALSE(phrases.ReadLexiconFields(QStringLiteral("chat"), fields));
}

TEST(GrammarFile, RoundTripRtfInputAndMatching)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.gra"));
    QString grammar;
    EXPECT_TRUE(CGrammarFile::AddPattern(grammar, {"ART", "NOM"}));
    // Accepted although "NOM" ends the first pattern: duplicates are compared with their slashes,
    // and "/NOM/" is not part of "/ARTNOM/".
    EXPECT_TRUE(CGrammarFile::AddPattern(grammar, {"NOM"}));
    EXPECT_FALSE(CGrammarFile::AddPattern(grammar, {"ART", "NOM"})) << "each pattern once";
    EXPECT_FALSE(CGrammarFile::AddPattern(grammar, {"NOM"}));
    ASSERT_TRUE(CGrammarFile::Save(path, grammar));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the CR LF line ends are checked as stored.
    EXPECT_EQ(file.readAll(), QByteArray("/ARTNOM/\r\n/NOM/\r\n"));
    QString loaded;
    ASSERT_TRUE(CGrammarFile::Load(path, loaded));
    EXPECT_EQ(loaded, grammar);

    // An RTF file of patterns loads as its plain text.
    EXPECT_EQ(CGrammarFile::DecodeGrammar(qv::RtfStore::ToRtf(QStringLiteral("/ARTNOM/\n/VER/"))),
              QStringLiteral("/ARTNOM/\n/VER/"));

    EXPECT_TRUE(CGrammarFile::Matches(QStringLiteral("/NOM/\n/ARTNOM/"), {"NOM"}));
    EXPECT_FALSE(CGrammarFile::Matches(QStringLiteral("/ARTNOM/"), {"NOM"})) << "no slash before NOM";
    EXPECT_FALSE(CGrammarFile::Load(dir.filePath(QStringLiteral("missing.gra")), loaded));
    // Saving does not create missing folders; it fails.
    EXPECT_FALSE(CGrammarFile::Save(dir.filePath(QStringLiteral("no/such/folder/g.gra")), grammar));
}

TEST(TableQuery, CriteriaTableOverFixtureLayers)
{
    CLayerBank bank;
    bank[0].Add(Seg("the cat sat", "0.000", "0.500", 1, 10));     // 500 ms
    bank[0].Add(Seg("category", "0.500", "0.550", 2, 11));        // 50 ms
    bank[0].Add(Seg("cat", "0.550", "0.650", 3, 12));             // 100 ms
    bank[1].Add(Seg("concat then cat", "0.000", "6.000", 1, 20)); // 6 s
    bank[1].Add(Seg("dog", "0.000", "0.200", 2, 21));
    std::array<QString, kLayerCount> titles;
    // Titles count from 1 and indexes from 0, so "Layer 2" is bank[1].
    for (int i = 0; i < kLayerCount; ++i)
        titles[size_t(i)] = QStringLiteral("Layer %1").arg(i + 1);
    // A blank layer means all layers, and 0 to 99999 leaves these durations unrestricted.
    const auto crit = [](const char* layer, const char* entry, int mn, int mx, const char* logical) {
        return QUERYCRITERION{QString::fromLatin1(layer), QString::fromLatin1(entry),
                              CTableQuery::DurationText(mn), CTableQuery::DurationText(mx),
                              QString::fromLatin1(logical)};
    };
    using Key = std::pair<int, int>;
    // "*cat*" misses "concat then cat" because the first "cat" there is inside a word, and the
    // later whole word is not tried. Bounds of 100 to 500 keep the segments of 500, 100 and 200 ms
    // and drop those of 50 and 6000. NOT and NOR work within the layer their row names: NOR on
    // Layer 2 with "cat" adds only "dog", not the other segments of Layer 1.
    struct Case {
        const char* what;
        std::vector<QUERYCRITERION> criteria;
        std::vector<Key> expected; // layer, segment index
    } cases[] = {
        {"substring, any layer", {crit(" ", "cat", 0, 99999, "OR")}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
        {"whole word: first occurrence only", {crit(" ", "*cat*", 0, 99999, "OR")}, {{0, 0}, {0, 2}}},
        {"one layer", {crit("Layer 2", "", 0, 99999, "OR")}, {{1, 0}, {1, 1}}},
        {"layer title naming none: all layers", {crit("Nope", "dog", 0, 99999, "OR")}, {{1, 1}}},
        {"duration bounds inclusive", {crit(" ", "", 100, 500, "OR")}, {{0, 0}, {0, 2}, {1, 1}}},
        {"OR twice lists once",
         {crit(" ", "cat", 0, 99999, "OR"), crit(" ", "cat", 0, 99999, "-")},
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
        {"AND keeps the common ones",
         {crit(" ", "cat", 0, 99999, "OR"), crit(" ", "", 100, 500, "AND")},
         {{0, 0}, {0, 2}}},
        {"NOT takes away",
         {crit(" ", "cat", 0, 99999, "OR"), crit("Layer 2", "", 0, 99999, "NOT")},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"NOR adds those not found",
         {crit("Layer 1", "the", 0, 99999, "OR"), crit("Layer 2", "cat", 0, 99999, "NOR")},
         {{0, 0}, {1, 1}}},
        {"NOT first: all but those found", {crit("Layer 2", "dog", 0, 99999, "NOT")}, {{1, 0}}},
    };
    for (const Case& c : cases) {
        // Compared as a list, so a segment listed twice or out of layer and segment order fails
        // the case.
        std::vector<Key> got;
        for (const QUERYENTRY& e : CTableQuery::RunQuery(bank, titles, c.criteria))
            got.push_back({e.layer, e.segment});
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A result names its segment by index; the creation number is its reference.
    const auto one = CTableQuery::RunQuery(bank, titles, {crit(" ", "dog", 0, 99999, "AND")});
    // AND in the first row has no earlier results to narrow, so it lists what it finds.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].segment, 1);
    EXPECT_EQ(one[0].reference, 21);
    EXPECT_EQ(one[0].logical, QUERY_AND);
}

TEST(TableQuery, AddBuildsTheCriteriaRow)
{
    // A value whose flag is off is replaced: the layer becomes blank, the minimum 0 and the
    // maximum 99999, whatever was passed. For a whole word, stars typed in the entry are removed
    // before the outer pair is added, so "*a*b" becomes "*ab*". Logical index 7 names no operator
    // and gives "-".
    const QUERYCRITERION c = CTableQuery::MakeCriterion(
        false, QStringLiteral("Layer 3"), QStringLiteral("*a*b"), true, false, 100, false, 5000, 7);
    EXPECT_EQ(c.layer, " ");
    EXPECT_EQ(c.entry, "*ab*");
    EXPECT_EQ(c.minimum, "0 ms");
    EXPECT_EQ(c.maximum, "99999 ms");
    EXPECT_EQ(c.logical, "-");
    // With the layer and minimum flags on, the passed values are kept, and index 2 gives "NOR".
    const QUERYCRITERION d = CTableQuery::MakeCriterion(true, QStringLiteral("Layer 3"), QStringLiteral("x"),
                                                        false, true, 100, true, 5000, 2);
    EXPECT_EQ(d.layer, "Layer 3");
    EXPECT_EQ(d.minimum, "100 ms");
    EXPECT_EQ(d.logical, "NOR");
}
