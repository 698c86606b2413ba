// Annotation JSON files read into the phone, word and prompt layers: times from sample positions,
// words timed by their linked phones, labels cleaned, phones in IPA, and files that lack what the
// reader needs.
#include <gtest/gtest.h>

#include "corpus/json_annotation.h"

namespace {

// Two words ("ja", "Schule") over five phones; the prompt names both.
QString Annotation(const QString& firstWord = QStringLiteral("ja"),
                   const QString& rate = QStringLiteral("16000"))
{
    // The rate goes in without quotes, so a caller can pass a bad number or bring its own quotes
    // to make it a string. Both places are filled in one arg call, so a percent sign in the word
    // is not expanded again.
    return QStringLiteral(R"({
  "name": "talk",
  "annotates": "talk.wav",
  "sampleRate": %2,
  "levels": [
    {"name": "bundle", "type": "ITEM", "items": [
      {"id": 1, "labels": [{"name": "Prompt", "value": "ja <p> Schule"}]}]},
    {"name": "ORT", "type": "ITEM", "items": [
      {"id": 10, "labels": [{"name": "ORT", "value": "%1"}, {"name": "KAN", "value": "x"}]},
      {"id": 11, "labels": [{"name": "ORT", "value": "Schule<usb>"}]}]},
    {"name": "MAU", "type": "SEGMENT", "items": [
      {"id": 20, "sampleStart": 8000, "sampleDur": 1600, "labels": [{"name": "MAU", "value": "j"}]},
      {"id": 21, "sampleStart": 9600, "sampleDur": 800, "labels": [{"name": "MAU", "value": "a:"}]},
      {"id": 22, "sampleStart": 10400, "sampleDur": 1600, "labels": [{"name": "MAU", "value": "S"}]},
      {"id": 23, "sampleStart": 12000, "sampleDur": 1000, "labels": [{"name": "MAU", "value": "u:"}]},
      {"id": 24, "sampleStart": 13000, "sampleDur": 3001, "labels": [{"name": "MAU", "value": "l@"}]}]}
  ],
  "links": [
    {"fromID": 10, "toID": 20},
    {"fromID": 10, "toID": 21},
    {"fromID": 11, "toID": 22},
    {"fromID": 11, "toID": 23},
    {"fromID": 11, "toID": 24}
  ]
})")
        .arg(firstWord, rate);
}

struct Timed {
    const char* text;
    const char* start;
    const char* end;
    const char* duration;
};

// A wrong size ends only this helper, before the loop could index past the layer; the calling test
// goes on. The name in each message tells which layer failed.
void ExpectLayer(const CLayerTable& layer, std::initializer_list<Timed> expected, const char* name)
{
    ASSERT_EQ(layer.GetSize(), int(expected.size())) << name;
    int i = 0;
    for (const Timed& t : expected) {
        EXPECT_EQ(layer[i].text, QString::fromUtf8(t.text)) << name << " " << i;
        EXPECT_EQ(layer[i].start, QString::fromLatin1(t.start)) << name << " " << i;
        EXPECT_EQ(layer[i].end, QString::fromLatin1(t.end)) << name << " " << i;
        EXPECT_EQ(layer[i].duration, QString::fromLatin1(t.duration)) << name << " " << i;
        EXPECT_EQ(layer[i].channel, QStringLiteral("1")) << name << " " << i;
        ++i;
    }
}

} // namespace

TEST(JsonAnnotation, PhonesWordsAndPromptWithTheirTimes)
{
    CLayerBank tables;
    TABLEITEM old;
    old.text = QStringLiteral("old");
    // A row in a layer that the reader does not fill, to show that reading without adding empties
    // the whole bank.
    tables[5].Add(old);
    JSONANNOTATIONREAD read;
    ASSERT_TRUE(CJsonAnnotation::ParseJsonAnnotation(Annotation(), tables, false, read).isEmpty());
    EXPECT_EQ(read.m_strSoundName, QStringLiteral("talk.wav"));
    EXPECT_EQ(read.m_nSampleRate, 16000);
    // Times are sample positions over 16000, cut and not rounded to three decimals: 13000 gives
    // 0.8125 and so "0.812". Durations come from the samples and not from the printed times: 3001
    // / 16000 is 0.18756, so "0.187", although 1.000 - 0.812 would be 0.188.
    ExpectLayer(tables[0],
                {{"j", "0.500", "0.600", "0.100"},
                 {"a:", "0.600", "0.650", "0.050"},
                 {"\u0283", "0.650", "0.750", "0.100"},
                 {"u:", "0.750", "0.812", "0.062"},
                 {"l\u0259", "0.812", "1.000", "0.187"}},
                "phones");
    // A word runs from the start of its first linked phone to the end of its last. "ja" links to
    // 20 and 21, samples 8000 to 10400, which gives 0.500 to 0.650.
    ExpectLayer(tables[1], {{"ja", "0.500", "0.650", "0.150"}, {"Schule", "0.650", "1.000", "0.350"}},
                "words");
    // Only the tag is taken out of "ja <p> Schule", so the blanks on both sides of it remain.
    ExpectLayer(tables[2], {{"ja  Schule", "0.500", "1.000", "0.500"}}, "prompt");
    EXPECT_EQ(tables[5].GetSize(), 0) << "the other layers are emptied";
    EXPECT_EQ(read.m_aNames[1].m_strShort, QStringLiteral("WRD"));
    EXPECT_EQ(read.m_aNames[2].m_strTitle, QStringLiteral("Text"));
}

TEST(JsonAnnotation, AWordWithAnEmptyLabelLeavesTheOthersTheirOwnPhones)
{
    CLayerBank tables;
    JSONANNOTATIONREAD read;
    ASSERT_TRUE(CJsonAnnotation::ParseJsonAnnotation(Annotation(QStringLiteral("<p>")), tables, false, read)
                    .isEmpty());
    // The label "<p>" is empty once cleaned, so that word gives no segment. "Schule" must still
    // find its phones through its own id 11; pairing by position would give it the phones of "ja"
    // and a start of 0.500.
    ExpectLayer(tables[1], {{"Schule", "0.650", "1.000", "0.350"}}, "words");
    // The prompt takes its span from the words that were kept, so it now starts at 0.650 although
    // phones begin at 0.500.
    ExpectLayer(tables[2], {{"ja  Schule", "0.650", "1.000", "0.350"}}, "prompt");
}

TEST(JsonAnnotation, AddToLayerKeepsTheSegmentsAlreadyThere)
{
    CLayerBank tables;
    TABLEITEM old;
    old.text = QStringLiteral("before");
    old.start = QStringLiteral("0.000");
    old.end = QStringLiteral("0.100");
    // Layers 0 and 1 receive new segments after the old one; layer 7 gets none and must keep its
    // row.
    for (int L : {0, 1, 7})
        tables[L].Add(old);
    JSONANNOTATIONREAD read;
    ASSERT_TRUE(CJsonAnnotation::ParseJsonAnnotation(Annotation(), tables, true, read).isEmpty());
    // One old row and five phones make 6; one old row and two words make 3. The new rows follow
    // the old one in the layer.
    ASSERT_EQ(tables[0].GetSize(), 6);
    ASSERT_EQ(tables[1].GetSize(), 3);
    EXPECT_EQ(tables[1][0].text, QStringLiteral("before"));
    EXPECT_EQ(tables[1][1].start, QStringLiteral("0.500"));
    EXPECT_EQ(tables[1][2].end, QStringLiteral("1.000"));
    EXPECT_EQ(tables[7].GetSize(), 1);
}

TEST(JsonAnnotation, CleanedLabels)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"<usb>ja<p>", "ja"},
                 {"<z>gro\u00E0\u0178<f>", "gro\u00DF"},
                 {"M\u00E0\u00A4dchen", "M\u00E4dchen"},
                 {"\u00E2\u20ACso", "so"},
                 {"plain", "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(CJsonAnnotation::CleanJsonLabel(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(JsonAnnotation, FilesWithoutWhatTheReaderNeedsLeaveTheLayers)
{
    const QString whole = Annotation();
    CLayerBank tables;
    TABLEITEM old;
    old.text = QStringLiteral("kept");
    tables[0].Add(old);
    // No text at all, a rate of zero, a rate that is a string, and a number of 80 digits that no
    // sample rate can hold. Each must be refused before the bank is touched, since times are
    // divided by the rate.
    for (const QString& text : {QString(), Annotation(QStringLiteral("ja"), QStringLiteral("0")),
                                Annotation(QStringLiteral("ja"), QStringLiteral("\"fast\"")),
                                Annotation(QStringLiteral("ja"), QString(80, u'9'))}) {
        CLayerBank copy = tables;
        JSONANNOTATIONREAD read;
        EXPECT_FALSE(CJsonAnnotation::ParseJsonAnnotation(text, copy, false, read).isEmpty());
        ASSERT_EQ(copy[0].GetSize(), 1);
        EXPECT_EQ(copy[0][0].text, QStringLiteral("kept"));
    }
    // Every cut of the file reads without harm; what was read before the cut stays.
    for (qsizetype cut = 0; cut < whole.size(); cut += 7) {
        CLayerBank copy;
        JSONANNOTATIONREAD read;
        const QString error = CJsonAnnotation::ParseJsonAnnotation(whole.left(cut), copy, false, read);
        if (error.isEmpty()) {
            // The whole file has five phones, so a shortened one can never yield more.
            EXPECT_LE(copy[0].GetSize(), 5);
        }
    }
}

TEST(JsonAnnotation, FileBytesAsUtf8OrWindows1252)
{
    // C3 9F is valid UTF-8 and is read as such. A lone DF is not, so the bytes are read as
    // Windows-1252, where 80 is the euro sign; in Latin-1 it would be a control character.
    EXPECT_EQ(CJsonAnnotation::DecodeFileBytes(QByteArray("gro\xC3\x9F")), QStringLiteral("gro\u00DF"));
    EXPECT_EQ(CJsonAnnotation::DecodeFileBytes(QByteArray("gro\xDF")), QStringLiteral("gro\u00DF"));
    EXPECT_EQ(CJsonAnnotation::DecodeFileBytes(QByteArray("\x80")), QStringLiteral("\u20AC"));
}
