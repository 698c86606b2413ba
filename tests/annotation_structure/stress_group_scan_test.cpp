// Pieces of the stress-group scan: stress categories, the category chosen by the grammar, the
// stressed vowel of a word, the layers' pauses and the mean stress interval.
#include <gtest/gtest.h>

#include "annotation/stress_group_scan.h"
#include "tests/annotation_structure/stress_group_fixtures.h"

namespace {

using stressfix::kRate;
using stressfix::Layer;

using stressfix::IsVowel;

// The texts of a table with their times.
QStringList Texts(const CLayerTable& t)
{
    return stressfix::Texts(t, true);
}

HIGHLIGHT At(const char* name, int start, int end)
{
    HIGHLIGHT h;
    h.Name = QString::fromLatin1(name);
    h.StartIndex = start;
    h.EndIndex = end;
    return h;
}

} // namespace

TEST(StressGroupScan, CategoriesAndTheirChoice)
{
    for (const char* c : {"ADJ", "ADV", "AUX", "NOM", "VER"})
        EXPECT_TRUE(IsStressCategory(QString::fromLatin1(c)));
    for (const char* c : {"DET", "nom", "NOMS", ""})
        EXPECT_FALSE(IsStressCategory(QString::fromLatin1(c)));

    const QString grammar = QStringLiteral("/DETNOMVER/\n/DETADJNOM/\n");
    const struct {
        QStringList previous, current, next;
        const char* chosen;
    } cases[] = {
        {{"DET"}, {"NOM"}, {"X"}, "NOM"},               // one candidate
        {{"DET"}, {}, {"X"}, ""},                       // none
        {{"DET"}, {"ADJ", "NOM"}, {"VER"}, "NOM"},      // the grammar decides
        {{"DET"}, {"NOM", "ADJ"}, {"NOM", "VER"}, "NOM"}, // the first current candidate that fits
        {{"PRO"}, {"ADJ", "NOM"}, {"VER"}, ""},         // nothing fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseWordCategory(c.previous, c.current, c.next, grammar), QString::fromLatin1(c.chosen));
}

TEST(StressGroupScan, StressedVowelOfAWord)
{
    const CLayerTable words = Layer({{"_", "0.000", "0.100"}, {"petite", "0.100", "0.500"}, {"a", "0.500", "0.700"}});
    const CLayerTable ipa = Layer({{"_", "0.000", "0.100"},
                                   {"p", "0.100", "0.150"},
                                   {"ə", "0.150", "0.200"},
                                   {"t", "0.200", "0.250"},
                                   {"i", "0.250", "0.350"},
                                   {"t", "0.350", "0.420"},
                                   {"ə", "0.420", "0.505"},
                                   {"a", "0.505", "0.700"}});
    // The last vowel is a schwa after another vowel: the stress is on that one.
    StressedVowel v = FindStressedVowel(words, 1, ipa, 0, kRate, IsVowel);
    EXPECT_EQ(v.index, 4);
    EXPECT_EQ(v.vowels, 3);
    EXPECT_EQ(v.start, 2500u);
    EXPECT_EQ(v.end, 3500u);
    v = FindStressedVowel(words, 2, ipa, 4, kRate, IsVowel);
    EXPECT_EQ(v.index, 7);
    EXPECT_EQ(v.vowels, 1);
    // No vowel in the word, or no word: none.
    EXPECT_EQ(FindStressedVowel(words, 0, ipa, 0, kRate, IsVowel).index, -1);
    EXPECT_EQ(FindStressedVowel(words, 9, ipa, 0, kRate, IsVowel).index, -1);
}

TEST(StressGroupScan, LayersGetTheirPauses)
{
    CLayerTable ipa = Layer({{"a", "0.000", "0.200"}, {"b1", "0.200", "0.400"}});
    CLayerTable words = Layer({{"x", "0.100", "0.400"}});
    CLayerTable categories;
    NormaliseStressLayers(ipa, words, categories);
    // An IPA item at 0.000 becomes the pause; a later first word gets one before it.
    EXPECT_EQ(Texts(ipa), (QStringList{"_@0.000-0.200", "b1@0.200-0.400"}));
    EXPECT_EQ(Texts(words), (QStringList{"_@0.000-0.100", "x@0.100-0.400", "_@0.400-0.700"}));
    EXPECT_EQ(Texts(categories), Texts(words));
    // Doubled pauses at either end are merged; a second pass changes nothing.
    CLayerTable w2 = Layer({{"_", "0.000", "0.050"}, {"_", "0.050", "0.100"}, {"y", "0.100", "0.200"}, {"_", "0.200", "0.300"}});
    CLayerTable i2 = ipa, c2 = w2;
    NormaliseStressLayers(i2, w2, c2);
    EXPECT_EQ(Texts(w2), (QStringList{"_@0.050-0.100", "y@0.100-0.200", "_@0.200-0.300"}));
    const QStringList once = Texts(w2);
    NormaliseStressLayers(i2, w2, c2);
    EXPECT_EQ(Texts(w2), once);
}

TEST(StressGroupScan, MeanStressInterval)
{
    const std::vector<HIGHLIGHT> h{At("NOM", 0, 2000), At("VER", 4000, 6000), At("250", 9000, 11000),
                                   At("NOM", 14000, 16000), At("ADJ", 16000, 18000), At("VER", 20000, 22000)};
    const struct {
        int index;
        double mean;
        int count;
    } cases[] = {
        {2, 0.4, 1},  // from the first highlight when no "250" comes before
        {3, 0.0, 0},  // right after a "250": no interval yet
        {5, 0.2, 1},  // after the "250": the interval ending at the index is not counted
        {6, 0.3, 2},
        {1, 0.0, 0},  // no interval: 0, never a division by zero
        {0, 0.0, 0},
        {99, 0.0, 0},
    };
    for (const auto& c : cases) {
        int count = -1;
        EXPECT_DOUBLE_EQ(MeanStressInterval(h, c.index, kRate, count), c.mean) << c.index;
        EXPECT_EQ(count, c.count) << c.index;
    }

    HIGHLIGHT scan = At("NOM", 0, 10);
    scan.FZeroWidth = 12;
    scan.FZeroOn = 1;
    EXPECT_TRUE(IsStressScanHighlight(scan));
    EXPECT_FALSE(IsStressScanHighlight(At("NOM", 0, 10))); // the user's own, named like a category
    HIGHLIGHT limit = scan;
    limit.Name = QStringLiteral("LIMIT");
    EXPECT_FALSE(IsStressScanHighlight(limit));
}
