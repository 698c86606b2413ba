// Stress groups against the grammar: the bounded category search, the category layer it writes, the
// report and the grammar built from a category layer.
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "annotation/stress_group_grammar.h"
#include "annotation/stress_group_layers.h"
#include "tests/annotation_structure/stress_group_fixtures.h"

namespace {

using stressfix::kRate;
using stressfix::Layer;
using stressfix::Texts;

// "le petit chat dort": two groups, "le petit chat" stressed on "chat", "dort" on itself.
struct Utterance {
    // A trailing digit marks a stress and closes its group: "ʃa1" ends the first at 0.700, "dɔʁ1"
    // the second at 1.000. The leading pause makes the first group start at 0.100 rather than
    // 0.000.
    CLayerTable ipa = Layer({{"_", "0.000", "0.100"},
                             {"l", "0.100", "0.150"},
                             {"ə", "0.150", "0.200"},
                             {"p", "0.200", "0.250"},
                             {"ti", "0.250", "0.400"},
                             {"ʃa1", "0.400", "0.700"},
                             {"dɔʁ1", "0.700", "1.000"}});
    // Word edges meet the group edges at 0.100, 0.700 and 1.000, so each group holds whole words.
    CLayerTable words = Layer({{"_", "0.000", "0.100"},
                               {"le", "0.100", "0.200"},
                               {"petit", "0.200", "0.400"},
                               {"chat", "0.400", "0.700"},
                               {"dort", "0.700", "1.000"},
                               {"_", "1.000", "1.300"}});
    // Same times as the words, with the words themselves as placeholder texts: a category that was
    // written can be told from an item left alone.
    CLayerTable categories = Layer({{"_", "0.000", "0.100"},
                                    {"le", "0.100", "0.200"},
                                    {"petit", "0.200", "0.400"},
                                    {"chat", "0.400", "0.700"},
                                    {"dort", "0.700", "1.000"},
                                    {"_", "1.000", "1.300"}});
};

// The order of the candidates matters, because the search tries each word's candidates in the
// order given here.
QStringList Lexicon(const QString& word)
{
    if (word == u"le")
        return {"PRO", "DET"};
    if (word == u"petit")
        return {"NOM", "ADJ"};
    if (word == u"chat")
        return {"NOM"};
    if (word == u"dort")
        return {"NOM", "VER"};
    return {};
}

} // namespace

// A pattern is the chosen categories joined without separators and must fill a whole line between
// slashes: "/PRONOM/" does not serve three words. With both "/PRONOMNOM/" and "/DETADJNOM/"
// present, the combination made of first candidates wins. A word without candidates still keeps an
// empty entry, so the categories stay aligned with the words.
TEST(CategorySearch, FirstMatchInOrderAndNoMatch)
{
    const struct {
        std::vector<QStringList> candidates;
        const char* grammar;
        bool matched;
        QStringList categories;
    } cases[] = {
        {{{"NOM", "VER"}}, "/VER/\n", true, {"VER"}},
        {{{"PRO", "DET"}, {"NOM", "ADJ"}, {"NOM"}}, "/DETADJNOM/\n/PRONOM/\n", true, {"DET", "ADJ", "NOM"}},
        {{{"PRO", "DET"}, {"NOM", "ADJ"}, {"NOM"}}, "/PRONOMNOM/\n/DETADJNOM/\n", true, {"PRO", "NOM", "NOM"}},
        {{{"NOM", "VER"}}, "/ADJ/\n", false, {}},
        {{{"NOM"}}, "", false, {}},
        // A word without candidates adds nothing.
        {{{"DET"}, {}, {"NOM"}}, "/DETNOM/\n", true, {"DET", "", "NOM"}},
    };
    for (const auto& c : cases) {
        const CategoryMatch m = MatchCategoryCombination(c.candidates, QString::fromUtf8(c.grammar));
        EXPECT_EQ(m.matched, c.matched) << c.grammar;
        EXPECT_EQ(m.categories, c.categories) << c.grammar;
        // Even the cases without a match must report that the search ran to its end and did not
        // stop at the limit.
        EXPECT_FALSE(m.capped);
    }
}

TEST(CategorySearch, WorstCaseIsBoundedAndSaysSo)
{
    // Ten words of ten candidates each whose every prefix is in the grammar but no whole pattern:
    // 10^10 combinations unbounded.
    std::vector<QStringList> candidates(10);
    for (QStringList& c : candidates)
        for (int k = 0; k < 10; ++k)
            c << QStringLiteral("A");
    // The line has no closing slash, so each partial pattern is found in it while the complete
    // one, ended by a slash, is not. Dropping hopeless prefixes early therefore saves nothing
    // here, and only the test limit stops the search.
    const QString grammar = QStringLiteral("/AAAAAAAAAAA\n");
    QElapsedTimer timer;
    timer.start();
    const CategoryMatch m = MatchCategoryCombination(candidates, grammar);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(m.matched);
    EXPECT_TRUE(m.capped);
    // This bound does not depend on the machine's speed, unlike the time above.
    EXPECT_LE(m.tests, kMaxCombinationTests);
}

TEST(StressGroupGrammar, MatchingWritesMatchedGroupsOnly)
{
    Utterance u;
    // For "le petit chat" the lexicon allows four combinations, and only DET ADJ NOM is a line of
    // the grammar. "dort" passes over NOM and takes VER. The pauses belong to no group and keep
    // their text.
    GrammarMatchResult r = MatchStressGroupsToGrammar(u.ipa, u.words, u.categories, Lexicon,
                                                      QStringLiteral("/DETADJNOM/\n/VER/\n"), kRate);
    EXPECT_EQ(r.groups, 2);
    EXPECT_EQ(r.matchedGroups, 2);
    EXPECT_EQ(Texts(u.categories), (QStringList{"_", "DET", "ADJ", "NOM", "VER", "_"}));

    // Nothing matches: nothing is stored.
    Utterance none;
    r = MatchStressGroupsToGrammar(none.ipa, none.words, none.categories, Lexicon, QStringLiteral("/XYZ/\n"), kRate);
    EXPECT_EQ(r.matchedGroups, 0);
    EXPECT_EQ(r.changedItems, 0);
    // The layer is passed to be modified, so it is compared with a fresh fixture to show that the
    // words are still in place.
    EXPECT_EQ(Texts(none.categories), Texts(Utterance().categories));
}

TEST(StressGroupGrammar, BuildingTheGrammar)
{
    Utterance u;
    u.categories = Layer({{"_", "0.000", "0.100"},
                          {"DET", "0.100", "0.200"},
                          {"ADJ", "0.200", "0.400"},
                          {"NOM", "0.400", "0.700"},
                          {"VER", "0.700", "1.000"},
                          {"_", "1.000", "1.300"}});
    // Each group gives one line, in time order, in the same slash format that the search reads.
    EXPECT_EQ(BuildGrammarFromLayers(u.ipa, u.categories, kRate), u"/DETADJNOM/\n/VER/\n");
    // Two groups with one sequence give one line.
    CLayerTable ipa = Layer({{"_", "0.0", "0.1"}, {"a1", "0.1", "0.2"}, {"b1", "0.2", "0.3"}});
    CLayerTable cats = Layer({{"_", "0.0", "0.1"}, {"NOM", "0.1", "0.2"}, {"NOM", "0.2", "0.3"}});
    EXPECT_EQ(BuildGrammarFromLayers(ipa, cats, kRate), u"/NOM/\n");
    // A stress no category covers ends the building; no empty pattern is added.
    CLayerTable uncovered = Layer({{"_", "0.0", "0.1"}, {"a1", "0.1", "0.2"}, {"b1", "0.5", "0.6"}});
    EXPECT_EQ(BuildGrammarFromLayers(uncovered, cats, kRate), u"/NOM/\n");
    EXPECT_EQ(BuildGrammarFromLayers(Layer({{"b1", "0.5", "0.6"}}), cats, kRate), u"");
}

TEST(StressGroupGrammar, Report)
{
    Utterance u;
    QString error;
    std::vector<STRESSGROUP> groups = ExportStressGroups(u.ipa, u.words, kRate, &error);
    // A row holds the group's start, its end and the stress digit, and ends in CR LF.
    EXPECT_EQ(StressGroupReportText(groups), u"0.100 0.700 1\r\n0.700 1.000 1\r\n");
    EXPECT_TRUE(error.isEmpty());
    // A stress digit beside "_" is a pause: the next group starts at its end.
    CLayerTable ipa = Layer({{"a1_", "0.000", "0.300"}, {"b2", "0.300", "0.500"}});
    CLayerTable words = Layer({{"x", "0.000", "0.300"}, {"y", "0.300", "0.500"}});
    EXPECT_EQ(StressGroupReportText(ExportStressGroups(ipa, words, kRate)), u"0.300 0.500 2\r\n");
    // No stress digit: no row.
    EXPECT_TRUE(ExportStressGroups(Layer({{"a", "0", "1"}}), words, kRate).empty());
    // A word that cannot be placed ends the report with a message.
    CLayerTable late = Layer({{"x", "0.000", "0.300"}, {"y", "0.450", "0.500"}});
    // "b1" lies in the gap between the words, 0.300 to 0.450. Its group stays in the list as the
    // second, with the end 0.300 instead of 0.400, and "c1" is not reached. A caller must look at
    // the error, since the count alone does not show the failure.
    CLayerTable stressed = Layer({{"a1", "0.000", "0.300"}, {"b1", "0.300", "0.400"}, {"c1", "0.450", "0.500"}});
    groups = ExportStressGroups(stressed, late, kRate, &error);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].end, u"0.300");
    EXPECT_EQ(error, u"Segmentation error around 0.400 s!");
}

TEST(StressGroupLayers, CoveringItems)
{
    // "b" runs 5 ms past the end of "w1" (0.305 against 0.300): too far for the exact search, but
    // inside the 10 ms tolerance. "a" starts where "w0" ends and "w1" begins, and belongs to "w1".
    const CLayerTable ipa = Layer({{"a", "0.100", "0.200"}, {"b", "0.195", "0.305"}});
    const CLayerTable words = Layer({{"w0", "0.000", "0.100"}, {"w1", "0.100", "0.300"}});
    EXPECT_EQ(FindCoveringLayerItem(ipa, 0, words, 0, kRate), 1);
    EXPECT_EQ(FindCoveringLayerItem(ipa, 1, words, 0, kRate), -1);
    EXPECT_EQ(FindCoveringItemTolerant(ipa, 1, words, 0, kRate), 1); // within 10 ms
    // An index outside the table, on either side, gives -1 like a failed search.
    EXPECT_EQ(FindCoveringLayerItem(ipa, -1, words, 0, kRate), -1);
    EXPECT_EQ(FindCoveringLayerItem(ipa, 5, words, 0, kRate), -1);
    EXPECT_TRUE(IsStressItem("a1"));
    EXPECT_FALSE(IsStressItem("a1_"));
    EXPECT_FALSE(IsStressItem("a"));
    EXPECT_FALSE(IsStressItem(""));
}
