// A tour of the whole program as a user takes it, with sound playing and recording: every page in
// both windows with a playback and a take on each, File > Open while a sound plays, a broken WAVE file
// and a text file named .wav, a data file saved and opened again, and the main window closed while a
// sound plays. The clang build runs it under AddressSanitizer and UndefinedBehaviorSanitizer, where a
// device thread reading freed memory, a page filter called on a half-destroyed dialog or a member call
// through a wrong type ends the run; here it checks that every document keeps its sound.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "audio_io/playback_engine.h"
#include "audio_io/transport_commands.h"
#include "audio_io/ui/audio_io_register.h"
#include "datafiles/ui/datafiles_register.h"
#include "platform/wave_device.h"
#include "tests/common/two_window_fixture.h"

namespace {

class ProgramTour : public TwoWindowTest {
protected:
    void SetUp() override
    {
        // What is played goes to a file and what is recorded is silence, so the tour runs on a machine
        // without a sound card, with the real device threads.
        qv::SelectOutputDevice(QStringLiteral("file:") + QDir(QString::fromStdString(testkit::TempDir()))
                                                             .filePath(QStringLiteral("played.wav")));
        qv::SelectInputDevice(QStringLiteral("null"));
        TwoWindowTest::SetUp();
    }
    // Each page entered, each playback started from the screen's start and each take opened repaints
    // both panes whole; the tour looks at the documents, not at the drawing, which a small window
    // keeps cheap.
    QSize FrameSize() const override { return QSize(700, 500); }
    void TearDown() override
    {
        TwoWindowTest::TearDown();
        qv::SelectOutputDevice(QString());
        qv::SelectInputDevice(QString());
        g_StopSound = 1;
    }

    // Lets the device threads and the panes' timers run for a moment.
    static void RunFor(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void SwitchTo(int page)
    {
        m_frame->GetSheet()->TabControl()->setCurrentIndex(page);
        Settle();
    }

    // Nothing to save: a take or an open asks no question on the way.
    void MarkAllSaved()
    {
        for (CSplitFrame* split : m_frame->SplitFrames())
            if (split->GetDocument())
                split->GetDocument()->SetModifiedFlag(FALSE);
    }

    // A file in the test's folder holding `bytes`.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(m_dir).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(ProgramTour, EveryPageWithSoundPlayingAndRecordingFilesAndQuit)
{
    CSetupSheet* sheet = m_frame->GetSheet();
    ASSERT_EQ(sheet->GetPageCount(), SETUP_PAGE_COUNT);

    // Every page in both windows: entered, a playback started and stopped, a take started and
    // stopped, and a playback left running while the next page is entered.
    for (CSplitFrame* window : {m_first, m_second}) {
        for (int page = 0; page < SETUP_PAGE_COUNT; ++page) {
            SCOPED_TRACE(sheet->GetPage(page)->Caption().toStdString());
            if (const auto splits = m_frame->SplitFrames();
                std::find(splits.begin(), splits.end(), window) == splits.end())
                break;
            if (m_frame->MDIGetActive() != window)
                Activate(window);
            MarkAllSaved();
            SwitchTo(page);
            // A playback runs inside its own loop until the sound's end or Stop: Stop comes from a
            // timer, as a click during the playback would, and once more after it.
            QTimer::singleShot(40, m_frame.get(), [this] { TriggerCommand(ID_TOOLBAR_STOP); });
            TriggerCommand(ID_TOOLBAR_PLAY);
            RunFor(40);
            TriggerCommand(ID_TOOLBAR_STOP);
            MarkAllSaved();
            // A take to disk runs until Stop inside its own loop: Stop comes from a timer, as a
            // click during the take would.
            QTimer::singleShot(40, m_frame.get(), [this] { TriggerCommand(ID_RECORD_STOP); });
            TriggerCommand(ID_RECORD_START);
            RunFor(80);
            MarkAllSaved();
            TriggerCommand(ID_TOOLBAR_PLAY);
            RunFor(20);
        }
        TriggerCommand(ID_TOOLBAR_STOP);
    }
    SwitchTo(PAGE_PLAY);
    Activate(m_first);

    // File > Open while the first window plays (from a timer, inside the playback's loop): the new
    // sound replaces the one the device reads.
    MarkAllSaved();
    OpenByMenu(m_soundA);
    bool openedWhilePlaying = false;
    QTimer::singleShot(30, m_frame.get(), [&] {
        openedWhilePlaying = CPlaybackEngine::IsBusy();
        OpenByMenu(m_soundC);
    });
    TriggerCommand(ID_TOOLBAR_PLAY);
    RunFor(30);
    EXPECT_TRUE(openedWhilePlaying);
    EXPECT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    const uint32_t frames = DocOf(m_first).m_audio.m_nValidFrames;
    EXPECT_GT(frames, 0u);

    // Bad files are refused with a message and leave the sound as it was.
    QByteArray whole;
    {
        QFile f(m_soundB);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    const QString truncated = WriteFile(QStringLiteral("cut.wav"), whole.left(30));
    const QString cutData = WriteFile(QStringLiteral("short.wav"), whole.left(whole.size() / 3));
    const QString text = WriteFile(QStringLiteral("notes.wav"), "these are notes, not a sound");
    for (const QString& bad : {truncated, text}) {
        SCOPED_TRACE(bad.toStdString());
        qv::MessageLog::Clear();
        MarkAllSaved();
        OpenByMenu(bad);
        EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
        EXPECT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
        EXPECT_EQ(DocOf(m_first).m_audio.m_nValidFrames, frames);
    }
    // A WAVE file whose data stops early opens with what it holds, or is refused: either way the
    // window holds a whole sound.
    MarkAllSaved();
    OpenByMenu(cutData);
    EXPECT_GT(DocOf(m_first).m_audio.m_nValidFrames, 0u);

    // A data file saved and opened again.
    MarkAllSaved();
    OpenByMenu(m_soundA);
    const QString data = QDir(m_dir).filePath(QStringLiteral("first.qv2"));
    m_answers.push_back(data);
    TriggerCommand(ID_SAVE_DATA_FILE);
    EXPECT_TRUE(QFile::exists(data));
    MarkAllSaved();
    m_answers.push_back(data);
    TriggerCommand(ID_LOAD_DATA_FILE);
    EXPECT_GT(DocOf(m_first).m_audio.m_nValidFrames, 0u);

    // The main window closed while a sound plays (from a timer, inside the playback's loop), after
    // the Align page has been shown.
    SwitchTo(PAGE_ALIGN);
    MarkAllSaved();
    bool closedWhilePlaying = false;
    QTimer::singleShot(30, m_frame.get(), [&] {
        closedWhilePlaying = CPlaybackEngine::IsBusy();
        MarkAllSaved();
        m_frame->close();
    });
    TriggerCommand(ID_TOOLBAR_PLAY);
    RunFor(30);
    Settle();
    EXPECT_TRUE(closedWhilePlaying);
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    m_frame.reset();
    Settle();
}

} // namespace
