// One row of the workbook segmentation batch on a loaded sound: the transcription goes over the
// speech found in the sound on layer 0 and is aligned into phones, words and sentences; a sound
// without samples or a failed alignment leaves the single segment. Transcription files are read
// as UTF-8 or Windows-1252.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/audio_buffer.h"
#include "common/english_voice.h"
#include "common/signal_kit.h"
#include "platform/speech_voices.h"
#include "statistics/batch_segmentation.h"

namespace {

using testkit::EnglishVoice;

// Speech of text with `lead` seconds of silence before and after it.
std::vector<int16_t> PaddedSpeech(const QString& voice, const QString& text, double lead, uint32_t& rate)
{
    qv::SpeechOutput spoken;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions that return void and this one returns the samples.
    EXPECT_TRUE(qv::SpeakToMemory(voice, text, 0, spoken));
    // The caller learns the rate from the synthesis, and the silence is built at that same rate;
    // with any other rate, lead would no longer be a length in seconds of the joined sound.
    rate = spoken.rate;
    std::vector<int16_t> s = testkit::Silence(lead, int(rate));
    s.insert(s.end(), spoken.samples.begin(), spoken.samples.end());
    const std::vector<int16_t> tail = testkit::Silence(lead, int(rate));
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
}

} // namespace

TEST(BatchSegmentation, TheRowSegmentCarriesTheTranscriptionWithTruncatedTimes)
{
    // At 22050 Hz, sample 11025 is exactly 0.5 s, but 33074 is 1.49995 s and the span of 22049
    // samples is 0.99995 s. Rounding would give 1.500 and 1.000; truncation gives 1.499 and 0.999.
    const TABLEITEM item = BatchTranscriptSegment(11025, 33074, 22050, QStringLiteral("le chat"));
    EXPECT_EQ(item.text, QStringLiteral("le chat"));
    EXPECT_EQ(item.start, QStringLiteral("0.500"));
    EXPECT_EQ(item.end, QStringLiteral("1.499"));
    EXPECT_EQ(item.duration, QStringLiteral("0.999"));
    EXPECT_TRUE(item.channel.isEmpty());
    EXPECT_TRUE(item.tag.isEmpty());
}

TEST(BatchSegmentation, TheTranscriptionLiesOverTheSpeechAndIsAlignedIntoThreeLayers)
{
    const QString voice = EnglishVoice();
    ASSERT_FALSE(voice.isEmpty()) << "no English eSpeak NG voice";
    uint32_t rate = 0;
    const std::vector<int16_t> s = PaddedSpeech(voice, QStringLiteral("Good morning my friend"), 0.6, rate);
    CAudioBuffer audio;
    testkit::FillBuffer(audio, s, int(rate));
    // Whatever the layers held before is replaced.
    TABLEITEM old;
    // This row goes into all three layers, so the single row on layer 0 and the empty layers 1 and
    // 2 checked below can only come from the call clearing them first.
    old.text = QStringLiteral("old");
    old.start = QStringLiteral("0.000");
    old.end = QStringLiteral("0.100");
    for (int L = 0; L < 3; ++L)
        audio.LayerTables[L].Add(old);

    BatchSegmentationSettings settings;
    // With segment off, the call only finds the speech and lays the transcription over it; the
    // voice is already set because the same settings serve the aligned run below.
    settings.segment = false;
    settings.tts.voice = voice;
    BatchRowOutcome outcome;
    ASSERT_TRUE(SegmentBatchSound(audio, QStringLiteral("Good morning my friend"), settings, outcome));
    EXPECT_FALSE(outcome.segmented);
    // The speech starts near 0.6 s and ends before the padding (the synthesis has a quiet tail of its
    // own); one segment on layer 0, the others empty.
    EXPECT_NEAR(outcome.speechStart / double(rate), 0.6, 0.1);
    // The padding is 0.6 s and the check asks for 0.5 s, so the detected end may run up to 0.1 s
    // into the closing silence.
    EXPECT_LE(outcome.speechEnd, s.size() - size_t(0.5 * rate));
    // Four words take more than a second to say, so a detector that caught only a click or a
    // single word fails here.
    EXPECT_GT(outcome.speechEnd, outcome.speechStart + uint32_t(rate));
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[0][0].text, QStringLiteral("Good morning my friend"));
    // The expected text comes from the function that formats the row, so both sides are truncated
    // alike. Its end argument of 0 does not matter, since only the start is compared.
    EXPECT_EQ(audio.LayerTables[0][0].start, BatchTranscriptSegment(outcome.speechStart, 0, rate, {}).start);
    EXPECT_TRUE(audio.LayerTables[1].IsEmpty());
    EXPECT_TRUE(audio.LayerTables[2].IsEmpty());

    // The second run works on the same buffer, whose layer 0 still holds the segment from the
    // first run.
    settings.segment = true;
    ASSERT_TRUE(SegmentBatchSound(audio, QStringLiteral("Good morning my friend"), settings, outcome))
        << outcome.error.toStdString();
    EXPECT_TRUE(outcome.segmented);
    // Layer 1 also holds "_" rows that are not words; they are skipped, so the comparison covers
    // the spoken words and their order.
    QStringList words;
    for (const TABLEITEM& w : audio.LayerTables[1])
        if (w.text != QStringLiteral("_"))
            words << w.text;
    EXPECT_EQ(words, (QStringList{"Good", "morning", "my", "friend"}));
    EXPECT_GT(audio.LayerTables[0].GetSize(), 4); // phones
    EXPECT_FALSE(audio.LayerTables[2].IsEmpty()); // the sentence
    // No item on any layer may end after the sound does. The 1e-9 absorbs floating-point error
    // when an end read back from text meets the exact length.
    for (int L = 0; L < 3; ++L)
        for (const TABLEITEM& item : audio.LayerTables[L])
            EXPECT_LE(ReadTimeText(item.end), double(s.size()) / rate + 1e-9);
}

TEST(BatchSegmentation, NoSoundOrAFailedAlignmentLeavesTheSingleSegment)
{
    // A buffer without samples is refused before anything is written: the call fails with a
    // message and layer 0 stays empty, unlike the failed alignment below.
    CAudioBuffer empty;
    BatchRowOutcome outcome;
    BatchSegmentationSettings settings;
    EXPECT_FALSE(SegmentBatchSound(empty, QStringLiteral("text"), settings, outcome));
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_TRUE(empty.LayerTables[0].IsEmpty());

    CAudioBuffer audio;
    testkit::FillBuffer(audio, testkit::Sine(220, 1.0, 16000), 16000);
    // The tone gives the buffer samples, so the call gets past the empty-sound case, and the
    // unknown voice then makes the alignment fail. The segment setting is left at its default
    // here.
    settings.tts.voice = QStringLiteral("no-such-voice");
    EXPECT_FALSE(SegmentBatchSound(audio, QStringLiteral("some words"), settings, outcome));
    EXPECT_FALSE(outcome.segmented);
    EXPECT_FALSE(outcome.error.isEmpty());
    // The transcription is in place even though the call returned false, so a caller must not take
    // false to mean that the layers are untouched.
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[0][0].text, QStringLiteral("some words"));
}

TEST(BatchSegmentation, TranscriptionFilesAreReadAsUtf8OrWindows1252)
{
    QTemporaryDir dir;
    // In the first file the byte order mark EF BB BF is dropped, the line break becomes one blank
    // and the outer blanks go. In the second, E9 followed by a blank is not valid UTF-8, so the
    // bytes are read as Windows-1252, where E9 is é and E8 is è.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"utf8.txt", QByteArray("\xEF\xBB\xBF  d\xC3\xA9j\xC3\xA0 vu\r\nici \n"),
         QString::fromUtf8("déjà vu ici")},
        {"latin.txt", QByteArray("caf\xE9 cr\xE8me\n"), QString::fromUtf8("café crème")},
        {"empty.txt", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the bytes to disk before the file is opened again by name.
        file.close();
        // The preset text shows that a successful read replaces it, even when the file is empty
        // and the result is an empty string.
        QString text = QStringLiteral("before");
        ASSERT_TRUE(ReadTranscriptFile(file.fileName(), text));
        EXPECT_EQ(text, c.text);
    }
    // A file that can't be opened returns false and leaves the caller's text as it was.
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(ReadTranscriptFile(dir.filePath(QStringLiteral("missing.txt")), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}
