// Translation of a layer through a script: the tidying of the returned text, the layer shift that
// never drops layer 95, the stub scripts run per segment, a failure that leaves the layers as they
// were, and the DeepL key handed over in the environment.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "alignment/translation_bridge.h"

using namespace qv::tools;

namespace {

// Runs the script-driven translation on small layer banks built in memory. Each bank test fills
// its tables through Item, passes them with a TranslationSettings or a layer index to the bridge,
// and compares texts, error messages or the whole bank afterwards. The folder named here holds
// stub scripts, so exact answers can be expected; changing a stub's output means changing the
// strings below. The checks of language lists and layer codes need neither a bank nor a script.
const QString kTools = QStringLiteral(QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools");

// Sets no layer number, so the number checked after a translation cannot come from here.
TABLEITEM Item(const QString& text, const char* start, const char* end)
{
    TABLEITEM item;
    item.text = text;
    item.start = start;
    item.end = end;
    item.channel = "M";
    return item;
}

TEST(Translation, RequestsAndTidying)
{
    TranslationSettings s;
    s.source = "ZH";
    s.target = "PY";
    EXPECT_TRUE(IsPinyinRequest(s));
    EXPECT_EQ(TranslationScript(s), "ConvertToPinyin.py");
    s.source = "zh";
    s.target = "py"; // lower case codes of the Google list are a translation like any other
    EXPECT_FALSE(IsPinyinRequest(s));
    EXPECT_EQ(TranslationScript(s), "TranslateGoogle.py");
    s.deepL = true;
    EXPECT_EQ(TranslationScript(s), "TranslateDeepL.py");
    EXPECT_EQ(TranslationLayerLabel(false, "ZH"), "G-ZH");
    // The label is cut to 63 characters; the 70 letters alone are already longer.
    EXPECT_EQ(TranslationLayerLabel(true, QString(70, 'A')).size(), 63);

    // The double space is intended: the space before the comma ends up behind it, next to the one
    // already there.
    EXPECT_EQ(TidyTranslatedText("Hello , world .\nBye", false), "Hello,  world. Bye");
    // With the pinyin flag, the brackets, quotes and comma of a printed list go too, three dots
    // shrink to one and the closing line break disappears.
    EXPECT_EQ(TidyTranslatedText("['ni3', 'hao3']...\n", true), "ni3 hao3.");
}

TEST(Translation, LayersMoveUpAndLayer95IsNeverDropped)
{
    CLayerBank bank;
    bank[1].Add(Item("one", "0", "1"));
    bank[2].Add(Item("two", "0", "1"));
    QString error;
    ASSERT_TRUE(OpenLayerAfter(bank, 1, &error));
    EXPECT_TRUE(bank[2].IsEmpty());
    ASSERT_EQ(bank[3].GetSize(), 1);
    EXPECT_EQ(bank[3][0].text, "two");
    bank[95].Add(Item("last", "0", "1"));
    const CLayerBank before = bank;
    // Index 95 is occupied now, so a shift would push its segment out. The message has to contain
    // 96, the number of that layer counted from 1, and the comparison with the copy rules out a
    // partial shift.
    EXPECT_FALSE(OpenLayerAfter(bank, 1, &error));
    EXPECT_TRUE(error.contains("96"));
    EXPECT_EQ(bank, before);
    EXPECT_FALSE(OpenLayerAfter(bank, 95, &error));
}

TEST(Translation, StubScriptTranslatesEverySegmentAndPausesStay)
{
    CLayerBank bank;
    bank[0].Add(Item("bonjour", "0.000", "0.500"));
    bank[0].Add(Item("_", "0.500", "0.700"));
    bank[0].Add(Item("le monde", "0.700", "1.500"));
    TranslationSettings s;
    s.source = "FR";
    s.target = "EN";
    s.toolsFolder = kTools;
    int bytes = 0;
    QString error;
    ASSERT_TRUE(TranslateLayer(bank, 0, 1, s, &bytes, &error)) << error.toStdString();
    ASSERT_EQ(bank[1].GetSize(), 3);
    // An ordinary translation keeps a space after its full stop, whereas the pinyin result further
    // down ends at the stop.
    EXPECT_EQ(bank[1][0].text, "[EN] BONJOUR. ");
    EXPECT_EQ(bank[1][1].text, "_");
    EXPECT_EQ(bank[1][2].text, "[EN] LE MONDE. ");
    EXPECT_EQ(bank[1][2].start, "0.700");
    for (const TABLEITEM& item : bank[1])
        EXPECT_EQ(item.layer, 1);
    // Counts the source characters sent: 7 for "bonjour" and 8 for "le monde". The pause adds
    // nothing.
    EXPECT_EQ(bytes, 7 + 8);
    EXPECT_EQ(bank[0][0].text, "bonjour");

    s.source = "ZH";
    s.target = "PY";
    ASSERT_TRUE(TranslateLayer(bank, 0, 2, s, &bytes, &error)) << error.toStdString();
    EXPECT_EQ(bank[2][0].text, "ni3 hao3.");
}

TEST(Translation, AFailedSegmentLeavesTheLayersAsTheyWere)
{
    TranslationSettings s;
    s.source = "FR";
    s.target = "EN";
    s.toolsFolder = kTools;
    // The bad text stands in the second segment, so the first has gone through when the run fails.
    // The old translation in the target layer would reveal a table cleared or filled too early.
    for (const char* bad : {"FAIL", "SILENT"}) {
        CLayerBank bank;
        bank[0].Add(Item("bonjour", "0.000", "0.500"));
        bank[0].Add(Item(bad, "0.700", "1.500"));
        bank[1].Add(Item("old translation", "0.000", "1.500"));
        const CLayerBank before = bank;
        QString error;
        EXPECT_FALSE(TranslateLayer(bank, 0, 1, s, nullptr, &error)) << bad;
        EXPECT_TRUE(error.contains("2")) << error.toStdString(); // names the segment
        EXPECT_EQ(bank, before) << bad;
    }
    CLayerBank empty;
    QString error;
    EXPECT_FALSE(TranslateLayer(empty, 0, 1, s, nullptr, &error));
    EXPECT_EQ(error, "Error: Selected text layer is empty!");
    s.toolsFolder = QStringLiteral("/nonexistent");
    // The layer needs text here, otherwise the empty-layer error could hide the missing script.
    empty[0].Add(Item("x", "0", "1"));
    EXPECT_FALSE(TranslateLayer(empty, 0, 1, s, nullptr, &error));
    EXPECT_TRUE(error.contains("TranslateGoogle.py"));
}

TEST(Translation, DeepLKeyIsRequiredAndArrivesThroughTheEnvironment)
{
    CLayerBank bank;
    bank[0].Add(Item("hallo", "0.000", "0.500"));
    TranslationSettings s;
    s.deepL = true;
    s.source = "DE";
    s.target = "EN-GB";
    s.toolsFolder = kTools;
    QString error;
    EXPECT_FALSE(TranslateLayer(bank, 0, 1, s, nullptr, &error));
    EXPECT_TRUE(error.contains("access key"));
    s.deepLKey = "secret-key-123";
    ASSERT_TRUE(TranslateLayer(bank, 0, 1, s, nullptr, &error)) << error.toStdString();
    // The stub answers with the length of the key it received: 14 characters, so the key arrived
    // whole.
    EXPECT_EQ(bank[1][0].text, "hallo (14)");
}

} // namespace

TEST(TranslationLanguages, EngineListsAndTheRememberedEntry)
{
    const QStringList googleSource = TranslationLanguages(false, false);
    const QStringList googleTarget = TranslationLanguages(false, true);
    EXPECT_FALSE(googleSource.contains("py"));
    ASSERT_EQ(googleTarget.size(), googleSource.size() + 1);
    const qsizetype py = googleTarget.indexOf("py");
    // Also protects the lookup of the entry before "py".
    ASSERT_GT(py, 0);
    EXPECT_EQ(googleTarget[py - 1], "pt");
    EXPECT_EQ(googleTarget[py + 1], "ro");
    EXPECT_EQ(googleSource.front(), "af");
    EXPECT_EQ(googleSource.back(), "zh");
    const QStringList deepLSource = TranslationLanguages(true, false);
    const QStringList deepLTarget = TranslationLanguages(true, true);
    EXPECT_EQ(deepLSource.size(), 31);
    EXPECT_TRUE(deepLSource.contains("XX"));
    EXPECT_FALSE(deepLTarget.contains("XX"));
    EXPECT_EQ(deepLTarget.size(), 33);
    for (const QString& code : deepLSource + deepLTarget)
        EXPECT_EQ(code, code.toUpper());

    // The remembered language: a prefix, case ignored; nothing when the list lacks it.
    const struct {
        QStringList codes;
        QString remembered;
        QString expected;
    } cases[] = {{deepLTarget, "EN", "EN-GB"}, {deepLTarget, "pt", "PT-BR"}, {deepLSource, "fr", "FR"},
                 {googleSource, "FR", "fr"},   {googleSource, "yu", "yue"},  {googleSource, "py", ""},
                 {deepLSource, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        // A negative result means no entry. An empty remembered code must give that too, although
        // it is formally a prefix of every code.
        const int entry = FindLanguageEntry(c.codes, c.remembered);
        EXPECT_EQ(entry < 0 ? QString() : c.codes[entry], c.expected);
    }
    // The code is what follows the dash, its case kept; a name without a dash gives an empty one.
    EXPECT_EQ(LayerLanguageCode("W-FR"), "FR");
    EXPECT_EQ(LayerLanguageCode("G-py"), "py");
    EXPECT_EQ(LayerLanguageCode("W"), "");
}
