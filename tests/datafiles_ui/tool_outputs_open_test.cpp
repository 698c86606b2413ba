// The command-line tools write data files that the program opens with their layers: each tool's
// output goes through File > Open, as a user's would, and the layers it carries are in the document.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "tests/common/english_voice.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"

#if defined(QUAVELON_LAYERS_CONVERT) && defined(QUAVELON_DTW_TRANSFER) && defined(QUAVELON_ALIGN_TEXT) &&          \
    defined(QUAVELON_SPEAK)

namespace {

// Runs the command-line tools as separate processes on files in the fixture's folder, then opens
// what they wrote through the program's own File > Open action. The set-up leaves a sound and a
// TextGrid of the same base name side by side, and each test starts from that pair or from text it
// writes itself. After an open, the tests read the document for the sound it refers to, the texts
// of its layers and their names, and require that no message was logged. Refusals are checked by
// exit code and by the absence of the output file.
constexpr const char* kGrid = "File type = \"ooTextFile\"\n"
                              "Object class = \"TextGrid\"\n\n"
                              "xmin = 0\nxmax = 1.5\ntiers? <exists>\nsize = 2\nitem []:\n"
                              "    item [1]:\n        class = \"IntervalTier\"\n        name = \"words\"\n"
                              "        xmin = 0\n        xmax = 1.5\n        intervals: size = 2\n"
                              "        intervals [1]:\n            xmin = 0\n            xmax = 0.6\n"
                              "            text = \"bonjour\"\n"
                              "        intervals [2]:\n            xmin = 0.6\n            xmax = 1.5\n"
                              "            text = \"madame\"\n"
                              "    item [2]:\n        class = \"IntervalTier\"\n        name = \"tones\"\n"
                              "        xmin = 0\n        xmax = 1.5\n        intervals: size = 1\n"
                              "        intervals [1]:\n            xmin = 0.2\n            xmax = 0.4\n"
                              "            text = \"H*\"\n";

class ToolOutputs : public DocFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside OpenFrame returns only from OpenFrame, so it is tested for here
        // before the frame is used.
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
        m_sound = Path("talk.wav");
        // The 1.5 s length matches the xmax of the grid, so the tiers cover the whole sound.
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), Voiced(1.5), 16000));
        // The file is closed when `grid` goes out of scope at the end of SetUp, which flushes the
        // text to disk before a test starts a tool on it.
        QFile grid(Path("talk.TextGrid"));
        ASSERT_TRUE(grid.open(QIODevice::WriteOnly));
        grid.write(kGrid);
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // A voiced stretch between two silences, so that the aligners have something to follow.
    static std::vector<int16_t> Voiced(double seconds)
    {
        std::vector<int16_t> samples = testkit::Sine(180.0, seconds, 16000);
        // For 1.5 s there are 24000 samples and `quiet` is 4800: samples 4800 to 19199 keep the
        // sine, 0.3 s to 1.2 s, and the rest are zeroed.
        const size_t quiet = samples.size() / 5;
        for (size_t i = 0; i < samples.size(); ++i)
            if (i < quiet || i >= samples.size() - quiet)
                samples[i] = 0;
        return samples;
    }
    // Runs a tool: its exit code, its messages in `messages`.
    static int Run(const char* tool, const QStringList& arguments, QString* messages = nullptr)
    {
        QProcess process;
        process.start(QString::fromLocal8Bit(tool), arguments);
        // False when the tool could not be started as well as when it runs past two minutes. Both
        // give -1, and `messages` then keeps whatever it held before the call.
        if (!process.waitForFinished(120000))
            return -1;
        if (messages)
            *messages = QString::fromLocal8Bit(process.readAllStandardError());
        // After a crash the exit code has no meaning, so it is replaced by -1, which no test
        // expects.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // File > Open of a data file, as a user opens it.
    void OpenByMenu(const QString& path)
    {
        // A document still marked as modified could bring up the question about its changes, which
        // would get in the way of the open and add a message to the log.
        Doc().SetModifiedFlag(FALSE);
        // The answer must be queued before the action is triggered, because the file dialog takes
        // its path from this queue.
        m_answers.push_back(path);
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
        // On failure this leaves only OpenByMenu; the calling test goes on to its own checks.
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Gives events posted during the open a chance to run before the document is examined.
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }
    QStringList Texts(int layer)
    {
        QStringList texts;
        for (const TABLEITEM& item : Doc().m_audio.LayerTables[layer])
            texts << item.text;
        return texts;
    }
    QString m_sound;
};

} // namespace

TEST_F(ToolOutputs, LayersConvertWritesTheFormatItsOutputNames)
{
    QString messages;
    ASSERT_EQ(Run(QUAVELON_LAYERS_CONVERT, {Path("talk.TextGrid"), Path("talk.qv2")}, &messages), 0)
        << qPrintable(messages);
    // Recording has to be on before the open, so that a complaint about the file reaches the log
    // checked below.
    qv::MessageLog::StartRecording();
    OpenByMenu(Path("talk.qv2"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    // Canonical paths are compared so that a relative or differently spelled path to the same file
    // still matches. A path to a missing file gives an empty string and fails here, as the sound
    // exists.
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).canonicalFilePath(), QFileInfo(m_sound).canonicalFilePath());
    EXPECT_EQ(Texts(0), (QStringList{QStringLiteral("bonjour"), QStringLiteral("madame")}));
    // The interval covers only 0.2 to 0.4 s of the tier, so other entries around it are tolerated.
    EXPECT_TRUE(Texts(1).contains(QStringLiteral("H*")));
    EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("words"));
    EXPECT_EQ(Layers().m_layerNames[1], QStringLiteral("tones"));

    // An extension it does not write is refused, and nothing is written under it.
    for (const char* name : {"talk.txt", "talk.xml", "talk"}) {
        // Exit code 2 stands for a refused output name; the missing sound below gives 1.
        EXPECT_EQ(Run(QUAVELON_LAYERS_CONVERT, {Path("talk.TextGrid"), Path(QString::fromLatin1(name))}), 2) << name;
        EXPECT_FALSE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    }
    // A data file needs its sound: without one beside the input, none is written.
    ASSERT_TRUE(QFile::copy(Path("talk.TextGrid"), Path("alone.TextGrid")));
    // talk.wav is in the same folder, but the copy has another base name and must not be paired
    // with it.
    EXPECT_EQ(Run(QUAVELON_LAYERS_CONVERT, {Path("alone.TextGrid"), Path("alone.qv2")}, &messages), 1);
    EXPECT_FALSE(QFile::exists(Path("alone.qv2")));
    EXPECT_TRUE(messages.contains(QStringLiteral("no sound"))) << qPrintable(messages);
}

TEST_F(ToolOutputs, DtwTransferTakesATextGridWithItsSoundAndWritesLayersTheProgramOpens)
{
    // The target: the same sound, half a second later.
    std::vector<int16_t> later(8000, 0);
    const std::vector<int16_t> voiced = Voiced(1.5);
    later.insert(later.end(), voiced.begin(), voiced.end());
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    const QString target = Path("out/later.wav");
    ASSERT_TRUE(testkit::WriteWave16(target.toStdString(), later, 16000));
    QString messages;
    ASSERT_EQ(Run(QUAVELON_DTW_TRANSFER, {Path("talk.TextGrid"), target, Path("out/later.qv2")}, &messages), 0)
        << qPrintable(messages);
    qv::MessageLog::StartRecording();
    OpenByMenu(Path("out/later.qv2"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    // The new file must refer to the target sound, not to the one the TextGrid came with.
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(Texts(0), (QStringList{QStringLiteral("bonjour"), QStringLiteral("madame")}));
    EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("words"));

    // A data file as the source: the layers of the file just written are carried back.
    ASSERT_EQ(Run(QUAVELON_DTW_TRANSFER, {Path("out/later.qv2"), m_sound, Path("back.qv2")}, &messages), 0)
        << qPrintable(messages);
    OpenByMenu(Path("back.qv2"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).canonicalFilePath(), QFileInfo(m_sound).canonicalFilePath());
    EXPECT_EQ(Texts(0), (QStringList{QStringLiteral("bonjour"), QStringLiteral("madame")}));

    // A TextGrid without its sound beside it is refused.
    ASSERT_TRUE(QFile::copy(Path("talk.TextGrid"), Path("alone.TextGrid")));
    // The target exists, so only the missing source sound can cause the refusal.
    EXPECT_EQ(Run(QUAVELON_DTW_TRANSFER, {Path("alone.TextGrid"), target, Path("alone.qv2")}), 1);
    EXPECT_FALSE(QFile::exists(Path("alone.qv2")));
}

TEST_F(ToolOutputs, SpeechToolsWriteLayersTheProgramOpens)
{
    QV_REQUIRE_PEER(!testkit::EnglishVoice().isEmpty(), std::string("an English eSpeak NG voice"));
    const QString voice = testkit::EnglishVoice();
    QFile text(Path("words.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("good morning");
    // Closed explicitly because the tool reads the file while `text` is still in scope; buffered
    // text might otherwise not be on disk yet.
    text.close();

    QString messages;
    ASSERT_EQ(Run(QUAVELON_SPEAK, {voice, Path("words.txt"), Path("spoken.qv2")}, &messages), 0)
        << qPrintable(messages);
    qv::MessageLog::StartRecording();
    OpenByMenu(Path("spoken.qv2"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    // The command names no sound file: the tool puts it beside the data file under the same base
    // name, and the alignment below takes it as input.
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).canonicalFilePath(), QFileInfo(Path("spoken.wav")).canonicalFilePath());
    // The texts are joined before the search, so the check does not depend on how many entries the
    // layer has.
    EXPECT_TRUE(Texts(1).join(u' ').contains(QStringLiteral("morning"))) << qPrintable(Texts(1).join(u'|'));

    // align_text on the spoken sound, its data file in another folder than the sound.
    ASSERT_TRUE(QDir().mkpath(Path("aligned")));
    const int aligned = Run(QUAVELON_ALIGN_TEXT, {Path("spoken.wav"), Path("words.txt"), voice,
                                                  Path("aligned/spoken.qv2")}, &messages);
    // Exit code 3 is accepted as well as 0, and in both cases the data file must have been
    // written, since it is opened next.
    ASSERT_TRUE(aligned == 0 || aligned == 3) << qPrintable(messages);
    OpenByMenu(Path("aligned/spoken.qv2"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).canonicalFilePath(), QFileInfo(Path("spoken.wav")).canonicalFilePath());
    EXPECT_EQ(Layers().m_layerNames[1], QStringLiteral("Words"));
    EXPECT_TRUE(Texts(1).join(u' ').contains(QStringLiteral("morning"))) << qPrintable(Texts(1).join(u'|'));
    EXPECT_FALSE(Texts(0).isEmpty());
}

#endif
