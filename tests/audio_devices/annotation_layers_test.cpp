// The annotation layers built from the words of layer 0 through a pronouncing lexicon.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "audio_io/annotation_layers.h"
#include "layers/table_item.h"
#include "tests/common/signal_kit.h"

namespace {

// Exercises the path from running text to annotation. A lexicon maps a word to its category and
// its transcription, with "-" between syllables. GenerateAnnotationLayers looks up the words of
// layer 0, splits that layer into one segment per word and fills layers 1 to 4 with categories,
// syllables, symbols and stressed vowels, all laid out within the time of the original segment.
// The helpers below build the input segments and reduce a layer to its texts for comparison.
CPronouncingLexicon Lexicon()
{
    CPronouncingLexicon lexicon;
    lexicon.SetEntries({
        {QStringLiteral("mange"), QStringLiteral("VER:pres"), QStringLiteral("mɑ̃ʒ")},
        {QStringLiteral("le"), QStringLiteral("ART:def"), QStringLiteral("lə")},
        {QStringLiteral("bonjour"), QStringLiteral("NOM"), QStringLiteral("bɔ̃-ʒuʁ")},
        {QStringLiteral("l'"), QStringLiteral("ART:def"), QStringLiteral("l")},
        {QStringLiteral("ami"), QStringLiteral("NOM"), QStringLiteral("a-mi")},
        {QStringLiteral("a"), QStringLiteral("AUX"), QStringLiteral("a")},
    });
    return lexicon;
}

QStringList Texts(const CLayerTable& table)
{
    QStringList texts;
    for (const TABLEITEM& item : table)
        texts << item.text;
    return texts;
}

TABLEITEM Segment(const char* text, const char* start, const char* end)
{
    TABLEITEM item;
    item.text = QString::fromUtf8(text);
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    // A marker left over from before the generation: the tag checks further down would find "old"
    // if the generator carried the source tag along.
    item.tag = QStringLiteral("old");
    return item;
}

TEST(PronouncingLexiconTest, FieldsOfFoundAndMissingWords)
{
    const CPronouncingLexicon lexicon = Lexicon();
    QStringList fields;
    ASSERT_TRUE(lexicon.ReadFields(QStringLiteral("bonjour"), fields));
    ASSERT_EQ(fields.size(), CPronouncingLexicon::kFieldCount);
    EXPECT_EQ(fields[1], QStringLiteral("NOM"));
    EXPECT_EQ(fields[2], QStringLiteral("bɔ̃-ʒuʁ"));
    // An entry supplies a word, a category and a transcription; a field it has no value for reads
    // "?".
    EXPECT_EQ(fields[3], QStringLiteral("?"));
    EXPECT_FALSE(lexicon.ReadFields(QStringLiteral("Bonjour"), fields)) << "words are compared exactly";
    // A miss overwrites the whole list, so nothing of the earlier "bonjour" result survives in the
    // reused variable.
    EXPECT_EQ(fields, QStringList(CPronouncingLexicon::kFieldCount, QStringLiteral("?")));
}

TEST(PronouncingLexiconTest, LoadsTabSeparatedTextAndRefusesAnEmptyFile)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString good = QDir(dir).filePath(QStringLiteral("lex.txt"));
    {
        // The file object lives in this inner block so that it is closed, and its bytes written
        // out, before Load opens the same path.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four lines with mixed endings, of which two count: the blank one and the one with no
        // word before its first tab are dropped. The literal is split before "a" because a hex
        // escape takes in all hex digits that follow, and \x83a would be one oversized character.
        f.write("zoo\tNOM\tzo\r\n\r\n\tNOM\tx\nchat\tNOM:m\t\xca\x83"
                "a\n");
    }
    const QString empty = QDir(dir).filePath(QStringLiteral("empty.txt"));
    QFile(empty).open(QIODevice::WriteOnly);

    CPronouncingLexicon lexicon;
    QString error;
    ASSERT_TRUE(lexicon.Load(good, &error)) << error.toStdString();
    EXPECT_EQ(lexicon.Size(), 2);
    QStringList fields;
    ASSERT_TRUE(lexicon.ReadFields(QStringLiteral("chat"), fields));
    EXPECT_EQ(fields[2], QStringLiteral("ʃa"));
    EXPECT_TRUE(lexicon.ReadFields(QStringLiteral("zoo"), fields));

    for (const QString& bad : {empty, QDir(dir).filePath(QStringLiteral("missing.txt"))}) {
        error.clear();
        EXPECT_FALSE(lexicon.Load(bad, &error));
        EXPECT_TRUE(error.contains(bad));
        EXPECT_EQ(lexicon.Size(), 2) << "a failed load keeps the entries";
    }
}

TEST(AnnotationLayersTest, WordsCategoriesSyllablesSymbolsAndStress)
{
    struct Case {
        const char* name;
        const char* text;
        QStringList words, categories, syllables, symbols, stress;
    };
    // In the first case the quotes stay in the word of layer 0 but are ignored for the lookup.
    // "ART:def" is cut at the colon to "ART". The transcription of "bonjour" gives two syllables
    // and then five symbols, and its last vowel, u, is the stressed one. "le" adds no stress
    // because articles are not a stressed class, while NOM, VER and AUX are.
    const Case cases[] = {
        {"found words; a nasal vowel stays one symbol",
         "le \"bonjour\"",
         {"le", "\"bonjour\""},
         {"ART", "NOM"},
         {"lə", "bɔ̃", "ʒuʁ"},
         {"l", "ə", "b", "ɔ̃", "ʒ", "u", "ʁ"},
         {"u"}},
        {"a missing word gives ? and no stress", "chat", {"chat"}, {"?"}, {"?"}, {"?"}, {}},
        {"an elided article and its host, the category from the host",
         "l'ami",
         {"l'ami"},
         {"NOM"},
         {"l", "a", "mi"},
         {"l", "a", "m", "i"},
         {"i"}},
        {"a one-vowel word of a stressed class is its own stressed vowel",
         "a",
         {"a"},
         {"AUX"},
         {"a"},
         {"a"},
         {"a"}},
        {"the category is the last word's", "mange", {"mange"}, {"VER"}, {"mɑ̃ʒ"}, {"m", "ɑ̃", "ʒ"}, {"ɑ̃"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank layers;
        layers[0].Add(Segment(c.text, "1.000", "2.000"));
        // Old content in layers 1 to 5 shows that a run replaces what was there instead of adding
        // to it. Layer 5 gets no new content and must end up empty; layer 6 lies outside the
        // generator's reach.
        for (int layer = 1; layer <= 5; ++layer)
            layers[layer].Add(Segment("stale", "0.000", "0.500"));
        layers[6].Add(Segment("kept", "0.000", "0.500"));
        GenerateAnnotationLayers(layers, Lexicon());

        EXPECT_EQ(Texts(layers[0]), c.words);
        EXPECT_EQ(Texts(layers[1]), c.categories);
        EXPECT_EQ(Texts(layers[2]), c.syllables);
        EXPECT_EQ(Texts(layers[3]), c.symbols);
        EXPECT_EQ(Texts(layers[4]), c.stress);
        EXPECT_TRUE(layers[5].IsEmpty());
        EXPECT_EQ(Texts(layers[6]), QStringList{QStringLiteral("kept")});
        // Every generated layer covers the words' time; the symbols carry their word's category.
        for (int layer = 1; layer <= 3; ++layer) {
            // An empty layer would make the index 0 and GetSize() - 1 below invalid, so the test
            // stops here.
            ASSERT_FALSE(layers[layer].IsEmpty());
            EXPECT_EQ(layers[layer][0].start, QStringLiteral("1.000"));
            EXPECT_EQ(layers[layer][layers[layer].GetSize() - 1].end, QStringLiteral("2.000"));
        }
        EXPECT_TRUE(layers[1][0].tag.isEmpty());
        EXPECT_EQ(layers[3][layers[3].GetSize() - 1].tag, c.categories.back());
        // Ranks count from 1 in order of time, and a layer with no stressed vowel passes without a
        // check.
        for (int i = 0; i < layers[4].GetSize(); ++i)
            EXPECT_EQ(layers[4][i].rank, i + 1);
    }
}

TEST(AnnotationLayersTest, EachWordSegmentGetsItsOwnTranscription)
{
    CLayerBank layers;
    layers[0].Add(Segment("le chat mange", "0.000", "1.300"));
    GenerateAnnotationLayers(layers, Lexicon());
    EXPECT_EQ(Texts(layers[0]), (QStringList{"le", "chat", "mange"}));
    EXPECT_EQ(Texts(layers[1]), (QStringList{"ART", "?", "VER"}));
    // One vowel for three words: "le" is an article and "chat" is not in the lexicon, so "mange"
    // alone yields a stress.
    EXPECT_EQ(Texts(layers[4]), QStringList{QStringLiteral("ɑ̃")});
    // The stressed vowel lies within its word.
    ASSERT_EQ(layers[4].GetSize(), 1);
    // The time texts are converted to numbers first, since comparing them as strings would order
    // "10.000" before "9.000".
    EXPECT_GE(ReadTimeText(layers[4][0].start), ReadTimeText(layers[0][2].start));
    EXPECT_LE(ReadTimeText(layers[4][0].end), ReadTimeText(layers[0][2].end));
}

} // namespace
