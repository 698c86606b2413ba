// Alignment of a text with a recording through its synthesis: eSpeak NG speech of a known text, at
// 16 kHz and at 44.1 kHz and a little slower than the synthesis, is aligned with its own text; the
// word boundaries land within 50 ms of the speech's own word events. Also the text stripping, the
// narrowing to the speech, the skipped pause and punctuation segments and the length limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "alignment/tts_alignment.h"
#include "synthesis/dtw_transfer.h"
#include "common/english_voice.h"
#include "common/signal_kit.h"
#include "platform/speech_voices.h"

namespace {

using testkit::EnglishVoice;

PcmChannelView View(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}

// Linear interpolation to another rate (enough for speech that is only compared with itself).
std::vector<int16_t> Resample(const std::vector<int16_t>& in, int from, int to)
{
    const size_t n = size_t(double(in.size()) * to / from);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = double(i) * from / to;
        const size_t k = std::min(size_t(x), in.size() - 1);
        const double f = x - double(k);
        const double b = k + 1 < in.size() ? in[k + 1] : in[k];
        out[i] = int16_t(std::lround(in[k] * (1 - f) + b * f));
    }
    return out;
}

TEST(TtsAlignment, TextStrippingAndSpeechLimits)
{
    EXPECT_EQ(StripTextForSynthesis("Hello, (big) world: [yes]/no\\ ok?."), "Hello big world yesno ok");
    // The mapping commands keep what makes the synthesiser pause and leave out what it would read
    // aloud; a text of punctuation alone is nothing to speak.
    EXPECT_EQ(MappingTextForSynthesis(" Hello, (big) world: [yes]/no\\ ok?. "), "Hello, big world: yes no ok?.");
    EXPECT_EQ(MappingTextForSynthesis("I think, so, please."), "I think, so, please.");
    EXPECT_EQ(MappingTextForSynthesis(" ., (?) "), "");
    const int rate = 16000;
    std::vector<int16_t> s = testkit::Silence(0.5, rate);
    const std::vector<int16_t> tone = testkit::Sine(220, 1.0, rate);
    s.insert(s.end(), tone.begin(), tone.end());
    const std::vector<int16_t> tail = testkit::Silence(0.3, rate);
    s.insert(s.end(), tail.begin(), tail.end());
    uint32_t b = 0, e = uint32_t(s.size());
    NarrowToSpeech(View(s), rate, b, e);
    EXPECT_NEAR(double(b) / rate, 0.5, 0.011);
    EXPECT_NEAR(double(e) / rate, 1.5, 0.011);
    // Silence only: the range stays.
    const std::vector<int16_t> quiet = testkit::Silence(1.0, rate);
    b = 0;
    e = uint32_t(quiet.size());
    NarrowToSpeech(View(quiet), rate, b, e);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(e, quiet.size());
}

TEST(TtsAlignment, PausesPunctuationAndOverlongSegments)
{
    const QString voice = EnglishVoice();
    ASSERT_FALSE(voice.isEmpty()) << "no English eSpeak NG voice";
    qv::SpeechOutput spoken;
    ASSERT_TRUE(qv::SpeakToMemory(voice, "Good morning", 0, spoken));
    std::vector<int16_t> s = spoken.samples;
    const std::vector<int16_t> pad = testkit::Silence(11.0, int(spoken.rate));
    s.insert(s.end(), pad.begin(), pad.end());
    const uint32_t n = uint32_t(spoken.samples.size());
    const std::vector<TTSTEXTSPAN> spans = {{"_", 0, 10},
                                            {"?.;", 0, 10},
                                            {"Good morning.", 0, n},
                                            {"far too long", n, uint32_t(s.size())},
                                            {"never reached", 0, n}};
    TTSALIGNSETTINGS settings;
    settings.voice = voice;
    TTSALIGNRESULT result;
    QString error;
    // The progress names each segment spoken, as spoken (the pauses and the punctuation-only text
    // are not).
    std::vector<std::pair<size_t, QString>> progress;
    ASSERT_TRUE(AlignTextBySynthesis(View(s), spoken.rate, spans, settings, result, &error, {},
                                     [&progress](size_t n, const QString& text) {
                                         progress.push_back({n, text});
                                     }))
        << error.toStdString();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].first, 2u);
    EXPECT_EQ(progress[0].second, "Good morning");
    EXPECT_EQ(result.segmentsSkipped, 2);
    EXPECT_EQ(result.segmentsAligned, 1);
    EXPECT_TRUE(result.warning.contains("Speech segment 4 is too long")) << result.warning.toStdString();
    ASSERT_EQ(result.layers[1].GetSize(), 2);
    EXPECT_EQ(result.layers[1][0].text, "Good");
    EXPECT_FALSE(result.layers[0].IsEmpty());
    for (int k = 0; k < 3; ++k)
        for (const TABLEITEM& item : result.layers[k]) {
            EXPECT_EQ(item.layer, k);
            EXPECT_LE(ReadTimeText(item.end), double(n) / spoken.rate + 1e-9);
        }
    settings.voice = "no-such-voice";
    EXPECT_FALSE(
        AlignTextBySynthesis(View(s), spoken.rate, {{"Good morning", 0, n}}, settings, result, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TtsAlignment, WordBoundariesLandOnTheSpeechAt16And44kHz)
{
    const QString voice = EnglishVoice();
    ASSERT_FALSE(voice.isEmpty()) << "no English eSpeak NG voice";
    const QString text =
        QStringLiteral("The quick brown fox jumps over the lazy dog while seven tired sailors watch "
                       "the harbour lights.");
    // The "recording": the same text a little slower than the synthesis, with a pause before it.
    qv::SpeechOutput recording;
    ASSERT_TRUE(qv::SpeakToMemory(voice, text, -2, recording));
    std::vector<double> wordMs;
    for (const qv::SpeechEvent& e : recording.events)
        if (e.kind == qv::SpeechEvent::Word)
            wordMs.push_back(300.0 + e.timeMs);
    ASSERT_GE(wordMs.size(), 15u);
    std::vector<int16_t> speech22 = testkit::Silence(0.3, int(recording.rate));
    speech22.insert(speech22.end(), recording.samples.begin(), recording.samples.end());

    for (const int rate : {16000, 44100}) {
        const std::vector<int16_t> speech = Resample(speech22, int(recording.rate), rate);
        TTSALIGNSETTINGS settings;
        settings.voice = voice;
        TTSALIGNRESULT result;
        QString error;
        ASSERT_TRUE(AlignTextBySynthesis(View(speech), uint32_t(rate), {{text, 0, uint32_t(speech.size())}},
                                         settings, result, &error))
            << error.toStdString();
        const CLayerTable& words = result.layers[1];
        ASSERT_GE(words.GetSize(), int(wordMs.size()) - 1) << rate;
        int close = 0;
        for (double expected : wordMs) {
            double best = 1e9;
            for (const TABLEITEM& w : words)
                best = std::min(best, std::abs(ReadTimeText(w.start) * 1000.0 - expected));
            close += best <= 50.0;
        }
        EXPECT_GE(double(close), 0.9 * double(wordMs.size()))
            << rate << " Hz: " << close << " of " << wordMs.size();
        EXPECT_FALSE(result.layers[0].IsEmpty());
        EXPECT_FALSE(result.layers[2].IsEmpty());
    }
}

// The path of a hand-made alignment: columns 0..9; column 3 stands still over rows 3..12 (a run of
// 10 frames, 100 ms at 10 ms frames), the other columns hold one row each, diagonal before the run
// and diagonal after it.
DTWALIGNMENT PathWithRunAtColumn3()
{
    DTWALIGNMENT a;
    a.nS = 10;
    a.nT = 20;
    a.frameMap = {0, 1, 2, 3, 13, 14, 15, 16, 17, 18};
    a.frameMapLast = {0, 1, 2, 12, 13, 14, 15, 16, 17, 18};
    return a;
}

// A range aligned with itself: the path is the diagonal, one cell per column (the border columns
// included: the corner is on the path), and with the closing frame there is one frame more than
// whole steps fit in the range.
TEST(TtsAlignment, ARangeAlignedWithItselfFollowsTheDiagonal)
{
    const int rate = 16000;
    std::vector<int16_t> s = testkit::Sine(200, 0.3, rate);
    const std::vector<int16_t> noise = testkit::Noise(0.3, rate, 8000);
    s.insert(s.end(), noise.begin(), noise.end());
    const std::vector<int16_t> high = testkit::Sine(1500, 0.3, rate);
    s.insert(s.end(), high.begin(), high.end());
    DTWSETTINGS settings;
    settings.fftSize = 256;
    settings.stepMs = 10;
    settings.closingFrame = true;
    const uint32_t end = uint32_t(s.size()) - 50; // 89 whole steps of 160 samples and a part
    DTWALIGNMENT a;
    ASSERT_TRUE(AlignByDtw({View(s), uint32_t(rate), 0, end}, {View(s), uint32_t(rate), 0, end}, settings, a));
    EXPECT_EQ(a.nS, int(end / 160) + 1);
    ASSERT_EQ(a.frameMapLast.size(), a.frameMap.size());
    for (int i = 0; i < a.nS; ++i) {
        EXPECT_EQ(a.frameMap[size_t(i)], i) << i;
        EXPECT_EQ(a.frameMapLast[size_t(i)], i) << i;
    }
}

// The run of a column counts all its frames (n = 10 is 100 ms, exactly the gap): the second unit's
// start moves to the row after the run, the last-but-one unit's end to the run's first row; a run
// too far from the edge, a run one frame short of the gap, another unit of the layer or an empty
// unit leave both edges.
TEST(TtsAlignment, PauseRefinementMovesTheEdgeUnitsPastTheRun)
{
    struct Case {
        const char* what;
        int is, ie, unit, unitCount, pauseGapMs;
        bool shortRun;
        int js, je; // expected, from js = 100 and je = 200 coming in
    };
    const Case cases[] = {
        {"second unit, run at its start", 2, 8, 1, 5, 100, false, 13, 200},
        {"second unit, run as far from its start as the gap", 0, 8, 1, 5, 30, false, 100, 200},
        {"last but one, run near its end", 0, 4, 3, 5, 100, false, 100, 3},
        {"last but one, run as far from its end as the gap", 0, 8, 3, 5, 50, false, 100, 200},
        {"first unit", 2, 8, 0, 5, 100, false, 100, 200},
        {"run of 9 frames is under the gap", 2, 8, 1, 5, 100, true, 100, 200},
        {"empty unit", 3, 3, 1, 5, 100, false, 100, 200},
    };
    for (const Case& c : cases) {
        DTWALIGNMENT a = PathWithRunAtColumn3();
        if (c.shortRun)
            a.frameMapLast[3] = 11;
        int js = 100, je = 200;
        RefineUnitAtPauses(a, c.is, c.ie, c.unit, c.unitCount, 10, c.pauseGapMs, js, je);
        EXPECT_EQ(js, c.js) << c.what;
        EXPECT_EQ(je, c.je) << c.what;
    }
}

} // namespace


namespace {

TABLEITEM Unit(const QString& text, const char* start, const char* end)
{
    TABLEITEM item;
    item.text = text;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    return item;
}

} // namespace

// A typed text cut into speech segments: one line (or one sentence of a one-line text) per speech
// segment of the layer, pauses and segments outside the range left out; a one-line text that fits
// no segment is whole over a range of at most 10 s; anything else is refused (no span).
TEST(TtsAlignment, TypedTextIsCutIntoTheSpeechSegments)
{
    const uint32_t rate = 1000; // one sample a millisecond
    CLayerTable layer;
    layer.Add(Unit("_", "0.000", "1.000"));
    layer.Add(Unit("a", "1.000", "4.000"));
    layer.Add(Unit("_", "4.000", "5.000"));
    layer.Add(Unit("b", "5.000", "9.000"));
    layer.Add(Unit("c", "9.500", "20.000"));
    const auto speech = SpeechSegmentsOfLayer(layer, rate, 0, 30000);
    ASSERT_EQ(speech.size(), 3u);
    EXPECT_EQ(speech[1], std::make_pair(5000u, 9000u));
    EXPECT_EQ(SpeechSegmentsOfLayer(layer, rate, 0, 9000).size(), 2u) << "a segment past the range is left out";
    struct Case {
        const char* what;
        QString text;
        std::vector<std::pair<uint32_t, uint32_t>> speech;
        uint32_t end;
        QStringList texts; // the spans' texts, empty: refused
    };
    const std::vector<std::pair<uint32_t, uint32_t>> none;
    const Case cases[] = {
        {"one line per segment", "One two.\r\n\nThree four.\nFive six.", speech, 30000,
         {"One two.", "Three four.", "Five six."}},
        {"the sentences of one line", "One two. Three four! Five six?", speech, 30000,
         {"One two.", "Three four!", "Five six?"}},
        {"one line of one sentence over a short range", "One two three.", none, 8000, {"One two three."}},
        {"one line over a long range", "One two three.", none, 30000, {}},
        {"more lines than segments", "One.\nTwo.\nThree.\nFour.", speech, 30000, {}},
        {"several lines and no segment", "One.\nTwo.", none, 8000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TTSTEXTSPAN> spans = SpansForTypedText(c.text, c.speech, 0, c.end, rate, 10.0);
        QStringList texts;
        for (const TTSTEXTSPAN& span : spans)
            texts << span.text;
        EXPECT_EQ(texts, c.texts);
        if (!c.speech.empty() && spans.size() == c.speech.size())
            for (size_t i = 0; i < spans.size(); ++i) {
                EXPECT_EQ(spans[i].begin, c.speech[i].first);
                EXPECT_EQ(spans[i].end, c.speech[i].second);
            }
        if (c.speech.empty() && spans.size() == 1) {
            EXPECT_EQ(spans[0].begin, 0u);
            EXPECT_EQ(spans[0].end, c.end);
        }
    }
}
