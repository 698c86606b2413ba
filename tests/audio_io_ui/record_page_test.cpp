// The Record page in the running program: its lists, entering it without losing the sound, takes
// recorded into memory and to disk from the file-fed input device, and its environment files.
#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QToolBar>
#include <QToolButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "app/ui/active_panes.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "audio_io/playback_engine.h"
#include "audio_io/ui/audio_io_register.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/live_display.h"
#include "audio_io/ui/page_record.h"
#include "display/spectrogram_rows.h"
#include "app/ui/pane_paint_context.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "platform/wave_device.h"
#include "tests/common/signal_kit.h"

// The key events of the window system, as the platform delivers them (QtGui's test entry point): the
// main window's shortcuts see them before the focused widget does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

constexpr int kRate = 8000;

std::vector<int16_t> WaveSamples(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    qsizetype at = 12;
    while (at + 8 <= all.size()) {
        const auto* p = reinterpret_cast<const uint8_t*>(all.constData() + at + 4);
        const uint32_t size = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
        if (all.mid(at, 4) == "data" && at + 8 + qsizetype(size) <= all.size()) {
            std::vector<int16_t> s(size / 2);
            std::memcpy(s.data(), all.constData() + at + 8, s.size() * 2);
            return s;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

class RecordPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        m_dir = QString::fromStdString(testkit::TempDir());
        // A home of the test's own with a documents folder, so that disk takes never land in the
        // real user's folders.
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_home = QDir(m_dir).filePath(QStringLiteral("home"));
        QDir().mkpath(QDir(m_home).filePath(QStringLiteral("Documents")));
        qputenv("HOME", m_home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", QDir(m_home).filePath(QStringLiteral(".config")).toLocal8Bit());
        qv::SelectOutputDevice(QStringLiteral("null"));
        qv::SelectInputDevice(QStringLiteral("null"));
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1600, 1000));
        m_frame->show();
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        QApplication::processEvents();
        // A loaded sound with a segment on layer 0.
        m_sound = testkit::Sine(317.0, 0.5, kRate);
        const QString path = QDir(m_dir).filePath(QStringLiteral("sound.wav"));
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), m_sound, kRate));
        QString open = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(open));
        TABLEITEM item;
        item.text = QStringLiteral("word");
        item.start = QStringLiteral("0.100");
        item.end = QStringLiteral("0.200");
        Doc().m_audio.LayerTables[0].Add(item);
        ASSERT_EQ(GetActiveQuavelonDoc(), &Doc());
    }
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        if (m_frame)
            for (CSplitFrame* split : m_frame->SplitFrames())
                if (split->GetDocument())
                    split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        qv::SelectInputDevice(QString());
        qv::MessageLog::Clear();
        qv::SetInputVolume(qv::kFullOutputVolume);
        g_StopSound = 1;
        qputenv("HOME", m_oldHome);
        if (m_oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CPageRecord& Page()
    {
        auto* page = m_frame->GetPageAs<CPageRecord>(PAGE_RECORD);
        EXPECT_NE(page, nullptr);
        return *page;
    }
    void Enter()
    {
        // Another page first, so that the Record page is entered afresh.
        m_frame->SetActivePage(PAGE_PLAY);
        m_frame->SetActivePage(PAGE_RECORD);
        QApplication::processEvents();
    }
    std::vector<int16_t> UseSource(double seconds, int channels = 1, int rate = kRate)
    {
        std::vector<int16_t> s = testkit::Sine(440.0, seconds, rate);
        if (channels == 2)
            s = testkit::Interleave(s, testkit::Sine(550.0, seconds, rate, 3000.0));
        const QString path = QDir(m_dir).filePath(QStringLiteral("source%1.wav").arg(++m_sources));
        EXPECT_TRUE(testkit::WriteWave16(path.toStdString(), s, rate, channels));
        qv::SelectInputDevice(QStringLiteral("file:") + path);
        return s;
    }
    void ChooseMode(int mode)
    {
        const char* ids[] = {"IDC_1046", "IDC_1047", "IDC_1048", "IDC_1050"};
        auto* radio = Page().findChild<QRadioButton*>(QString::fromLatin1(ids[mode]));
        ASSERT_NE(radio, nullptr);
        radio->click();
        ASSERT_EQ(Doc().m_audio.m_nRecordMode, mode);
    }
    QPushButton* Button(const char* id) { return Page().findChild<QPushButton*>(QString::fromLatin1(id)); }
    // The frame's command `id` as its menu entry, toolbar button or key runs it.
    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
    // The page entered afresh in a recording mode with the duration typed into its field (1090).
    void EnterWithDuration(int mode, int seconds)
    {
        Enter();
        ChooseMode(mode);
        auto* duration = Page().findChild<QLineEdit*>(QStringLiteral("IDC_1090"));
        ASSERT_NE(duration, nullptr);
        duration->selectAll();
        duration->insert(QString::number(seconds));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(duration, &enter);
        ASSERT_EQ(Page().m_nDuration, seconds);
    }
    // A one-second take through Record (1591); a take kept unsaved from before is discarded.
    void RecordOneSecondTake()
    {
        EnterWithDuration(RECORDMODE_STOP_AFTER, 1);
        ASSERT_FALSE(HasFatalFailure());
        qv::MessageLog::Clear();
        if (Doc().IsModified())
            qv::MessageLog::QueueAnswer(qv::IDNO);
        Button("IDC_1591")->click();
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    }
    const int16_t* Samples() { return reinterpret_cast<const int16_t*>(Doc().m_audio.Samples()); }

    QString m_dir;
    QString m_home;
    QByteArray m_oldHome, m_oldConfig;
    int m_sources = 0;
    std::vector<int16_t> m_sound;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};

TEST_F(RecordPageTest, EnteringThePageKeepsTheSoundAndItsLayers)
{
    for (int round = 0; round < 2; ++round) {
        Enter();
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_RECORD);
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(m_sound.size()));
        EXPECT_TRUE(std::equal(m_sound.begin(), m_sound.end(), Samples()));
        ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);
        EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("word"));
        EXPECT_FALSE(Doc().IsModified());
    }
}

TEST_F(RecordPageTest, FormatListFollowsTheInputDevice)
{
    // The null device takes all 48 formats; 22050 Hz 16-bit mono is chosen.
    Enter();
    const QStringList all = Page().FormatTexts();
    ASSERT_EQ(all.size(), kRecordFormatCount);
    EXPECT_EQ(all[0], QStringLiteral("8000 Hz, 8 bits,  Mono"));
    EXPECT_EQ(all[11], QStringLiteral("22050 Hz, 16 bits,  Mono"));
    EXPECT_EQ(all[47], QStringLiteral("96000 Hz, 24 bits,  Stereo"));
    auto* format = Page().findChild<QComboBox*>(QStringLiteral("IDC_1141"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->currentText(), all[11]);
    EXPECT_EQ(Page().DeviceTexts(), QStringList{QStringLiteral("Default device")});
    ASSERT_FALSE(Page().SourceTexts().isEmpty());
    EXPECT_EQ(Page().SourceTexts()[0], QStringLiteral("Null device (no sound)"));
    EXPECT_FALSE(Button("IDC_1613")->isEnabled()) << "Left is for stereo formats only";

    // A 24-bit format is refused with the message and 22050 Hz 16-bit mono comes back.
    qv::MessageLog::Clear();
    format->setCurrentIndex(format->findData(16));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(format->currentData().toInt(), kDefaultRecordFormat);
    // A stereo format enables Left and Right.
    format->setCurrentIndex(format->findData(35));
    EXPECT_EQ(Page().Format().channels, 2u);
    EXPECT_TRUE(Button("IDC_1613")->isEnabled());

    // The file device offers only the format of its file.
    UseSource(0.2, 2, 16000);
    Enter();
    EXPECT_EQ(Page().FormatTexts(), QStringList{QStringLiteral("16000 Hz, 16 bits,  Stereo")});
    EXPECT_EQ(Page().Format().rate, 16000u);
}

TEST_F(RecordPageTest, RecordReplacesTheSoundWithTheTakeOnlyWhenStarted)
{
    const std::vector<int16_t> source = UseSource(1.3);
    EnterWithDuration(RECORDMODE_STOP_AFTER, 1);
    ASSERT_FALSE(HasFatalFailure());
    Button("IDC_1591")->click();
    EXPECT_FALSE(Page().IsRecording());
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    const CAudioBuffer& audio = Doc().m_audio;
    EXPECT_EQ(audio.m_nSampleRate, uint32_t(kRate));
    ASSERT_EQ(audio.m_nValidFrames, uint32_t(kRate));
    EXPECT_TRUE(std::equal(Samples(), Samples() + kRate, source.begin()));
    EXPECT_EQ(audio.LayerTables[0].GetSize(), 0) << "the new take replaces the layers of the old sound";
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(audio.m_nPlayState, PLAYSTATE_IDLE);
}

// A modified sound is not replaced by a take unasked: Cancel keeps the sound, its layers and its
// modified state and starts nothing; Discard lets the take replace it.
TEST_F(RecordPageTest, ATakeAsksBeforeItReplacesAModifiedSound)
{
    const std::vector<int16_t> source = UseSource(1.3);
    EnterWithDuration(RECORDMODE_STOP_AFTER, 1);
    ASSERT_FALSE(HasFatalFailure());
    Doc().SetModifiedFlag(TRUE);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Button("IDC_1591")->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("Do you want to save the changes?")));
    EXPECT_FALSE(Page().IsRecording());
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(m_sound.size()));
    EXPECT_TRUE(std::equal(m_sound.begin(), m_sound.end(), Samples()));
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);

    qv::MessageLog::QueueAnswer(qv::IDNO);
    Button("IDC_1591")->click();
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    EXPECT_TRUE(std::equal(Samples(), Samples() + kRate, source.begin()));
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 0);
}

TEST_F(RecordPageTest, StopFromTheToolbarEndsATakeStartedByTheRecordKey)
{
    const std::vector<int16_t> source = UseSource(3.0);
    EnterWithDuration(RECORDMODE_STOP_AFTER, 5);
    ASSERT_FALSE(HasFatalFailure());
    QTimer::singleShot(500, [this] { Trigger(ID_STOP); });
    // The Tools menu's "&Record \tF2".
    Trigger(ID_RECORD_START);
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    EXPECT_GT(frames, uint32_t(kRate / 10));
    EXPECT_LT(frames, uint32_t(kRate * 2));
    EXPECT_TRUE(std::equal(Samples(), Samples() + frames, source.begin()));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_RECORD);
}

// F2, F3, F4 and F5 pressed in the main window record a take, stop it, replay it and save it, as
// the Tools menu's "&Record \tF2", "&Stop \tF3", "&Play \tF4" and "Sa&ve \t F5" do.
TEST_F(RecordPageTest, FunctionKeysRecordStopReplayAndSaveATake)
{
    const std::vector<int16_t> source = UseSource(3.0);
    EnterWithDuration(RECORDMODE_STOP_AFTER, 5);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        int id;
        Qt::Key key;
        const char* caption;
    } commands[] = {{ID_RECORD_START, Qt::Key_F2, "&Record \tF2"},
                    {ID_RECORD_STOP, Qt::Key_F3, "&Stop \tF3"},
                    {ID_RECORD_PLAY, Qt::Key_F4, "&Play \tF4"},
                    {ID_RECORD_SAVE, Qt::Key_F5, "Sa&ve \t F5"}};
    for (const auto& c : commands) {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(c.id));
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(c.key))) << c.id;
    }
    m_frame->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), m_frame.get());
    Button("IDC_1593")->setFocus();
    QWindow* window = m_frame->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto press = [window](Qt::Key key) {
        qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier);
    };
    // F2 records until F3.
    QTimer::singleShot(500, [&] { press(Qt::Key_F3); });
    press(Qt::Key_F2);
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    ASSERT_GT(frames, uint32_t(kRate / 10));
    ASSERT_LT(frames, uint32_t(kRate * 2));
    EXPECT_TRUE(std::equal(Samples(), Samples() + frames, source.begin()));
    EXPECT_FALSE(Page().IsRecording());
    // F4 replays the take.
    bool replaying = false;
    QTimer::singleShot(50, [&] { replaying = Page().IsRecording() && CPlaybackEngine::IsBusy(); });
    press(Qt::Key_F4);
    EXPECT_TRUE(replaying);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
    // F5 saves it under the name given.
    const QString target = QDir(m_dir).filePath(QStringLiteral("keys.wav"));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? target : QString(); });
    press(Qt::Key_F5);
    const std::vector<int16_t> saved = WaveSamples(target);
    ASSERT_EQ(saved.size(), size_t(frames));
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), source.begin()));
}

TEST_F(RecordPageTest, DiskTakeIsSavedUnderTheChosenNameAndOpened)
{
    const std::vector<int16_t> source = UseSource(3.0);
    const QString target = QDir(m_dir).filePath(QStringLiteral("take.wav"));
    // A file already there is replaced only by the finished take.
    ASSERT_TRUE(testkit::WriteWave16(target.toStdString(), testkit::Sine(100.0, 0.1, kRate), kRate));
    int asked = 0;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) {
        ++asked;
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.defaultExtension, QStringLiteral("wav"));
        // The take is proposed in the user's documents (or home) folder, not a volume's root.
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = QDir(docs).exists() ? docs : QDir::homePath();
        EXPECT_EQ(QFileInfo(r.initialName).absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(QFileInfo(r.initialName).fileName(), QStringLiteral("Recording.wav"));
        return target;
    });
    Enter();
    ChooseMode(RECORDMODE_DISK);
    QString temp;
    QTimer::singleShot(300, [&] { temp = Page().m_strTempFile; });
    QTimer::singleShot(600, [this] { Button("IDC_1593")->click(); });
    Button("IDC_1591")->click();
    EXPECT_EQ(asked, 1);
    const std::vector<int16_t> take = WaveSamples(target);
    ASSERT_GT(take.size(), size_t(kRate / 5));
    ASSERT_LT(take.size(), source.size());
    EXPECT_TRUE(std::equal(take.begin(), take.end(), source.begin()));
    // The document holds the take, and the Play page is shown.
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(take.size()));
    EXPECT_TRUE(std::equal(take.begin(), take.end(), Samples()));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
    EXPECT_TRUE(Page().m_strTempFile.isEmpty());
    // The temporary take became the file.
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_FALSE(QFile::exists(temp));
}

// "Stream to disk" shows the folder the take is written into, the user's documents folder by
// default (where the finished take is proposed), and the take is streamed there; another folder of
// the list is used once chosen.
TEST_F(RecordPageTest, StreamToDiskShowsAndUsesTheDocumentsFolder)
{
    const QString docs = QDir::cleanPath(QDir(m_home).filePath(QStringLiteral("Documents")));
    ASSERT_EQ(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), docs);
    UseSource(3.0);
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) {
        return r.save ? QDir(m_dir).filePath(QStringLiteral("take%1.wav").arg(++m_sources)) : QString();
    });
    Enter();
    ChooseMode(RECORDMODE_DISK);
    auto* disk = Page().findChild<QComboBox*>(QStringLiteral("IDC_4"));
    ASSERT_NE(disk, nullptr);
    EXPECT_TRUE(disk->isEnabled());
    EXPECT_EQ(QDir::fromNativeSeparators(disk->currentText()), docs);
    EXPECT_EQ(disk->toolTip(), disk->currentText());
    for (int i = 0; i < disk->count(); ++i)
        EXPECT_TRUE(QDir(QDir::fromNativeSeparators(disk->itemText(i))).exists()) << disk->itemText(i).toStdString();

    auto takeFolder = [&] {
        QString temp;
        QTimer::singleShot(300, [&] { temp = Page().m_strTempFile; });
        QTimer::singleShot(500, [this] { Button("IDC_1593")->click(); });
        Button("IDC_1591")->click();
        QApplication::processEvents();
        return QFileInfo(temp).absolutePath();
    };
    EXPECT_EQ(takeFolder(), docs);

    const int other = disk->findText(QDir::toNativeSeparators(QDir::cleanPath(QDir::tempPath())));
    if (other > 0 && QDir::cleanPath(QDir::tempPath()) != docs) {
        Enter();
        ChooseMode(RECORDMODE_DISK);
        disk->setCurrentIndex(other);
        EXPECT_EQ(takeFolder(), QDir::cleanPath(QDir::tempPath()));
        // The choice holds when the page is entered again.
        Enter();
        EXPECT_EQ(disk->currentIndex(), other);
    }
}

// File > Open while a take is being recorded: the device stops before the memory the new sound
// replaces (checked as the open returns, while the take's loop is still on the stack), the take ends,
// and the chosen sound opens and stays; a disk take whose name is not given is kept where it was
// recorded, not loaded over the sound the user opened.
TEST_F(RecordPageTest, FileOpenDuringATakeEndsItBeforeTheSoundIsReplaced)
{
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    const std::vector<int16_t> otherSound = testkit::Sine(523.0, 0.8, kRate);
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), otherSound, kRate));
    for (const int mode : {RECORDMODE_STOP_AFTER, RECORDMODE_DISK}) {
        SCOPED_TRACE(mode);
        UseSource(3.0);
        CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) {
            return r.save ? QString() : other; // the disk take's name is not given: it is dropped
        });
        EnterWithDuration(mode, 5);
        ASSERT_FALSE(HasFatalFailure());
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDNO); // the take is not saved
        bool busyAfter = true, opened = false;
        QTimer::singleShot(400, [&] {
            auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
            ASSERT_NE(open, nullptr);
            open->trigger();
            busyAfter = CPlaybackEngine::IsBusy();
            opened = Doc().m_strWaveFile == other;
        });
        Button("IDC_1591")->click();
        QApplication::processEvents();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(busyAfter);
        EXPECT_FALSE(Page().IsRecording());
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(otherSound.size()));
        EXPECT_TRUE(std::equal(otherSound.begin(), otherSound.end(), Samples()));
        EXPECT_EQ(Doc().m_strWaveFile, other);
        EXPECT_TRUE(Page().m_strTempFile.isEmpty());
        // The opened sound is as it is on disk: closing it asks nothing.
        EXPECT_FALSE(Doc().IsModified());
        qv::MessageLog::Clear();
        m_frame->SetActivePage(PAGE_RECORD);
        m_frame->SetActivePage(PAGE_PLAY);
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    }
}

// The interface held up during a disk take for longer than the capture ring holds (16 x 1024 bytes,
// about a second at 8000 Hz mono): a modal dialog kept open, or File > Open whose file dialog is
// kept open (the page switch it makes asks the take to stop, which it does once the dialog is
// answered). The take goes on through it: no error, and the saved take is the source from its
// start, without a gap, at least as long as the time the dialog was held.
TEST_F(RecordPageTest, DiskTakeSurvivesADialogHeldOpenLongerThanTheCaptureRing)
{
    constexpr int kHeldMs = 2500;
    const struct {
        const char* name;
        bool fileOpen;
    } cases[] = {{"modal dialog, then Stop", false}, {"File > Open's dialog, cancelled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> source = UseSource(8.0);
        const QString target = QDir(m_dir).filePath(QStringLiteral("held%1.wav").arg(m_sources));
        bool held = false;
        CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) {
            if (r.save)
                return target;
            // The file dialog stays open for a while, then is cancelled.
            QEventLoop wait;
            QTimer::singleShot(kHeldMs, &wait, &QEventLoop::quit);
            wait.exec();
            held = true;
            return QString();
        });
        Enter();
        ChooseMode(RECORDMODE_DISK);
        qv::MessageLog::Clear();
        QTimer::singleShot(300, [&] {
            if (c.fileOpen) {
                Trigger(ID_FILE_OPEN);
                return;
            }
            QDialog dialog(m_frame.get());
            dialog.setModal(true);
            QTimer::singleShot(kHeldMs, &dialog, &QDialog::accept);
            dialog.exec();
            held = true;
            QTimer::singleShot(300, [this] { Button("IDC_1593")->click(); });
        });
        Button("IDC_1591")->click();
        QApplication::processEvents();
        EXPECT_TRUE(held);
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
        EXPECT_FALSE(Page().IsRecording());
        const std::vector<int16_t> take = WaveSamples(target);
        ASSERT_GE(take.size(), size_t(kRate) * kHeldMs / 1000);
        ASSERT_LT(take.size(), source.size());
        EXPECT_TRUE(std::equal(take.begin(), take.end(), source.begin()));
        // The document holds the whole take.
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(take.size()));
        EXPECT_TRUE(std::equal(take.begin(), take.end(), Samples()));
    }
}

TEST_F(RecordPageTest, CancelledDiskTakeLeavesNoFile)
{
    UseSource(2.0);
    CQuavelonDoc::SetFileDialogChooser([](const DocFileDialogRequest&) { return QString(); });
    Enter();
    ChooseMode(RECORDMODE_DISK);
    QString temp;
    QTimer::singleShot(300, [&] {
        temp = Page().m_strTempFile;
        Page().Stop();
    });
    Button("IDC_1591")->click();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral(".part")));
}

// A silent disk take whose name is being asked for is the document's new, unsaved sound: the panes
// analyse the take (not the old sound's Fo and intensity, left in the analysis frames), and once the
// name is refused the next File > Open says that the sound has been modified.
TEST_F(RecordPageTest, CancelledDiskTakeIsANewUnsavedSoundWhileAndAfterItsNameIsAsked)
{
    // The old sound analysed as the pane shows it.
    ASSERT_NE(Doc().AnalysisView(), nullptr);
    Doc().AnalysisView()->grab();
    const QString silence = QDir(m_dir).filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(testkit::WriteWave16(silence.toStdString(), std::vector<int16_t>(2 * kRate, 0), kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + silence);
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::Sine(523.0, 0.8, kRate), kRate));
    int voicedFrames = -1;
    bool modifiedDuringDialog = false;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) {
        if (!r.save)
            return other;
        // The dialog is open for a while: the panes repaint and the document's clean-state watch runs.
        QEventLoop wait;
        QTimer::singleShot(600, &wait, &QEventLoop::quit);
        wait.exec();
        Doc().AnalysisView()->grab();
        modifiedDuringDialog = Doc().IsModified();
        const CAudioBuffer& a = Doc().m_audio;
        voicedFrames = 0;
        for (uint32_t k = 0; a.m_pFrameRecords && k < a.m_nFrameRecords && uint64_t(k) * a.m_nHop < a.m_nValidFrames;
             ++k) {
            voicedFrames += a.m_pFrameRecords[k].fo > 0 || a.m_pFrameRecords[k].intensity > 0;
        }
        return QString(); // the name is not given
    });
    Enter();
    ChooseMode(RECORDMODE_DISK);
    QTimer::singleShot(400, [this] { Button("IDC_1593")->click(); });
    Button("IDC_1591")->click();
    QApplication::processEvents();
    ASSERT_GE(voicedFrames, 0) << "no name was asked for";
    EXPECT_EQ(voicedFrames, 0);
    EXPECT_TRUE(modifiedDuringDialog);
    ASSERT_TRUE(Doc().IsModified());
    ASSERT_GT(Doc().m_audio.m_nValidFrames, 0u);

    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages().front().contains(QStringLiteral("has been modified")))
        << qPrintable(qv::MessageLog::Messages().front());
    EXPECT_FALSE(qv::MessageLog::Messages().front().contains(QStringLiteral("unchanged")));
}

// A take is a new sound, not the file the window held before: each question about its changes (a
// second take, File > Open, closing the window) names the take as the window's title does, never the
// file it replaced. Cancel keeps the take.
TEST_F(RecordPageTest, TheQuestionsAboutAnUnsavedTakeDoNotNameTheFileItReplaced)
{
    const std::vector<int16_t> source = UseSource(1.3);
    RecordOneSecondTake();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Doc().IsModified());
    // The Record page left, its offer to save the take declined.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    m_frame->SetActivePage(PAGE_PLAY);
    ASSERT_TRUE(Doc().IsModified());
    CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest&) {
        return QDir(m_dir).filePath(QStringLiteral("sound.wav"));
    });
    const struct {
        const char* asker;
        std::function<void()> ask;
    } askers[] = {
        {"Record", [this] { Button("IDC_1591")->click(); }},
        {"File > Open", [this] { Trigger(ID_FILE_OPEN); }},
        {"close", [this] { EXPECT_FALSE(m_split->close()); }},
    };
    for (const auto& a : askers) {
        SCOPED_TRACE(a.asker);
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDCANCEL);
        a.ask();
        QApplication::processEvents();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qPrintable(qv::MessageLog::Messages().join(u'|'));
        const QString question = qv::MessageLog::Messages().front();
        EXPECT_TRUE(question.startsWith(QStringLiteral("The sound Recording has been modified.")))
            << qPrintable(question);
        EXPECT_FALSE(question.contains(QStringLiteral("sound.wav"))) << qPrintable(question);
        // Cancel: the take stays, unsaved.
        EXPECT_TRUE(Doc().IsModified());
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
        EXPECT_TRUE(std::equal(Samples(), Samples() + kRate, source.begin()));
    }
}

TEST_F(RecordPageTest, EnvironmentFileRestoresTheChoicesOnTheNextEntry)
{
    UseSource(0.2, 2);
    Enter();
    const QString path = QDir(m_dir).filePath(QStringLiteral("setup.qve"));
    ASSERT_TRUE(Page().SaveEnvironmentFile(path));
    const RecordEnvironment saved = Page().Environment();
    EXPECT_EQ(saved.soundFormat, QStringLiteral("8000 Hz, 16 bits,  Stereo"));
    EXPECT_EQ(saved.source, QStringLiteral("Default device"));

    // Another device offers every format; the file brings the saved one back.
    qv::SelectInputDevice(QStringLiteral("null"));
    Page().m_nInputFormat = kDefaultRecordFormat;
    Enter();
    EXPECT_EQ(Page().Format().rate, 22050u);
    ASSERT_TRUE(Page().LoadEnvironmentFile(path));
    Enter();
    EXPECT_EQ(Page().Format().rate, 8000u);
    EXPECT_EQ(Page().Format().channels, 2u);
    EXPECT_EQ(Page().Environment().soundFormat, saved.soundFormat);
}

} // namespace

TEST_F(RecordPageTest, LeavingThePageOffersToSaveANewTake)
{
    const std::vector<int16_t> source = UseSource(1.0);
    const QString target = QDir(m_dir).filePath(QStringLiteral("take.wav"));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return target; });
    struct Case {
        int answer;
        bool saved;
    };
    for (const Case c : {Case{qv::IDNO, false}, Case{qv::IDYES, true}}) {
        SCOPED_TRACE(c.answer);
        QFile::remove(target);
        // A take kept unsaved in the round before leaves the document modified: it is discarded.
        RecordOneSecondTake();
        ASSERT_FALSE(HasFatalFailure());
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(c.answer);
        m_frame->SetActivePage(PAGE_PLAY);
        EXPECT_EQ(qv::MessageLog::Messages(),
                  QStringList{QStringLiteral("The recording has not been saved.\nSave it now?")});
        EXPECT_EQ(QFile::exists(target), c.saved);
        // Either way the take is still the document's sound.
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
        EXPECT_TRUE(std::equal(Samples(), Samples() + kRate, source.begin()));
        // Asked once: leaving again says nothing.
        qv::MessageLog::Clear();
        m_frame->SetActivePage(PAGE_RECORD);
        m_frame->SetActivePage(PAGE_PLAY);
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    }
}

TEST_F(RecordPageTest, GroupHeadersFoldTheirGroupsAndKeepTheState)
{
    Enter();
    struct Case {
        const char* header;
        const char* group;
        int CPageRecord::*folded;
    };
    const Case cases[] = {{"IDC_2605", "IDC_2606", &CPageRecord::m_nSelection},
                          {"IDC_1062", "IDC_2607", &CPageRecord::m_nMode},
                          {"IDC_1063", "IDC_2608", &CPageRecord::m_nRealtime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        QPushButton* header = Button(c.header);
        auto* group = Page().findChild<QWidget*>(QString::fromLatin1(c.group));
        ASSERT_TRUE(header && group);
        EXPECT_TRUE(group->isVisible());
        header->click();
        EXPECT_FALSE(group->isVisible());
        EXPECT_EQ(Page().*c.folded, 1);
        // The other groups stay as they were.
        for (const Case& other : cases) {
            if (&other != &c)
                EXPECT_TRUE(Page().findChild<QWidget*>(QString::fromLatin1(other.group))->isVisible());
        }
        header->click();
        EXPECT_TRUE(group->isVisible());
        EXPECT_EQ(Page().*c.folded, 0);
    }
}

TEST_F(RecordPageTest, LiveDisplayChoicesReachTheEngineAndTheSoundBuffer)
{
    Enter();
    auto* bandwidth = Page().findChild<QSlider*>(QStringLiteral("IDC_1946"));
    auto* word = Page().findChild<QLabel*>(QStringLiteral("IDC_1947"));
    ASSERT_TRUE(bandwidth && word);
    CPlaybackEngine& engine = CDocumentPlayback::For(&Doc())->Engine();
    // Bandwidth words by exponent - rate / 11025 (8000 Hz: rate / 11025 = 0).
    struct Case {
        int exponent;
        const char* word;
    };
    for (const Case c : {Case{5, "Wide"}, Case{9, "Narrow"}, Case{12, "Too Narrow!"}}) {
        bandwidth->setValue(c.exponent);
        EXPECT_EQ(word->text(), QString::fromLatin1(c.word));
        EXPECT_EQ(engine.m_nLiveFrameLength, 1u << c.exponent);
    }
    Page().findChild<QRadioButton*>(QStringLiteral("IDC_1103"))->click();
    EXPECT_EQ(engine.m_nLiveSpectroMode, 2);
    Page().findChild<QCheckBox*>(QStringLiteral("IDC_1610"))->setChecked(false);
    EXPECT_FALSE(engine.m_bLiveFZero);
    Page().findChild<QCheckBox*>(QStringLiteral("IDC_1615"))->setChecked(true);
    EXPECT_EQ(Doc().m_audio.m_bOneShotDisplay, 1);
    auto* adjust = Page().findChild<QSpinBox*>(QStringLiteral("IDC_1096"));
    adjust->setValue(1000);
    EXPECT_EQ(Doc().m_audio.m_nRealTimeAdjust, 768u);
    Page().findChild<QSlider*>(QStringLiteral("IDC_175"))->setValue(25);
    EXPECT_EQ(Page().m_nVolume, 75);
    EXPECT_EQ(Page().findChild<QLabel*>(QStringLiteral("IDC_1266"))->text(), QStringLiteral("75"));
}

TEST_F(RecordPageTest, PaneValuesAreGivenBackWhenThePageIsLeft)
{
    CQuavelonView* view = Doc().AnalysisView();
    CWaveView* layer = Doc().LayerView();
    struct Case {
        const char* name;
        double soundSeconds; // the sound shown before the page is entered
        bool record;         // a take of 1 s replaces it
        int first, end;
        int zoom;
        bool fromZero; // the range starts at the sound's beginning once the page is left
    };
    const Case cases[] = {
        {"no take: the range and zoom come back", 0.5, false, 1000, 3000, 2, false},
        {"a take that holds the range: the same range comes back", 0.5, true, 1000, 3000, 2, false},
        {"a take shorter than the range's end: the range starts at 0", 2.0, true, 9000, 13000, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->SetActivePage(PAGE_PLAY);
        if (c.soundSeconds != 0.5) {
            const QString path = QDir(m_dir).filePath(QStringLiteral("long.wav"));
            ASSERT_TRUE(
                testkit::WriteWave16(path.toStdString(), testkit::Sine(317.0, c.soundSeconds, kRate), kRate));
            QString open = path;
            Doc().SetModifiedFlag(FALSE);
            ASSERT_TRUE(Doc().OpenSoundByPath(open));
        }
        layer->SetDisplayRange(c.first, c.end);
        view->SetZoomFactor(c.zoom);
        const uint32_t shownFirst = layer->m_nFirstSample, shownWidth = layer->m_nShownWidth;
        ASSERT_GT(shownWidth, 0u);
        m_frame->SetActivePage(PAGE_RECORD);
        EXPECT_EQ(view->ScreenZoom, 1) << "the live display needs the pane unzoomed";
        if (c.record) {
            UseSource(1.2);
            // Entering offers the file's format.
            EnterWithDuration(RECORDMODE_STOP_AFTER, 1);
            ASSERT_FALSE(HasFatalFailure());
            // The take ends by itself after 1 s; a stop request bounds the wait if it does not.
            QTimer guard;
            guard.setSingleShot(true);
            bool stoppedByGuard = false;
            QObject::connect(&guard, &QTimer::timeout, [&] {
                stoppedByGuard = true;
                Button("IDC_1593")->click();
            });
            guard.start(10000);
            Button("IDC_1591")->click();
            guard.stop();
            ASSERT_FALSE(stoppedByGuard) << "the take did not end after its duration";
            ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
            qv::MessageLog::QueueAnswer(qv::IDNO);
        }
        m_frame->SetActivePage(PAGE_PLAY);
        const uint32_t frames = Doc().m_audio.m_nValidFrames;
        EXPECT_EQ(layer->m_nFirstSample, c.fromZero ? 0u : shownFirst);
        EXPECT_EQ(layer->m_nShownWidth, std::min(shownWidth, frames));
        EXPECT_EQ(layer->m_nShownBegin, layer->m_nFirstSample);
        EXPECT_EQ(layer->m_nShownEnd, layer->m_nFirstSample + layer->m_nShownWidth);
        EXPECT_EQ(view->ScreenZoom, c.zoom);
        view->SetZoomFactor(1);
    }
}

// What the live layer over the analysis pane shows at one moment of a take.
struct LiveSnapshot {
    bool shown = false;
    int width = 0, waveColumns = 0;
    int wavePixelsDrawn = 0, wavePixelsAhead = 0; // waveform pixels left of the cursor, and past it
    QList<int> axis;                              // the time axis labels (ms)
    int paneSpectroMode = -1;                     // the mode the pane draws the live columns in
    ValueScaleSet scales;                         // the margin's labels
    int labelsWithoutInk = 0;                     // Hz or dB labels with nothing painted at their row
    int baseline = 0, fzeroSize = 0, fzeroMax = 0; // the live Fo curve's baseline row, size and ceiling
    uint32_t spectrumSize = 0;                     // the frame length of the live spectrogram's spectra
    // Hz labels inside the live spectrogram's band, and those of them whose row carries no grid
    // line across the band.
    int fzeroLabelsOnBand = 0, fzeroLabelsWithoutGrid = 0;
};

TEST_F(RecordPageTest, TheLiveLayerDrawsTheTakeAsItArrives)
{
    struct Case {
        const char* name;
        int mode;
        int duration; // seconds of memory
        int lookMs;       // when the layer is looked at
        int firstLabelMs; // the first time axis label then
        bool valueLabels; // Hz and dB labels in the margin (a looping take shows no Fo or intensity)
    };
    // Screens of 3 s: a take pages by screens, a looping take scrolls by seconds.
    const Case cases[] = {
        {"stop after: the first screen fills", RECORDMODE_STOP_AFTER, 1, 600, 0, true},
        {"loop: the screen has scrolled by whole seconds", RECORDMODE_LOOP, 6, 4500, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSource(c.duration + 1.0);
        EnterWithDuration(c.mode, c.duration);
        ASSERT_FALSE(HasFatalFailure());
        Page().findChild<QSlider*>(QStringLiteral("IDC_1100"))->setValue(3);
        CQuavelonView* view = Doc().AnalysisView();
        // The pane shows no spectrogram of its own; the take draws the page's palette choice.
        view->SpectroMode = 0;
        Page().findChild<QRadioButton*>(QStringLiteral("IDC_1103"))->click();
        view->Grid = 1;
        view->HideScales = 0;
        view->ScaleFZero = view->ScaleIntensity = 1;
        view->FZeroOn = view->IntensityOn = 1;
        // The Fo on the spectrogram's scale in the pane: the live curve stays linear in Hz, and the
        // labels must follow the live curve.
        view->FZeroOnSpectrogramScale = 1;
        // A narrow band: frames of 2^7 samples for the take's spectrogram.
        Page().findChild<QSlider*>(QStringLiteral("IDC_1946"))->setValue(7);
        const uint32_t spectrumBefore = Doc().m_audio.m_nSpectrumSize;
        ASSERT_NE(spectrumBefore, 128u);
        const QColor wave = ColorRefToQColor(view->WaveColor);
        LiveSnapshot seen;
        QTimer::singleShot(c.lookMs, [&] {
            CLiveDisplay* live = CDocumentPlayback::For(&Doc())->LiveDisplay();
            if (!live)
                return;
            seen.shown = live->isVisible();
            seen.width = live->Columns().Width();
            seen.waveColumns = live->Columns().WaveColumns();
            seen.axis = live->TimeAxisLabels();
            seen.paneSpectroMode = view->SpectroMode;
            const QImage image = live->grab().toImage();
            const int left = view->LeftMargin();
            seen.scales = live->ValueScales();
            seen.baseline = live->CurveHeight() * view->FZeroPosition / 100;
            seen.fzeroSize = view->FZeroSize;
            seen.fzeroMax = Doc().m_audio.FZeroMax;
            seen.spectrumSize = Doc().m_audio.m_nSpectrumSize;
            for (const std::vector<ScaleTick>* ticks : {&seen.scales.fzero, &seen.scales.intensity})
                for (const ScaleTick& t : *ticks) {
                    bool ink = false;
                    for (int y = std::max(0, t.pos - 4); y <= t.pos + 4 && y < image.height(); ++y)
                        for (int x = 0; x < left; ++x)
                            ink |= image.pixelColor(x, y) != MarginFaceColor();
                    seen.labelsWithoutInk += !ink;
                }
            // The grid lines across the live spectrogram meet the Hz labels beside it.
            const PaneGeometry& g = view->Geometry();
            const SpectroBand band =
                ComputeSpectroBand(view->Size, view->Position, g.CurveHeight, g.CurveBottom(), false);
            // The curves drawn over the band may cover a grid line: their pixels are not counted.
            std::vector<QColor> curves = {wave, ColorRefToQColor(view->IntensityColor)};
            for (int m = 0; m <= 9; ++m)
                curves.push_back(ColorRefToQColor(FZeroMethodColor(*view, 0, m, view->FZeroColor)));
            for (const ScaleTick& t : seen.scales.fzero) {
                if (t.value <= 0 || t.pos <= band.top || t.pos >= band.bottom - 1)
                    continue;
                ++seen.fzeroLabelsOnBand;
                int grid = 0, open = 0;
                for (int x = left + 2; x < left + seen.width - 2 && x < image.width(); ++x) {
                    const QColor colour = image.pixelColor(x, t.pos);
                    if (std::find(curves.begin(), curves.end(), colour) != curves.end())
                        continue;
                    ++open;
                    grid += colour == ScaleLineColor();
                }
                seen.fzeroLabelsWithoutGrid += open < 20 || grid * 4 < open;
            }
            for (int x = left; x < left + seen.width && x < image.width(); ++x)
                for (int y = kScrollBand; y < image.height() - view->Geometry().BottomBand; ++y)
                    if (image.pixelColor(x, y) == wave)
                        ++(x < left + seen.waveColumns ? seen.wavePixelsDrawn : seen.wavePixelsAhead);
            if (c.mode == RECORDMODE_LOOP)
                Trigger(ID_STOP);
        });
        // The take of the round before is not kept: no question before this one.
        Doc().SetModifiedFlag(FALSE);
        Button("IDC_1591")->click();
        EXPECT_FALSE(Page().IsRecording());
        ASSERT_TRUE(seen.shown) << "the live layer was not over the pane during the take";
        EXPECT_GT(seen.width, 100);
        EXPECT_GT(seen.waveColumns, 0);
        EXPECT_LT(seen.waveColumns, seen.width);
        EXPECT_GT(seen.wavePixelsDrawn, seen.waveColumns) << "the waveform of the arrived frames is painted";
        EXPECT_EQ(seen.wavePixelsAhead, 0) << "nothing is painted ahead of the take";
        ASSERT_FALSE(seen.axis.isEmpty());
        EXPECT_GE(seen.axis.front(), c.firstLabelMs);
        EXPECT_LT(seen.axis.front(), c.firstLabelMs + 1000);
        // After the take the pane draws the sound itself again.
        EXPECT_EQ(CDocumentPlayback::For(&Doc())->LiveDisplay(), nullptr);
        EXPECT_EQ(view->m_bRecordingDisplay, 0);
        EXPECT_EQ(seen.paneSpectroMode, 3) << "the page's palette choice is the pane's palette colour";
        EXPECT_EQ(view->SpectroMode, 0) << "the pane's own mode comes back";
        EXPECT_EQ(!seen.scales.fzero.empty(), c.valueLabels);
        EXPECT_EQ(!seen.scales.intensity.empty(), c.valueLabels);
        EXPECT_EQ(seen.labelsWithoutInk, 0) << "a label of the scales is not painted in the margin";
        for (const ScaleTick& t : seen.scales.fzero)
            EXPECT_EQ(t.pos, seen.baseline -
                                 LiveFZeroHeight(int(t.value), seen.baseline, seen.fzeroSize, seen.fzeroMax))
                << t.value << " Hz is not at the row the live curve draws it";
        if (c.valueLabels) {
            EXPECT_GT(seen.fzeroLabelsOnBand, 0);
            EXPECT_EQ(seen.fzeroLabelsWithoutGrid, 0)
                << "an Hz label has no grid line across the spectrogram";
        }
        view->FZeroOnSpectrogramScale = 0;
        EXPECT_EQ(seen.spectrumSize, 128u) << "the bandwidth slider does not reach the take's spectrogram";
        EXPECT_EQ(Doc().m_audio.m_nSpectrumSize, spectrumBefore) << "the sound's own frame length comes back";
        qv::MessageLog::QueueAnswer(qv::IDNO);
        m_frame->SetActivePage(PAGE_PLAY);
    }
}

TEST_F(RecordPageTest, LevelMetersMoveOnlyWithTheRecordPageInFront)
{
    // A replay of the loaded sound with the live display feeds the meters every pass; they show
    // it only while the Record page is the page in front (its live flag).
    struct Case {
        const char* name;
        int page; // in front when the replay starts
        bool metersMove;
    };
    const Case cases[] = {
        {"Record page in front", PAGE_RECORD, true},
        {"Play page in front", PAGE_PLAY, false},
        {"another page after a replay that ran with the meters", PAGE_AVI, false},
    };
    auto* meter = Page().findChild<QProgressBar*>(QStringLiteral("IDC_1089"));
    ASSERT_NE(meter, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter();
        m_frame->SetActivePage(c.page);
        ASSERT_EQ(m_frame->GetActivePageIndex(), c.page);
        int highest = 0;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] { highest = std::max(highest, meter->value()); });
        watch.start();
        CDocumentPlayback::For(&Doc())->RecordWithAnalysis(0, 0, Doc().m_audio.m_nValidFrames);
        watch.stop();
        EXPECT_EQ(highest > 0, c.metersMove) << "highest level " << highest;
        EXPECT_EQ(meter->value(), 0) << "the meters fall back when the replay ends";
        EXPECT_FALSE(Page().LiveMeters());
    }
}

TEST_F(RecordPageTest, TheInputVolumeScalesTheTake)
{
    const std::vector<int16_t> source = UseSource(1.2);
    EnterWithDuration(RECORDMODE_STOP_AFTER, 1);
    ASSERT_FALSE(HasFatalFailure());
    Page().findChild<QSlider*>(QStringLiteral("IDC_175"))->setValue(50); // 50 %
    Button("IDC_1591")->click();
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    int wrong = 0;
    for (int i = 0; i < kRate; ++i)
        wrong += Samples()[i] != int16_t(int64_t(source[size_t(i)]) * (50 * 0xFFFF / 100) / 0xFFFF);
    EXPECT_EQ(wrong, 0);
}

// The offer to save a take made when the page is left concerns the take's own document: with
// another window in front it saves the take, not the other window's sound; once the take's window
// holds another sound, or the take was saved from the File menu, nothing is asked.
TEST_F(RecordPageTest, TheOfferToSaveATakeConcernsOnlyAnUnsavedTakeInItsOwnWindow)
{
    const std::vector<int16_t> source = UseSource(1.0);
    const QString target = QDir(m_dir).filePath(QStringLiteral("take.wav"));
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    const std::vector<int16_t> otherSound = testkit::Sine(523.0, 0.8, kRate);
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), otherSound, kRate));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? target : other; });
    auto take = [&] {
        RecordOneSecondTake();
        qv::MessageLog::Clear();
    };
    auto trigger = [&](int id) {
        Trigger(id);
        QApplication::processEvents();
    };
    const QString offer = QStringLiteral("The recording has not been saved.\nSave it now?");

    // Another window in front when the page is left: Yes saves the take, the other sound stays as it is.
    take();
    ASSERT_FALSE(HasFatalFailure());
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    const QString secondPath = QDir(m_dir).filePath(QStringLiteral("second.wav"));
    const std::vector<int16_t> secondSound = testkit::Sine(211.0, 0.6, kRate);
    ASSERT_TRUE(testkit::WriteWave16(secondPath.toStdString(), secondSound, kRate));
    QString open = secondPath;
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(open));
    QApplication::processEvents();
    ASSERT_EQ(GetActiveQuavelonDoc(), second->GetDocument());
    qv::MessageLog::QueueAnswer(qv::IDYES);
    m_frame->SetActivePage(PAGE_PLAY);
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{offer});
    EXPECT_EQ(WaveSamples(target), std::vector<int16_t>(source.begin(), source.begin() + kRate));
    EXPECT_EQ(WaveSamples(secondPath), secondSound);
    EXPECT_FALSE(second->GetDocument()->IsModified());
    EXPECT_EQ(second->GetDocument()->m_strWaveFile, secondPath);
    second->GetDocument()->SetModifiedFlag(FALSE);
    second->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(GetActiveQuavelonDoc(), &Doc());
    ASSERT_TRUE(QFile::remove(target));

    // File > Open leaves the page: the offer comes first, then the question about the modified
    // sound; both answered No, the other sound opens and leaving again asks nothing.
    take();
    ASSERT_FALSE(HasFatalFailure());
    qv::MessageLog::QueueAnswer(qv::IDNO);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    trigger(ID_FILE_OPEN);
    ASSERT_EQ(Doc().m_strWaveFile, other);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 2);
    EXPECT_EQ(qv::MessageLog::Messages()[0], offer);
    qv::MessageLog::Clear();
    m_frame->SetActivePage(PAGE_RECORD);
    m_frame->SetActivePage(PAGE_PLAY);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(WaveSamples(other), otherSound);

    // The take saved with File > Save: leaving asks nothing.
    take();
    ASSERT_FALSE(HasFatalFailure());
    trigger(ID_FILE_SAVE);
    ASSERT_EQ(WaveSamples(target), std::vector<int16_t>(source.begin(), source.begin() + kRate));
    qv::MessageLog::Clear();
    m_frame->SetActivePage(PAGE_PLAY);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
}

// The toolbar's Record clicked while another window plays its sound: the command only brings the
// Record page to the front (no take starts while a sound device runs), so the button is not drawn
// pressed, then or after the playback, and the window in front keeps its sound. A take before makes
// the button one that can be drawn pressed.
TEST_F(RecordPageTest, ToolbarRecordWhileAnotherWindowPlaysIsNotDrawnPressed)
{
    UseSource(3.0);
    EnterWithDuration(RECORDMODE_STOP_AFTER, 5);
    ASSERT_FALSE(HasFatalFailure());
    QTimer::singleShot(300, [this] { Trigger(ID_STOP); });
    Trigger(ID_RECORD_START);
    ASSERT_FALSE(Page().IsRecording());
    const uint32_t taken = Doc().m_audio.m_nValidFrames;
    ASSERT_GT(taken, 0u);
    Doc().SetModifiedFlag(FALSE);
    QAction* record = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_RECORD));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->isCheckable());
    ASSERT_FALSE(record->isChecked());
    auto* button = qobject_cast<QToolButton*>(m_frame->ToolBar()->widgetForAction(record));
    ASSERT_NE(button, nullptr);

    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    const QString secondPath = QDir(m_dir).filePath(QStringLiteral("playing.wav"));
    ASSERT_TRUE(testkit::WriteWave16(secondPath.toStdString(), testkit::Sine(211.0, 2.0, kRate), kRate));
    QString open = secondPath;
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(open));
    QApplication::processEvents();
    ASSERT_EQ(GetActiveQuavelonDoc(), second->GetDocument());

    bool clicked = false, busy = false, pressedDuring = true;
    QTimer::singleShot(300, [&] {
        busy = CPlaybackEngine::IsBusy();
        m_frame->MdiArea()->setActiveSubWindow(m_split);
        QApplication::processEvents();
        button->click();
        clicked = true;
        pressedDuring = record->isChecked();
        CDocumentPlayback::Stop(second->GetDocument());
    });
    Trigger(ID_PLAY);
    QApplication::processEvents();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(pressedDuring);
    EXPECT_FALSE(record->isChecked());
    EXPECT_FALSE(Page().IsRecording());
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, taken);
    second->GetDocument()->SetModifiedFlag(FALSE);
}

// The Play page's Record over a selection: File > Open during the recording ends it, and the sound
// opened stays as it was opened (not marked modified).
TEST_F(RecordPageTest, ASoundOpenedDuringAPlayPageRecordingIsNotMarkedModified)
{
    UseSource(3.0);
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    const std::vector<int16_t> otherSound = testkit::Sine(523.0, 0.8, kRate);
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), otherSound, kRate));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? QString() : other; });
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    // A selection dragged over the upper pane.
    QWidget* pane = Doc().AnalysisView();
    ASSERT_NE(pane, nullptr);
    auto send = [pane](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, pane->height() / 2), QPointF(pane->mapToGlobal(QPoint(x, pane->height() / 2))),
                      button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
    };
    send(QEvent::MouseButtonPress, pane->width() / 10, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, pane->width() / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, pane->width() * 9 / 10, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, pane->width() * 9 / 10, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    auto* page = m_frame->GetPage(PAGE_PLAY);
    ASSERT_NE(page, nullptr);
    auto* record = page->findChild<QPushButton*>(QStringLiteral("IDC_155"));
    ASSERT_NE(record, nullptr);
    bool opened = false, started = false;
    QTimer::singleShot(150, [&] {
        started = CPlaybackEngine::IsBusy();
        m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN))->trigger();
        opened = Doc().m_strWaveFile == other;
    });
    record->click();
    QApplication::processEvents();
    ASSERT_TRUE(started) << "no recording over the selection ran";
    ASSERT_TRUE(opened);
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(otherSound.size()));
    EXPECT_TRUE(std::equal(otherSound.begin(), otherSound.end(), Samples()));
    EXPECT_FALSE(Doc().IsModified());
}

namespace {

// An input device of the test's own for takes to disk: each position read captures `step` more
// frames of silence, until `good` frames; then the device fails the read.
class FailingSilentInput : public qv::WaveInDevice {
public:
    FailingSilentInput(uint32_t good, uint32_t step) : m_good(good), m_step(step) {}
    uint32_t AddBuffer(WAVEHDR* header) override
    {
        m_header = header;
        return qv::MMSYSERR_NOERROR;
    }
    uint32_t Start() override { return qv::MMSYSERR_NOERROR; }
    uint32_t Stop() override { return qv::MMSYSERR_NOERROR; }
    uint32_t Reset() override
    {
        m_header = nullptr;
        return qv::MMSYSERR_NOERROR;
    }
    uint32_t GetPosition(uint32_t& samples) override
    {
        if (m_position >= m_good)
            return qv::MMSYSERR_ERROR;
        const uint32_t ring = m_header->dwBufferLength / 2;
        const uint32_t to = std::min(m_position + m_step, m_good);
        auto* data = reinterpret_cast<int16_t*>(m_header->lpData);
        for (uint32_t k = m_position; k < to; ++k)
            data[k % ring] = 0;
        samples = m_position = to;
        return qv::MMSYSERR_NOERROR;
    }
    qv::WaveDeviceKind Kind() const override { return qv::WaveDeviceKind::Null; }
    QString Name() const override { return QStringLiteral("failing input"); }

private:
    uint32_t m_good, m_step;
    uint32_t m_position = 0;
    WAVEHDR* m_header = nullptr;
};

// What the analysis pane of a document draws, read from its columns once it has painted.
struct PaneLook {
    bool painted = false;
    uint32_t end = 0, frames = 0, valid = 0;
    int voiced = 0;     // columns with a Fo
    int pastTake = 0;   // columns past the recorded part with a Fo or an intensity
};

PaneLook LookAtPane(CQuavelonDoc& doc)
{
    PaneLook look;
    CQuavelonView* view = doc.AnalysisView();
    if (!view)
        return look;
    QApplication::processEvents();
    view->grab();
    uint32_t begin = 0, end = 0;
    view->GetDisplayRange(begin, end);
    const int width = view->CurveWidth();
    look.painted = width > 2 && end > begin && !view->visibleRegion().isEmpty();
    look.end = end;
    look.frames = doc.m_audio.m_nFrames;
    look.valid = doc.m_audio.m_nValidFrames;
    const CScreenColumns& columns = view->ScreenColumns();
    for (int i = 1; i < width && size_t(i) < columns.size(); ++i) {
        const uint32_t sample = uint32_t(std::trunc(double(i) * (double(end) - double(begin)) / width) + begin);
        const SCREENCOLUMN& c = columns[size_t(i)];
        look.voiced += c.ColumnFZero > 0;

        if (sample >= look.valid && (c.ColumnFZero > 0 || c.ColumnIntensity > 0))
            ++look.pastTake;
    }
    return look;
}

} // namespace

// While the name of a stopped take is asked for, however the take ended (Stop, a failing device, a
// click on another window and Stop there; to disk or to memory), the window shows the silent take on
// its own time scale: no column holds the Fo or the intensity of the voiced sound it replaced.
TEST_F(RecordPageTest, TheSaveDialogOfATakeShowsNoCurveOfTheSoundItReplaced)
{
    enum End { StopButton, DeviceFails, OtherWindowThenStop };
    const struct {
        const char* name;
        int mode;
        End end;
    } cases[] = {
        {"disk, Stop", RECORDMODE_DISK, StopButton},
        {"disk, device fails", RECORDMODE_DISK, DeviceFails},
        {"disk, other window clicked", RECORDMODE_DISK, OtherWindowThenStop},
        {"memory, Stop", RECORDMODE_STOP_AFTER, StopButton},
        {"memory, device fails", RECORDMODE_STOP_AFTER, DeviceFails},
        {"memory, other window clicked", RECORDMODE_STOP_AFTER, OtherWindowThenStop},
    };
    const QString voicedPath = QDir(m_dir).filePath(QStringLiteral("voiced.wav"));
    ASSERT_TRUE(testkit::WriteWave16(
        voicedPath.toStdString(),
        testkit::Vowel(140.0, {{700, 80}, {1200, 90}, {2600, 120}}, 4.0, 22050), 22050));
    const QString silence = QDir(m_dir).filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(testkit::WriteWave16(silence.toStdString(), std::vector<int16_t>(6 * kRate, 0), kRate));
    const QString otherPath = QDir(m_dir).filePath(QStringLiteral("second.wav"));
    ASSERT_TRUE(testkit::WriteWave16(otherPath.toStdString(), testkit::Sine(211.0, 1.0, kRate), kRate));
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    QString open = otherPath;
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(open));
    // Both windows in sight, side by side.
    Trigger(ID_WINDOW_TILE_VERT);
    // The panes paint at once after a size change, not a moment after the last of a series; the
    // series begun by the second window's opening ends first.
    for (CSplitFrame* split : {m_split, second})
        split->GetDocument()->AnalysisView()->SetResizeDelay(0);
    QEventLoop settle;
    QTimer::singleShot(1200, &settle, &QEventLoop::quit);
    settle.exec();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->MdiArea()->setActiveSubWindow(m_split);
        QApplication::processEvents();
        ASSERT_EQ(GetActiveQuavelonDoc(), &Doc());
        Doc().SetModifiedFlag(FALSE);
        open = voicedPath;
        ASSERT_TRUE(Doc().OpenSoundByPath(open));
        const PaneLook before = LookAtPane(Doc());
        ASSERT_TRUE(before.painted);
        ASSERT_GT(before.voiced, 0) << "the voiced sound shows no Fo";

        qv::SelectInputDevice(QStringLiteral("file:") + silence);
        // The device fails half a second into the take.
        const auto failing = [](uint32_t, const WAVEFORMATEX&, uint32_t*, QString*) -> std::unique_ptr<qv::WaveInDevice> {
            return std::make_unique<FailingSilentInput>(kRate / 2, 200);
        };
        if (c.end == DeviceFails && c.mode == RECORDMODE_DISK)
            CPageRecord::SetDiskDeviceOpener(failing);
        if (c.end == DeviceFails && c.mode != RECORDMODE_DISK)
            CPlaybackEngine::SetInputDeviceOpener(failing);
        if (c.mode == RECORDMODE_DISK) {
            Enter();
            ChooseMode(RECORDMODE_DISK);
        } else {
            EnterWithDuration(c.mode, 3);
        }
        ASSERT_FALSE(HasFatalFailure());
        PaneLook during;
        bool asked = false, clickedOther = false;
        CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) {
            if (!r.save || asked)
                return QString();
            asked = true;
            // The dialog stays open while the window repaints.
            during = LookAtPane(Doc());
            return QString(); // no name given
        });
        if (c.end == StopButton)
            QTimer::singleShot(500, [this] { Button("IDC_1593")->click(); });
        if (c.end == OtherWindowThenStop)
            QTimer::singleShot(400, [&] {
                QWidget* pane = second->GetDocument()->AnalysisView();
                const QPointF at = pane->rect().center();
                QMouseEvent press(QEvent::MouseButtonPress, at, pane->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(pane, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, pane->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(pane, &release);
                clickedOther = GetActiveQuavelonDoc() == second->GetDocument();
                QTimer::singleShot(200, [this] { Button("IDC_1593")->click(); });
            });
        qv::MessageLog::Clear();
        Button("IDC_1591")->click();
        QApplication::processEvents();
        if (c.mode != RECORDMODE_DISK) {
            // A take to memory is saved with the page's Save button, in its own window.
            m_frame->MdiArea()->setActiveSubWindow(m_split);
            QApplication::processEvents();
            Button("IDC_1815")->click();
        }
        CPageRecord::SetDiskDeviceOpener({});
        CPlaybackEngine::SetInputDeviceOpener({});
        ASSERT_TRUE(asked) << "no name was asked for";
        if (c.end == OtherWindowThenStop)
            EXPECT_TRUE(clickedOther) << "the click did not bring the other window forward";
        if (c.end == DeviceFails && c.mode == RECORDMODE_DISK)
            EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
        if (c.end == DeviceFails)
            EXPECT_LE(during.valid, uint32_t(kRate / 2)) << "the take went on past the device's failure";
        ASSERT_TRUE(during.painted) << "the take's window is out of sight";
        EXPECT_GT(during.valid, 0u);
        EXPECT_LE(during.end, during.frames) << "the pane keeps the replaced sound's time scale";
        EXPECT_EQ(during.voiced, 0);
        EXPECT_EQ(during.pastTake, 0);
        Doc().SetModifiedFlag(FALSE);
        QApplication::processEvents();
    }
    second->GetDocument()->SetModifiedFlag(FALSE);
}
