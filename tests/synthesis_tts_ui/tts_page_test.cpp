// The Synthesis page's text-to-speech group in a running frame: typed text becomes the document's
// sound with phone, word, sentence and bookmark layers; a selection, Enter, a loaded text file;
// failures that leave the sound, the layers and the text as they were; the batch's refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/split_frame.h"
#include "platform/speech_voices.h"
#include "platform/temp_files.h"
#include "synthesis/ui/page_synthe.h"
#include "synthesis/ui/tts_speak.h"
#include "tests/common/frame_fixture.h"
#include "tests/synthesis_page_ui/recording_resynthesis.h"

namespace {
constexpr int kRate = 22050;

class TtsPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1700, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1600, 1000));
        m_sound = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), testkit::HarmonicComplex(200.0, 2.0, kRate), kRate));
        QString path = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        m_page = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
        ASSERT_NE(m_page, nullptr);
        m_frame->SetActivePage(PAGE_SYNTHE);
        QApplication::processEvents();
        const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].language == QLatin1String("en-us"))
                Doc().m_audio.m_nLanguageIndex = int(i);
        CTextToSpeech::SetPlaysAloud(false);
        Doc().SetModifiedFlag(FALSE);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        CTextToSpeech::SetPlaysAloud(true);
        DocFrameTest::TearDown();
    }
    QTextEdit* Edit() { return m_page->SpeechTextEdit(); }
    void Click(int id) { m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id))->click(); }
    QStringList Texts(int layer)
    {
        QStringList out;
        for (const TABLEITEM& i : Doc().m_audio.LayerTables[layer].Items())
            out << i.text;
        return out;
    }
    QStringList Words()
    {
        QStringList w = Texts(1);
        w.removeAll(QStringLiteral("_"));
        return w;
    }
    QStringList TempWaves() { return QDir(qv::PrivateTempDir()).entryList({QStringLiteral("*.wav")}, QDir::Files); }
    // The private temporary folder is per user, and other test programs running beside this one put
    // their own files there: this program gets a temporary root of its own before anything asks
    // for the folder.
    static void SetUpTestSuite()
    {
        static QTemporaryDir root;
        if (root.isValid())
            qputenv("TMPDIR", QFile::encodeName(root.path()));
    }

    // The name the document takes with the speech: the recording's, with " SYNTHE".
    QString SpeechName() const { return QDir(m_dir).filePath(QStringLiteral("voice SYNTHE.wav")); }
    QByteArray FileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A stimulus batch file "batch.txt" in its own folder of the test's directory, chosen in the file
    // dialog: "The dog was bad." over the Fo values 150 Hz and up in steps of 50, the durations 0 ms
    // and up in steps of 100 (relative) and the intensities 0 dB and up in steps of 6, each up to the
    // given (exclusive) end, saved under the name "lemon".
    void ChooseBatch(const QString& folder, int endFZero, int endDuration, int endIntensity)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString batch = QDir(folder).filePath(QStringLiteral("batch.txt"));
        QFile f(batch);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<Text>The dog was bad.</Text>"
                               "<StartFZero>150</StartFZero><EndFZero>%1</EndFZero><StepFZero>50</StepFZero>"
                               "<StartDuratio>0</StartDuratio><EndDuration>%2</EndDuration>"
                               "<StepDuration>100</StepDuration><RelativeDuration>Yes</RelativeDuration>"
                               "<StartIntensity>0</StartIntensity><EndIntensity>%3</EndIntensity>"
                               "<StepIntensity>6</StepIntensity><Save>Yes</Save><SaveFileName>lemon</SaveFileName>")
                    .arg(endFZero)
                    .arg(endDuration)
                    .arg(endIntensity)
                    .toLatin1());
        f.close();
        m_chosen = batch;
        AnswerFileDialogsWithChosen();
    }

    QString m_sound;
    CPageSynthe* m_page = nullptr;
};
} // namespace

TEST_F(TtsPageTest, TypedTextBecomesTheSoundWithItsLayers)
{
    const QStringList tempBefore = TempWaves();
    const QString title = m_split->windowTitle();
    Edit()->setPlainText(QStringLiteral("Hello there, my good friend."));
    Click(2245);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    const CAudioBuffer& audio = Doc().m_audio;
    EXPECT_EQ(audio.m_nSampleRate, 22050u);
    EXPECT_EQ(audio.m_nChannels, 1u);
    EXPECT_NE(audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_GT(audio.m_nValidFrames, uint32_t(kRate / 2));
    EXPECT_EQ(Words(), (QStringList{"Hello", "there", "my", "good", "friend"}));
    EXPECT_GT(Texts(0).size(), 10);
    EXPECT_FALSE(Texts(2).isEmpty());
    EXPECT_EQ(m_split->m_nNbLayer, 4);
    // The groups end at the end of the new sound.
    const CLayerTable& groups = audio.LayerTables[2];
    EXPECT_EQ(std::lround(ReadTimeText(groups[groups.GetSize() - 1].end) * 1000),
              long(uint64_t(audio.m_nValidFrames) * 1000 / 22050));
    // No temporary file is left, and no name points at one; the window names the speech.
    EXPECT_EQ(TempWaves(), tempBefore);
    EXPECT_FALSE(Doc().m_strWaveFile.startsWith(qv::PrivateTempDir()));
    EXPECT_FALSE(Doc().m_strSoundPath.startsWith(qv::PrivateTempDir()));
    EXPECT_NE(m_split->windowTitle(), title);
    EXPECT_EQ(m_split->windowTitle(), SpeechName());
    EXPECT_TRUE(Doc().IsModified()); // the speech is in no file yet
    EXPECT_EQ(m_page->m_strSpeechText, QStringLiteral("Hello there, my good friend."));
    EXPECT_FALSE(m_page->m_speechEvents.m_PhoneEvents.empty());
}

TEST_F(TtsPageTest, SelectionEnterAndLoadedText)
{
    // A selection speaks only the selected characters.
    Edit()->setPlainText(QStringLiteral("one two three"));
    QTextCursor c = Edit()->textCursor();
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    Edit()->setTextCursor(c);
    Click(2245);
    EXPECT_EQ(Words(), QStringList{QStringLiteral("two")});

    // Enter speaks the text as it stood before the key (the speech before it is discarded).
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Edit()->setPlainText(QStringLiteral("good morning"));
    Edit()->moveCursor(QTextCursor::End);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Edit(), &enter);
    EXPECT_EQ(Words(), (QStringList{"good", "morning"}));
    EXPECT_EQ(m_page->m_strSpeechText, QStringLiteral("good morning"));

    // "Text" loads a file into the edit and speaks all of it.
    const QString file = QDir(m_dir).filePath(QStringLiteral("speech.rtf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi loaded words here}");
    f.close();
    m_chosen = file;
    AnswerFileDialogsWithChosen();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(2246);
    EXPECT_EQ(Words(), (QStringList{"loaded", "words", "here"}));
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("rtf"));
}

TEST_F(TtsPageTest, FailuresLeaveSoundLayersAndTextAsTheyWere)
{
    TABLEITEM item;
    item.text = QStringLiteral("kept");
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.200");
    for (int L = 0; L < 4; ++L)
        Doc().m_audio.LayerTables[L].Add(item);
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    const CLayerBank layers = Doc().m_audio.LayerTables;

    struct Case {
        const char* what;
        std::function<void()> act;
        bool message;
    };
    const Case cases[] = {
        {"empty text", [&] { Edit()->setPlainText(QStringLiteral("  ")); Click(2245); }, false},
        {"a voice outside the list",
         [&] {
             const int index = Doc().m_audio.m_nLanguageIndex;
             Doc().m_audio.m_nLanguageIndex = int(Doc().m_audio.m_voices.size());
             Edit()->setPlainText(QStringLiteral("hello"));
             Click(2245);
             Doc().m_audio.m_nLanguageIndex = index;
         },
         true},
        {"a text file that cannot be read",
         [&] {
             Edit()->setPlainText(QStringLiteral("as it was"));
             m_chosen = QDir(m_dir).filePath(QStringLiteral("missing.rtf"));
             AnswerFileDialogsWithChosen();
             Click(2246);
             EXPECT_EQ(Edit()->toPlainText(), QStringLiteral("as it was"));
         },
         true},
        {"Segment without a selected segment", [&] { Click(2247); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::MessageLog::Clear();
        c.act();
        EXPECT_EQ(qv::MessageLog::Messages().size(), c.message ? 1 : 0);
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
        EXPECT_TRUE(Doc().m_audio.LayerTables == layers);
    }
    EXPECT_EQ(qv::MessageLog::Messages().front(), QStringLiteral("Please select an item in the navigation window!"));
}

TEST_F(TtsPageTest, BatchRefusesWhatItCannotRun)
{
    const auto write = [&](const char* name, const char* content) {
        const QString path = QDir(m_dir).filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };
    struct Case {
        const char* what;
        QString file; // empty: the dialog is cancelled
        const char* message;
    };
    const Case cases[] = {
        {"cancelled dialog", QString(), nullptr},
        {"a step of 0", write("zero.txt", "<StartFZero>100</StartFZero><EndFZero>200</EndFZero><StepFZero>0</StepFZero>"
                                          "<Save>Yes</Save><SaveFileName>z</SaveFileName>"),
         "step of 0 or less"},
        {"no text and no selected item", write("none.txt", "<StartFZero>100</StartFZero><EndFZero>200</EndFZero>"
                                                           "<StepFZero>50</StepFZero><SaveFileName>n</SaveFileName>"),
         "Plese define a text or select an item first and retry!"},
    };
    const QStringList before = QDir(m_dir).entryList({QStringLiteral("*.wav")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::MessageLog::Clear();
        m_chosen = c.file;
        AnswerFileDialogsWithChosen();
        Edit()->setPlainText(QStringLiteral("left over"));
        Click(1367);
        if (c.message) {
            ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
            EXPECT_TRUE(qv::MessageLog::Messages().front().contains(QString::fromLatin1(c.message)))
                << qPrintable(qv::MessageLog::Messages().front());
        } else {
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
        }
        EXPECT_TRUE(Edit()->toPlainText().isEmpty()); // the batch empties the edit first
        EXPECT_EQ(QDir(m_dir).entryList({QStringLiteral("*.wav")}), before);
    }
}

// A batch file with a text to speak and Save "Yes": every combination of its Fo, duration and
// intensity ranges (exclusive ends) is resynthesised and written beside the batch file under a name
// stating its values; the files are 16-bit mono WAVE at the sound's rate, a longer duration value
// gives a longer stimulus and a higher intensity a louder one. The page keeps the last combination's
// three segments over the item, the last vowel of the spoken phones.
TEST_F(TtsPageTest, BatchWritesOneStimulusPerCombination)
{
    const QString folder = QDir(m_dir).filePath(QStringLiteral("stimuli"));
    ChooseBatch(folder, 250, 200, 12);
    ASSERT_FALSE(HasFatalFailure());
    Click(1367);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));

    // 2 Fo values x 2 durations x 2 intensities.
    const QStringList files = QDir(folder).entryList({QStringLiteral("lemon *.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 8) << qPrintable(files.join(u' '));
    struct Stimulus {
        qint64 samples = 0;
        double rms = 0;
    };
    std::map<std::tuple<int, int, int>, Stimulus> found;
    static const QRegularExpression name(QStringLiteral("^lemon (\\d+) Hz (\\d+) ms (-?\\d+) dB Gl \\d+-\\d+\\.wav$"));
    for (const QString& file : files) {
        const QRegularExpressionMatch m = name.match(file);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(file);
        const QByteArray bytes = FileBytes(QDir(folder).filePath(file));
        ASSERT_GT(bytes.size(), 44 + 2000) << qPrintable(file);
        EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
        auto le16 = [&](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
        auto le32 = [&](int at) { return qint64(le16(at)) | qint64(le16(at + 2)) << 16; };
        EXPECT_EQ(le16(22), 1) << "mono";
        EXPECT_EQ(le32(24), kRate);
        EXPECT_EQ(le16(34), 16);
        Stimulus st;
        st.samples = (bytes.size() - 44) / 2;
        double sum = 0;
        for (qint64 i = 0; i < st.samples; ++i) {
            const double v = double(int16_t(le16(int(44 + 2 * i))));
            sum += v * v;
        }
        st.rms = std::sqrt(sum / double(std::max<qint64>(st.samples, 1)));
        found[{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()}] = st;
    }
    std::set<int> fos, durations, dbs;
    for (const auto& [key, st] : found) {
        fos.insert(std::get<0>(key));
        durations.insert(std::get<1>(key));
        dbs.insert(std::get<2>(key));
    }
    EXPECT_EQ(fos, (std::set<int>{150, 200}));
    EXPECT_EQ(dbs, (std::set<int>{0, 6}));
    ASSERT_EQ(durations.size(), 2u);
    // The relative duration adds 0 and 100 ms to the item's own duration.
    const int shorter = *durations.begin(), longer = *durations.rbegin();
    EXPECT_EQ(longer - shorter, 100);
    for (int fo : fos)
        for (int db : dbs) {
            const Stimulus& a = found[std::tuple(fo, shorter, db)];
            const Stimulus& b = found[std::tuple(fo, longer, db)];
            EXPECT_NEAR(double(b.samples - a.samples) / kRate, 0.100, 0.03) << fo << " Hz " << db << " dB";
        }
    for (int fo : fos)
        for (int d : durations)
            EXPECT_GT(found[std::tuple(fo, d, 6)].rms, found[std::tuple(fo, d, 0)].rms * 1.03) << fo << " Hz " << d << " ms";

    // The last combination's segments stay on the page, over the item (the last vowel, "a" of bad).
    const std::vector<SEGMENTITEM>& segs = m_page->Segments();
    ASSERT_EQ(segs.size(), 3u);
    std::map<int, const SEGMENTITEM*> byType;
    for (const SEGMENTITEM& seg : segs)
        byType[seg.Type] = &seg;
    ASSERT_TRUE(byType.count(SEGMENT_FZERO) && byType.count(SEGMENT_TIME_ABS) && byType.count(SEGMENT_INTENSITY));
    EXPECT_EQ(byType[SEGMENT_FZERO]->EndValue, 200);
    // The relative duration: the item's own duration in ms plus the last duration value.
    const SEGMENTITEM& time = *byType[SEGMENT_TIME_ABS];
    EXPECT_EQ(time.EndValue, int((uint32_t(time.EndSampleIndex) - uint32_t(time.StartSampleIndex)) * 1000ull /
                                 Doc().m_audio.m_nSampleRate) + longer);
    EXPECT_EQ(byType[SEGMENT_INTENSITY]->EndValue, 6);
}

// The voice speaks "on the" and "of the" under one word boundary each: the word layer still has
// every word of the text, in order, between the sound's start and its end.
TEST_F(TtsPageTest, FunctionWordsSpokenTogetherKeepTheirOwnItems)
{
    Edit()->setPlainText(QStringLiteral("The cat sat on the mat in front of the house."));
    Click(2245);
    EXPECT_EQ(Words(),
              (QStringList{"The", "cat", "sat", "on", "the", "mat", "in", "front", "of", "the", "house"}));
    double previous = 0.0;
    for (const TABLEITEM& item : Doc().m_audio.LayerTables[1].Items()) {
        EXPECT_LE(previous, ReadTimeText(item.start)) << qPrintable(item.text);
        if (item.text != QLatin1String("_")) // the lead-in pause may last nothing
            EXPECT_LT(ReadTimeText(item.start), ReadTimeText(item.end)) << qPrintable(item.text);
        previous = ReadTimeText(item.end);
    }
}

// The speech replaces the recording in the window, so it takes a name of its own: no later save
// can write the speech, or its layers, over the recording or the recording's data file.
TEST_F(TtsPageTest, SpokenTextTakesItsOwnNameSoSavingKeepsTheRecording)
{
    const QByteArray recording = FileBytes(m_sound);
    ASSERT_FALSE(recording.isEmpty());
    AnswerFileDialogsFromQueue();
    Edit()->setPlainText(QStringLiteral("Hello there."));
    Click(2245);
    ASSERT_NE(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_EQ(Doc().m_strOpenedSound, SpeechName());
    EXPECT_EQ(Doc().m_strOpenedDataFile, QDir(m_dir).filePath(QStringLiteral("voice SYNTHE.qv2")));
    EXPECT_EQ(Doc().m_strSourcePath, SpeechName());
    EXPECT_EQ(m_split->m_strSoundFileName, SpeechName());
    EXPECT_EQ(m_frame->m_strSoundFileName, SpeechName());
    EXPECT_EQ(m_frame->m_strDataFileName, QDir(m_dir).filePath(QStringLiteral("voice SYNTHE.qv2")));
    // File > Save proposes the speech's name; written there, the recording stays as it was.
    m_answers.push_back(SpeechName());
    m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_SAVE))->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(m_requests.empty());
    EXPECT_TRUE(m_requests.back().initialName.contains(QStringLiteral("voice SYNTHE"))) << qPrintable(m_requests.back().initialName);
    EXPECT_TRUE(QFileInfo::exists(SpeechName()));
    EXPECT_EQ(FileBytes(m_sound), recording);
    // Speaking again: the saved speech is a file now, and the new speech does not take its name.
    const QByteArray savedSpeech = FileBytes(SpeechName());
    if (Doc().IsModified())
        qv::MessageLog::QueueAnswer(qv::IDNO); // what the sound's save left unsaved is discarded
    Click(2245);
    EXPECT_EQ(m_split->windowTitle(), QDir(m_dir).filePath(QStringLiteral("voice SYNTHE 2.wav")));
    EXPECT_EQ(FileBytes(SpeechName()), savedSpeech);
    EXPECT_EQ(FileBytes(m_sound), recording);
}

// A recording with unsaved changes is not replaced without a word: Cancel keeps it, its layers and
// its name; Discard lets the speech in.
TEST_F(TtsPageTest, ModifiedRecordingAsksBeforeTheSpeechReplacesIt)
{
    TABLEITEM item;
    item.text = QStringLiteral("mine");
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.400");
    Doc().m_audio.LayerTables[0].Add(item);
    Doc().SetModifiedFlag(TRUE);
    const QString title = m_split->windowTitle();
    Edit()->setPlainText(QStringLiteral("Hello there."));
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Click(2245);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_EQ(Texts(0), QStringList{QStringLiteral("mine")});
    EXPECT_EQ(m_split->windowTitle(), title);
    EXPECT_TRUE(Doc().IsModified());

    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(2245);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_NE(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_FALSE(Texts(0).contains(QStringLiteral("mine")));
    EXPECT_EQ(m_split->windowTitle(), SpeechName());
}

// Cancel on the recording's save question keeps the recording with the parameter segments and
// synthesis marks made on it, and its spoken text; "Save" proposes the recording's name, not the
// temporary file the speech was on its way through.
TEST_F(TtsPageTest, CancelledSpeechKeepsTheRecordingsSegmentsAndName)
{
    RecordingResynthesis recorder;
    AnswerFileDialogsFromQueue();
    m_page->Segments().push_back(SEGMENTITEM{.Type = SEGMENT_FZERO, .StartSampleIndex = 2000, .StartValue = 250,
                                             .EndSampleIndex = 9000, .EndValue = 250});
    m_page->FillSegmentList();
    Doc().m_audio.SegmentationMarks = {SEGMENTATION{3000, 0, 0, -1, -1, 0}};
    Doc().SetModifiedFlag(TRUE);
    const QString spokenBefore = m_page->DocumentSpeechText(Doc());
    Edit()->setPlainText(QStringLiteral("Hello there."));
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Click(2245);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_EQ(m_page->Segments().size(), 1u);
    ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), 1u);
    EXPECT_EQ(Doc().m_audio.SegmentationMarks[0].position, 3000);
    EXPECT_EQ(m_page->DocumentSpeechText(Doc()), spokenBefore);
    EXPECT_TRUE(Doc().IsModified());
    m_answers.push_back(QString());
    Click(1345);
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().initialName, QStringLiteral("voice.wav"));
}

// A speech put into the window is work not yet in any file: closing the window asks to save it.
TEST_F(TtsPageTest, SpeechAsksToBeSavedWhenItsWindowCloses)
{
    Edit()->setPlainText(QStringLiteral("Hello there."));
    Click(2245);
    ASSERT_NE(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_TRUE(Doc().IsModified());
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    m_split->close();
    QApplication::processEvents();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    // The spoken sound is in no file: the question says that the sound has been modified.
    const QString question = qv::MessageLog::Messages().front();
    EXPECT_TRUE(question.startsWith(QStringLiteral("The sound "))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral(" has been modified.\nDo you want to save the changes?")))
        << question.toStdString();
    const std::vector<CSplitFrame*> open = m_frame->SplitFrames();
    EXPECT_NE(std::find(open.begin(), open.end(), m_split), open.end());
}

// The Grooming page's "Speak" says the document's spoken text again: phones, words, groups and
// bookmarks go to layers 0, 2, 3 and 4, the sound stays, and the layers as they were are the undo
// copy. A document nothing was spoken into is left as it is.
TEST_F(TtsPageTest, GroomingSpeakRebuildsTheLayersOfTheSpokenText)
{
    const auto speakButton = [this] {
        m_frame->SetActivePage(PAGE_GROOMING);
        QApplication::processEvents();
        auto* button = m_frame->GetPage(PAGE_GROOMING)->findChild<QPushButton*>(QStringLiteral("IDC_2210"));
        EXPECT_NE(button, nullptr);
        return button;
    };
    // Nothing spoken yet: nothing changes.
    TABLEITEM item;
    item.text = QStringLiteral("mine");
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.400");
    Doc().m_audio.LayerTables[2].Add(item);
    const CLayerBank before = Doc().m_audio.LayerTables;
    QPushButton* speak = speakButton();
    ASSERT_NE(speak, nullptr);
    speak->click();
    EXPECT_TRUE(Doc().m_audio.LayerTables == before);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));

    m_frame->SetActivePage(PAGE_SYNTHE);
    QApplication::processEvents();
    Edit()->setPlainText(QStringLiteral("Hello there, my good friend."));
    Click(2245);
    ASSERT_EQ(Words(), (QStringList{"Hello", "there", "my", "good", "friend"}));
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    const QStringList phones = Texts(0);
    // The user relabels a word of layer 2 (the page's word layer); Speak rebuilds it.
    Doc().m_audio.LayerTables[2].Add(item);
    const CLayerBank edited = Doc().m_audio.LayerTables;
    speakButton()->click();
    QStringList words = Texts(2);
    words.removeAll(QStringLiteral("_"));
    EXPECT_EQ(words, (QStringList{"Hello", "there", "my", "good", "friend"}));
    EXPECT_EQ(Texts(0), phones);
    EXPECT_FALSE(Texts(3).isEmpty());
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
    EXPECT_TRUE(Doc().m_audio.UndoLayerTables == edited);
}

// The voice list names the installed voices with the document's voice selected; choosing another
// one is the voice the next text is spoken with.
TEST_F(TtsPageTest, VoiceListChoosesTheVoice)
{
    auto* combo = m_page->findChild<QComboBox*>(QStringLiteral("IDC_2468"));
    ASSERT_NE(combo, nullptr);
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_SYNTHE);
    QApplication::processEvents();
    const std::vector<LANGUAGEMAP>& voices = Doc().m_audio.m_voices;
    ASSERT_EQ(combo->count(), int(voices.size()));
    ASSERT_GT(combo->count(), 1);
    EXPECT_EQ(combo->currentIndex(), Doc().m_audio.m_nLanguageIndex);
    EXPECT_EQ(combo->currentText(), voices[size_t(Doc().m_audio.m_nLanguageIndex)].DisplayName);
    const int before = combo->currentIndex();
    QKeyEvent step(QEvent::KeyPress, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(combo, &step);
    EXPECT_NE(combo->currentIndex(), before);
    EXPECT_EQ(Doc().m_audio.m_nLanguageIndex, combo->currentIndex());
}

// Right after the speech the Tables page numbers each layer's lines 1, 2, 3 ... without a gap, also
// where phones were joined into one line or two pauses merged.
TEST_F(TtsPageTest, TablesListNumbersTheSpokenLayersWithoutGaps)
{
    Edit()->setPlainText(QStringLiteral("Hello there, my good friend. Where are you going, and why?"));
    Click(2245);
    ASSERT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    QApplication::processEvents();
    auto* tables = m_frame->GetPageAs<CSetupPage>(PAGE_TABLE);
    ASSERT_NE(tables, nullptr);
    auto* sheet = tables->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
    ASSERT_NE(sheet, nullptr);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        sheet->setCurrentIndex(page);
        QApplication::processEvents();
        auto* list = qobject_cast<QTableWidget*>(sheet->widget(page));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->rowCount(), 2);
        QStringList numbers, expected;
        for (int r = 0; r < list->rowCount(); ++r) {
            numbers << (list->item(r, 0) ? list->item(r, 0)->text() : QString());
            expected << QString::number(r + 1);
        }
        EXPECT_EQ(numbers, expected);
    }
}

// Cancel on the recording's save question, asked when the batch speaks its first text, stops the
// batch: no stimulus is made from the recording's own segments in place of the text's.
TEST_F(TtsPageTest, CancelledSpeechStopsTheBatch)
{
    const QString folder = QDir(m_dir).filePath(QStringLiteral("cancelled"));
    // The recording's own phone layer, with a vowel the batch could take for its item.
    TABLEITEM vowel;
    vowel.text = QStringLiteral("a");
    vowel.start = QStringLiteral("0.500");
    vowel.end = QStringLiteral("0.800");
    Doc().m_audio.LayerTables[0].Add(vowel);
    Doc().SetModifiedFlag(TRUE);
    ChooseBatch(folder, 200, 100, 6);
    ASSERT_FALSE(HasFatalFailure());
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Click(1367);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("lemon *.wav")}, QDir::Files).isEmpty());
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    EXPECT_EQ(Texts(0), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(m_page->Segments().empty());
}

// The Grooming page's "Speak" takes the undo copy only once the speech is made: a Speak refused (no
// voice installed for the document's language) leaves the undo of the user's edit before it, so
// Ctrl+Z over the layers still takes that edit back; a Speak that runs is itself undone by Ctrl+Z,
// back to the layers before it.
TEST_F(TtsPageTest, GroomingSpeakTakesTheUndoCopyOnlyWhenTheSpeechRuns)
{
    Edit()->setPlainText(QStringLiteral("Hello there, my good friend."));
    Click(2245);
    ASSERT_EQ(Words(), (QStringList{"Hello", "there", "my", "good", "friend"}));
    const int voice = Doc().m_audio.m_nLanguageIndex;
    CWaveView& layers = *m_split->GetLayerView();
    // A left click as the mouse gives it: press, then release, at a point of the widget.
    const auto click = [](QWidget* widget, QPoint at) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    };
    const auto key = [&layers](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&layers, &press);
    };
    const auto speak = [this, &click] {
        m_frame->SetActivePage(PAGE_GROOMING);
        QApplication::processEvents();
        auto* button = m_frame->GetPage(PAGE_GROOMING)->findChild<QPushButton*>(QStringLiteral("IDC_2210"));
        ASSERT_NE(button, nullptr);
        click(button, button->rect().center());
    };
    // The user's edit: a click on the second phone, then Delete.
    const auto deleteSecondPhone = [&] {
        QRect segment;
        layers.m_nCurrentLayer = 0;
        ASSERT_TRUE(layers.GetSegmentRect(0, 1, segment));
        layers.m_nCurrentLayer = -1;
        click(&layers, segment.center());
        ASSERT_EQ(layers.m_nCurrentSegment, 1);
        key(Qt::Key_Delete);
    };
    const QStringList spokenPhones = Texts(0);
    deleteSecondPhone();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList editedPhones = Texts(0);
    ASSERT_EQ(editedPhones.size(), spokenPhones.size() - 1);

    // Refused: the layers stay as edited and Ctrl+Z still takes the edit back.
    Doc().m_audio.m_nLanguageIndex = -1;
    qv::MessageLog::Clear();
    speak();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(qv::MessageLog::Messages().join(u'|').contains(QStringLiteral("Language or voice not installed")));
    EXPECT_EQ(Texts(0), editedPhones);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Texts(0), spokenPhones) << "the undo of the edit before the refused Speak";

    // Runs: the layers are rebuilt, and Ctrl+Z gives back those the speech replaced.
    Doc().m_audio.m_nLanguageIndex = voice;
    deleteSecondPhone();
    ASSERT_FALSE(HasFatalFailure());
    TABLEITEM mine;
    mine.text = QStringLiteral("mine");
    mine.start = QStringLiteral("0.100");
    mine.end = QStringLiteral("0.400");
    Doc().m_audio.LayerTables[5].Add(mine);
    std::vector<QStringList> beforeSpeech;
    for (int layer = 0; layer < 6; ++layer)
        beforeSpeech.push_back(Texts(layer));
    speak();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Texts(0), spokenPhones);
    QStringList words = Texts(2);
    words.removeAll(QStringLiteral("_"));
    EXPECT_EQ(words, (QStringList{"Hello", "there", "my", "good", "friend"}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Texts(0), editedPhones);
    EXPECT_EQ(Texts(5), QStringList{QStringLiteral("mine")});
    for (int layer = 0; layer < 6; ++layer)
        EXPECT_EQ(Texts(layer), beforeSpeech[size_t(layer)]) << "layer " << layer;
}
