// The stress-group scan over small IPA, word and category layers, the clean-up of close contours,
// the vowel glissando, and the grammar files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "annotation/stress_group_run.h"
#include "search/grammar_file.h"
#include "tests/annotation_structure/stress_group_fixtures.h"

namespace {

using stressfix::kRate;
using stressfix::Layer;
using stressfix::Texts;

QStringList Names(const std::vector<HIGHLIGHT>& hl)
{
    QStringList out;
    for (const HIGHLIGHT& h : hl)
        out << h.Name;
    return out;
}

// "le chat mange" followed by a pause of 400 ms.
struct Utterance {
    CLayerTable ipa = Layer({{"_", "0.000", "0.100"},
                             {"l", "0.100", "0.150"},
                             {"ə", "0.150", "0.200"},
                             {"ʃ", "0.200", "0.300"},
                             {"a1", "0.300", "0.500"},
                             {"m", "0.500", "0.600"},
                             {"a", "0.600", "0.800"},
                             {"ʒ", "0.800", "0.900"}},
                            0);
    CLayerTable words = Layer({{"_", "0.000", "0.100"},
                               {"le", "0.100", "0.200"},
                               {"chat", "0.200", "0.500"},
                               {"mange", "0.500", "0.900"},
                               {"_", "0.900", "1.300"}},
                              1);
    CLayerTable categories = Layer({{"_", "0.000", "0.100"},
                                    {"DET", "0.100", "0.200"},
                                    {"NOM", "0.200", "0.500"},
                                    {"VER", "0.500", "0.900"},
                                    {"_", "0.900", "1.300"}},
                                   2);
    STRESSSCANSETTINGS settings;
    StressScanCandidates lists;
    StressScanEnvironment env;
    QStringList questions;

    Utterance()
    {
        settings.AutoProsodicStructure = 0;
        env.rate = kRate;
        env.isVowel = stressfix::IsVowel;
        env.lookup = [](const QString& word, QStringList& out) {
            static const QMap<QString, QStringList> lexicon = {
                {QStringLiteral("le"), {QStringLiteral("DET")}},
                {QStringLiteral("chat"), {QStringLiteral("NOM")}},
                {QStringLiteral("mange"), {QStringLiteral("VER")}}};
            out = lexicon.value(word);
            return true;
        };
        env.fitFo = [](uint32_t, uint32_t, int& f1, int& f2) {
            f1 = 120;
            f2 = 130;
        };
        env.glissando = [](uint32_t, uint32_t, int& g, int& t) {
            g = 1;
            t = 10;
            return false;
        };
        env.ask = [this](const QString& q) {
            questions << q;
            return ScanAnswer::Cancel;
        };
    }
    StressScanResult Scan() { return ScanStressGroups(ipa, words, categories, settings, lists, env); }
};

} // namespace

TEST(StressGroupRun, HighlightsForCategoriesAndThePauseStress)
{
    Utterance u;
    const StressScanResult r = u.Scan();
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(r.message.isEmpty());
    // "le" is a determiner: no stress; "chat" a noun; "mange" ends before a pause longer than 250 ms.
    EXPECT_EQ(Names(r.highlights), (QStringList{"NOM", "250"}));
    ASSERT_EQ(r.highlights.size(), 2u);
    const HIGHLIGHT& nom = r.highlights[0];
    EXPECT_EQ(nom.StartIndex, 3000);
    EXPECT_EQ(nom.EndIndex, 5000);
    EXPECT_EQ(nom.StartTime, u"0.300");
    EXPECT_EQ(nom.EndTime, u"0.500");
    EXPECT_EQ(nom.RecordIndex, 4);
    EXPECT_EQ(nom.Text, u"chat");
    EXPECT_EQ(nom.FZeroWidth, 12);
    EXPECT_EQ(nom.FZeroColor, 0x00FF40u); // RGB(64,255,0)
    EXPECT_EQ(r.highlights[1].FZeroColor, 0x0000FFu);
    EXPECT_TRUE(r.contours.empty());
    EXPECT_TRUE(u.questions.isEmpty());
}

TEST(StressGroupRun, ClashesAuxiliariesAndThePauseLength)
{
    { // With a minimum gap of 350 ms the two stresses (300 ms apart) clash: the pause stress stays.
        Utterance u;
        u.settings.MinStressGap = 350;
        EXPECT_EQ(Names(u.Scan().highlights), (QStringList{"250"}));
    }
    { // The same gap unchecked keeps both.
        Utterance u;
        u.settings.MinStressGap = 350;
        u.settings.CheckMinStressGap = 0;
        EXPECT_EQ(Names(u.Scan().highlights), (QStringList{"NOM", "250"}));
    }
    { // An auxiliary with one vowel is not stressed.
        Utterance u;
        u.categories[2].text = QStringLiteral("AUX");
        EXPECT_EQ(Names(u.Scan().highlights), (QStringList{"250"}));
    }
    { // A pause of exactly the minimum gap does not make a "250" stress; the verb is stressed.
        Utterance u;
        u.words[4].end = QStringLiteral("1.150");
        u.categories[4].end = QStringLiteral("1.150");
        EXPECT_EQ(Names(u.Scan().highlights), (QStringList{"NOM", "VER"}));
    }
}

TEST(StressGroupRun, LongGroupGetsAStressOnTheWordBetween)
{
    // Stresses 0.55 s and then 1.5 s apart: the second gap is too long and 2.7 times the mean, so
    // the longest stressed vowel of the word between them becomes a stress of its own.
    Utterance u;
    u.ipa = Layer({{"_", "0.000", "0.100"},
                   {"ʃ", "0.100", "0.300"},
                   {"a", "0.300", "0.500"},
                   {"v", "0.500", "0.800"},
                   {"i", "0.800", "1.100"},
                   {"l", "1.100", "1.500"},
                   {"ə", "1.500", "1.800"},
                   {"s", "1.800", "2.300"},
                   {"a", "2.300", "2.600"}},
                  0);
    u.words = Layer({{"_", "0.000", "0.100"},
                     {"chat", "0.100", "0.500"},
                     {"vient", "0.500", "1.100"},
                     {"le", "1.100", "1.800"},
                     {"soir", "1.800", "2.600"},
                     {"_", "2.600", "2.800"}},
                    1);
    u.categories = Layer({{"_", "0.000", "0.100"},
                          {"NOM", "0.100", "0.500"},
                          {"VER", "0.500", "1.100"},
                          {"DET", "1.100", "1.800"},
                          {"NOM", "1.800", "2.600"},
                          {"_", "2.600", "2.800"}},
                         2);
    u.settings.StopOnError = 1;
    u.env.ask = [&u](const QString& q) {
        u.questions << q;
        return ScanAnswer::No;
    };
    Utterance again = u;
    const StressScanResult r = u.Scan();
    EXPECT_EQ(Names(r.highlights), (QStringList{"NOM", "VER", "NOM", "NOM"}));
    ASSERT_EQ(r.highlights.size(), 4u);
    EXPECT_EQ(r.highlights[2].StartIndex, 15000);
    EXPECT_EQ(r.highlights[2].EndIndex, 18000);
    EXPECT_EQ(r.highlights[2].RecordIndex, 6);
    EXPECT_EQ(r.highlights[2].FZeroColor, 0x7ABCF7u); // RGB(247,188,122)
    EXPECT_EQ(r.highlights[3].FZeroColor, 0x00FF40u);
    EXPECT_EQ(u.questions, QStringList{QStringLiteral(
                               "Stress group exceeds 1250 ms \"vient soir\" (1.100s-2.300s)\nContinue?")});
    // "No": the span from a quarter second before the earlier stress to a quarter second after.
    EXPECT_EQ(r.showFrom, 5500);
    EXPECT_EQ(r.showWidth, 23000);

    // The question names the limit the scan used.
    again.settings.MaxStressGap = 1100;
    again.env.ask = [&again](const QString& q) {
        again.questions << q;
        return ScanAnswer::No;
    };
    again.Scan();
    ASSERT_FALSE(again.questions.isEmpty());
    EXPECT_TRUE(again.questions.first().startsWith(u"Stress group exceeds 1100 ms \"vient soir\""))
        << again.questions.first().toStdString();
}

TEST(StressGroupRun, CategoryLayerRebuiltFromTheLexicon)
{
    Utterance u;
    u.categories.RemoveAll();
    const StressScanResult r = u.Scan();
    EXPECT_TRUE(r.categoryRebuilt);
    EXPECT_EQ(Texts(u.categories), (QStringList{"_", "DET", "NOM", "VER", "_"}));
    EXPECT_EQ(Names(r.highlights), (QStringList{"NOM", "250"}));
}

TEST(StressGroupRun, ContoursInsteadOfHighlights)
{
    Utterance u;
    u.settings.AutoProsodicStructure = 1;
    const StressScanResult r = u.Scan();
    EXPECT_TRUE(r.highlights.empty());
    EXPECT_EQ(r.contours, (std::vector<StressContour>{{3000, 5000, 120, 130}, {6000, 8000, 120, 130}}));
    // Without Fo only the stress before the pause remains.
    u = Utterance();
    u.settings.AutoProsodicStructure = 1;
    u.env.fitFo = [](uint32_t, uint32_t, int& f1, int& f2) { f1 = f2 = 0; };
    EXPECT_EQ(u.Scan().contours, (std::vector<StressContour>{{6000, 8000, 0, 0}}));
}

TEST(StressGroupRun, LayersQuestionsAndStops)
{
    { // An empty IPA layer: a message and no layer changed.
        Utterance u;
        u.ipa.RemoveAll();
        const CLayerTable words = u.words;
        const StressScanResult r = u.Scan();
        EXPECT_FALSE(r.ran);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(Texts(u.words), Texts(words));
    }
    { // One word from 0: the layers are normalised (it becomes the leading pause), nothing is marked.
        Utterance u;
        u.words = Layer({{"chat", "0.000", "0.500"}}, 1);
        u.categories = Layer({{"NOM", "0.000", "0.500"}}, 2);
        const StressScanResult r = u.Scan();
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(Texts(u.words), (QStringList{"_"}));
        EXPECT_TRUE(r.highlights.empty());
    }
    { // A word that does not start at 0 gets a leading pause, and the layer a trailing one of 0.3 s.
        Utterance u;
        u.words = Layer({{"le", "0.100", "0.200"}, {"chat", "0.200", "0.500"}}, 1);
        u.categories = Layer({{"DET", "0.100", "0.200"}, {"NOM", "0.200", "0.500"}}, 2);
        u.Scan();
        EXPECT_EQ(Texts(u.words), (QStringList{"_", "le", "chat", "_"}));
        EXPECT_EQ(u.words[3].end, u"0.800");
        EXPECT_EQ(Texts(u.categories), (QStringList{"_", "DET", "NOM", "_"}));
    }
    { // A category layer of another length: the question; Cancel ends the scan there.
        Utterance u;
        u.categories.RemoveAt(3);
        const StressScanResult r = u.Scan();
        ASSERT_EQ(u.questions.size(), 1);
        EXPECT_TRUE(u.questions[0].startsWith(u"The Category layer should be updated"));
        EXPECT_TRUE(r.highlights.empty());
        EXPECT_EQ(u.settings.KeepCategoryLayer, 0);
    }
    { // "No": the layer is kept and the scan stops with a message at the first word without one.
        Utterance u;
        u.categories = Layer({{"_", "0.000", "0.100"}, {"NOM", "0.100", "0.500"}}, 2);
        u.env.ask = [](const QString&) { return ScanAnswer::No; };
        const StressScanResult r = u.Scan();
        EXPECT_EQ(u.settings.KeepCategoryLayer, 1);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(Names(r.highlights), (QStringList{"NOM"}));
    }
    { // Stopped half way: the caller is told to keep nothing.
        Utterance u;
        u.env.progress = [](int percent) { return percent < 50; };
        EXPECT_TRUE(u.Scan().cancelled);
    }
}

TEST(StressGroupRun, CloseContoursKeepTheStrongerOne)
{
    auto item = [](int s, int e, int v1, int v2) {
        SEGMENTITEM c;
        c.Type = 10;
        c.StartSampleIndex = s;
        c.EndSampleIndex = e;
        c.StartValue = v1;
        c.EndValue = v2;
        return c;
    };
    // Glissando: the Fo difference; threshold 10.
    auto measure = [](const SEGMENTITEM& c) {
        return ContourGlissando{double(std::abs(c.EndValue - c.StartValue)), 10.0};
    };
    const struct {
        SEGMENTITEM a, b;
        int kept; // 0: A, 1: B, 2: both
    } cases[] = {
        {item(1000, 2000, 100, 100), item(2500, 3500, 100, 200), 1}, // A flat, B moving: B
        {item(1000, 2000, 100, 200), item(2500, 3500, 200, 195), 0}, // B below threshold: A
        {item(1000, 2000, 100, 200), item(2500, 3500, 200, 100), 0}, // A rising, B falling: A
        {item(1000, 2000, 200, 100), item(2500, 3500, 100, 200), 1}, // A falling, B rising: B
        {item(1000, 2000, 100, 200), item(4000, 5000, 100, 200), 2}, // 300 ms apart: both
    };
    for (const auto& c : cases) {
        std::vector<SEGMENTITEM> items{c.b, c.a, c.b}; // unsorted, with a duplicate
        ResolveCloseContours(items, kRate, 250, UINT32_MAX, measure);
        if (c.kept == 2) {
            ASSERT_EQ(items.size(), 2u);
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0], c.kept == 0 ? c.a : c.b);
    }
    // Contours past the shown range are left alone.
    std::vector<SEGMENTITEM> items{cases[0].a, cases[0].b};
    ResolveCloseContours(items, kRate, 250, 3000, measure);
    EXPECT_EQ(items.size(), 2u);
}

TEST(StressGroupRun, VowelGlissando)
{
    int g = 0, t = 0;
    // An octave in 0.2 s: 60 st/s; threshold 16 / (0.2 * 20) = 4.
    EXPECT_TRUE(VowelGlissando(0.2, 100, 200, 0, 16, 1, g, t));
    EXPECT_EQ(g, 60);
    EXPECT_EQ(t, 4);
    // No Fo (below 70 Hz): no glissando, whatever the intensity difference.
    EXPECT_FALSE(VowelGlissando(0.2, 60, 200, 3, 16, 1, g, t));
    EXPECT_EQ(g, 0);
    EXPECT_EQ(t, 4);
    // The intensity difference counts with its coefficient.
    EXPECT_TRUE(VowelGlissando(0.2, 100, 200, 3, 16, 2, g, t));
    EXPECT_EQ(g, 66);
    // No duration: nothing measured and no division by zero.
    EXPECT_FALSE(VowelGlissando(0.0, 100, 200, 3, 16, 1, g, t));
    EXPECT_EQ(g, 0);
    EXPECT_EQ(t, 0);
}

TEST(GrammarFile, PlainRichTextAndSafeWriting)
{
    EXPECT_EQ(CGrammarFile::DecodeGrammar("/ADJNOM/\r\n/VER/\r\n"), u"/ADJNOM/\n/VER/\n");
    EXPECT_EQ(CGrammarFile::DecodeGrammar(
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 /ADJNOM/\\par\r\n/V\\'c9R/\\par}"),
              QString::fromUtf8("/ADJNOM/\n/VÉR/\n"));
    EXPECT_EQ(CGrammarFile::DecodeGrammar("{\\rtf1 /\\u233?t\\u233?/\\par}"), QString::fromUtf8("/été/\n"));
    // Broken rich text gives what text it holds and never fails.
    EXPECT_EQ(CGrammarFile::DecodeGrammar("{\\rtf1 {{{/A/\\"), u"/A/");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("g.gra"));
    QString error, text;
    ASSERT_TRUE(CGrammarFile::Save(path, QStringLiteral("/DETNOM/\n/VÉR/\n"), &error)) << error.toStdString();
    ASSERT_TRUE(CGrammarFile::Load(path, text, &error));
    EXPECT_EQ(text, QString::fromUtf8("/DETNOM/\n/VÉR/\n"));
    EXPECT_FALSE(CGrammarFile::Load(dir.filePath(QStringLiteral("none.gra")), text, &error));
    EXPECT_FALSE(error.isEmpty());
    // A file that cannot be written leaves nothing half written behind.
    const QString blocked = dir.filePath(QStringLiteral("missing/g.gra"));
    EXPECT_FALSE(CGrammarFile::Save(blocked, QStringLiteral("/A/\n"), &error));
    EXPECT_FALSE(QFile::exists(blocked));
}
