// File > "TextGrid file...": its first dialog says that it asks for the sound and proposes the one
// loaded, which is kept as it is; a TextGrid chosen there is refused, being no sound. Also File > Open
// of a WAVE file cut short: what is there opens, and the user is told.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/ui/datafiles_register.h"
#include "layers/ui/layers_register.h"
#include "app/ui/file_dialog_title.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"

namespace {

constexpr const char* kGrid = "File type = \"ooTextFile\"\n"
                              "Object class = \"TextGrid\"\n\n"
                              "xmin = 0\nxmax = 1.5\ntiers? <exists>\nsize = 1\nitem []:\n"
                              "    item [1]:\n        class = \"IntervalTier\"\n        name = \"speech\"\n"
                              "        xmin = 0\n        xmax = 1.5\n        intervals: size = 2\n"
                              "        intervals [1]:\n            xmin = 0\n            xmax = 0.6\n"
                              "            text = \"bonjour\"\n"
                              "        intervals [2]:\n            xmin = 0.6\n            xmax = 1.5\n"
                              "            text = \"madame\"\n";

class TextGridMenu : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
        m_sound = Path("loaded.wav");
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), testkit::Sine(200, 1.5, 16000), 16000));
        m_grid = Path("talk.TextGrid");
        QFile grid(m_grid);
        ASSERT_TRUE(grid.open(QIODevice::WriteOnly));
        grid.write(kGrid);
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }
    void OpenLoadedSound()
    {
        m_answers.push_back(m_sound);
        Trigger(ID_FILE_OPEN);
        ASSERT_EQ(Doc().m_strWaveFile, m_sound);
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, 24000u);
        m_requests.clear();
        m_titles.clear();
    }
    void ExpectGridLayers()
    {
        const CLayerTable& words = Doc().m_audio.LayerTables[0];
        ASSERT_EQ(words.GetSize(), 2);
        EXPECT_EQ(words[0].text, QStringLiteral("bonjour"));
        EXPECT_EQ(words[1].text, QStringLiteral("madame"));
    }
    QString m_sound, m_grid;
};

} // namespace

// The TextGrid chosen in the dialog that asks for the sound is no sound: refused with a message that
// says so, the sound loaded, the window's name and the layers as they were, no further dialog.
TEST_F(TextGridMenu, TheTextGridChosenForTheSoundIsRefused)
{
    OpenLoadedSound();
    const QString title = m_split->windowTitle();
    const QString mainTitle = m_frame->windowTitle();
    qv::MessageLog::StartRecording();
    m_answers.push_back(m_grid);
    Trigger(ID_LOAD_TEXTGRID_FILE);
    // One dialog, which said what it was for and proposed the sound loaded.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_titles[0], QStringLiteral("Open the sound of the TextGrid"));
    EXPECT_EQ(m_requests[0].initialName, m_sound);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0],
              QStringLiteral("%1\nis not a sound file.\nPlease choose the sound of the TextGrid first: the TextGrid "
                             "itself is asked for next.")
                  .arg(QDir::toNativeSeparators(m_grid)));
    EXPECT_EQ(Doc().m_strWaveFile, m_sound);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 24000u);
    EXPECT_EQ(m_split->m_strSoundFileName, m_sound);
    EXPECT_EQ(m_split->windowTitle(), title);
    EXPECT_EQ(m_frame->windowTitle(), mainTitle);
    EXPECT_FALSE(m_frame->windowTitle().contains(QStringLiteral("TextGrid")));
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
}

TEST_F(TextGridMenu, TheLoadedSoundChosenIsKeptWithoutAQuestion)
{
    OpenLoadedSound();
    // Unsaved work on the sound: reading the sound again would ask to save it.
    Doc().m_audio.m_highlights.push_back(HIGHLIGHT{});
    Doc().SetModifiedFlag(TRUE);
    qv::MessageLog::StartRecording();
    m_answers.push_back(m_sound);
    m_answers.push_back(m_grid);
    Trigger(ID_LOAD_TEXTGRID_FILE);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_titles[1], QStringLiteral("Open the TextGrid"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_EQ(Doc().m_audio.m_highlights.size(), 1u);
    ExpectGridLayers();
}

TEST_F(TextGridMenu, WithoutASoundTheTextGridChosenForTheSoundIsRefused)
{
    // A talk.wav beside it changes nothing: the TextGrid is not taken for a sound.
    ASSERT_TRUE(QFile::copy(m_sound, Path("talk.wav")));
    qv::MessageLog::StartRecording();
    m_answers.push_back(m_grid);
    Trigger(ID_LOAD_TEXTGRID_FILE);
    ASSERT_EQ(m_requests.size(), 1u);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("is not a sound file")));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 0u);
    EXPECT_TRUE(Doc().m_strWaveFile.isEmpty());
    EXPECT_FALSE(m_split->m_strSoundFileName.contains(QStringLiteral("TextGrid")));
    EXPECT_FALSE(m_frame->windowTitle().contains(QStringLiteral("TextGrid")));
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());

    // Chosen in their places, the sound and then the TextGrid are read.
    qv::MessageLog::Clear();
    m_requests.clear();
    m_titles.clear();
    m_answers.push_back(Path("talk.wav"));
    m_answers.push_back(m_grid);
    Trigger(ID_LOAD_TEXTGRID_FILE);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_titles[1], QStringLiteral("Open the TextGrid"));
    EXPECT_EQ(m_requests[1].initialName, Path("talk.TextGrid"));
    EXPECT_EQ(m_requests[1].filter,
              QStringLiteral("TextGrid Files (*.TextGrid) |*.TextGrid;|TextGrid Text Files (*.TextGrid.txt) "
                             "|*.TextGrid.txt;|DECODA TextGrid Files (*.textgrid.txt) |*.textgrid.txt;|CGN TextGrid "
                             "Files (*.awd) |*.awd;|All Files (*.*) |*.*||"));
    EXPECT_EQ(m_requests[1].defaultExtension, QStringLiteral("txt"));
    EXPECT_EQ(Doc().m_strWaveFile, Path("talk.wav"));
    ExpectGridLayers();
    // The window still names its sound, and so does the question before it closes.
    EXPECT_EQ(m_split->m_strSoundFileName, Path("talk.wav"));
    EXPECT_FALSE(m_frame->windowTitle().contains(QStringLiteral("TextGrid"))) << qPrintable(m_frame->windowTitle());
    ASSERT_TRUE(Doc().IsModified());
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    m_split->close();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("talk.wav")))
        << qPrintable(qv::MessageLog::Messages()[0]);
    EXPECT_FALSE(qv::MessageLog::Messages()[0].contains(QStringLiteral("TextGrid")));
}

// Edit > "Undo segment edit" after the import: the layers are as they were before it, and so are
// their names and the rows shown.
TEST_F(TextGridMenu, UndoAfterTheImportGivesBackTheLayersWithTheirNames)
{
    OpenLoadedSound();
    TABLEITEM item;
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.300");
    item.text = QStringLiteral("mine");
    Doc().m_audio.LayerTables[0].Add(item);
    Layers().ResortLayers();
    Layers().m_layerNames[0] = QStringLiteral("Notes");
    Layers().m_layerShortNames[0] = QStringLiteral("Not");
    m_split->SetNbTextLayer(3);
    const CLayerBank before = Doc().m_audio.LayerTables;
    const auto names = Layers().m_layerNames;
    const auto shortNames = Layers().m_layerShortNames;
    m_answers.push_back(m_sound);
    m_answers.push_back(m_grid);
    Trigger(ID_LOAD_TEXTGRID_FILE);
    ExpectGridLayers();
    ASSERT_NE(Layers().m_layerNames, names);
    Trigger(ID_EDIT_SEGMENT_UNDO);
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    EXPECT_EQ(Layers().m_layerNames, names);
    EXPECT_EQ(Layers().m_layerShortNames, shortNames);
    EXPECT_EQ(m_split->m_nNbLayer, 3);
}

// A WAVE file whose data chunk says 2 s but holds 0.5 s: the half second opens and the user reads why
// the sound is shorter than the file's header says.
TEST_F(TextGridMenu, ACutWaveFileOpensWithWhatItHoldsAndSaysSo)
{
    const QString cut = Path("cut.wav");
    ASSERT_TRUE(testkit::WriteWave16(cut.toStdString(), testkit::Sine(200, 2.0, 16000), 16000));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 header = file.size() - 64000;
    ASSERT_GT(header, 0);
    ASSERT_TRUE(file.resize(header + 16000));
    file.close();
    qv::MessageLog::StartRecording();
    m_answers.push_back(cut);
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(Doc().m_strWaveFile, cut);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 8000u);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0],
              QStringLiteral("The file is shorter than its header says:\n%1\nIts header gives 2.000 s of sound, the "
                             "file holds 0.500 s.\nThe 0.500 s that are there have been opened.")
                  .arg(cut));

    // A whole file opens without a word.
    qv::MessageLog::Clear();
    Doc().SetModifiedFlag(FALSE);
    m_answers.push_back(m_sound);
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 24000u);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
}
