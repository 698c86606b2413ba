// Speaking through eSpeak NG: the sound equals what espeak-ng itself writes for the same text and
// voice (and has its length at other rates), and the layers built from its events fit the sound (monotonic times, one word item per
// word, the groups ending at the sound's end, IPA phones) for English, French and German voices.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/speech_voices.h"
#include "synthesis/speech_layers.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {

// The samples of a 16-bit PCM WAVE file (its "data" chunk to the end of the file).
std::vector<int16_t> WaveSamples(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const int data = bytes.indexOf("data");
    if (data < 0)
        return {};
    std::vector<int16_t> out(size_t(bytes.size() - data - 8) / 2);
    std::memcpy(out.data(), bytes.constData() + data + 8, out.size() * 2);
    return out;
}

const qv::SpeechVoice* VoiceFor(const std::vector<qv::SpeechVoice>& voices, const char* language)
{
    for (const qv::SpeechVoice& v : voices)
        if (v.language == QLatin1String(language))
            return &v;
    return nullptr;
}

uint32_t Ms(const QString& t)
{
    return uint32_t(std::lround(ReadTimeText(t) * 1000.0));
}

} // namespace

TEST(SpeechEngine, RateStepsMapOntoWordsPerMinute)
{
    const std::pair<int, int> cases[] = {{0, 175}, {10, 450}, {-10, 80}, {5, 303}, {-5, 101}, {40, 450}, {-40, 80}};
    for (const auto& [step, wpm] : cases)
        EXPECT_EQ(qv::SpeechWordsPerMinute(step), wpm) << step;
}

TEST(SpeechEngine, SoundEqualsEspeakNgOutput)
{
    QV_REQUIRE_TOOL("espeak-ng");
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    for (const int step : {0, 5, -5}) {
        SCOPED_TRACE(step);
        qv::SpeechOutput out;
        QString error;
        ASSERT_TRUE(qv::SpeakToMemory(QStringLiteral("gmw/en-US"), text, step, out, &error)) << qPrintable(error);
        EXPECT_EQ(out.rate, 22050u);
        const QString wav = dir + QStringLiteral("/espeak_%1.wav").arg(step + 10);
        ASSERT_TRUE(testkit::RunTool(espeak, {QStringLiteral("-v"), QStringLiteral("gmw/en-US"), QStringLiteral("-s"),
                                              QString::number(qv::SpeechWordsPerMinute(step)), QStringLiteral("-w"),
                                              wav, text}));
        const std::vector<int16_t> reference = WaveSamples(wav);
        ASSERT_FALSE(reference.empty());
        if (step == 0) {
            EXPECT_EQ(out.samples.size(), reference.size());
            EXPECT_TRUE(out.samples == reference);
        } else {
            // At other rates the two differ by a few samples of timing; the length agrees within 1 %.
            EXPECT_NEAR(double(out.samples.size()), double(reference.size()), 0.01 * reference.size());
        }
    }
}

TEST(SpeechEngine, UnknownVoiceIsRefusedWithNoOutput)
{
    qv::SpeechOutput out;
    QString error;
    EXPECT_FALSE(qv::SpeakToMemory(QStringLiteral("no/such-voice"), QStringLiteral("hello"), 0, out, &error));
    EXPECT_TRUE(out.samples.empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(SpeechEngine, LayersFitTheSpokenSound)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    struct Case {
        const char* language;
        const char* text;
        const char* ipaSymbols; // some of which the phones must show
    };
    const Case cases[] = {
        {"en-us", "The weather is lovely today, so we walk to the river and back.", "ðɪəɹʌæ"},
        // eSpeak NG speaks "on the" and "of the" under one word event.
        {"en-us", "The cat sat on the mat in front of the house.", "ðæɔʌ"},
        {"fr-fr", "Le chat dort sur le canapé, et la pluie tombe doucement.", "ʃɔəɛʁ"},
        {"de", "Der Hund läuft schnell über die große Wiese, und die Kinder lachen.", "ʊʏɛɪəç"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const qv::SpeechVoice* voice = VoiceFor(voices, c.language);
        ASSERT_NE(voice, nullptr);
        const QString text = QString::fromUtf8(c.text);
        qv::SpeechOutput out;
        ASSERT_TRUE(qv::SpeakToMemory(voice->identifier, text, 0, out));
        const uint32_t soundMs = uint32_t(out.samples.size() * 1000 / out.rate);
        CLayerBank bank;
        SPEECHLAYERREQUEST r;
        r.text = text;
        r.language = QStringLiteral("language=") + voice->languageCode;
        r.phoneLayer = 0;
        r.wordLayer = 1;
        r.sentenceLayer = 2;
        r.bookmarkLayer = 3;
        r.soundMs = soundMs;
        BuildSpeechLayers(bank, SpeechEventsFromOutput(out), r);
        for (int L = 0; L < 3; ++L) {
            SCOPED_TRACE(L);
            ASSERT_FALSE(bank[L].IsEmpty());
            uint32_t previousEnd = 0;
            for (const TABLEITEM& item : bank[L].Items()) {
                EXPECT_LE(Ms(item.start), Ms(item.end)) << qPrintable(item.text);
                EXPECT_LE(previousEnd, Ms(item.start)) << qPrintable(item.text);
                previousEnd = Ms(item.end);
            }
            EXPECT_LE(previousEnd, soundMs);
        }
        // The groups reach the end of the sound; the phones and words reach the last phone's end.
        EXPECT_EQ(Ms(bank[2][bank[2].GetSize() - 1].end), soundMs);
        EXPECT_EQ(Ms(bank[1][bank[1].GetSize() - 1].end), Ms(bank[0][bank[0].GetSize() - 1].end));
        // One word item per word of the text.
        QStringList spoken;
        for (const TABLEITEM& item : bank[1].Items())
            if (item.text != QLatin1String("_"))
                spoken << item.text;
        const QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s,.]+")), Qt::SkipEmptyParts);
        EXPECT_EQ(spoken.size(), words.size()) << qPrintable(spoken.join(u'|'));
        for (int i = 0; i < std::min(spoken.size(), words.size()); ++i)
            EXPECT_TRUE(spoken[i].startsWith(words[i])) << qPrintable(spoken[i]) << " / " << qPrintable(words[i]);
        // Phones are IPA: no decimal ids, and the language's typical symbols appear.
        QString all;
        for (const TABLEITEM& item : bank[0].Items()) {
            EXPECT_FALSE(item.text.contains(QRegularExpression(QStringLiteral("\\d")))) << qPrintable(item.text);
            EXPECT_FALSE(item.text.isEmpty());
            all += item.text;
        }
        int seen = 0;
        for (const QChar ch : QString::fromUtf8(c.ipaSymbols))
            seen += all.contains(ch);
        EXPECT_GE(seen, 3) << qPrintable(all);
    }
}
