// Lexical annotation: the lexicon readers, the layout of the category layers, running it twice, elided
// words, and the refusals that keep the layers as they were.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "alignment/lexical_annotation.h"
#include "platform/excel_dispatch.h"

namespace {
// Writes the low byte of each 16-bit unit first by shifting and masking, so the test bytes do not
// depend on the byte order of the machine. With bom set, FF FE goes in front.
QByteArray Utf16Le(const QString& text, bool bom)
{
    QByteArray bytes;
    if (bom)
        bytes.append("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Five rows of eight fields with the word as the key. The last field differs in every row, so a
// test can tell which row a result came from. "l'" is an entry but "l'homme" is not, which leaves
// the elided word to be put together from its parts.
CLexicon FrenchLexicon()
{
    CLexicon lexicon;
    lexicon.SetRows({
        {"le", "ART:def", "l@", "le", "m", "s", "1", "x"},
        {"l'", "ART:def", "l", "le", "", "s", "1", "y"},
        {"homme", "NOM", "Om", "homme", "m", "s", "2", "z"},
        {"chat", "NOM", "Sa", "chat", "m", "s", "1", "w"},
        {"dort", "VER", "dOR", "dormir", "", "s", "1", "v"},
    });
    return lexicon;
}

// The returned function holds a reference to the lexicon, not a copy, so the lexicon must outlive
// every call made through it. The tests keep it in a local variable for that reason.
LexiconLookup LookupIn(const CLexicon& lexicon)
{
    return [&lexicon](const QString& word, QStringList& fields) { return lexicon.Lookup(word, fields); };
}

// Times become text with exactly three decimals, so 0.5 is stored as "0.500" and later checks
// compare strings, not numbers.
TABLEITEM Segment(const QString& text, double start, double end)
{
    TABLEITEM item;
    item.text = text;
    item.start = QString::number(start, 'f', 3);
    item.end = QString::number(end, 'f', 3);
    return item;
}

LexicalLayers Defaults()
{
    LexicalLayers layers;
    for (int i = 0; i < kLayerCount; ++i)
        layers[size_t(i)] = DefaultLexicalLayer(i);
    return layers;
}

// Takes field numbers counted from 1 and sets flags counted from 0: Columns({1, 3}) sets flags 0
// and 2. Numbers must lie in 1 to 8, since nothing here checks the index.
std::array<bool, 8> Columns(std::initializer_list<int> oneBased)
{
    std::array<bool, 8> columns{};
    for (int c : oneBased)
        columns[size_t(c - 1)] = true;
    return columns;
}
} // namespace

TEST(LexiconFile, ReadsTabSeparatedUtf16Text)
{
    struct Case {
        QByteArray bytes;
        int rows;
        const char* category; // of "chat"
    };
    // Only two of the four lines are entries: the blank line and the line whose first field is
    // empty are not counted. Both kinds of line ending occur in the same text.
    const QString text = QStringLiteral("chat\tNOM\tSa\r\ndort\tVER\tdOR\r\n\r\n\tnoword\n");
    const Case cases[] = {
        {Utf16Le(text, true), 2, "NOM"},
        {Utf16Le(text, false), 2, "NOM"},
        // The text ends at its first NUL character.
        {Utf16Le(QStringLiteral("chat\tNOM\n") + QChar(0) + QStringLiteral("dort\tVER\n"), false), 1, "NOM"},
        // An odd last byte is not a character.
        {Utf16Le(QStringLiteral("chat\tADJ\n"), false) + "x", 1, "ADJ"},
    };
    for (const Case& c : cases) {
        CLexicon lexicon;
        ASSERT_TRUE(lexicon.ReadText(c.bytes));
        EXPECT_EQ(lexicon.RowCount(), c.rows);
        QStringList fields;
        EXPECT_TRUE(lexicon.Lookup(QStringLiteral("chat"), fields));
        EXPECT_EQ(fields.value(1), c.category);
        // The rows here give two or three fields, yet a lookup must return the full number, so
        // callers can index any field of a short row.
        EXPECT_EQ(fields.size(), CLexicon::kFieldCount);
    }
    // Bytes without an entry are refused and the rows held stay.
    CLexicon lexicon = FrenchLexicon();
    QString error;
    EXPECT_FALSE(lexicon.ReadText(QByteArray("\xFF\xFE", 2), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(lexicon.RowCount(), 5);
}

TEST(LexiconFile, ReadsAWorkbookAndLooksUpInLowerCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lexique.xlsx");
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    // The first row is already an entry, not a heading, which is why two rows are counted at the
    // end.
    excel.Worksheet(1)->PutText(1, 1, "chat");
    excel.Worksheet(1)->PutText(1, 2, "NOM");
    excel.Worksheet(1)->PutText(2, 1, "dort");
    excel.Worksheet(1)->PutText(2, 2, "VER");
    ASSERT_TRUE(excel.SaveAs(path));
    CLexicon lexicon;
    QString error;
    ASSERT_TRUE(lexicon.Load(path, &error)) << error.toStdString();
    QStringList fields;
    EXPECT_TRUE(lexicon.Lookup(QStringLiteral("Dort"), fields));
    EXPECT_EQ(fields.value(1), "VER");
    EXPECT_FALSE(lexicon.Lookup(QStringLiteral("chien"), fields));
    // A failed lookup replaces what the list held with eight question marks, so the fields of
    // "dort" from the lookup before cannot be taken for those of "chien".
    EXPECT_EQ(fields, QStringList(8, QStringLiteral("?")));
    // A file that is neither a workbook nor a lexicon text leaves the lexicon as it was.
    EXPECT_FALSE(lexicon.Load(dir.filePath("missing.lex"), &error));
    EXPECT_EQ(lexicon.RowCount(), 2);
}

TEST(LexicalAnnotation, SegmentTextsTakeTheFieldsOfEveryWord)
{
    const CLexicon lexicon = FrenchLexicon();
    const LexiconLookup lookup = LookupIn(lexicon);
    QStringList columns = AnnotateSegmentText(QStringLiteral("le \"chat\" dort"), lookup);
    // Every word adds its field and one blank, the last word too, so the expected texts end in a
    // blank. The quotes around "chat" are dropped before the lookup.
    EXPECT_EQ(columns[1], "ART:def NOM VER ");
    EXPECT_EQ(columns[0], "le chat dort ");
    // An elided word not in the lexicon is annotated from its two parts: fields 1, 3 to 6 of the first
    // part are joined to the second part's.
    columns = AnnotateSegmentText(QStringLiteral("l'homme"), lookup);
    EXPECT_EQ(columns[1], "ART:def NOM ");
    // The third field is joined without a blank, "l" and "Om" giving "lOm", while the category and
    // the last field keep the two parts as separate entries.
    EXPECT_EQ(columns[2], "lOm ");
    EXPECT_EQ(columns[0], "l'homme ");
    EXPECT_EQ(columns[7], "y z ");
    columns = AnnotateSegmentText(QStringLiteral("chien"), lookup);
    EXPECT_EQ(columns[1], "? ");
}

TEST(LexicalAnnotation, LayoutPutsTheColumnsAfterTheirSource)
{
    const CLexicon lexicon = FrenchLexicon();
    CLayerBank tables;
    tables[0].Add(Segment("le chat", 0.1, 0.5));
    tables[0].Add(Segment("dort", 0.5, 0.9));
    tables[1].Add(Segment("homme", 0.2, 0.6));
    LexicalLayers layers = Defaults();
    layers[0].shortName = "SPK";
    // Each source takes one layer plus one per chosen column. With two columns the first source
    // fills layers 0 to 2 and the second moves from layer 1 to layers 3 to 5, which makes the six
    // rows expected below.
    const LexicalAnnotationResult r = AnnotateLayers(tables, layers, Columns({1, 3}), LookupIn(lexicon));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.shownRows, 6);
    EXPECT_EQ(tables[0].GetSize(), 2);
    EXPECT_EQ(tables[1][0].text, "le chat ");
    EXPECT_EQ(tables[2][1].text, "dOR ");
    EXPECT_EQ(tables[3][0].text, "homme");
    EXPECT_EQ(tables[5][0].text, "Om ");
    EXPECT_TRUE(tables[6].IsEmpty());
    // The suffix letter follows the field number, not the place in the layout: fields 1 and 3 give
    // "a" and "c".
    EXPECT_EQ(layers[1].shortName, "SPKa");
    EXPECT_EQ(layers[2].shortName, "SPKc");
    // The second source takes its layer settings along when it moves, so layer 3 now carries the
    // short name that layer 1 had.
    EXPECT_EQ(layers[3].shortName, DefaultLexicalLayer(1).shortName);
    EXPECT_EQ(layers[4].name, "Layer 2a");
    EXPECT_EQ(layers[5].tagName, "*");
    EXPECT_EQ(layers[5].rank, 0);
    // The layer number stored in a segment must match the table that holds it after the layout.
    EXPECT_EQ(tables[4][0].layer, 4);
    EXPECT_EQ(tables[2][1].start, "0.500");
}

TEST(LexicalAnnotation, RunningTwiceGivesTheSameLayersAsOnce)
{
    const CLexicon lexicon = FrenchLexicon();
    CLayerBank tables;
    tables[0].Add(Segment("le chat dort", 0.1, 0.9));
    tables[1].Add(Segment("l'homme", 0.2, 0.6));
    tables[2].Add(Segment("dort", 1.0, 1.6));
    LexicalLayers layers = Defaults();
    // Three sources with three columns each fill twelve layers, with the sources at 0, 4 and 8.
    // The second run has to recognise the nine column layers, or it would annotate those as
    // sources too.
    ASSERT_TRUE(AnnotateLayers(tables, layers, Columns({2, 3, 8}), LookupIn(lexicon)).done);
    const CLayerBank once = tables;
    const LexicalLayers onceLayers = layers;
    ASSERT_TRUE(AnnotateLayers(tables, layers, Columns({2, 3, 8}), LookupIn(lexicon)).done);
    EXPECT_EQ(tables, once);
    EXPECT_EQ(layers, onceLayers);
    // A run with other columns replaces the earlier layers; removing restores the sources.
    ASSERT_TRUE(AnnotateLayers(tables, layers, Columns({1}), LookupIn(lexicon)).done);
    // With one column the sources sit at 0, 2 and 4 and the layout ends at layer 5, so layer 6,
    // filled by the earlier run, must be empty again.
    EXPECT_EQ(tables[2][0].text, "l'homme");
    EXPECT_TRUE(tables[6].IsEmpty());
    // Three column layers go here, one for each source, yet 1 is returned, so the result is not
    // the number of layers removed.
    EXPECT_EQ(RemoveLexicalLayers(tables, layers), 1);
    EXPECT_EQ(tables[1][0].text, "l'homme");
    EXPECT_EQ(tables[2][0].text, "dort");
    EXPECT_TRUE(tables[3].IsEmpty());
    EXPECT_EQ(layers[3], DefaultLexicalLayer(3));
}

TEST(LexicalAnnotation, RefusalsLeaveTheLayersAsTheyWere)
{
    const CLexicon lexicon = FrenchLexicon();
    struct Case {
        int sources;     // layers 0 .. sources - 1 hold segments
        int strayLayer;  // a layer after the first empty one holding segments, -1 none
        std::initializer_list<int> columns;
        bool done;
    };
    // The layers needed are sources x (1 + columns): 12 x 8 = 96 fits and 13 x 8 = 104 does not.
    // Two sources with two columns need 2 x 3 = 6, layers 0 to 5, so a stray segment is in the way
    // at 5 but not at 6.
    const Case cases[] = {
        {12, -1, {1, 2, 3, 4, 5, 6, 7}, true},  // 96 layers exactly
        {13, -1, {1, 2, 3, 4, 5, 6, 7}, false}, // 104 layers would be needed
        {2, 5, {1, 2}, false},                  // layer 5 would be overwritten
        {2, 6, {1, 2}, true},                   // layer 6 lies after the layout
    };
    for (const Case& c : cases) {
        CLayerBank tables;
        for (int i = 0; i < c.sources; ++i)
            tables[i].Add(Segment("chat", 0.1, 0.5));
        if (c.strayLayer >= 0)
            tables[c.strayLayer].Add(Segment("kept", 1.0, 2.0));
        LexicalLayers layers = Defaults();
        // Copied after the stray segment is added and before the call, so a refusal that had
        // already moved or cleared a layer would show up in the comparison.
        const CLayerBank before = tables;
        const LexicalLayers beforeLayers = layers;
        const LexicalAnnotationResult r = AnnotateLayers(tables, layers, Columns(c.columns), LookupIn(lexicon));
        EXPECT_EQ(r.done, c.done) << c.sources << " " << c.strayLayer;
        if (!c.done) {
            EXPECT_FALSE(r.message.isEmpty());
            EXPECT_EQ(tables, before);
            EXPECT_EQ(layers, beforeLayers);
        } else if (c.strayLayer >= 0) {
            EXPECT_EQ(tables[c.strayLayer][0].text, "kept");
        }
    }
    // No column: nothing changes, the rows shown are the visible layers holding segments.
    CLayerBank tables;
    tables[0].Add(Segment("chat", 0.1, 0.5));
    tables[1].Add(Segment("chat", 0.1, 0.5));
    LexicalLayers layers = Defaults();
    layers[1].view = 0;
    const LexicalAnnotationResult r = AnnotateLayers(tables, layers, Columns({}), LookupIn(lexicon));
    // An empty message tells this case from a refusal: both return done as false, but only a
    // refusal explains itself. Layer 1 holds a segment but is hidden, so one row is counted.
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.shownRows, 1);
    EXPECT_TRUE(r.message.isEmpty());
}
