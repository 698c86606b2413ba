// The File menu's Praat Pitch commands on a document with a sound: the Fo saved as a Pitch file and a
// Pitch file loaded as the document's Fo track, with refused files and failed writes reported and
// changing nothing.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include "analysis/tracking_selection.h"
#include "corpus/praat_pitch_reader.h"
#include "corpus/ui/corpus_register.h"
#include "display/screen_columns.h"
#include "tests/app_ui/doc_fixture.h"

namespace {

// Drives saving and loading of Praat Pitch files on a document that holds one second of synthetic
// vowel. SetUp writes the sound, opens it and empties the message and request lists, so that
// counts made later belong to the command under test. Commands are reached through the menu's
// actions or called directly, and the path in m_chosenPath stands for the answer of the file
// dialog, so it must be set before each command. Results are checked in the saved file, the
// document's preset track, the screen columns and the recorded messages.
class PitchCommands : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the document is used.
        if (HasFatalFailure())
            return;
        m_sound = Path(QStringLiteral("talk.wav"));
        ASSERT_TRUE(testkit::WriteWave16(
            m_sound.toStdString(), testkit::Vowel(150.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 16000),
            16000, 1));
        QString p = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        qv::MessageLog::Clear();
        m_requests.clear();
    }
    // A file that cannot be opened gives an empty array, so a missing file compares unequal to
    // bytes read earlier instead of stopping the test.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString m_sound;
};

} // namespace

TEST_F(PitchCommands, BothCommandsSitInTheFileMenu)
{
    QMenu* file = nullptr;
    for (QAction* a : m_frame->menuBar()->actions())
        if (a->text() == QStringLiteral("&File"))
            file = a->menu();
    ASSERT_NE(file, nullptr);
    QStringList captions;
    for (QAction* a : file->actions())
        captions << a->text();
    const qsizetype textGrid = captions.indexOf(QStringLiteral("Save as &TextGrid file..."));
    // indexOf gives -1 when the caption is absent, and the two lookups below would then read
    // entries 0 and 1. value() returns an empty string past the end, so a short menu fails the
    // comparison without an invalid access.
    ASSERT_GE(textGrid, 0) << captions.join(u'|').toStdString();
    EXPECT_EQ(captions.value(textGrid + 1), QStringLiteral("Praat &Pitch file..."));
    EXPECT_EQ(captions.value(textGrid + 2), QStringLiteral("Save as Praat &Pitch file..."));
}

TEST_F(PitchCommands, SavedFoLoadsBackAsTheTrackInForce)
{
    const QString pitch = Path(QStringLiteral("talk.Pitch"));
    m_chosenPath = pitch;
    {
        // The File menu's entry.
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_SAVE_PRAAT_PITCH));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].initialName, pitch) << "the sound's name with the Pitch extension";
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    PRAATPITCHTRACK saved;
    ASSERT_EQ(CPraatPitchImport::ImportPraatPitchFile(pitch, saved), QString());
    // 1 s every 20 ms (the statistics page's step): steps 1 .. 49.
    EXPECT_EQ(saved.m_nFrameCount, 49);
    EXPECT_EQ(saved.m_nFrameStep, 20);
    EXPECT_DOUBLE_EQ(saved.m_dFirstFrameTime, 0.020);
    const auto near150 = std::count_if(saved.m_arrFo.begin(), saved.m_arrFo.end(),
                                       [](int32_t f) { return f >= 140 && f <= 160; });
    // The bound leaves room for frames at the edges of the sound where no steady Fo is found: more
    // than 35 of the 49 must lie within 10 Hz of the 150 Hz vowel.
    EXPECT_GT(near150, 35);

    m_chosenPath = pitch;
    {
        // The File menu's entry.
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_LOAD_PRAAT_PITCH));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    const CAudioBuffer& audio = Doc().m_audio;
    EXPECT_EQ(audio.m_presetTrack.m_arrFo, saved.m_arrFo);
    EXPECT_EQ(audio.m_presetTrack.m_strFileName, QStringLiteral("talk.Pitch"));
    EXPECT_EQ(audio.m_globalSettings.FZeroTracking, FOMETHOD_PRESET);
    EXPECT_EQ(audio.m_globalSettings.FZeroPreset, 2);
    // The column pass the analysis pane draws from gives the track's Fo.
    CAudioBufferColumnAnalysis analysis(Doc().m_audio);
    CScreenColumns columns;
    // Room for 512 columns is more than the 399 that the pass reports, and the loop below reads
    // indices 1 to 399.
    ASSERT_TRUE(columns.Allocate(512));
    ASSERT_EQ(ComputeScreenColumns(analysis, {0, 16000, 400}, columns), 399);
    int voiced = 0;
    for (int c = 1; c < 400; ++c)
        voiced += columns[size_t(c)].ColumnFZero >= 140 && columns[size_t(c)].ColumnFZero <= 160;
    EXPECT_GT(voiced, 280);
}

TEST_F(PitchCommands, RefusedFilesAndFailedWritesAreReportedAndChangeNothing)
{
    const QString good = Path(QStringLiteral("good.Pitch"));
    m_chosenPath = good;
    ASSERT_TRUE(SavePraatPitchFromMenu());
    m_chosenPath = good;
    ASSERT_TRUE(ImportPraatPitchFromMenu());
    // A copy, not a reference, because each refused import must leave the track equal to what it
    // was before the first one.
    const std::vector<int32_t> before = Doc().m_audio.m_presetTrack.m_arrFo;
    const QByteArray goodBytes = Read(good);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"step below 1 ms",
         "File type = \"ooTextFile\"\nObject class = \"Pitch "
         "1\"\n\n0\n1\n1\n0.0002\n0\n600\n1\n1\n1\n100\n1\n",
         "below 1 ms"},
        {"frames missing",
         "File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\n0\n1\n4\n0.01\n0\n600\n1\n1\n1\n100\n1\n",
         "holds 1 frames where its count (nx) announces 4"},
        {"not a Pitch", "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n", "not a Praat Pitch"},
    };
    // Every case rewrites the same bad.Pitch, truncated first so that no bytes of a longer earlier
    // case remain. Messages are cleared after the write, so exactly one message must come from the
    // import itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = Path(QStringLiteral("bad.Pitch"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        qv::MessageLog::Clear();
        m_chosenPath = bad;
        EXPECT_FALSE(ImportPraatPitchFromMenu());
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QString::fromLatin1(c.message)))
            << qv::MessageLog::Messages()[0].toStdString();
        EXPECT_EQ(Doc().m_audio.m_presetTrack.m_arrFo, before);
        EXPECT_EQ(Doc().m_audio.m_presetTrack.m_strFileName, QStringLiteral("good.Pitch"));
    }

    // A write that cannot be made: reported, and no file appears.
    qv::MessageLog::Clear();
    const QString nowhere = Path(QStringLiteral("missing/folder/out.Pitch"));
    m_chosenPath = nowhere;
    EXPECT_FALSE(SavePraatPitchFromMenu());
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_FALSE(QFile::exists(nowhere));
    // A cancelled dialog does nothing.
    qv::MessageLog::Clear();
    // An empty path stands for the cancelled dialog. Both commands must return false without a
    // message, and the good file must still hold the bytes read at the start.
    m_chosenPath.clear();
    EXPECT_FALSE(ImportPraatPitchFromMenu());
    EXPECT_FALSE(SavePraatPitchFromMenu());
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(Read(good), goodBytes);
}
