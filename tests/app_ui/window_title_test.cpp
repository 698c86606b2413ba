// The main window's title, the close prompt's account of what changed, and the kinds of file that
// File/Open offers.
#include "tests/app_ui/doc_fixture.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QThread>

#include "app/ui/app_commands.h"
#include "app/ui/active_panes.h"

namespace {

// Lets the document's watch see it as it stands (it looks a few times a second).
void WaitForWatch()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 900) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

void Settle()
{
    for (int k = 0; k < 5; ++k) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST_F(DocTest, MainTitleNamesTheSoundOnceWhateverTheMaximisedFrameShows)
{
    ShowFrame(QSize(1200, 900));
    ASSERT_TRUE(m_split->isMaximized());
    // A video opened: the frame shows the media's name, the main window the sound taken from it.
    m_split->m_strSoundFileName = QStringLiteral("/data/speech60.wav");
    m_split->setWindowTitle(QStringLiteral("/data/speech60.mp4"));
    Doc().UpdateWindowTitle();
    Settle();
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [/data/speech60.wav]"));

    // The frame's own title changing (a range shown, another file) adds nothing to the main title.
    m_split->setWindowTitle(QStringLiteral("/data/speech60 1.000 s 2.000 s.wav"));
    Settle();
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [/data/speech60.wav]"));
    Doc().UpdateWindowTitle();
    Settle();
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [/data/speech60.wav]"));
}

TEST_F(DocTest, MainTitleFollowsTheActiveDocumentAndReturnsToTheProgramWhenTheLastCloses)
{
    ShowFrame(QSize(1200, 900));
    m_split->m_strSoundFileName = QStringLiteral("/data/one.wav");
    Doc().UpdateWindowTitle();
    CSplitFrame* second = m_frame->OpenSplitFrame();
    Settle();
    // The new document has no sound of its own yet.
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelon"));
    second->GetDocument()->SetModifiedFlag(FALSE);
    second->close();
    Settle();
    ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
    m_frame->findChild<QMdiArea*>()->setActiveSubWindow(m_split);
    Doc().UpdateWindowTitle();
    Settle();
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [/data/one.wav]"));

    Doc().SetModifiedFlag(FALSE);
    m_split->close();
    Settle();
    ASSERT_TRUE(m_frame->SplitFrames().empty());
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelon"));
}

TEST_F(DocTest, ClosePromptSaysWhetherTheSoundOrOnlyTheLayersChanged)
{
    const QString path = MakeWave(QStringLiteral("talk.wav"), 1.0, 22050);
    QString buffer = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(buffer));
    ASSERT_FALSE(Doc().IsModified());

    enum Change { Sound, Layers, Both, Neither };
    const struct {
        Change change;
        const char* says;
        const char* doesNotSay;
    } cases[] = {
        {Sound, "The sound ", "layers"},
        {Layers, "The layers of ", "The sound "},
        {Both, "and its layers", "unchanged"},
        {Neither, "the sound and the layers are unchanged", "The sound "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Doc().m_audio.LayerTables[3].RemoveAll();
        // Saved: the document is seen unmodified before the change.
        Doc().SetModifiedFlag(FALSE);
        WaitForWatch();
        if (c.change == Sound || c.change == Both) {
            Doc().m_audio.Samples()[100] ^= 0x55;
            Doc().m_audio.NoteSamplesChanged();
        }
        if (c.change == Layers || c.change == Both) {
            TABLEITEM item;
            item.text = QStringLiteral("ba");
            item.start = QStringLiteral("0.100");
            item.end = QStringLiteral("0.300");
            Doc().m_audio.LayerTables[3].Add(item);
        }
        Doc().SetModifiedFlag(TRUE);
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDCANCEL);
        EXPECT_FALSE(Doc().AskSaveChanges());
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
        const QString text = qv::MessageLog::Messages().front();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.doesNotSay))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Do you want to save the changes?")));
        // Undoing the change by hand brings the sound back to what was saved.
        if (c.change == Sound || c.change == Both)
            Doc().m_audio.Samples()[100] ^= 0x55;
    }
}

TEST_F(DocTest, OpenDialogOffersTheVideoKindsTheMediaDecoderReads)
{
    m_chosenPath.clear();
    TriggerAction(ID_FILE_OPEN);
    ASSERT_FALSE(m_requests.empty());
    const QStringList filters =
        CQuavelonDoc::QtFilterFromProgramFilter(m_requests.back().filter).split(QStringLiteral(";;"));
    ASSERT_FALSE(filters.isEmpty());
    // The entry the dialog starts with shows sounds and videos alike.
    for (const char* pattern : {"*.wav", "*.mp3", "*.flac", "*.mp4", "*.mov", "*.avi", "*.mkv", "*.webm"})
        EXPECT_TRUE(filters.front().contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_TRUE(filters.back().contains(QStringLiteral("*.*")));
}
