// Annotation transfer by dynamic time warping: identical recordings transfer unchanged, a sentence
// spoken at two rates carries its word boundaries onto the faster rendering, the grid is refused
// before allocation when it would not fit, and the explicit-range variant places its layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/signal_kit.h"
#include "platform/speech_voices.h"
#include "synthesis/dtw_transfer.h"

namespace {

// Wraps the samples without copying them, so the vector has to outlive the view and must not be
// resized while the view is in use. The frame count equals the sample count, which holds because
// these sounds have one channel.
PcmChannelView View(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}

// A sequence of synthetic vowels and silences: one "word" per vowel, with given lengths in seconds.
std::vector<int16_t> Utterance(const std::vector<double>& lengths, int rate, std::vector<uint32_t>* starts = nullptr)
{
    // Words take these vowels in turn, so neighbouring words differ in spectrum and the alignment
    // has something to tell them apart by. A fifth word would reuse the first vowel.
    const std::vector<std::vector<testkit::Formant>> vowels = {
        {{700, 80}, {1200, 90}}, {{300, 60}, {2300, 100}}, {{400, 70}, {800, 80}}, {{500, 80}, {1800, 100}}};
    // The sound opens with 0.2 s of silence, so at 16000 Hz the first word begins at sample 3200.
    // Several tests below use that number directly.
    std::vector<int16_t> out = testkit::Silence(0.2, rate);
    for (size_t i = 0; i < lengths.size(); ++i) {
        // The start is taken before the vowel is appended, so it is the vowel's own first sample
        // and not that of the gap before it. With lengths 0.4 and 0.6 at 16000 Hz the starts are
        // 3200 and 3200 + 6400 + 1600 = 11200.
        if (starts)
            starts->push_back(uint32_t(out.size()));
        // The first argument cycles through 110, 120 and 130 while the vowels cycle with a period
        // of four, so the two do not repeat in step.
        const std::vector<int16_t> v = testkit::Vowel(110 + 10 * double(i % 3), vowels[i % vowels.size()], lengths[i], rate);
        out.insert(out.end(), v.begin(), v.end());
        const std::vector<int16_t> gap = testkit::Silence(0.1, rate);
        out.insert(out.end(), gap.begin(), gap.end());
    }
    return out;
}

// Layer times are held as text with three decimals, so a segment is only exact to the millisecond.
// The duration is left unset, which lets a test see whether the transfer fills it in.
TABLEITEM Segment(const QString& text, double start, double end)
{
    TABLEITEM item;
    item.text = text;
    item.start = QString::number(start, 'f', 3);
    item.end = QString::number(end, 'f', 3);
    return item;
}

TEST(DtwTransfer, IdenticalRecordingsTransferUnchanged)
{
    const int rate = 16000;
    const std::vector<int16_t> s = Utterance({0.3, 0.2, 0.4, 0.25}, rate);
    // The last two values are the begin and end samples of the range. The end is exclusive: the
    // sample count itself is accepted, and one more is refused in a later test.
    const DTWSOUND sound{View(s), uint32_t(rate), 0, uint32_t(s.size())};
    DTWALIGNMENT alignment;
    QString error;
    ASSERT_TRUE(AlignByDtw(sound, sound, DTWSETTINGS{}, alignment, &error)) << error.toStdString();
    ASSERT_EQ(alignment.nS, alignment.nT);
    // The map is indexed by source frame and holds the target frame, so aligning a sound with
    // itself must give the diagonal. The check begins at frame 1 and says nothing of frame 0.
    for (int i = 1; i < alignment.nS; ++i)
        EXPECT_EQ(alignment.frameMap[size_t(i)], i);

    // 9001 here and 12345 below are not round positions. They have to come back to the exact
    // sample, so a transfer that snapped to whole frames would fail.
    std::vector<SEGMENTATION> marks = {{4000, 1, 0, -1, -1, 0}, {9001, 0, 1, -1, -1, 0}};
    std::vector<HIGHLIGHT> highlights(1);
    highlights[0].Name = "H";
    highlights[0].StartIndex = 5000;
    highlights[0].EndIndex = 12345;
    std::vector<TEXTITEM> texts(1);
    texts[0].SampleIndex = 7000;
    texts[0].Text = "word";
    CLayerBank layers;
    layers[0].Add(Segment("a", 0.25, 0.5));
    layers[2].Add(Segment("b", 0.6, 0.9));

    std::vector<SEGMENTATION> outMarks;
    std::vector<HIGHLIGHT> outHighlights;
    std::vector<TEXTITEM> outTexts;
    CLayerBank outLayers;
    // This segment sits in the target beforehand. The aligned range is the whole sound, so it must
    // go even though the last argument of the transfer is false.
    outLayers[0].Add(Segment("old", 0.1, 0.2));
    const DTWANNOTATIONS source{&marks, &highlights, &texts, &layers, 4};
    DTWANNOTATIONS target{&outMarks, &outHighlights, &outTexts, &outLayers, 4};
    TransferAnnotations(alignment, source, target, false);

    ASSERT_EQ(outMarks.size(), 2u);
    EXPECT_EQ(outMarks[0], marks[0]);
    EXPECT_EQ(outMarks[1], marks[1]);
    ASSERT_EQ(outHighlights.size(), 1u);
    EXPECT_EQ(outHighlights[0].StartIndex, 5000);
    EXPECT_EQ(outHighlights[0].EndIndex, 12345);
    // 5000 / 16000 is exactly 0.3125 s, and the three-decimal text is expected to read 0.312, not
    // 0.313.
    EXPECT_EQ(outHighlights[0].StartTime, "0.312 s");
    ASSERT_EQ(outTexts.size(), 1u);
    EXPECT_EQ(outTexts[0].SampleIndex, 7000);
    EXPECT_EQ(outTexts[0].Position, 10);
    // The old segment inside the target range was cleared; the source's segments landed in place.
    ASSERT_EQ(outLayers[0].GetSize(), 1);
    EXPECT_EQ(outLayers[0][0].text, "a");
    EXPECT_EQ(outLayers[0][0].start, "0.250");
    EXPECT_EQ(outLayers[0][0].end, "0.500");
    // Segment() sets no duration, so this text is the result of the transfer: 0.500 - 0.250.
    EXPECT_EQ(outLayers[0][0].duration, "0.250");
    ASSERT_EQ(outLayers[2].GetSize(), 1);
    EXPECT_EQ(outLayers[2][0].start, "0.600");
}

TEST(DtwTransfer, ItemsOutsideTheRangesAreSkippedAndClearingFollowsTheFlag)
{
    const int rate = 16000;
    const std::vector<int16_t> s = Utterance({0.3, 0.3, 0.3}, rate);
    // The sound lasts 0.2 + 3 x (0.3 + 0.1) = 1.4 s, or 22400 samples, so the range is 3200 to
    // 19200, which is 0.2 s to 1.2 s.
    const uint32_t begin = 3200, end = uint32_t(s.size()) - 3200;
    const DTWSOUND source{View(s), uint32_t(rate), begin, end};
    DTWALIGNMENT alignment;
    ASSERT_TRUE(AlignByDtw(source, source, DTWSETTINGS{}, alignment));
    // Against the range 3200 to 19200 the marks lie before, inside, past (19300) and inside again.
    // The last one is out of order on purpose: it shows that the walk relies on marks sorted by
    // position.
    std::vector<SEGMENTATION> marks = {{100, 0, 0, -1, -1, 0}, {8000, 0, 0, -1, -1, 0}, {int32_t(end + 100), 0, 0, -1, -1, 0},
                                       {9000, 0, 0, -1, -1, 0}};
    CLayerBank layers;
    // The source layers are empty, so whatever remains in the target is purely the effect of
    // clearing. Without the flag only "inside", at sample 8000, is removed; with it "outside", at
    // sample 0, goes as well.
    for (bool clearAll : {false, true}) {
        std::vector<SEGMENTATION> outMarks;
        CLayerBank outLayers;
        outLayers[1].Add(Segment("outside", 0.0, 0.1)); // starts before the target range
        outLayers[1].Add(Segment("inside", 0.5, 0.6));
        // A null pointer leaves out that kind of annotation, here the highlights and texts. The
        // final number is the count of layers to carry over.
        const DTWANNOTATIONS from{&marks, nullptr, nullptr, &layers, 2};
        DTWANNOTATIONS to{&outMarks, nullptr, nullptr, &outLayers, 2};
        TransferAnnotations(alignment, from, to, clearAll);
        // The mark before the range is skipped, the one past it stops the marks (9000 is not reached).
        ASSERT_EQ(outMarks.size(), 1u);
        EXPECT_EQ(outMarks[0].position, 8000);
        ASSERT_EQ(outLayers[1].GetSize(), clearAll ? 0 : 1);
        if (!clearAll)
            EXPECT_EQ(outLayers[1][0].text, "outside");
    }
}

TEST(DtwTransfer, TooLargeGridIsRefusedBeforeAllocation)
{
    const int rate = 16000;
    const std::vector<int16_t> s = Utterance({0.3, 0.3}, rate);
    const DTWSOUND sound{View(s), uint32_t(rate), 0, uint32_t(s.size())};
    DTWSETTINGS settings;
    // One second of sound aligned with itself needs far more than 1000 bytes, so the limit is what
    // makes this call fail.
    settings.maxGridBytes = 1000;
    DTWALIGNMENT alignment;
    QString error;
    EXPECT_FALSE(AlignByDtw(sound, sound, settings, alignment, &error));
    EXPECT_EQ(error, "Not enough memory!");
    // 100000 x 100000 is 10^10 cells, more than 32 bits can hold. A size computed in 32 bits would
    // wrap to a small number, fail this check and let a huge grid past the limit.
    EXPECT_GT(DtwGridBytes(100000, 100000), uint64_t(9e9));

    // A range shorter than one frame, and a range past the sound, are refused too.
    const DTWSOUND tiny{View(s), uint32_t(rate), 0, 10};
    EXPECT_FALSE(AlignByDtw(tiny, sound, DTWSETTINGS{}, alignment, &error));
    // The end is a single sample too far, which pins the bound exactly.
    const DTWSOUND beyond{View(s), uint32_t(rate), 0, uint32_t(s.size()) + 1};
    EXPECT_FALSE(AlignByDtw(beyond, sound, DTWSETTINGS{}, alignment, &error));
}

TEST(DtwTransfer, SlowerWordsMapOntoTheFasterOnes)
{
    const int rate = 16000;
    std::vector<uint32_t> slowStarts, fastStarts;
    const std::vector<int16_t> slow = Utterance({0.4, 0.6, 0.3, 0.5}, rate, &slowStarts);
    // The vowels are half as long, but the opening silence and the gaps keep their length, so no
    // single factor maps one sound onto the other. Scaling by total length (1.5 / 2.4) would put
    // the second word at 0.44 s instead of 0.5 s, outside the tolerance below.
    const std::vector<int16_t> fast = Utterance({0.2, 0.3, 0.15, 0.25}, rate, &fastStarts);
    DTWALIGNMENT alignment;
    ASSERT_TRUE(AlignByDtw({View(slow), uint32_t(rate), 0, uint32_t(slow.size())},
                           {View(fast), uint32_t(rate), 0, uint32_t(fast.size())}, DTWSETTINGS{}, alignment));
    for (size_t w = 0; w < slowStarts.size(); ++w) {
        const int64_t p = MapSourceSample(alignment, slowStarts[w], false);
        // The tolerance is 30 ms, or 480 samples at this rate.
        EXPECT_NEAR(double(p), double(fastStarts[w]), 0.03 * rate) << "word " << w;
    }
}

// One sentence spoken by eSpeak NG at a rate step, with the sample of each word's start.
struct Spoken {
    std::vector<int16_t> samples;
    std::vector<uint32_t> words;
};

// Returns false when there is no English voice, when synthesis fails or when no samples come back.
// Word starts are appended to what the result already holds, so pass a fresh object for each call.
bool Speak(const char* text, int rateShift, Spoken& out, int& rate)
{
    std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    const auto english = std::find_if(voices.begin(), voices.end(), [](const qv::SpeechVoice& v) {
        return v.language == u"en" || v.language.startsWith(u"en-");
    });
    if (english == voices.end())
        return false;
    qv::SpeechOutput spoken;
    if (!qv::SpeakToMemory(english->identifier, QString::fromUtf8(text), rateShift, spoken) || spoken.rate == 0)
        return false;
    rate = int(spoken.rate);
    out.samples = std::move(spoken.samples);
    // Event times are in milliseconds and become sample positions: 1500 ms at 22050 Hz gives
    // 33075. The product is formed in 64 bits because it outgrows 32 bits after about a minute and
    // a half of speech.
    for (const qv::SpeechEvent& e : spoken.events)
        if (e.kind == qv::SpeechEvent::Word)
            out.words.push_back(uint32_t(int64_t(e.timeMs) * spoken.rate / 1000));
    return !out.samples.empty();
}

TEST(DtwTransfer, WordBoundariesOfASlowRenderingLandOnTheFastOne)
{
    const char* sentence = "The quick brown fox jumps over the lazy dog while seven tired sailors watch the harbour lights.";
    Spoken slow, fast;
    int rate = 0;
    ASSERT_TRUE(Speak(sentence, -4, slow, rate)) << "eSpeak NG could not speak";
    // The second call overwrites the rate, and both sounds are then described with that one value.
    // This relies on the voice giving the same rate at either speed.
    ASSERT_TRUE(Speak(sentence, 2, fast, rate));
    // Words are paired by index below, so equal counts are a precondition for every later
    // comparison. The sentence has 17 words; asking for 15 leaves room for a voice that reports
    // two fewer.
    ASSERT_EQ(slow.words.size(), fast.words.size());
    ASSERT_GE(slow.words.size(), 15u);

    DTWALIGNMENT alignment;
    QString error;
    ASSERT_TRUE(AlignByDtw({View(slow.samples), uint32_t(rate), 0, uint32_t(slow.samples.size())},
                           {View(fast.samples), uint32_t(rate), 0, uint32_t(fast.samples.size())}, DTWSETTINGS{},
                           alignment, &error))
        << error.toStdString();
    // Word boundaries as marks of the slow rendering, carried onto the fast one.
    std::vector<SEGMENTATION> marks;
    for (uint32_t w : slow.words)
        marks.push_back({int32_t(w), 1, 0, -1, -1, 0});
    std::vector<SEGMENTATION> moved;
    const DTWANNOTATIONS from{&marks, nullptr, nullptr, nullptr, 0};
    DTWANNOTATIONS to{&moved, nullptr, nullptr, nullptr, 0};
    TransferAnnotations(alignment, from, to, false);
    size_t close = 0;
    for (size_t w = 0; w < slow.words.size(); ++w) {
        const int64_t p = MapSourceSample(alignment, slow.words[w], false);
        // A word counts as close within 40 ms, which would be 882 samples at 22050 Hz.
        if (std::abs(double(p) - double(fast.words[w])) <= 0.040 * rate)
            ++close;
    }
    // With 17 words the bound is 15.3, so at least 16 must be close. One stray boundary is
    // tolerated, since real speech does not align perfectly.
    EXPECT_GE(double(close), 0.9 * double(slow.words.size())) << close << " of " << slow.words.size();
    // Up to two marks may be lost in the transfer. The unsigned subtraction cannot wrap, because
    // at least 15 words were asserted above.
    EXPECT_GE(moved.size(), slow.words.size() - 2);
}

TEST(DtwTransfer, ExplicitRangesPlaceMarksAndLayersFromTheGivenOrigins)
{
    const int rate = 16000;
    const std::vector<int16_t> s = Utterance({0.3, 0.3, 0.3}, rate);
    const uint32_t n = uint32_t(s.size());
    // The "speech" is the same sound placed 0.5 s into a longer recording.
    std::vector<int16_t> speech = testkit::Silence(0.5, rate);
    speech.insert(speech.end(), s.begin(), s.end());
    const std::vector<int16_t> tail = testkit::Silence(0.5, rate);
    speech.insert(speech.end(), tail.begin(), tail.end());
    // 8000 is the 0.5 s of leading silence in samples. With n = 22400 the unit covers 8000 to
    // 30400, or 0.5 s to 1.9 s of the speech.
    const uint32_t unitStart = 8000, unitEnd = 8000 + n;
    const double start = double(unitStart) / rate, end = double(unitEnd) / rate;

    std::vector<SEGMENTATION> marks = {{3200, 0, 0, -1, -1, 0}};
    // The rendering's layers as the speech synthesis fills them: phones on layer 1, a word on
    // layer 2; layer 0 holds a unit of its own.
    CLayerBank layers;
    layers[0].Add(Segment("x", 0.2, 0.5));
    layers[1].Add(Segment("_", 0.0, 0.2));
    layers[1].Add(Segment("a", 0.2, 0.5));
    layers[1].Add(Segment("b", 0.5, double(n) / rate));
    layers[2].Add(Segment("w", 0.5, 0.7));
    // The margin is 0.25 s, so the target range starts at sample 4000, ahead of the unit, in both
    // cases. Only its end differs: 34400 or 30400.
    const uint32_t margin = 4000;
    struct Case {
        const char* what;
        uint32_t targetEnd;
        double moved; // how much earlier the segments after the pause land
    };
    for (const Case& c : {Case{"the target range reaches past the unit", unitEnd + margin, 0.2},
                          Case{"the target range ends with the unit", unitEnd, 0.0}}) {
        SCOPED_TRACE(c.what);
        std::vector<SEGMENTATION> outMarks;
        CLayerBank outLayers;
        DTWANNOTATIONS from{&marks, nullptr, nullptr, &layers, 3};
        DTWANNOTATIONS to{&outMarks, nullptr, nullptr, &outLayers, 3};
        DTWPLACEMENT place;
        place.stepMs = 20;
        // Layer times count from the start of the rendering and are placed from this origin: a
        // segment at 0.2 s belongs at 0.5 + 0.2 = 0.7 s of the speech.
        place.layerOrigin = unitStart;
        // The first case ends its target range 4000 samples past this origin and the second ends
        // exactly on it. That difference decides whether the opening pause is kept.
        place.placementOrigin = unitEnd;
        QString error;
        ASSERT_TRUE(TransferSegmentationByDtw({View(s), uint32_t(rate), 0, n},
                                              {View(speech), uint32_t(rate), unitStart - margin, c.targetEnd},
                                              place, from, to, &error))
            << error.toStdString();
        // The mark lands on the same stretch of the speech, within a frame.
        ASSERT_EQ(outMarks.size(), 1u);
        // 3200 is the start of the first vowel, expected near sample 11200. The tolerance of 320
        // samples is one 20 ms step at 16000 Hz.
        EXPECT_NEAR(outMarks[0].position, int32_t(unitStart + 3200), 320);
        // The layer before the phones keeps its place.
        ASSERT_EQ(outLayers[0].GetSize(), 1);
        // The layer tolerance of 0.021 s is one 20 ms step plus a millisecond for the rounding of
        // the time text.
        EXPECT_NEAR(ReadTimeText(outLayers[0][0].start), start + 0.2, 0.021);
        if (c.moved > 0) {
            // The opening pause is not copied; the phones after it and the word on the next layer
            // move earlier by its length.
            ASSERT_EQ(outLayers[1].GetSize(), 2);
            EXPECT_EQ(outLayers[1][0].text, "a");
            // With the 0.2 s pause dropped, "a" lands at 0.5 s instead of 0.7 s, and "b" at 0.8 s
            // instead of 1.0 s.
            EXPECT_NEAR(ReadTimeText(outLayers[1][0].start), start + 0.2 - c.moved, 0.021);
            EXPECT_EQ(outLayers[1][1].text, "b");
            EXPECT_NEAR(ReadTimeText(outLayers[1][1].start), start + 0.5 - c.moved, 0.021);
        } else {
            ASSERT_EQ(outLayers[1].GetSize(), 3);
            EXPECT_EQ(outLayers[1][0].text, "_");
            EXPECT_NEAR(ReadTimeText(outLayers[1][1].start), start + 0.2, 0.021);
        }
        ASSERT_EQ(outLayers[2].GetSize(), 1);
        EXPECT_NEAR(ReadTimeText(outLayers[2][0].start), start + 0.5 - c.moved, 0.021);
        // Moved or not, no segment may leave the unit, 0.5 s to 1.9 s. The tiny slack only absorbs
        // floating-point error in the parsed times.
        for (int l = 0; l < 3; ++l)
            for (const TABLEITEM& item : outLayers[l]) {
                EXPECT_GE(ReadTimeText(item.start), start - 1e-9);
                EXPECT_LE(ReadTimeText(item.end), end + 1e-9);
            }
    }
}

// Only a pause that opens the phone layer is left out: a pause after a sound (a comma's pause, the
// closing pause of the rendering) is carried over like any unit and moves nothing.
TEST(DtwTransfer, APauseAfterTheFirstPhoneIsCarriedOverAndMovesNothing)
{
    const int rate = 16000;
    const std::vector<int16_t> s = Utterance({0.3, 0.3, 0.3}, rate);
    const uint32_t n = uint32_t(s.size());
    std::vector<int16_t> speech = testkit::Silence(0.5, rate);
    speech.insert(speech.end(), s.begin(), s.end());
    const std::vector<int16_t> tail = testkit::Silence(0.5, rate);
    speech.insert(speech.end(), tail.begin(), tail.end());
    const uint32_t unitStart = 8000, unitEnd = 8000 + n, margin = 4000;
    const double start = double(unitStart) / rate;
    CLayerBank layers;
    // The layer opens with a sound at 0.0, so neither "_" below is an opening pause. The target
    // range reaches past the unit, just as in the case above where an opening pause is dropped, so
    // only the pauses' position differs.
    layers[1].Add(Segment("a", 0.0, 0.5));
    layers[1].Add(Segment("_", 0.5, 0.6));
    layers[1].Add(Segment("b", 0.6, 1.3));
    layers[1].Add(Segment("_", 1.3, double(n) / rate));
    layers[2].Add(Segment("w", 0.6, 0.9));
    layers[3].Add(Segment("v", 0.2, 0.9));
    CLayerBank outLayers;
    DTWANNOTATIONS from{nullptr, nullptr, nullptr, &layers, 4};
    DTWANNOTATIONS to{nullptr, nullptr, nullptr, &outLayers, 4};
    DTWPLACEMENT place;
    place.layerOrigin = unitStart;
    place.placementOrigin = unitEnd;
    QString error;
    ASSERT_TRUE(TransferSegmentationByDtw({View(s), uint32_t(rate), 0, n},
                                          {View(speech), uint32_t(rate), unitStart - margin, unitEnd + margin},
                                          place, from, to, &error))
        << error.toStdString();
    ASSERT_EQ(outLayers[1].GetSize(), 4);
    const char* texts[] = {"a", "_", "b", "_"};
    // Starts are in the rendering's own time; adding the 0.5 s origin gives the place in the
    // speech, so the closing pause is expected at 1.8 s.
    const double starts[] = {0.0, 0.5, 0.6, 1.3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outLayers[1][i].text, texts[i]);
        EXPECT_NEAR(ReadTimeText(outLayers[1][i].start), start + starts[i], 0.021);
    }
    ASSERT_EQ(outLayers[2].GetSize(), 1);
    EXPECT_NEAR(ReadTimeText(outLayers[2][0].start), start + 0.6, 0.021);
    // Checking the end as well as the start shows that the word is neither shifted nor stretched.
    EXPECT_NEAR(ReadTimeText(outLayers[2][0].end), start + 0.9, 0.021);
    ASSERT_EQ(outLayers[3].GetSize(), 1);
    EXPECT_NEAR(ReadTimeText(outLayers[3][0].start), start + 0.2, 0.021);
}

} // namespace
