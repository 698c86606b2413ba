// The aligned text as a model: positions mapped to (layer, segment) and back over a text of two
// interleaved groups, the clean-up of segment labels, the colouring runs, the text built from layers,
// and the layer edits that follow separator deletions, insertions, moves and typing.
#include <gtest/gtest.h>

#include <QStringList>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_edit.h"
#include "alignment/aligned_text_model.h"
#include "datafiles/alignment_xml.h"
#include "layers/segment_rules.h"

namespace {

QStringList StandardShortNames()
{
    QStringList names;
    for (int L = 0; L < kLayerCount; ++L)
        names << QStringLiteral("L%1").arg(L + 1, 2);
    return names;
}

// A model over its own strings with the standard group list.
struct ModelFixture {
    QString text;
    QString attributes;
    CAlignedTextModel model{&text, &attributes};
    explicit ModelFixture(const QString& initial)
    {
        model.BuildGroupList(StandardShortNames());
        model.SetText(initial);
    }
};

// Group 2 ("*L 3:") holds one and two, group 1 ("*L 2:") three and four.
//   0    5 6  9 11 14 16   21 22   27 29  33
//   *L 3: one$ two$ *L 2: three$ four$
const QString kTwoGroups = QStringLiteral("*L 3: one$ two$ *L 2: three$ four$");

TEST(AlignedTextModel, PositionsMapToSegmentsOfTheirGroup)
{
    ModelFixture f(kTwoGroups);
    struct Case {
        int position;
        int segment;
        int group;
    } cases[] = {
        {0, 0, 0},  // before any header: group 0
        {7, 0, 2},  // in "one"
        {9, 0, 2},  // the separator closing "one" belongs to it
        {10, 1, 2}, // the blank after it starts "two"
        {12, 1, 2}, {23, 0, 1}, // "three": the count of group 1 starts at 0
        {30, 1, 1}, {33, 1, 1}, {-1, 1, 1}, // -1: the last separator
    };
    for (const Case& c : cases) {
        const auto [segment, group] = f.model.SegmentAtTextPosition(c.position);
        EXPECT_EQ(segment, c.segment) << c.position;
        EXPECT_EQ(group, c.group) << c.position;
    }
    EXPECT_EQ(f.model.m_nLastSeparator, 33);
}

TEST(AlignedTextModel, SegmentRangesStartAfterHeaderOrPreviousSeparator)
{
    ModelFixture f(kTwoGroups);
    struct Case {
        int group;
        int segment;
        int start;
        int end;
        const char* text;
    } cases[] = {
        {2, 0, 6, 9, "one"},
        {2, 1, 10, 14, " two"},   // the blank and the word two
        {1, 0, 22, 27, "three"},  // raised to six characters after its header
        {1, 1, 28, 33, " four"},  // right after the separator that closes three
        {1, 5, 28, 34, " four$"}, // not found: the last separator's range, separator included
    };
    for (const Case& c : cases) {
        const auto [start, end] = f.model.FindSegmentTextRange(c.group, c.segment);
        EXPECT_EQ(start, c.start) << c.group << "/" << c.segment;
        EXPECT_EQ(end, c.end) << c.group << "/" << c.segment;
        EXPECT_EQ(kTwoGroups.mid(start, end - start), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(f.model.SeparatorPosition(2, 1), 14);
    EXPECT_EQ(f.model.SeparatorPosition(1, 0), 27);
    EXPECT_EQ(f.model.SeparatorPosition(1, 2), -1);
    EXPECT_EQ(f.model.SeparatorPosition(0, 0), -1);
}

TEST(AlignedTextModel, HeadersSeparatorsAndCaretQueries)
{
    ModelFixture f(kTwoGroups);
    EXPECT_EQ(f.model.GroupAtHeader(0), 2);
    EXPECT_EQ(f.model.GroupAtHeader(16), 1);
    EXPECT_EQ(f.model.m_nCurrentGroup, 1);
    EXPECT_EQ(f.model.GroupAtHeader(1), -1);
    EXPECT_EQ(f.model.GroupBeforePosition(0), -1);
    EXPECT_EQ(f.model.GroupBeforePosition(10), 2);
    EXPECT_EQ(f.model.GroupBeforePosition(25), 1);
    EXPECT_EQ(f.model.GroupBeforePosition(f.model.Length()), -1);

    EXPECT_EQ(f.model.CountSeparatorsBefore(15), 2);
    EXPECT_EQ(f.model.CountSeparatorsBefore(9), 0);
    EXPECT_EQ(f.model.CountSeparatorsBefore(-1), 4);

    EXPECT_EQ(f.model.GetSegmentTextByIndex(-1), QStringLiteral("L 3: one"));
    EXPECT_EQ(f.model.GetSegmentTextByIndex(0), QStringLiteral(" two"));
    EXPECT_EQ(f.model.GetSegmentTextByIndex(1), QStringLiteral(" *L 2: three"));
    EXPECT_EQ(f.model.GetSegmentTextByIndex(3), QString());
    EXPECT_EQ(f.model.GetSegmentTextByIndex(9), QString());

    EXPECT_EQ(f.model.FindSeparatorsAroundCaret(12), std::make_pair(9, 14));
    EXPECT_EQ(f.model.FindSeparatorsAroundCaret(0), std::make_pair(-1, 9));
    EXPECT_EQ(f.model.FindSeparatorsAroundCaret(34), std::make_pair(-1, -1));
}

TEST(AlignedTextModel, UnknownHeadersAndTextsWithoutHeaders)
{
    ModelFixture unknown(QStringLiteral("*ZZZ: a$ b$"));
    EXPECT_EQ(unknown.model.GroupAtHeader(0), -1);
    EXPECT_EQ(unknown.model.SegmentAtTextPosition(9), std::make_pair(1, 0));

    ModelFixture plain(QStringLiteral("un$ deux$ trois$"));
    EXPECT_EQ(plain.model.SegmentAtTextPosition(5), std::make_pair(1, 0));
    EXPECT_EQ(plain.model.FindSegmentTextRange(0, 2), std::make_pair(9, 15));

    // A list entry of another length does not shift the groups after it.
    ModelFixture odd(QStringLiteral("*L 2: x$"));
    QStringList names = StandardShortNames();
    names[0] = QStringLiteral("Words");
    odd.model.BuildGroupList(names);
    EXPECT_EQ(odd.model.GroupAtHeader(0), 1);
}

TEST(AlignedTextModel, EmptyTextGivesNoSegment)
{
    ModelFixture f{QString()};
    EXPECT_EQ(f.model.SegmentAtTextPosition(0), std::make_pair(-1, -1));
    EXPECT_EQ(f.model.SegmentAtTextPosition(-1), std::make_pair(-1, -1));
    EXPECT_EQ(f.model.FindSegmentTextRange(0, 0), std::make_pair(0, 0));
    EXPECT_EQ(f.model.FindSeparatorsAroundCaret(0), std::make_pair(-1, -1));
    EXPECT_TRUE(f.model.ColourRuns().empty());
}

TEST(AlignedTextModel, EditsKeepTextAndAttributesOfEqualLength)
{
    ModelFixture f(QStringLiteral("ab$ cd$"));
    f.attributes[1] = u'C';
    f.model.Insert(2, QStringLiteral("xy"));
    EXPECT_EQ(f.text, QStringLiteral("abxy$ cd$"));
    EXPECT_EQ(f.attributes, QStringLiteral(" C       "));
    f.model.Swap(4, 5);
    EXPECT_EQ(f.text, QStringLiteral("abxy $cd$"));
    f.model.Remove(0, 2);
    EXPECT_EQ(f.text, QStringLiteral("xy $cd$"));
    EXPECT_EQ(f.attributes.size(), f.text.size());
    f.model.Remove(5, 99); // clamped to the end
    EXPECT_EQ(f.text, QStringLiteral("xy $c"));
    f.model.ReplaceWithSeparator(1);
    EXPECT_EQ(f.text, QStringLiteral("x$ $c"));
    f.model.Insert(99, QStringLiteral("!"));
    EXPECT_EQ(f.text, QStringLiteral("x$ $c!"));
    EXPECT_EQ(f.attributes.size(), f.text.size());
}

TEST(AlignedTextModel, CharactersOfTheReadForm)
{
    EXPECT_EQ(CAlignedTextModel::ReadForm(QStringLiteral("a.b,c;d\"e-f$ g")), QStringLiteral("a b c d e f$ g"));
    EXPECT_EQ(CAlignedTextModel::ReadForm(QString(QChar::ParagraphSeparator)), QStringLiteral("\n"));
    struct Case {
        QChar c;
        bool word;
    } cases[] = {{u'a', true}, {u'Z', true}, {u'<', true}, {u'>', true}, {QChar(0xE9), true},
                 {QChar(0xD1), true}, {u'1', false}, {u' ', false}, {u'$', false}, {u'-', false}};
    for (const Case& c : cases)
        EXPECT_EQ(CAlignedTextModel::IsWordCharacter(c.c), c.word) << int(c.c.unicode());
    EXPECT_TRUE(CAlignedTextModel::IsDigit(u'7'));
    EXPECT_FALSE(CAlignedTextModel::IsDigit(u'x'));
}

TEST(AlignedTextModel, SegmentLabelsAreCleaned)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  hello  ", "hello"},
        {"a\nb\rc", "a b c"},
        {"a[noise] b", "a" "        " "b"},
        {"open [unclosed", "open"},
        {"[/keep] x", "[/keep] x"},
        {"junk *L 1:  word ", "word"},
        {"tab\there", "tab here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAlignedTextModel::CleanSegmentText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(AlignedTextModel, EveryHeaderSeparatorAndNumberIsColoured)
{
    using R = CAlignedTextModel::COLOURRUN;
    using K = CAlignedTextModel::RunKind;
    ModelFixture f(QStringLiteral("\n\n*L 1:  a$ b$"));
    EXPECT_EQ(f.model.ColourRuns(), (std::vector<R>{{2, 5, K::Header}, {10, 1, K::Separator}, {13, 1, K::Separator}}));
    // A header unknown to the group list is coloured as well, and so is a separator that ends the text.
    ModelFixture unknown(QStringLiteral("*ZZZ:$"));
    EXPECT_EQ(unknown.model.ColourRuns(), (std::vector<R>{{0, 5, K::Header}, {5, 1, K::Separator}}));
    // Segment numbers; brackets around anything else are text.
    ModelFixture numbered(QStringLiteral("[12] a$ [x] [123456789] b$"));
    EXPECT_EQ(numbered.model.ColourRuns(),
              (std::vector<R>{{0, 4, K::Number}, {6, 1, K::Separator}, {25, 1, K::Separator}}));
    // A range colours only what starts inside it.
    EXPECT_EQ(numbered.model.ColourRuns(5, 8), (std::vector<R>{{6, 1, K::Separator}}));
}

// Layers --------------------------------------------------------------------------------------------

TABLEITEM Segment(int layer, const char* start, const char* end, const QString& text)
{
    return MakeSegment(layer, text, QString::fromLatin1(start), QString::fromLatin1(end), QStringLiteral("M"));
}

AlignmentLayers StandardLayers()
{
    AlignmentLayers layers;
    const QStringList names = StandardShortNames();
    for (int L = 0; L < kLayerCount; ++L)
        layers[size_t(L)].shortName = names[L];
    return layers;
}

TEST(AlignedTextBuild, InterleavedLayersOpenAHeaderAtEveryChange)
{
    CLayerBank bank;
    bank[0].Add(Segment(0, "0.000", "1.000", QStringLiteral("alpha")));
    bank[0].Add(Segment(0, "1.000", "1.500", QStringLiteral("_")));
    bank[0].Add(Segment(0, "1.500", "2.000", QStringLiteral("beta")));
    bank[1].Add(Segment(1, "0.500", "1.200", QStringLiteral("gamma")));
    TABLEITEM oneBlank = Segment(1, "1.700", "1.900", QStringLiteral("delta\nline"));
    oneBlank.reserved1 = 1;
    bank[1].Add(oneBlank);
    bank[2].Add(Segment(2, "0.100", "0.300", QStringLiteral("epsilon")));
    const CLayerBank before = bank;

    EXPECT_EQ(CAlignedText::BuildTextFromLayers(bank, StandardLayers()),
              QStringLiteral("\n\n*L 1:  alpha$ \n\n*L 3:  epsilon$ \n\n*L 2:  gamma$ \n\n*L 1:  _$ beta$ "
                             "\n\n*L 2: deltaline$ "));
    // The plain form: no headers, pauses blanked out of the text, blanks trimmed before separators.
    EXPECT_EQ(CAlignedText::BuildPlainTextFromLayers(bank, StandardLayers()),
              QStringLiteral("alpha$ epsilon$ gamma$$ beta$ deltaline$ "));
    // Building is free of side effects: the pause segment stays in its layer.
    EXPECT_EQ(bank, before);
}

TEST(AlignedTextBuild, PlainTextTrimsOnlyAtTheEdges)
{
    CLayerBank bank;
    bank[0].Add(Segment(0, "0.000", "1.000", QStringLiteral("  first  ")));
    bank[0].Add(Segment(0, "1.000", "2.000", QStringLiteral("  second *x:")));
    EXPECT_EQ(CAlignedText::BuildPlainTextFromLayers(bank, StandardLayers()),
              QStringLiteral("first$   second x$ "));
}

TEST(AlignedTextBuild, BuiltTextMapsSeparatorsOntoSegments)
{
    CLayerBank bank;
    bank[0].Add(Segment(0, "0.000", "1.000", QStringLiteral("alpha")));
    bank[0].Add(Segment(0, "1.500", "2.000", QStringLiteral("beta")));
    bank[1].Add(Segment(1, "0.500", "1.200", QStringLiteral("gamma")));
    bank[1].Add(Segment(1, "1.700", "1.900", QStringLiteral("delta")));
    ModelFixture f(CAlignedText::BuildTextFromLayers(bank, StandardLayers()));
    for (int layer : {0, 1})
        for (int s = 0; s < bank[layer].GetSize(); ++s) {
            const auto [start, end] = f.model.FindSegmentTextRange(layer, s);
            EXPECT_EQ(CAlignedTextModel::CleanSegmentText(f.text.mid(start, end - start)), bank[layer][s].text);
            EXPECT_EQ(f.model.SegmentAtTextPosition(end), std::make_pair(s, layer));
        }
}

TEST(AlignedTextBuild, SegmentsMadeFromSamples)
{
    struct Case {
        uint32_t start;
        uint32_t end;
        int channels;
        int selected;
        const char* startText;
        const char* endText;
        const char* channel;
        const char* duration;
    } cases[] = {
        {22050, 44100, 1, 0, "1.000", "2.000", "M", "1.000"},
        {1, 22, 2, 0, "0.000", "0.000", "1", ""}, // shorter than 1 ms: no duration
        {11025, 11048, 2, 1, "0.500", "0.501", "2", "0.001"},
    };
    for (const Case& c : cases) {
        const TABLEITEM item = MakeSegmentFromSamples(3, 4, QStringLiteral("w"), c.start, c.end, 22050,
                                                      SegmentChannelText(uint32_t(c.channels), uint32_t(c.selected)),
                                                      QStringLiteral("t"));
        EXPECT_EQ(item.rank, 5);
        EXPECT_EQ(item.layer, 3);
        EXPECT_EQ(item.start, QString::fromLatin1(c.startText));
        EXPECT_EQ(item.end, QString::fromLatin1(c.endText));
        EXPECT_EQ(item.channel, QString::fromLatin1(c.channel));
        EXPECT_EQ(item.duration, QString::fromLatin1(c.duration));
        EXPECT_EQ(item.tag, QStringLiteral("t"));
    }
}

TEST(AlignedTextBuild, TailCommentsAndSeparatorRemoval)
{
    EXPECT_EQ(CAlignedText::UnalignedTail(QStringLiteral("one two three four"), QStringLiteral("two")),
              QStringLiteral("three four"));
    EXPECT_EQ(CAlignedText::UnalignedTail(QStringLiteral("one two"), QStringLiteral("nine")), QStringLiteral("one two"));
    EXPECT_EQ(CAlignedText::UnalignedTail(QStringLiteral("one two"), QString()), QStringLiteral("one two"));
    struct Case {
        const char* text;
        bool comments;
    } cases[] = {{"plain$ text$", false}, {"50% sure$", true}, {"a [noise]$", true}, {"mail@home$", true}, {"%", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CAlignedText::HoldsComments(QString::fromLatin1(c.text)), c.comments) << c.text;
    EXPECT_EQ(CAlignedText::WithoutSeparators(QStringLiteral("a$ b $ c$    d")), QStringLiteral("a b c d"));
}

TEST(AlignedTextBuild, CorpusConventionsChooseTheLayersOfTheText)
{
    // Layer 0 "phr" (a ctb phrase layer), 1 "TXT" (the JSON text layer), 2 "FON" (CGN phones),
    // 3 "wrd" whose Title carries a bracket, 4 "Evt" (events). Every layer holds text.
    AlignmentLayers layers = StandardLayers();
    const char* names[] = {"phr", "TXT", "FON", "wrd", "Evt"};
    CLayerBank bank;
    for (int L = 0; L < 5; ++L) {
        layers[size_t(L)].shortName = QString::fromLatin1(names[L]);
        bank[L].Add(Segment(L, "0.000", "1.000", QStringLiteral("w%1w\nx").arg(L)));
    }
    layers[3].title = QStringLiteral("speaker [B]");
    struct Case {
        const char* name;
        const char* path; // the name of the file the layers came from
        const char* layersInText;
        bool keepsLineBreaks;
    } cases[] = {
        {"no corpus", "talk.TextGrid", "0123", false}, // "Evt" stays out
        {"CGN", "talk.awd", "013", true},              // its FON layer stays out too
        {"ctb", "ctb/talk.TextGrid", "0", false},
        {"JSON", "talk.json", "1", false},
        {"A00", "A00/talk.xml", "01234", false}, // every layer
        {"unine", "unine/talk.xml", "0124", false},  // the bracketed Title stays out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorpusDialect dialect;
        dialect.SetCorpusFlavourFromName(QString::fromLatin1(c.path));
        const QString text = CAlignedText::BuildTextFromLayers(bank, layers, dialect);
        QString present;
        for (int L = 0; L < 5; ++L)
            if (text.contains(QStringLiteral("w%1w").arg(L)))
                present += QChar(u'0' + L);
        EXPECT_EQ(present, QString::fromLatin1(c.layersInText));
        EXPECT_EQ(text.contains(QStringLiteral("w\nx")), c.keepsLineBreaks);
        // The plain text takes the same layers and never keeps a line break.
        const QString plain = CAlignedText::BuildPlainTextFromLayers(bank, layers, dialect);
        EXPECT_EQ(plain.count(CAlignedText::kSeparator), present.size());
        EXPECT_FALSE(plain.contains(u'\n'));
    }
}

TEST(AlignedTextBuild, A00FilesAskForOneRowUnlessTheirLayersAreNumbered)
{
    CLayerBank bank;
    bank[0].Add(Segment(0, "0.000", "1.000", QStringLiteral("word")));
    CCorpusDialect a00;
    a00.SetCorpusFlavourFromName(QStringLiteral("A00/talk.xml"));
    struct Case {
        const char* names; // ';' between layers 0, 1, ...; every other layer is "00"
        bool oneRow;
    } cases[] = {{"L 1", true}, {"L 3", false}, {"00", false}, {"L 3;wrd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        AlignmentLayers layers;
        for (ALIGNMENTLAYER& layer : layers)
            layer.shortName = QStringLiteral("00");
        const QStringList names = QString::fromLatin1(c.names).split(u';');
        for (int L = 0; L < names.size(); ++L)
            layers[size_t(L)].shortName = names[L];
        bool oneRow = false;
        CAlignedText::BuildTextFromLayers(bank, layers, a00, &oneRow);
        EXPECT_EQ(oneRow, c.oneRow);
    }
}

TEST(AlignedTextBuild, TextPreparedForPlayHasABlankBeforeEveryLineBreak)
{
    struct Case {
        const char* text;
        const char* prepared;
    } cases[] = {
        {"one two\nthree", "one two \nthree"},
        {"one \nthree", "one \nthree"}, // a blank already there
        {"a\r\nb", "a \r\nb"},          // one blank for a CR LF pair
        {"\n\n*L 1: x$", "\n \n*L 1: x$"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAlignedText::PrepareTextForPlay(QString::fromLatin1(c.text)), QString::fromLatin1(c.prepared))
            << c.text;
}

// Layer edits from the text ---------------------------------------------------------------------------

struct EditFixture : ModelFixture {
    CLayerBank bank;
    EditFixture() : ModelFixture(QString())
    {
        bank[0].Add(Segment(0, "0.000", "1.234", QStringLiteral("one")));
        bank[0].Add(Segment(0, "1.234", "2.000", QStringLiteral("two")));
        bank[0].Add(Segment(0, "2.100", "2.500", QStringLiteral("three")));
        model.SetText(CAlignedText::BuildTextFromLayers(bank, StandardLayers()));
    }
    int Sep(int n) { return model.SeparatorPosition(0, n); }
};

TEST(AlignedTextEdit, DeletedSeparatorMergesOnlyTouchingSegments)
{
    EditFixture f;
    const QString gappedText = f.text;
    // two (ends 2.000) and three (starts 2.100) do not touch: nothing changes.
    EXPECT_EQ(CAlignedTextEdit::MergeAtSeparator(f.model, f.bank, f.Sep(1)), CAlignedTextEdit::MergeOutcome::Gapped);
    EXPECT_EQ(f.text, gappedText);
    EXPECT_EQ(f.bank[0].GetSize(), 3);
    // The last separator of the layer has no right neighbour: it stays.
    EXPECT_EQ(CAlignedTextEdit::MergeAtSeparator(f.model, f.bank, f.Sep(2)), CAlignedTextEdit::MergeOutcome::Gapped);
    // A separator beyond the layer's segments is ordinary text.
    f.model.Insert(f.model.Length(), QStringLiteral("tail$"));
    EXPECT_EQ(CAlignedTextEdit::MergeAtSeparator(f.model, f.bank, f.model.Length() - 1),
              CAlignedTextEdit::MergeOutcome::NoSegment);
    f.model.Remove(f.model.Length() - 5, 5);
    EXPECT_EQ(CAlignedTextEdit::MergeAtSeparator(f.model, f.bank, 3), CAlignedTextEdit::MergeOutcome::NotSeparator);

    int layer = -1, segment = -1;
    EXPECT_EQ(CAlignedTextEdit::MergeAtSeparator(f.model, f.bank, f.Sep(0), nullptr, &layer, &segment),
              CAlignedTextEdit::MergeOutcome::Merged);
    EXPECT_EQ(std::make_pair(layer, segment), std::make_pair(0, 0));
    ASSERT_EQ(f.bank[0].GetSize(), 2);
    EXPECT_EQ(f.bank[0][0].text, QStringLiteral("one two"));
    EXPECT_EQ(f.bank[0][0].end, QStringLiteral("2.000"));
    EXPECT_EQ(f.text, QStringLiteral("\n\n*L 1:  one two$ three$ "));
    EXPECT_EQ(f.attributes.size(), f.text.size());
}

TEST(AlignedTextEdit, InsertedSeparatorSplitsTheSegmentUnderIt)
{
    EditFixture f;
    const int at = int(f.text.indexOf(QStringLiteral("hree"))); // between t and hree
    int layer = -1, segment = -1;
    ASSERT_TRUE(CAlignedTextEdit::SplitAtPosition(f.model, f.bank, at, nullptr, &layer, &segment));
    EXPECT_EQ(std::make_pair(layer, segment), std::make_pair(0, 2));
    ASSERT_EQ(f.bank[0].GetSize(), 4);
    EXPECT_EQ(f.bank[0][2].text, QStringLiteral("t"));
    EXPECT_EQ(f.bank[0][3].text, QStringLiteral("hree"));
    EXPECT_EQ(f.bank[0][2].end, f.bank[0][3].start);
    EXPECT_EQ(f.text, QStringLiteral("\n\n*L 1:  one$ two$ t$hree$ "));
    // Every separator still closes the segment of its number.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(f.model.SegmentAtTextPosition(f.Sep(s)), std::make_pair(s, 0));

    // After the last separator and inside the header there is no segment to split.
    EXPECT_FALSE(CAlignedTextEdit::SplitAtPosition(f.model, f.bank, f.model.Length(), nullptr));
    EXPECT_FALSE(CAlignedTextEdit::SplitAtPosition(f.model, f.bank, 4, nullptr));
    EXPECT_EQ(f.bank[0].GetSize(), 4);
}

TEST(AlignedTextEdit, MovedSeparatorRelabelsBothSegments)
{
    EditFixture f;
    const int caret = int(f.text.indexOf(QStringLiteral("two"))) + 1; // inside "two"
    int from = -1, to = -1;
    // Ctrl+Left: the separator left of the caret (after "one") moves one character left.
    ASSERT_TRUE(CAlignedTextEdit::MoveSeparator(f.model, f.bank, caret, 0, 0, &from, &to));
    EXPECT_EQ(to, from - 1);
    EXPECT_EQ(f.text, QStringLiteral("\n\n*L 1:  on$e two$ three$ "));
    EXPECT_EQ(f.bank[0][0].text, QStringLiteral("on"));
    EXPECT_EQ(f.bank[0][1].text, QStringLiteral("e two"));
    // Shift+Right: the separator right of the caret (after "two") moves right.
    ASSERT_TRUE(CAlignedTextEdit::MoveSeparator(f.model, f.bank, caret, 1, 1));
    EXPECT_EQ(f.text, QStringLiteral("\n\n*L 1:  on$e two $three$ "));
    EXPECT_EQ(f.bank[0][1].text, QStringLiteral("e two"));
    EXPECT_EQ(f.bank[0][2].text, QStringLiteral("three"));
    // Times never change with a move.
    EXPECT_EQ(f.bank[0][0].end, QStringLiteral("1.234"));
}

TEST(AlignedTextEdit, RefusedSeparatorMovesChangeNothing)
{
    struct Case {
        const char* text;
        int caret;
        int which;
        int direction;
        const char* why;
    } cases[] = {
        {"*L 1: a$ b$ *L 2: c$", 9, 1, 1, "closes the last segment before another group"},
        {"*L 1: a$ b$ *L 2: c$", 9, 1, 0, "closes the last segment before another group"},
        {"*L 1: a$ b$", 6, 0, 0, "no separator left of the caret"},
        {"*L 1: a$ b$", 11, 1, 1, "caret after the last separator"},
        {"*L 1:$b$", 5, 1, 0, "would take the header's colon"},
        {"a$$b$", 1, 1, 1, "would take another separator"},
        {"a\n$b$", 2, 1, 0, "would take a line break"},
    };
    for (const Case& c : cases) {
        ModelFixture f(QString::fromLatin1(c.text));
        CLayerBank bank;
        bank[0].Add(Segment(0, "0.000", "1.000", QStringLiteral("a")));
        bank[0].Add(Segment(0, "1.000", "2.000", QStringLiteral("b")));
        const CLayerBank before = bank;
        EXPECT_FALSE(CAlignedTextEdit::MoveSeparator(f.model, bank, c.caret, c.which, c.direction)) << c.why;
        EXPECT_EQ(f.text, QString::fromLatin1(c.text)) << c.why;
        EXPECT_EQ(bank, before) << c.why;
    }
}

TEST(AlignedTextEdit, TypingRelabelsTheSegmentUnderTheCaret)
{
    EditFixture f;
    const int at = int(f.text.indexOf(QStringLiteral("two"))) + 3;
    f.model.Insert(at, QStringLiteral("s"));
    int layer = -1, segment = -1;
    ASSERT_TRUE(CAlignedTextEdit::RelabelAtCaret(f.model, f.bank, at + 1, &layer, &segment));
    EXPECT_EQ(std::make_pair(layer, segment), std::make_pair(0, 1));
    EXPECT_EQ(f.bank[0][1].text, QStringLiteral("twos"));
    // A bracketed comment typed into a segment stays out of its label.
    const int in3 = int(f.text.indexOf(QStringLiteral("three")));
    f.model.Insert(in3, QStringLiteral("[note] "));
    ASSERT_TRUE(CAlignedTextEdit::RelabelAtCaret(f.model, f.bank, in3 + 8));
    EXPECT_EQ(f.bank[0][2].text, QStringLiteral("three"));
    // Text typed after the last separator belongs to no segment.
    f.model.Insert(f.model.Length(), QStringLiteral("tail"));
    EXPECT_FALSE(CAlignedTextEdit::RelabelAtCaret(f.model, f.bank, f.model.Length()));
    EXPECT_EQ(f.bank[0].GetSize(), 3);
}

TEST(AlignedTextEdit, PastedTextGetsABlankAndNoPercent)
{
    EXPECT_EQ(CAlignedTextEdit::PastedText(QStringLiteral("50% sure")), QStringLiteral("50p sure "));
}

} // namespace

// Layers named by the program's own tools have headers longer than the template ("*D-NL:" after a
// translation, "*W-FR:" and "*W-FR-w:" after a word transcription): their separators belong to their
// own layers, and typing in them relabels those layers, never layer 0.
TEST(AlignedTextModel, HeadersOfAnyLengthInTheGroupListOpenTheirLayers)
{
    struct Case {
        const char* name;
        int layer;
    } cases[] = {{"D-NL", 1}, {"W-FR", 2}, {"W-FR-w", 3}, {"X", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names = StandardShortNames();
        names[c.layer] = QString::fromLatin1(c.name);
        // The text as the window's text reads into the model: '-' becomes a blank there.
        const QString header = CAlignedTextModel::ReadForm(u'*' + QString::fromLatin1(c.name) + u':');
        const QString text = QStringLiteral("*L 1: one$ two$ ") + header + QStringLiteral(" een$ twee$");
        ModelFixture f(text);
        f.model.BuildGroupList(names);
        const int h = int(text.indexOf(header));
        EXPECT_TRUE(f.model.IsHeaderAt(h));
        EXPECT_EQ(f.model.HeaderLengthAt(h), header.size());
        EXPECT_EQ(f.model.GroupAtHeader(h), c.layer);
        EXPECT_EQ(f.model.HeaderEndingAt(h + int(header.size()) - 1), h);
        const int twee = int(text.indexOf(QStringLiteral("twee")));
        EXPECT_EQ(f.model.SegmentAtTextPosition(twee + 2), std::make_pair(1, c.layer));
        EXPECT_EQ(f.model.SegmentAtTextPosition(int(text.indexOf(QStringLiteral("two")))), std::make_pair(1, 0));
        // The first segment of the group starts after its header and one blank.
        const auto [start, end] = f.model.FindSegmentTextRange(c.layer, 0);
        EXPECT_EQ(text.mid(start, end - start), QStringLiteral("een"));
        // Typing in "twee" finds that segment and its text, without the header.
        const CAlignedTextModel::CARETSEGMENT caret = f.model.SegmentTextAtCaret(twee + 2);
        EXPECT_EQ(caret.group, c.layer);
        EXPECT_EQ(caret.segment, 1);
        EXPECT_EQ(caret.text, QStringLiteral(" twee"));
        const CAlignedTextModel::CARETSEGMENT first = f.model.SegmentTextAtCaret(int(text.indexOf(QStringLiteral("een"))) + 1);
        EXPECT_EQ(first.group, c.layer);
        EXPECT_EQ(first.segment, 0);
        EXPECT_EQ(first.text, QStringLiteral(" een"));
        // The whole header is coloured, and an edit inside it is one that touches it.
        bool coloured = false;
        for (const CAlignedTextModel::COLOURRUN& run : f.model.ColourRuns())
            if (run.kind == CAlignedTextModel::RunKind::Header && run.start == h)
                coloured = run.length == header.size();
        EXPECT_TRUE(coloured);
        EXPECT_TRUE(f.model.TouchesHeader(h + int(header.size()) - 2, h + int(header.size()) - 2));
        EXPECT_FALSE(f.model.TouchesHeader(twee, twee));
    }
    // With "*A:" and "*A:B:" both in the list, the longer header wins where it stands.
    ModelFixture nested(QStringLiteral("*A:B: x$ *A: y$"));
    QStringList names = StandardShortNames();
    names[1] = QStringLiteral("A");
    names[2] = QStringLiteral("A:B");
    nested.model.BuildGroupList(names);
    EXPECT_EQ(nested.model.GroupAtHeader(0), 2);
    EXPECT_EQ(nested.model.GroupAtHeader(9), 1);
}
