// The outside recogniser: its argument vector per mode, the layers its results go to, the time
// offset, the readers of its segment and word lists, the three failure messages, the refusal of a
// failed or stale run, and a real run of pocketsphinx on speech from eSpeak NG.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "alignment/recogniser_bridge.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "common/signal_kit.h"
#include "platform/speech_voices.h"
#include "tests/common/peer_tools.h"

using namespace qv::tools;

namespace {

// Built from the source directory given at compile time, so the helper script is found whatever
// directory the tests are started in.
const QString kTools = QStringLiteral(QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools");

TEST(RecogniserCommand, ArgumentsFollowTheMode)
{
    struct Case {
        RecogniserMode mode;
        bool fp32;
        QString language, model;
        QString program;
        QStringList tail; // after "--output_dir OUT"
    };
    // The language "XX" yields no --language option, while "xx" does. The fp32 flag matters for
    // WhisperX alone here: true adds --compute_type=float32, and the Whisper, Word and English
    // rows set it without any trace in the arguments. The translating row has no language, so its
    // tail is just the task.
    const Case cases[] = {
        {RecogniserMode::Whisper, true, "FR", "medium", "whisper", {"--language=FR"}},
        {RecogniserMode::WhisperX, true, "XX", "Large", "whisperx", {"--compute_type=float32"}},
        {RecogniserMode::WhisperX, false, "de", "small", "whisperx", {"--language=de"}},
        {RecogniserMode::Word, true, "en", "base", "whisper", {"--language=en", "--word_timestamps=True"}},
        {RecogniserMode::English, true, "XX", "tiny ", "whisper", {"--task", "translate"}},
        // "xx" in lower case is a language option like any other.
        {RecogniserMode::Whisper, true, "xx", "base", "whisper", {"--language=xx"}},
    };
    for (const Case& c : cases) {
        RecogniserSettings s;
        s.mode = c.mode;
        s.fp32 = c.fp32;
        s.language = c.language;
        s.model = c.model;
        const ToolCommand command = RecogniserCommand(s, "/run/audio.wav", "/run");
        EXPECT_EQ(command.program, c.program);
        // The whole vector is compared, so order counts: audio file, model, output folder, then
        // the options of the mode. The model name is normalised first; "tiny " must arrive as
        // "tiny" and "Large" as "large".
        const QStringList expected =
            QStringList{"/run/audio.wav", "--model", c.model.trimmed().toLower(), "--output_dir", "/run"} +
            c.tail;
        EXPECT_EQ(command.arguments, expected) << c.language.toStdString();
    }
    // A configured command keeps its own leading arguments, quoted parts as one argument.
    RecogniserSettings s;
    // The configured program takes the place of the one the mode would choose. The blank inside
    // the quotes must not split the path, and the audio file has to come after the command's own
    // arguments, here as the third one.
    s.command = R"(python3 "/opt/my tools/adapter.py" --quiet)";
    const ToolCommand command = RecogniserCommand(s, "a.wav", "/o");
    EXPECT_EQ(command.program, "python3");
    EXPECT_EQ(command.arguments.mid(0, 3), (QStringList{"/opt/my tools/adapter.py", "--quiet", "a.wav"}));
    // The label comes from mode and language, not from the configured command. These settings
    // still hold their defaults, which give W and XX; below, "fr" is put in upper case.
    EXPECT_EQ(RecogniserLayerLabel(s), "W-XX");
    s.mode = RecogniserMode::WhisperX;
    s.language = "fr";
    EXPECT_EQ(RecogniserLayerLabel(s), "X-FR");
}

TEST(RecogniserLayers, ModeChoosesTheLayersAndTheLastLayerIsNeverPassed)
{
    struct Case {
        RecogniserMode mode;
        int last;
        bool bySegment;
        bool ok;
        int segment, word;
        bool replaces;
    };
    // A last layer of -1 means that none is in use. New layers go directly after the last one:
    // Word with last 2 puts words in 3 and segments in 4. The highest usable index is 95, so
    // English after 94 still fits, while Word after 94 would need 95 and 96 and is refused. Plain
    // Whisper goes to layer 0 and replaces it, unless the results are wanted by segment.
    const Case cases[] = {
        {RecogniserMode::Whisper, 3, false, true, 0, -1, true},
        {RecogniserMode::WhisperX, -1, true, true, 0, -1, false},
        {RecogniserMode::English, 3, false, true, 4, -1, false},
        {RecogniserMode::Word, -1, false, true, 1, 0, false},
        {RecogniserMode::Word, 2, false, true, 4, 3, false},
        {RecogniserMode::Word, 94, false, false, 0, -1, false},
        {RecogniserMode::English, 95, false, false, 0, -1, false},
        {RecogniserMode::English, 94, false, true, 95, -1, false},
    };
    for (const Case& c : cases) {
        RecogniserLayers layers;
        QString error;
        EXPECT_EQ(ChooseRecogniserLayers(c.mode, c.last, c.bySegment, layers, &error), c.ok) << c.last;
        // A refusal has to explain itself. The layer numbers in the refused rows are fillers and
        // are not compared, hence the early continue.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(layers.segmentLayer, c.segment);
        EXPECT_EQ(layers.wordLayer, c.word);
        EXPECT_EQ(layers.replacesSegmentLayer, c.replaces);
    }
}

TEST(RecogniserResults, SegmentListIsShiftedByTheRangeStart)
{
    // Frames become milliseconds: 160000 frames at 16000 Hz are 10 s, so 10000 ms are added to
    // each time in the list.
    const double offset = TranscriptionOffsetMs(160000, 16000);
    EXPECT_DOUBLE_EQ(offset, 10000.0);
    // The first line is dropped as the header and "bad line" because it has no time columns. The
    // last line has times but no text and still counts, which makes two segments.
    const std::vector<TimedText> segments =
        ParseSegmentTsv("start\tend\ttext\n1500\t2750\tbonjour le monde\r\nbad line\n3000\t3500\t\n", offset);
    ASSERT_EQ(segments.size(), 2u);
    // The item holds its times as text in seconds with three decimals: 1500 + 10000 ms gives
    // "11.500" and 2750 + 10000 gives "12.750". The duration is the difference, so the shift
    // leaves it at 1250 ms.
    const TABLEITEM item = MakeRecognisedItem(0, 0, segments[0]);
    EXPECT_EQ(item.start, "11.500");
    EXPECT_EQ(item.end, "12.750");
    EXPECT_EQ(item.duration, "1.250");
    EXPECT_EQ(item.text, "bonjour le monde"); // the carriage return of a CR LF line goes
    EXPECT_EQ(item.channel, "M");
    EXPECT_EQ(segments[1].text, "");
    // A fraction of a millisecond of offset is truncated after the shift.
    EXPECT_EQ(ParseSegmentTsv("h\n10\t20\tx\n", 0.9)[0].startMs, 10);
    // Without a header line nothing but the header is skipped; an empty text gives nothing.
    EXPECT_TRUE(ParseSegmentTsv("", 0).empty());
    EXPECT_TRUE(ParseSegmentTsv("1\t2\tonly the header\n", 0).empty());
}

TEST(RecogniserResults, WordListsAreReadInOrderAndJsonWithoutWordsGivesNone)
{
    std::vector<TimedText> words;
    QString error;
    // "Hello" appears both under segments and in word_segments, yet three words are expected, so
    // the two lists must not be added together. The entry without times is skipped, and the blanks
    // around " Hello " are trimmed.
    const QByteArray json = R"({"segments":[{"text":"a","words":[{"word":" Hello ","start":0.5,"end":0.75}]},
        {"words":[{"word":"big","start":1.0,"end":1.25},{"word":"no time"},{"word":"world","start":1.5,"end":2}]}],
        "word_segments":[{"word":"Hello","start":0.5,"end":0.75}]})";
    ASSERT_TRUE(ParseWordJson(json, 1000.0, words, &error));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Hello");
    // Seconds are converted to milliseconds before the offset is added: 0.5 s is 500 ms, plus 1000
    // gives 1500.
    EXPECT_EQ(words[0].startMs, 1500);
    EXPECT_EQ(words[0].endMs, 1750);
    EXPECT_EQ(words[1].text, "big");
    EXPECT_EQ(words[2].text, "world");
    EXPECT_EQ(words[2].endMs, 3000);

    // Valid JSON without a words list is a success with no words; a "word" key directly in a
    // segment does not count. The vector still holds the three words from the call above, so this
    // also checks that old content is cleared.
    EXPECT_TRUE(
        ParseWordJson(R"({"text":"hello","segments":[{"word":"x","start":1,"end":2}]})", 0, words, &error));
    EXPECT_TRUE(words.empty());
    // JSON that breaks off is an error, unlike JSON that merely has no words.
    EXPECT_FALSE(ParseWordJson("{\"words\": [", 0, words, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RecogniserResults, StoringReplacesOnlyTheSegmentLayerOfThePlainModes)
{
    CLayerBank bank;
    bank[0].Add(MakeRecognisedItem(0, 0, {0, 10, "old"}));
    bank[1].Add(MakeRecognisedItem(0, 1, {0, 10, "kept"}));
    RecogniserResult result;
    result.segments = {{100, 200, "a"}, {300, 400, "b"}};
    result.words = {{100, 150, "w"}};
    // The values are the segment layer, the word layer and the replace flag. With a word layer of
    // -1 the word goes nowhere; layer 0 loses "old" and receives the two segments, and layer 1
    // keeps its item.
    StoreRecogniserResult(bank, {0, -1, true}, result);
    ASSERT_EQ(bank[0].GetSize(), 2);
    EXPECT_EQ(bank[0][0].text, "a");
    EXPECT_EQ(bank[1][0].text, "kept");
    StoreRecogniserResult(bank, {3, 2, false}, result);
    EXPECT_EQ(bank[3].GetSize(), 2);
    ASSERT_EQ(bank[2].GetSize(), 1);
    // The segments take ranks 0 and 1, so the first word gets 2 although its layer comes before
    // theirs.
    EXPECT_EQ(bank[2][0].rank, 2); // the rank counts on through the segments and then the words
    EXPECT_EQ(bank[2][0].layer, 2);
}

TEST(ToolRunFolder, OnlyFilesWrittenAfterTheExpectationCount)
{
    ToolRunFolder folder;
    ASSERT_TRUE(folder.IsValid());
    EXPECT_TRUE(folder.Path().startsWith(QDir::tempPath()));
    ASSERT_TRUE(folder.WriteFile("audio.txt", "from an earlier run"));
    EXPECT_FALSE(folder.Fresh("audio.txt")); // never expected: not this run's result
    // Expecting a name deletes a file already there, so whatever is found under that name later
    // was written afterwards.
    folder.Expect("audio.txt");
    EXPECT_FALSE(QFile::exists(folder.File("audio.txt")));
    // Starts as true so that the check below proves ReadFresh resets it when the file is missing.
    bool ok = true;
    EXPECT_TRUE(folder.ReadFresh("audio.txt", &ok).isEmpty());
    EXPECT_FALSE(ok);
    // A result that cannot be removed before the run (here a folder of that name) is never taken.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("audio.tsv"));
    folder.Expect("audio.tsv");
    EXPECT_FALSE(folder.Fresh("audio.tsv"));
    ASSERT_TRUE(folder.WriteFile("audio.txt", "now"));
    EXPECT_EQ(folder.ReadFresh("audio.txt", &ok), "now");
    EXPECT_TRUE(ok);
    const QString path = folder.Path();
    {
        // Both folders exist at the same time here, so their paths have to differ for runs not to
        // mix their results.
        ToolRunFolder other;
        EXPECT_NE(other.Path(), path);
    }
}

// A sound buffer holding samples (written and read back as a WAVE file).
bool LoadSamples(const std::vector<int16_t>& samples, int rate, CAudioBuffer& buffer)
{
    // The folder is removed together with the WAVE file when the function returns; the caller
    // keeps just the buffer.
    QTemporaryDir dir;
    const QString path = dir.filePath("in.wav");
    if (!testkit::WriteWave16(path.toStdString(), samples, rate))
        return false;
    CWave wave;
    wave.SetShowMessages(false);
    return wave.Load(path, buffer) != 0;
}

TEST(RunRecogniser, FailuresGiveTheirMessagesAndASucceedingRunIsRead)
{
    CAudioBuffer buffer;
    ASSERT_TRUE(LoadSamples(testkit::Sine(200, 3.0, 16000), 16000, buffer));
    RecogniserSettings settings;
    settings.command = QStringLiteral("python3 ") + kTools + QStringLiteral("/fake_recogniser.py");
    // Word mode needs all three results: text, segment list and word list. That is what lets a
    // missing JSON file count as a failure.
    settings.mode = RecogniserMode::Word;
    settings.timeoutMs = 60000;
    struct Case {
        const char* behaviour;
        const char* message; // null: success
    };
    // Each behaviour makes the script stop at a different stage. Giving no results and failing
    // outright share one message, while a missing segment list and a missing word list have their
    // own.
    const Case cases[] = {{"nothing", kTranscriptionFailed},
                          {"txt-only", kSegmentListMissing},
                          {"no-json", kWordListMissing},
                          {"fail", kTranscriptionFailed},
                          {"ok", nullptr}};
    for (const Case& c : cases) {
        // The child process inherits the environment, so this variable steers the script while the
        // command stays the same for every case.
        qputenv("FAKE_RECOGNISER", c.behaviour);
        RecogniserResult result;
        QString error;
        const bool ok = RunRecogniser(buffer, 16000, 48000, settings, result, &error);
        EXPECT_EQ(ok, c.message == nullptr) << c.behaviour;
        // Only the beginning is compared, which leaves room for details after the fixed message.
        if (c.message)
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.message)))
                << c.behaviour << ": " << error.toStdString();
        else {
            EXPECT_EQ(result.text, "bonjour tout le monde\n");
            ASSERT_EQ(result.segments.size(), 2u);
            // Frame 16000 at 16000 Hz is 1000 ms, so the script's 100 ms becomes 1100. In the same
            // way the last word's end at 1800 ms becomes 2800.
            EXPECT_EQ(result.segments[0].startMs, 1100); // the range starts at 1 s
            ASSERT_EQ(result.words.size(), 3u);
            EXPECT_EQ(result.words[2].text, "monde");
            EXPECT_EQ(result.words[2].endMs, 2800);
        }
    }
    qunsetenv("FAKE_RECOGNISER");
    // A program that does not exist is reported as such.
    settings.command = QStringLiteral("/nonexistent/recogniser");
    RecogniserResult result;
    QString error;
    EXPECT_FALSE(RunRecogniser(buffer, 0, 1000, settings, result, &error));
    EXPECT_TRUE(error.contains("could not be started"));
}

TEST(RunRecogniser, PocketsphinxTranscribesSpokenWordsInOrderInsideTheSpeech)
{
    QV_REQUIRE_TOOL("pocketsphinx_continuous");
    QString voice;
    // The first match in list order is taken, with no preference between "en-us" and "en".
    for (const qv::SpeechVoice& v : qv::ListSpeechVoices())
        if (v.language == u"en-us" || v.language == u"en") {
            voice = v.identifier;
            break;
        }
    ASSERT_FALSE(voice.isEmpty()) << "no English eSpeak NG voice";
    qv::SpeechOutput spoken;
    ASSERT_TRUE(qv::SpeakToMemory(voice, "Hello world, this is a test of the speech recogniser.", 0, spoken));
    // Half a second of silence before the speech: the words must come back after it.
    std::vector<int16_t> samples = testkit::Silence(0.5, int(spoken.rate));
    samples.insert(samples.end(), spoken.samples.begin(), spoken.samples.end());
    // Measured after the silence was put in front, so it counts from the start of the buffer, as
    // the word times do.
    const double speechEndMs = double(samples.size()) * 1000.0 / spoken.rate;
    CAudioBuffer buffer;
    ASSERT_TRUE(LoadSamples(samples, int(spoken.rate), buffer));

    RecogniserSettings settings;
    settings.command =
        QStringLiteral("python3 " QUAVELON_SOURCE_DIR "/resources/tools/pocketsphinx_words.py");
    settings.mode = RecogniserMode::Word;
    settings.language = "en";
    RecogniserResult result;
    QString error;
    ASSERT_TRUE(RunRecogniser(buffer, 0, buffer.m_nValidFrames, settings, result, &error))
        << error.toStdString();
    ASSERT_FALSE(result.segments.empty());
    ASSERT_GE(result.words.size(), 3u);
    CLayerBank bank;
    RecogniserLayers layers;
    // No layer is in use, so Word mode puts the words in layer 0 and the segments in layer 1,
    // which the two size checks rely on.
    ASSERT_TRUE(ChooseRecogniserLayers(settings.mode, -1, false, layers, nullptr));
    StoreRecogniserResult(bank, layers, result);
    EXPECT_EQ(bank[0].GetSize(), int(result.words.size()));
    EXPECT_EQ(bank[1].GetSize(), int(result.segments.size()));
    int64_t previous = 0;
    QStringList texts;
    for (const TimedText& w : result.words) {
        // Each word must start no earlier than the one before it ended, so the words may touch but
        // not overlap.
        EXPECT_GE(w.startMs, previous);
        // The speech begins at 500 ms; 100 ms of tolerance is allowed for the recogniser's word
        // boundaries. At the end, 1 ms covers rounding.
        EXPECT_GE(w.startMs, 400);
        EXPECT_LE(w.endMs, speechEndMs + 1);
        previous = w.endMs;
        texts << w.text.toLower();
    }
    // The recogniser is not perfect: most of the clearest words come back, in the order spoken.
    const QString joined = texts.join(' ');
    // Below any valid index, so a word found at position 0 still passes the order check.
    qsizetype at = -1;
    int found = 0;
    for (const char* word : {"hello", "world", "test", "speech"}) {
        // A word that was not recognised is skipped without moving the position. For "hello world
        // this is a test" the positions are 0, 6 and 22, and the missing "speech" still leaves the
        // three hits needed.
        const qsizetype p = joined.indexOf(QString::fromLatin1(word));
        if (p < 0)
            continue;
        EXPECT_GT(p, at) << word << " out of order in: " << joined.toStdString();
        at = p;
        ++found;
    }
    EXPECT_GE(found, 3) << joined.toStdString();
}

} // namespace

// Before anything is erased the page asks what the recogniser lacks; each missing component is
// named, and a complete set names nothing.
TEST(RunRecogniser, TheMissingComponentIsNamed)
{
    const QString adapter = QStringLiteral(QUAVELON_SOURCE_DIR "/resources/tools/pocketsphinx_words.py");
    // The quotes keep the script path one argument even if the source directory contains a blank.
    const QString python = QStringLiteral("python3 \"") + adapter + u'"';
    // Both the program and its English model folder must be present for the installation to count
    // as complete.
    const bool pocketsphinx = !FindProgram(QStringLiteral("pocketsphinx_continuous")).isEmpty() &&
                              QFileInfo(QStringLiteral("/usr/share/pocketsphinx/model/en-us")).isDir();
    struct Case {
        const char* name;
        QString command;
        QString language;
        QByteArray continuous; // POCKETSPHINX_CONTINUOUS; empty: unset
        QString expected;      // the start of the message; empty: nothing missing
    };
    // The rows follow the chain program, script, pocketsphinx, language, each with the earlier
    // parts in place. /bin/true merely has to exist for the pocketsphinx check to pass, so the
    // language decides the last two rows: FR is refused, and XX, which names no language, is
    // accepted.
    const std::vector<Case> cases = {
        {"no program", QStringLiteral("/nonexistent/recogniser"), QStringLiteral("EN"), {},
         QStringLiteral("The recogniser program \"/nonexistent/recogniser\" was not found.")},
        {"no script", QStringLiteral("python3 /nonexistent/pocketsphinx_words.py"), QStringLiteral("EN"), {},
         QStringLiteral("The recogniser script /nonexistent/pocketsphinx_words.py was not found.")},
        {"no pocketsphinx", python, QStringLiteral("EN"), "/nonexistent/pocketsphinx_continuous",
         QStringLiteral("The offline recogniser needs pocketsphinx_continuous (package pocketsphinx)")},
        {"not English", python, QStringLiteral("FR"), "/bin/true",
         QStringLiteral("The offline recogniser (pocketsphinx) knows English only")},
        {"any language", python, QStringLiteral("XX"), "/bin/true", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unsetting also removes the value left by the row before, which would otherwise carry
        // over.
        if (c.continuous.isEmpty())
            qunsetenv("POCKETSPHINX_CONTINUOUS");
        else
            qputenv("POCKETSPHINX_CONTINUOUS", c.continuous);
        RecogniserSettings settings;
        settings.command = c.command;
        settings.language = c.language;
        const QString missing = MissingRecogniserComponent(settings);
        if (c.expected.isEmpty())
            EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
        else
            EXPECT_TRUE(missing.startsWith(c.expected)) << missing.toStdString();
    }
    // Without this the last check would look at /bin/true from the final row instead of the
    // installed program.
    qunsetenv("POCKETSPHINX_CONTINUOUS");
    // The system's own recogniser, where installed, is complete for English.
    RecogniserSettings english;
    english.command = python;
    english.language = QStringLiteral("en");
    // On a developer's machine without pocketsphinx the check is left out, but with CI set it runs
    // regardless, so an incomplete installation there shows up as a failure.
    if (pocketsphinx || qEnvironmentVariableIsSet("CI"))
        EXPECT_EQ(MissingRecogniserComponent(english), QString());
}
