// Media in the running program: a media file opened by the document, its video following the
// playback position, the multimedia Load button and its cancelled dialog, and the File page.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/riff_signal_import.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "audio_io/ui/audio_io_register.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_file.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/video_view.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/analysis_pane.h"
#include "eeg/ui/eeg_channel_selection.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"
#include "platform/media_decoder.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "tests/common/peer_tools.h"
#include "tests/common/riff_signal_file.h"
#include "tests/common/signal_kit.h"

// The key events of the window system, as the platform delivers them (QtGui's test entry point):
// they change the modifier state that QApplication::keyboardModifiers() reports.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

bool Ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Grey level of frame k of the test video.
int FrameLevel(int k)
{
    return 20 + 10 * k;
}

class MediaUi : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;
    // A button of the media page by its caption ("Load multimedia", "Convert folder").
    static void ClickMediaButton(CPageAvi* page, const QString& caption)
    {
        QPushButton* found = nullptr;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->text() == caption)
                found = button;
        ASSERT_NE(found, nullptr) << caption.toStdString();
        found->click();
    }

    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        CMediaLoader::Instance().m_bLockFormat = false;
        m_dir = QString::fromStdString(testkit::TempDir());
        qv::SelectOutputDevice(QStringLiteral("file:") + QDir(m_dir).filePath(QStringLiteral("played.wav")));
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1400, 900));
        m_frame->show();
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        QApplication::processEvents();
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
        qv::MessageLog::Clear();
    }
    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // A small file of any name.
    static bool Touch(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }

    // 20 frames at 10 per second, frame k filled with grey FrameLevel(k), and 2 s of a tone.
    QString MakeVideo()
    {
        QByteArray raw;
        for (int k = 0; k < 20; ++k)
            raw += QByteArray(64 * 48, char(FrameLevel(k)));
        QFile f(Path("frames.gray"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw);
        f.close();
        const QString out = Path("clip.mp4");
        EXPECT_TRUE(Ffmpeg({"-f",       "rawvideo",
                            "-pix_fmt", "gray",
                            "-s",       "64x48",
                            "-r",       "10",
                            "-i",       Path("frames.gray"),
                            "-f",       "lavfi",
                            "-i",       "sine=frequency=440:sample_rate=8000:duration=2",
                            "-c:v",     "mpeg4",
                            "-q:v",     "1",
                            "-pix_fmt", "yuv420p",
                            "-c:a",     "aac",
                            "-t",       "2",
                            out}));
        return out;
    }

    QString m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};

int CentreGrey(const QImage& image)
{
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

// The document opens an MP4 through the media decoder; its video window shows the frame of the
// sample being played.
TEST_F(MediaUi, VideoFollowsThePlaybackPosition)
{
    QV_REQUIRE_TOOL("ffmpeg");
    QString video = MakeVideo();
    ASSERT_TRUE(Doc().OpenSoundByPath(video));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 8000u);
    EXPECT_NEAR(double(Doc().m_audio.m_nValidFrames), 2.0 * kRate, 0.05 * kRate);
    auto* page = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(page, nullptr);
    CVideoView* view = page->VideoView();
    ASSERT_TRUE(view && view->HasMedia());

    CDocumentPlayback* playback = CDocumentPlayback::For(&Doc());
    struct Case {
        double seconds;
        int frame;
    } cases[] = {{0.0, 0}, {1.25, 12}, {0.31, 3}, {1.99, 19}, {0.7, 7}};
    for (const Case& c : cases) {
        playback->MovePlayCursors(-1, int64_t(c.seconds * kRate));
        ASSERT_FALSE(view->CurrentImage().isNull());
        EXPECT_EQ(view->CurrentFrameTime(), c.frame * 1'000'000) << c.seconds;
        EXPECT_NEAR(CentreGrey(view->CurrentImage()), FrameLevel(c.frame), 6) << c.seconds;
    }

    // A real playback through the file device drives the picture forward with the sound, and when
    // it ends the picture is back at the first frame of the section played.
    int64_t latest = 0;
    QObject::connect(view, &CVideoView::frameShown, view,
                     [&](qint64 time) { latest = std::max<int64_t>(latest, time); });
    playback->PlayRange(uint32_t(0.5 * kRate), uint32_t(1.5 * kRate));
    EXPECT_GT(latest, 5'000'000);
    EXPECT_LE(latest, 15'000'000);
    EXPECT_EQ(view->CurrentFrameTime(), 5'000'000);

    // A WAVE opened afterwards has no video: the window lets go of it.
    const QString wave = Path("plain.wav");
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(300, 0.5, kRate), kRate));
    QString open = wave;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    EXPECT_FALSE(view->HasMedia());
}

// The multimedia Load button places the video window: fitted over the upper pane with "Align MM",
// where it stands without it.
TEST_F(MediaUi, MultimediaLoadPlacesTheVideoWindow)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString video = MakeVideo();
    auto* page = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    ASSERT_NE(page->VideoView(), nullptr);
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return video; });
    const QRect standing(40, 30, 160, 100);
    for (bool align : {true, false}) {
        SCOPED_TRACE(align);
        page->VideoView()->setGeometry(standing);
        page->SetAlignVideo(align);
        ClickMediaButton(page, QStringLiteral("Load multimedia"));
        ASSERT_TRUE(page->VideoView()->HasMedia());
        QWidget* pane = GetActiveAnalysisView();
        ASSERT_NE(pane, nullptr);
        const QRect expected =
            align ? CVideoView::FitOverPane(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size())) : standing;
        EXPECT_EQ(page->VideoPlacement(), expected);
    }
    page->SetAlignVideo(true);
}

// The lower pane plays a range it is asked to show when its play-cursor option is on. With the
// alignment's media file loaded, the range's section is handed to the media page for the time of
// the call and the section chosen on the page is put back afterwards. The video holds the range
// played: its pictures run from the range's first frame to its last, whatever section the page
// was handed, and go back to the first when the playback ends.
TEST_F(MediaUi, ShownRangePlaysWithItsMediaSection)
{
    QV_REQUIRE_TOOL("ffmpeg");
    QString video = MakeVideo();
    ASSERT_TRUE(Doc().OpenSoundByPath(video));
    auto* avi = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    auto* table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_TRUE(avi && table);
    CVideoView* view = avi->VideoView();
    ASSERT_TRUE(view && view->HasMedia());
    QVector<qint64> shown;
    QObject::connect(view, &CVideoView::frameShown, view, [&shown](qint64 time) { shown << time; });
    CWaveView& pane = *m_split->GetLayerView();
    CMediaLoader& loader = CMediaLoader::Instance();
    const MediaSection kept{2, 0, 2};
    const QString played = Path("played.wav");
    const struct {
        int playCursor;
        int mediaLoaded;
        double from, to;
        bool plays;
    } cases[] = {
        {0, 1, 0.2, 0.6, false},
        {1, 0, 0.3, 0.8, true},
        {1, 1, 1.0, 1.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        QFile::remove(played);
        loader.m_section = kept;
        pane.m_bPlayCursor = c.playCursor;
        table->m_bMediaLoaded = c.mediaLoaded;
        shown.clear();
        pane.SetDisplayRange(int(c.from * kRate), int(c.to * kRate));
        const qint64 size = QFileInfo(played).size();
        EXPECT_EQ(size > 44, c.plays);
        EXPECT_EQ(shown.isEmpty(), !c.plays);
        if (c.plays) {
            EXPECT_NEAR(double(size - 44) / 2, (c.to - c.from) * kRate, 0.05 * kRate);
            // The whole file is the sound: its first sample is the video's time 0.
            EXPECT_EQ(view->SectionStart(), 0);
            // The frame (10 per second) at from.
            const int64_t first = int64_t(c.from * 10 + 1e-9) * 1'000'000;
            const int64_t begin = std::llround(c.from * qv::kMediaUnitsPerSecond);
            const int64_t end = std::llround(c.to * qv::kMediaUnitsPerSecond);
            EXPECT_EQ(avi->SectionStart(), begin);
            EXPECT_EQ(avi->SectionStop(), end);
            EXPECT_EQ(shown.front(), first);
            EXPECT_GT(*std::max_element(shown.begin(), shown.end()), first);
            for (qint64 t : shown) {
                EXPECT_GE(t, first);
                EXPECT_LE(t, end);
            }
            EXPECT_EQ(view->CurrentFrameTime(), first);
        }
        EXPECT_EQ(loader.m_section.start, kept.start);
        EXPECT_EQ(loader.m_section.duration, kept.duration);
        EXPECT_EQ(loader.m_section.total, kept.total);
    }
    table->m_bMediaLoaded = 0;
}

// The multimedia Load button: a cancelled dialog keeps the sound; a chosen file replaces it.
TEST_F(MediaUi, CancelledDialogKeepsTheSound)
{
    const std::vector<int16_t> tone = testkit::Sine(250, 0.5, kRate);
    const QString wave = Path("kept.wav");
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), tone, kRate));
    QString open = wave;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    auto* page = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(page, nullptr);

    page->EnsureCreated();
    CQuavelonDoc::SetFileDialogChooser([](const DocFileDialogRequest&) { return QString(); });
    ClickMediaButton(page, QStringLiteral("Load multimedia"));
    ASSERT_EQ(Doc().m_audio.m_whdr.dwBytesRecorded, tone.size() * 2);
    EXPECT_EQ(std::memcmp(Doc().m_audio.Samples(), tone.data(), tone.size() * 2), 0);

    // A file that cannot be decoded is refused with a message, the sound still kept.
    QFile junk(Path("junk.ogg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2000, 'q'));
    junk.close();
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return Path("junk.ogg"); });
    ClickMediaButton(page, QStringLiteral("Load multimedia"));
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(std::memcmp(Doc().m_audio.Samples(), tone.data(), tone.size() * 2), 0);
}

// The File page over a folder tree: files listed by extension, grouped by type then name, lazily
// expanded; a path is selected by its exact spelling; double-click and drag open.
TEST_F(MediaUi, FilePageBrowsesAndOpens)
{
    QDir root(m_dir);
    root.mkpath("tree/sub");
    root.mkpath("tree/onlyalg");
    root.mkpath("tree/empty");
    const QString tree = Path("tree");
    ASSERT_TRUE(testkit::WriteWave16((tree + "/a.wav").toStdString(), testkit::Sine(300, 0.1, kRate), kRate));
    for (const char* name : {"B.mp3", "take.wav.bak", "notes.txt", "sub/x.qv2", "onlyalg/x.alg"})
        ASSERT_TRUE(Touch(tree + u'/' + QString::fromLatin1(name)));
    auto* page = m_frame->GetPageAs<CPageFile>(PAGE_FILE);
    ASSERT_NE(page, nullptr);
    page->FillRoots({tree});
    QTreeWidget* widget = page->Tree();
    ASSERT_EQ(widget->topLevelItemCount(), 1);
    QTreeWidgetItem* top = widget->topLevelItem(0);
    top->setExpanded(true);
    QStringList names;
    for (int i = 0; i < top->childCount(); ++i)
        names << top->child(i)->text(0);
    EXPECT_EQ(names, (QStringList{"empty", "B.mp3", "onlyalg", "sub", "a.wav"}));

    // A folder of ".alg" files only shows a mark but its expansion is refused; an empty one has none.
    QTreeWidgetItem* onlyAlg = top->child(2);
    EXPECT_EQ(onlyAlg->childCount(), 1);
    onlyAlg->setExpanded(true);
    EXPECT_FALSE(onlyAlg->isExpanded());
    EXPECT_EQ(top->child(0)->childCount(), 0);

    // Collapsing forgets a folder's content; expanding reads it afresh.
    top->setExpanded(false);
    QFile late(tree + "/late.flac");
    ASSERT_TRUE(late.open(QIODevice::WriteOnly));
    late.close();
    top->setExpanded(true);
    EXPECT_EQ(top->childCount(), 6);

    EXPECT_NE(page->SelectPathInTree(tree + "/sub/x.qv2"), nullptr);
    EXPECT_EQ(widget->currentItem()->text(0), QStringLiteral("x.qv2"));
    EXPECT_EQ(page->SelectPathInTree(tree + "/SUB/x.qv2"), nullptr);
    EXPECT_EQ(page->m_strCurrentPath, tree + "/SUB/x.qv2");

    const std::pair<const char*, int> types[] = {{"a.WAV", 6},  {"b.mp3", 7},         {"c.flac", 8},
                                                 {"d.qv2", 10}, {"take.wav.bak", -1}, {"wav", -1}};
    for (const auto& [name, image] : types)
        EXPECT_EQ(CPageFile::FileImage(QString::fromLatin1(name)), image) << name;

    // Drag: the item's path as a URL, which the main window opens on drop.
    QTreeWidgetItem* wave = page->SelectPathInTree(tree + "/a.wav");
    ASSERT_NE(wave, nullptr);
    const QModelIndex index = widget->currentIndex();
    std::unique_ptr<QMimeData> data(widget->model()->mimeData({index}));
    ASSERT_TRUE(data && data->hasUrls());
    EXPECT_EQ(data->urls().value(0).toLocalFile(), tree + "/a.wav");

    // Double click opens the sound in the document.
    page->OpenItem(wave);
    QApplication::processEvents();
    EXPECT_EQ(GetActiveQuavelonDoc()->m_audio.m_nValidFrames, uint32_t(0.1 * kRate));
}

// A ".wa1" file replaces the sound by its channel (divided by 32, times 20) at the descriptor's rate;
// an ".egg" file keeps the sound and becomes signal channel 2 beside it.
TEST_F(MediaUi, SignalFilesJoinOrReplaceTheSound)
{
    std::vector<int16_t> samples(3000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int(i) % 200 - 100) * 64);
    Doc().m_bSignalInverted = 0;
    for (const char* name : {"flow.WA1", "flow.egg"}) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testkit::RiffSignalFile(1000, samples, "Flow", true));
    }
    ASSERT_TRUE(ImportRiffSignalPath(Doc(), 0, Path("flow.WA1")));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 1000u);
    EXPECT_EQ(Doc().m_audio.m_nChannels, 1u);
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, samples.size());
    const auto* sound = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
    for (size_t i = 0; i < samples.size(); i += 37)
        EXPECT_EQ(sound[i], int16_t(samples[i] / 32 * 20)) << i;
    EXPECT_EQ(SignalChannelsOf(Doc()).length[0], 0u);

    // A 2 s sound at 8000 Hz beside a 3 s signal: kept, with the duration note.
    const QString wave = Path("speech.wav");
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(200, 1.5, kRate), kRate));
    QString open = wave;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    qv::MessageLog::Clear();
    ASSERT_TRUE(ImportRiffSignalPath(Doc(), 1, Path("flow.egg")));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, uint32_t(kRate));
    const RiffSignalChannels& channels = SignalChannelsOf(Doc());
    EXPECT_EQ(channels.length[1], samples.size());
    EXPECT_TRUE(channels.shown[1]);
    EXPECT_EQ(channels.name[1], QStringLiteral("Flow"));
    EXPECT_EQ(channels.values[1][5], samples[5]);
    EXPECT_EQ(channels.calibration[1].divisor, 16);
    EXPECT_EQ(qv::MessageLog::Messages().value(0),
              QStringLiteral("File duration differs from sound file duration by 1.50 sec"));

    // A new sound clears the channels.
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    EXPECT_EQ(SignalChannelsOf(Doc()).length[1], 0u);
}

// The signal import with Ctrl held first asks for a sound and opens it; the signal then joins it.
// Without Ctrl only the signal file is asked for, and it joins the sound already open.
TEST_F(MediaUi, SignalImportWithCtrlOpensASoundFirst)
{
    std::vector<int16_t> samples(1200);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int(i) % 100 - 50) * 100);
    QFile f(Path("flow.egg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testkit::RiffSignalFile(1000, samples, "Flow", true));
    f.close();
    const QString first = Path("first.wav"), second = Path("second.wav");
    ASSERT_TRUE(testkit::WriteWave16(first.toStdString(), testkit::Sine(200, 1.0, kRate), kRate));
    ASSERT_TRUE(testkit::WriteWave16(second.toStdString(), testkit::Sine(300, 1.5, 11025), 11025));
    QString open = first;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    QWindow* window = m_frame->windowHandle();
    ASSERT_NE(window, nullptr);

    const struct {
        bool ctrl;
        std::deque<QString> answers;
        size_t dialogs;
        uint32_t rate;
    } cases[] = {
        {true, {second, Path("flow.egg")}, 2, 11025},
        {false, {Path("flow.egg")}, 1, 11025},
        {true, {QString(), Path("flow.egg")}, 2, 11025}, // the sound dialog cancelled: the sound stays
    };
    for (const auto& c : cases) {
        std::deque<QString> answers = c.answers;
        size_t dialogs = 0;
        CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
            ++dialogs;
            if (answers.empty())
                return QString();
            const QString path = answers.front();
            answers.pop_front();
            return path;
        });
        ClearSignalChannels(Doc());
        GetActiveAnalysisView()->m_nPageAfterLoad = PAGE_PLAY;
        if (c.ctrl)
            qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        ASSERT_EQ(QApplication::keyboardModifiers().testFlag(Qt::ControlModifier), c.ctrl);
        const BOOL imported = ImportRiffSignalFile(Doc(), 2);
        if (c.ctrl)
            qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        EXPECT_TRUE(imported) << c.ctrl;
        EXPECT_EQ(dialogs, c.dialogs) << c.ctrl;
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, c.rate) << c.ctrl;
        EXPECT_EQ(SignalChannelsOf(Doc()).length[2], samples.size()) << c.ctrl;
        EXPECT_EQ(m_split->m_strSoundFileName, Path("flow.egg")) << c.ctrl;
        // The next load ends on the Load Save page.
        EXPECT_EQ(GetActiveAnalysisView()->m_nPageAfterLoad, int(PAGE_TRANSFER)) << c.ctrl;
        // The Load Save page shows the file's rate and data offset at once, not only when next entered.
        auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(transfer, nullptr);
        if (auto* rate = transfer->findChild<QLineEdit*>(QStringLiteral("IDC_1699")))
            EXPECT_EQ(rate->text(), QString::number(Doc().m_nSignalRate)) << c.ctrl;
        else
            ADD_FAILURE() << "no rate field";
        if (auto* offset = transfer->findChild<QLineEdit*>(QStringLiteral("IDC_1702")))
            EXPECT_EQ(offset->text(), QString::number(Doc().m_nSignalOffset)) << c.ctrl;
        else
            ADD_FAILURE() << "no offset field";
    }
    EXPECT_FALSE(QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

TEST_F(MediaUi, EegChannelSelectionListsTheChannels)
{
    const QStringList names = {"Fp1", "Fp2", "F3", "F4"};
    struct Case {
        int count, listed;
    } cases[] = {{3, 3}, {4, 4}, {64, 4}, {0, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<CSelectionEEG> dialog(CreateEegChannelSelection(names, c.count));
        EXPECT_EQ(dialog->List()->count(), c.listed);
        EXPECT_EQ(dialog->List()->height(), c.listed * 13 + 5);
        EXPECT_FALSE(dialog->isVisible());
    }
}

// The document opens a track of a disc image by its ".cda" name, or the image's first track by the
// ".cue" file itself.
TEST_F(MediaUi, DocumentOpensDiscImageTracks)
{
    QByteArray bin(30 * 2352, '\0');
    for (qsizetype i = 0; i < bin.size(); ++i)
        bin[i] = char(i % 241 + (i >= 10 * 2352 ? 7 : 0));
    QFile image(Path("disc.bin"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(bin);
    image.close();
    QFile cue(Path("disc.cue"));
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n");
    cue.close();
    struct Case {
        QString path;
        qsizetype first, sectors;
    } cases[] = {{Path("Track02.cda"), 10, 20}, {Path("disc.cue"), 0, 10}};
    for (const Case& c : cases) {
        QString open = c.path;
        ASSERT_TRUE(Doc().OpenSoundByPath(open)) << c.path.toStdString();
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, 44100u);
        EXPECT_EQ(Doc().m_audio.m_nChannels, 2u);
        ASSERT_EQ(Doc().m_audio.m_whdr.dwBytesRecorded, uint32_t(c.sectors * 2352));
        EXPECT_EQ(
            std::memcmp(Doc().m_audio.Samples(), bin.constData() + c.first * 2352, size_t(c.sectors * 2352)),
            0);
    }
}

// Every item shows the image of its kind; the tree's height follows the frame's; a file name handed
// to the page rebuilds the tree on it; the current file is kept for the next start.
TEST_F(MediaUi, FilePageImagesLayoutAndRebuild)
{
    const struct {
        QByteArray type, device;
        bool removable;
        int image;
    } drives[] = {{"ext4", "/dev/sda1", false, 0},       {"vfat", "/dev/sdb1", true, 1},
                  {"iso9660", "/dev/sr0", false, 2},     {"udf", "/dev/sdc", true, 2},
                  {"nfs4", "server:/export", false, 3},  {"cifs", "//server/share", false, 3},
                  {"fuse.sshfs", "me@host:/", false, 3}, {"btrfs", "/dev/nvme0n1p2", false, 0}};
    for (const auto& d : drives)
        EXPECT_EQ(CPageFile::DriveImage(d.type, d.device, d.removable), d.image) << d.type.constData();
    EXPECT_EQ(CPageFile::RootImage(QDir::homePath()), 12);
    EXPECT_TRUE(CPageFile::ItemIcon(13).isNull());
    for (int image = 0; image <= 12; ++image)
        EXPECT_FALSE(CPageFile::ItemIcon(image).isNull()) << image;

    const QString tree = Path("files");
    QDir(m_dir).mkpath("files/sub");
    const std::pair<const char*, int> files[] = {{"a.wav", 6},        {"b.MP3", 7},     {"c.flac", 8},
                                                 {"d.xml", 9},        {"e.qv2", 10},    {"f.wma", 8},
                                                 {"Track01.cda", 11}, {"sub/x.qv2", 10}};
    for (const auto& [name, image] : files)
        ASSERT_TRUE(Touch(tree + u'/' + QString::fromLatin1(name)));
    auto* page = m_frame->GetPageAs<CPageFile>(PAGE_FILE);
    ASSERT_NE(page, nullptr);
    // A fixed volume's root shows an expansion mark only when it holds something to show.
    QDir(m_dir).mkpath("bare");
    ASSERT_TRUE(Touch(Path("bare/notes.txt")));
    page->FillRoots({Path("bare"), tree});
    ASSERT_EQ(page->Tree()->topLevelItemCount(), 2);
    if (CPageFile::RootImage(Path("bare")) == 0) {
        EXPECT_EQ(page->Tree()->topLevelItem(0)->childCount(), 0);
    }
    EXPECT_EQ(page->Tree()->topLevelItem(1)->childCount(), 1);
    page->FillRoots({tree});
    QTreeWidgetItem* top = page->Tree()->topLevelItem(0);
    EXPECT_EQ(CPageFile::ItemImage(top), CPageFile::RootImage(tree));
    top->setExpanded(true);
    QMap<QString, QTreeWidgetItem*> byName;
    for (int i = 0; i < top->childCount(); ++i)
        byName.insert(top->child(i)->text(0), top->child(i));
    EXPECT_EQ(CPageFile::ItemImage(byName.value("sub")), 4);
    for (const auto& [name, image] : files) {
        const QString text = QString::fromLatin1(name);
        if (text.contains(u'/'))
            continue;
        ASSERT_TRUE(byName.contains(text)) << name;
        EXPECT_EQ(CPageFile::ItemImage(byName.value(text)), image) << name;
        EXPECT_EQ(byName.value(text)->icon(0).cacheKey(), CPageFile::ItemIcon(image).cacheKey()) << name;
    }

    // The tree keeps its top and takes the page's height less its top and 120 pixels.
    for (int height : {700, 900}) {
        page->OnFrameResized(height);
        EXPECT_EQ(page->Tree()->maximumHeight(), height - page->Tree()->y() - 120) << height;
        EXPECT_EQ(page->LayoutHeight(), height);
    }

    // A name handed over by the Load Save page: the same roots again, the file selected.
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    transfer->PassFileNameToFilePage(tree + "/sub/x.qv2");
    ASSERT_EQ(page->Tree()->topLevelItemCount(), 1);
    ASSERT_NE(page->Tree()->currentItem(), nullptr);
    EXPECT_EQ(page->Tree()->currentItem()->text(0), QStringLiteral("x.qv2"));
    EXPECT_EQ(page->m_strCurrentPath, tree + "/sub/x.qv2");

    // The current file is written for the next start.
    {
        CPageFile other;
        other.m_strCurrentPath = tree + "/a.wav";
    }
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("LastFileName")),
              tree + "/a.wav");
}

// "Concat." appends a media file to the sound, decoded in the sound's own format; the first part is
// kept as it was.
TEST_F(MediaUi, ConcatenationAppendsAMediaFile)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString first = Path("first.flac");
    const QString second = Path("second.ogg");
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=8000:duration=1", "-ac", "1", first}));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=22050:duration=2", "-ac", "2",
                        "-c:a", "libvorbis", second}));
    CMediaLoader& loader = CMediaLoader::Instance();
    loader.m_bLockFormat = false;
    QString open = first;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    ASSERT_EQ(Doc().m_audio.m_nSampleRate, 8000u);
    const uint32_t before = Doc().m_audio.m_nValidFrames;
    ASSERT_EQ(before, 8000u);
    const QByteArray kept(reinterpret_cast<const char*>(Doc().m_audio.Samples()), int(before * 2));

    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    transfer->m_bConcatenate = 1;
    open = second;
    const bool joined = Doc().OpenSoundByPath(open);
    transfer->m_bConcatenate = 0;
    ASSERT_TRUE(joined);
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 8000u);
    EXPECT_EQ(Doc().m_audio.m_nChannels, 1u);
    EXPECT_TRUE(loader.m_bLockFormat);
    EXPECT_NEAR(double(Doc().m_audio.m_nValidFrames), 3.0 * 8000, 80);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Doc().m_audio.Samples()), int(before * 2)), kept);
    EXPECT_TRUE(Doc().IsModified());
    loader.m_bLockFormat = false;
}

// The current sound file comes back in the media page's output format, without its parameter
// segments and text items; a file that is gone keeps the sound.
TEST_F(MediaUi, ReloadConvertsTheCurrentSoundFile)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString file = Path("speech.flac");
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=1", "-ac", "1", file}));
    CMediaLoader& loader = CMediaLoader::Instance();
    loader.m_bLockFormat = false;
    QString open = file;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    ASSERT_EQ(Doc().m_audio.m_nSampleRate, 44100u);
    Doc().m_audio.m_textItems.push_back(TEXTITEM());
    Doc().m_audio.m_contours.push_back(SEGMENTITEM());
    auto* media = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(media, nullptr);
    loader.m_output = {16000, 1, 16};
    ASSERT_TRUE(media->ReloadCurrentSoundFile());
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 16000u);
    EXPECT_NEAR(double(Doc().m_audio.m_nValidFrames), 16000.0, 16);
    EXPECT_TRUE(Doc().m_audio.m_textItems.empty());
    EXPECT_TRUE(Doc().m_audio.m_contours.empty());
    EXPECT_FALSE(loader.m_bLockFormat);

    ASSERT_TRUE(QFile::remove(file));
    qv::MessageLog::Clear();
    EXPECT_FALSE(media->ReloadCurrentSoundFile());
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 16000u);
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
}

// The folder conversion asks for its format before the folder: without a locked format no dialog
// opens. With one, every file of the chosen file's extension (letter case counting) becomes a WAVE
// file beside it, and the page says the walk ended.
TEST_F(MediaUi, FolderConversionNeedsALockedFormatFirst)
{
    auto* page = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(page, nullptr);
    QDir(m_dir).mkpath(QStringLiteral("takes"));
    const QString folder = Path("takes");
    // WAVE content under another extension: the decoder reads it by its content.
    for (const char* name : {"one.take", "two.take", "three.TAKE"})
        ASSERT_TRUE(testkit::WriteWave16((folder + u'/' + QString::fromLatin1(name)).toStdString(),
                                         testkit::Sine(300, 0.2, kRate), kRate));
    size_t dialogs = 0;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        ++dialogs;
        return folder + QStringLiteral("/one.take");
    });
    page->EnsureCreated();
    auto* label = page->findChild<QLabel*>(QStringLiteral("IDC_1876"));
    ASSERT_NE(label, nullptr);
    CMediaLoader& loader = CMediaLoader::Instance();

    loader.m_bLockFormat = false;
    qv::MessageLog::Clear();
    ClickMediaButton(page, QStringLiteral("Convert folder"));
    EXPECT_EQ(dialogs, 0u);
    EXPECT_EQ(qv::MessageLog::Messages().value(0), QStringLiteral("Please select and lock a conversion format!"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/one.wav")));
    EXPECT_NE(label->text(), QStringLiteral("End of conversion"));

    loader.m_bLockFormat = true;
    loader.m_output = {kRate, 1, 16};
    ClickMediaButton(page, QStringLiteral("Convert folder"));
    EXPECT_EQ(dialogs, 1u);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/one.wav")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/two.wav")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/three.wav")));
    EXPECT_EQ(label->text(), QStringLiteral("End of conversion"));
    loader.m_bLockFormat = false;
}

// "Convert folder" plays a microphone take ("_mic" in its name) through resynthesis, at the Play
// page's speed, instead of converting it: with the speed slider (1940) at 50 % the take of a 150 Hz
// vowel is heard twice as long at its own pitch, which only the time-scale resynthesis gives (a plain
// playback is as long as the take; a playback slowed by reading the samples slower lowers the pitch).
TEST_F(MediaUi, FolderConversionPlaysMicrophoneTakesThroughResynthesis)
{
    auto* page = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(page, nullptr);
    QDir(m_dir).mkpath(QStringLiteral("takes"));
    const QString folder = Path("takes");
    const QString take = folder + QStringLiteral("/day_mic1.wav");
    const std::vector<int16_t> vowel = testkit::Vowel(150.0, {{500, 80}, {1500, 100}, {2500, 120}}, 0.5, kRate);
    ASSERT_TRUE(testkit::WriteWave16(take.toStdString(), vowel, kRate));
    ASSERT_TRUE(testkit::WriteWave16((folder + QStringLiteral("/other.wav")).toStdString(),
                                     testkit::Sine(300, 0.2, kRate), kRate));
    // The Play page's speed: 50 %.
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    auto* speed = play->findChild<QSlider*>(QStringLiteral("IDC_1940"));
    ASSERT_NE(speed, nullptr);
    speed->setValue(50);
    ASSERT_EQ(Doc().m_audio.m_nSpeed, 50);
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return take; });
    const QString played = Path("played.wav");
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    CMediaLoader& loader = CMediaLoader::Instance();
    loader.m_bLockFormat = true;
    loader.m_output = {kRate, 1, 16};
    page->EnsureCreated();
    QPushButton* convert = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Convert folder"))
            convert = b;
    ASSERT_NE(convert, nullptr);
    convert->click();
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    loader.m_bLockFormat = false;

    EXPECT_EQ(QFileInfo(Doc().m_strSoundPath).fileName(), QStringLiteral("day_mic1.wav"));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate / 2));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    // What was heard: 16-bit mono, twice the take's length, at the take's Fo.
    QFile file(played);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    std::vector<int16_t> heard(size_t(bytes.size() - 44) / 2);
    std::memcpy(heard.data(), bytes.constData() + 44, heard.size() * 2);
    EXPECT_NEAR(double(heard.size()) / double(vowel.size()), 2.0, 0.3);
    // The period of the middle of what was heard: the lag of the autocorrelation's peak between 2.5
    // and 13 ms.
    ASSERT_GT(heard.size(), size_t(kRate / 2));
    const size_t from = heard.size() / 2 - kRate / 10, count = kRate / 5;
    int bestLag = 0;
    double best = 0;
    for (int lag = kRate / 400; lag <= kRate / 75; ++lag) {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i)
            sum += double(heard[i]) * double(heard[i + size_t(lag)]);
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    ASSERT_GT(bestLag, 0);
    EXPECT_NEAR(double(kRate) / bestLag, 150.0, 12.0) << "the resynthesis keeps the take's pitch";
}

namespace {
// A video whose sound is silent on the left and a 440 Hz tone at half of full scale on the right,
// opened as the document's sound with the left channel alone: the samples are silent, the video's
// own sound holds the tone. The track is at trackRate, the document's sound at soundRate (mono).
class MediaVideoSound : public MediaUi {
protected:
    // `codec` and `channels` (aevalsrc expressions, one per channel) make other soundtracks; the
    // samples are then checked silent only for the two channels of the default.
    void OpenToneVideo(int trackRate = kRate, uint32_t soundRate = kRate,
                       const QString& codec = QStringLiteral("pcm_s16le"),
                       const QString& channels = QStringLiteral("0|0.5*sin(440*2*PI*t)"),
                       const QString& name = QStringLiteral("stereo.mov"))
    {
        QByteArray raw;
        for (int k = 0; k < 20; ++k)
            raw += QByteArray(64 * 48, char(FrameLevel(k)));
        QFile f(Path("frames.gray"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw);
        f.close();
        ASSERT_TRUE(Ffmpeg({"-f", "rawvideo", "-pix_fmt", "gray", "-s", "64x48", "-r", "10", "-i",
                            Path("frames.gray"), "-f", "lavfi", "-i",
                            QStringLiteral("aevalsrc=%1:s=%2:d=2").arg(channels).arg(trackRate),
                            "-c:v", "mpeg4", "-q:v", "1", "-pix_fmt", "yuv420p", "-c:a", codec, "-t", "2",
                            Path(name)}));
        CMediaLoader& loader = CMediaLoader::Instance();
        loader.m_bLockFormat = true;
        loader.m_output = {soundRate, 1, 16};
        loader.m_monoMix = qv::MonoMix::Left;
        QString open = Path(name);
        const bool opened = Doc().OpenSoundByPath(open);
        loader.m_bLockFormat = false;
        loader.m_monoMix = qv::MonoMix::Both;
        ASSERT_TRUE(opened);
        ASSERT_EQ(Doc().m_audio.m_nSampleRate, soundRate);
        ASSERT_EQ(Doc().m_audio.m_nChannels, 1u);
        m_avi = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
        ASSERT_NE(m_avi, nullptr);
        ASSERT_TRUE(m_avi->VideoView() && m_avi->VideoView()->HasMedia());
        ASSERT_EQ(m_avi->VideoSound(), 1);
        if (channels.count(u'|') == 1)
            ASSERT_LT(SamplePeak(), 50) << "the samples are the silent channel";
        m_frame->SetActivePage(PAGE_PLAY);
        QApplication::processEvents();
        m_play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
        ASSERT_NE(m_play, nullptr);
        // From 0.5 s to 1.5 s, selected in both panes.
        CWaveView& layers = *m_split->GetLayerView();
        layers.m_bSelectionActive = 1;
        layers.m_nSelectLeft = layers.LeftMargin();
        layers.m_nSelectRight = layers.LeftMargin() + 1;
        layers.MoveSelection(soundRate / 2, 3 * soundRate / 2, 0);
        m_split->GetAnalysisView()->m_bSelectionActive = 1;
    }

    int SamplePeak()
    {
        const auto* words = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        int peak = 0;
        for (uint32_t i = 0; words && i < Doc().m_audio.m_nValidFrames; ++i)
            peak = std::max(peak, std::abs(int(words[i])));
        return peak;
    }

    // Clicks a button of the Play page and returns the peak of what the file device received (-1
    // when it received nothing).
    int HeardPeak(const char* button)
    {
        QByteArray bytes;
        if (!Heard(button, bytes))
            return -1;
        bytes = bytes.mid(44);
        const auto* words = reinterpret_cast<const int16_t*>(bytes.constData());
        int peak = 0;
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(words[i])));
        return peak;
    }

    // Clicks a button of the Play page; `played` receives the WAVE file the file device wrote.
    bool Heard(const char* button, QByteArray& played, bool appendToExisting = false)
    {
        const QString path = Path("played.wav");
        if (!appendToExisting)
            QFile::remove(path);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        QPushButton* b = m_play->findChild<QPushButton*>(QString::fromLatin1(button));
        EXPECT_NE(b, nullptr) << button;
        if (b)
            b->click();
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        played = f.readAll();
        return played.size() >= 44;
    }

    // The format and 16-bit samples of a WAVE file the file device wrote (a 44-byte header).
    struct Played {
        uint32_t rate = 0, channels = 0, bits = 0;
        std::vector<int16_t> samples;
        size_t Frames() const { return channels ? samples.size() / channels : 0; }
        int Peak(uint32_t channel) const
        {
            int peak = 0;
            for (size_t i = channel; i < samples.size(); i += channels)
                peak = std::max(peak, std::abs(int(samples[i])));
            return peak;
        }
        // The lag (in frames) at which a channel best matches itself, 20 .. 400 frames.
        int BestLag(uint32_t channel) const
        {
            const size_t n = Frames();
            double best = 0;
            int bestLag = 0;
            for (int lag = 20; lag <= 400 && size_t(lag) < n; ++lag) {
                double sum = 0;
                for (size_t i = 0; i + lag < n; ++i)
                    sum += double(samples[i * channels + channel]) * samples[(i + lag) * channels + channel];
                if (sum > best) {
                    best = sum;
                    bestLag = lag;
                }
            }
            return bestLag;
        }
    };
    static Played ReadPlayed(const QByteArray& file)
    {
        Played p;
        const auto u16 = [&](int at) { return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8; };
        p.channels = u16(22);
        p.rate = u16(24) | u16(26) << 16;
        p.bits = u16(34);
        const QByteArray data = file.mid(44);
        p.samples.resize(size_t(data.size() / 2));
        std::memcpy(p.samples.data(), data.constData(), p.samples.size() * 2);
        return p;
    }

    // Selects the whole text of an edit and types `text` and Return into it.
    static void TypeInto(QWidget* edit, const QString& text)
    {
        const auto key = [edit](int code, Qt::KeyboardModifiers mods, const QString& typed) {
            QKeyEvent press(QEvent::KeyPress, code, mods, typed);
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, code, mods, typed);
            QApplication::sendEvent(edit, &release);
        };
        key(Qt::Key_A, Qt::ControlModifier, QString());
        for (QChar c : text)
            key(Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }

    CPageAvi* m_avi = nullptr;
    CPagePlay* m_play = nullptr;
};
} // namespace

// A video opened as the sound leaves its own sound audible: the Play page's Play plays the video's
// soundtrack over the selection, not the samples the load made of it. Here the load keeps the
// silent left channel; what is heard is the soundtrack, the right channel's tone in it. Once the
// media page mutes the video (a resynthesised playback does), the samples are heard again.
TEST_F(MediaVideoSound, PlayWithTheVideoSoundAudiblePlaysTheVideosSoundtrack)
{
    OpenToneVideo();
    if (HasFatalFailure())
        return;
    // The right channel's tone (0.5 of full scale) in the soundtrack.
    EXPECT_GT(HeardPeak("IDC_142"), 5000);
    // The Play page's Synthe plays the resynthesis with the video muted, even at the normal speed;
    // the samples are heard after.
    ASSERT_EQ(Doc().m_audio.m_nSpeed, 100);
    EXPECT_LT(HeardPeak("IDC_153"), 50);
    EXPECT_EQ(m_avi->VideoSound(), 0);
    EXPECT_LT(HeardPeak("IDC_142"), 50);
}

// A File > Open of a media file that cannot be decoded opens no new sound: after the Play page's Synthe
// muted the video, "Format not supported!" is shown, the video stays muted and the video stays the
// sound, so Play plays the (silent) samples, not the soundtrack's tone.
TEST_F(MediaVideoSound, AnUndecodableMediaFileLeavesTheVideoMuted)
{
    OpenToneVideo();
    if (HasFatalFailure())
        return;
    EXPECT_LT(HeardPeak("IDC_153"), 50);
    ASSERT_EQ(m_avi->VideoSound(), 0);
    auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
    ASSERT_NE(open, nullptr);
    const QString video = Doc().m_strSoundPath;
    for (const char* name : {"notes.mp3", "notes.mp4"}) {
        SCOPED_TRACE(name);
        // 4 KB of text under a media name.
        const QString path = Path(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("This is a note, not a sound.\n").repeated(4096 / 29 + 1).left(4096));
        f.close();
        CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? QString() : path; });
        qv::MessageLog::Clear();
        open->trigger();
        QApplication::processEvents();
        const QStringList messages = qv::MessageLog::Messages();
        ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Format not supported!")))
            << messages.front().toStdString();
        EXPECT_EQ(m_avi->VideoSound(), 0);
        EXPECT_EQ(Doc().m_strSoundPath, video);
        m_frame->SetActivePage(PAGE_PLAY);
        QApplication::processEvents();
        // The samples (the silent left channel), not the soundtrack's tone at half of full scale.
        EXPECT_LT(HeardPeak("IDC_142"), 50);
        EXPECT_EQ(m_avi->VideoSound(), 0);
    }
    CQuavelonDoc::SetFileDialogChooser({});
}

// The video's own sound is heard at the track's own quality: a track at 48 kHz stereo opened into a
// 22,050 Hz mono sound plays as 48 kHz stereo, its left channel silent and its right channel the
// 440 Hz tone, for the selection's second (48,000 frames; the cursors follow the sound's frames,
// so the playback runs the whole second). Muted by a resynthesised playback, the video's sound
// gives way to the samples, played at the sound's own format.
TEST_F(MediaVideoSound, PlayHearsTheVideosSoundtrackAtItsOwnFormat)
{
    OpenToneVideo(48000, 22050);
    if (HasFatalFailure())
        return;
    QByteArray file;
    ASSERT_TRUE(Heard("IDC_142", file));
    const Played own = ReadPlayed(file);
    EXPECT_EQ(own.rate, 48000u);
    EXPECT_EQ(own.channels, 2u);
    EXPECT_EQ(own.bits, 16u);
    EXPECT_NEAR(double(own.Frames()), 48000.0, 0.02 * 48000);
    EXPECT_LT(own.Peak(0), 50);
    // Half of full scale at the Play page's volume.
    EXPECT_NEAR(own.Peak(1), 16384 * m_play->m_nVolume / 100, 300);
    EXPECT_NEAR(48000.0 / std::max(own.BestLag(1), 1), 440.0, 10.0);

    EXPECT_LT(HeardPeak("IDC_153"), 50);
    ASSERT_EQ(m_avi->VideoSound(), 0);
    ASSERT_TRUE(Heard("IDC_142", file));
    const Played samples = ReadPlayed(file);
    EXPECT_EQ(samples.rate, 22050u);
    EXPECT_EQ(samples.channels, 1u);
    EXPECT_EQ(samples.bits, 16u);
    EXPECT_NEAR(double(samples.Frames()), 22050.0, 0.02 * 22050);
    EXPECT_LT(samples.Peak(0), 50);
}

// The soundtrack is heard at its own sample width: a 24-bit track as 24-bit samples, a float track as
// 32-bit ones; a track of six channels (the tone on the front right) as two, the output device taking
// no more. Each plays the selection's second at the track's rate, the tone on the right channel (at
// half of full scale and the Play page's volume for two channels), the left one silent.
TEST_F(MediaVideoSound, PlayHearsTheSoundtrackAtItsOwnWidth)
{
    const struct {
        const char* codec;
        const char* channels;
        uint32_t playedChannels, bits;
        bool mixed; // six channels mixed into two: the tone comes out weaker, where the mix puts it
    } cases[] = {
        {"pcm_s24le", "0|0.5*sin(440*2*PI*t)", 2, 24, false},
        {"pcm_f32le", "0|0.5*sin(440*2*PI*t)", 2, 32, false},
        {"pcm_s16le", "0|0.5*sin(440*2*PI*t)|0|0|0|0", 2, 16, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        OpenToneVideo(48000, 22050, QString::fromLatin1(c.codec), QString::fromLatin1(c.channels),
                      QStringLiteral("track%1.mkv").arg(n++));
        if (HasFatalFailure())
            return;
        QByteArray file;
        ASSERT_TRUE(Heard("IDC_142", file));
        const auto u16 = [&](int at) { return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8; };
        const uint32_t channels = u16(22), rate = u16(24) | u16(26) << 16, bits = u16(34);
        EXPECT_EQ(rate, 48000u);
        EXPECT_EQ(channels, c.playedChannels);
        EXPECT_EQ(bits, c.bits);
        ASSERT_GT(channels, 0u);
        ASSERT_GE(bits, 8u);
        // Each channel's peak, as a share of full scale.
        const size_t width = bits / 8;
        const QByteArray data = file.mid(44);
        const size_t frames = size_t(data.size()) / (width * channels);
        EXPECT_NEAR(double(frames), 48000.0, 0.02 * 48000);
        double peak[2] = {0, 0};
        for (size_t i = 0; i < frames * channels; ++i) {
            int64_t v = 0;
            for (size_t b = 0; b < width; ++b)
                v |= int64_t(uint8_t(data[qsizetype(i * width + b)])) << (8 * b);
            const int64_t sign = int64_t(1) << (bits - 1);
            v = (v ^ sign) - sign;
            peak[std::min<size_t>(i % channels, 1)] =
                std::max(peak[std::min<size_t>(i % channels, 1)], std::abs(double(v)) / double(sign));
        }
        EXPECT_LT(peak[0], 0.002);
        if (c.mixed)
            EXPECT_GT(peak[1], 0.1);
        else
            EXPECT_NEAR(peak[1], 0.5 * m_play->m_nVolume / 100, 0.02);
        CQuavelonDoc::SetFileDialogChooser({});
        Doc().SetModifiedFlag(FALSE);
    }
}

// An output device that does not take the track's own format plays the video's own sound in the
// sound's format: here the file device appends to a 22,050 Hz mono WAVE file, so the soundtrack is
// heard as 22,050 Hz mono, both channels mixed (the tone at a quarter of full scale), for the
// selection's second.
TEST_F(MediaVideoSound, ADeviceRefusingTheTracksFormatPlaysTheSoundtrackInTheSoundsFormat)
{
    OpenToneVideo(48000, 22050);
    if (HasFatalFailure())
        return;
    // 100 silent frames, 22,050 Hz 16-bit mono, a 44-byte header.
    QByteArray wave(44 + 200, '\0');
    const auto put = [&](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    std::memcpy(wave.data(), "RIFF", 4);
    put(4, 36 + 200, 4);
    std::memcpy(wave.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, 22050, 4);
    put(28, 44100, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(wave.data() + 36, "data", 4);
    put(40, 200, 4);
    QFile existing(Path("played.wav"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(wave);
    existing.close();

    QByteArray file;
    ASSERT_TRUE(Heard("IDC_142", file, true));
    const Played played = ReadPlayed(file);
    EXPECT_EQ(played.rate, 22050u);
    EXPECT_EQ(played.channels, 1u);
    EXPECT_NEAR(double(played.Frames()), 100.0 + 22050.0, 0.02 * 22050);
    // Half of full scale on the right, silence on the left: a quarter in the mix, at the volume.
    EXPECT_NEAR(played.Peak(0), 8192 * m_play->m_nVolume / 100, 300);
    EXPECT_EQ(m_avi->VideoSound(), 1);
}

// The Speed group's Play: within 9 of 100 % the range plays at the normal speed and the video's own
// sound stays audible; at half speed the video is muted and the resynthesis of the samples is heard,
// and the video stays muted for the plays that follow, at the normal speed too.
TEST_F(MediaVideoSound, SpeedPlayMutesTheVideosSoundAwayFromTheNormalSpeed)
{
    OpenToneVideo();
    if (HasFatalFailure())
        return;
    auto* slow = m_play->findChild<QCheckBox*>(QStringLiteral("IDC_1664"));
    auto* edit = m_play->findChild<QLineEdit*>(QStringLiteral("IDC_1941"));
    ASSERT_TRUE(slow && edit);
    slow->click();
    ASSERT_EQ(Doc().m_bSlowPlayback, 1);
    ASSERT_TRUE(edit->isEnabled());
    struct Case {
        int speed;
        int videoSound;
        bool toneHeard;
    };
    const Case cases[] = {{100, 1, true}, {95, 1, true}, {50, 0, false}, {100, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        TypeInto(edit, QString::number(c.speed));
        ASSERT_EQ(Doc().m_audio.m_nSpeed, c.speed);
        const int peak = HeardPeak("IDC_1942");
        EXPECT_EQ(m_avi->VideoSound(), c.videoSound);
        if (c.toneHeard)
            EXPECT_GT(peak, 5000);
        else
            EXPECT_LT(peak, 50);
    }
}

// Another sound opened while the video's own sound plays ends that playback; the new sound is the
// document's, its opener leaves the video sound audible again, and the next Play plays its samples.
TEST_F(MediaVideoSound, OpeningASoundDuringThePlaybackOfTheVideosSound)
{
    OpenToneVideo();
    if (HasFatalFailure())
        return;
    const QString tone = Path("tone300.wav");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "aevalsrc=0.1*sin(300*2*PI*t):s=8000:d=1", "-ac", "1", "-c:a",
                        "pcm_s16le", tone}));
    bool opened = false;
    bool ranDuringPlayback = false;
    QTimer::singleShot(300, [&] {
        ranDuringPlayback = CDocumentPlayback::Playing() != nullptr;
        QString path = tone;
        opened = Doc().OpenSoundByPath(path);
    });
    // The file device plays in real time: the open comes during the second the selection lasts.
    HeardPeak("IDC_142");
    EXPECT_TRUE(ranDuringPlayback);
    EXPECT_TRUE(opened);
    EXPECT_EQ(QFileInfo(Doc().m_strSoundPath).fileName(), QStringLiteral("tone300.wav"));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    EXPECT_EQ(m_avi->VideoSound(), 1);
    EXPECT_FALSE(m_avi->VideoView()->HasMedia());
    // The new sound's samples, a tenth of full scale, are heard (at the Play page's volume): not the
    // video's sound, whose mono mix reaches a quarter of full scale.
    EXPECT_NEAR(SamplePeak(), 3277, 20);
    CWaveView& layers = *m_split->GetLayerView();
    layers.m_bSelectionActive = 1;
    layers.m_nSelectLeft = layers.LeftMargin();
    layers.m_nSelectRight = layers.LeftMargin() + 1;
    layers.MoveSelection(kRate / 4, 3 * kRate / 4, 0);
    m_split->GetAnalysisView()->m_bSelectionActive = 1;
    const int heard = HeardPeak("IDC_142");
    EXPECT_GT(heard, 1000);
    EXPECT_LE(heard, 3300);
}

// The cursors follow the sound's frames while the video's own sound plays at its own rate, for a
// sound far below and far above the track's rate (8 kHz and 96 kHz under a 48 kHz track): Escape
// half-way through the selection (0.5 s to 1.5 s) stops the track at once, and the Play page's
// cursor time shown at that moment is the selection's start plus the time the device played. The
// Synthe played after it runs at the sound's own format over the whole selection.
TEST_F(MediaVideoSound, EscapeMidTrackStopsItWithTheCursorOnTheFrameHeard)
{
    for (const uint32_t soundRate : {8000u, 96000u}) {
        SCOPED_TRACE(soundRate);
        OpenToneVideo(48000, soundRate);
        if (HasFatalFailure())
            return;
        auto* label = m_play->findChild<QLabel*>(QStringLiteral("IDC_1224"));
        ASSERT_NE(label, nullptr);
        QString shown;
        bool pressed = false;
        QTimer::singleShot(500, [&] {
            if (!CDocumentPlayback::Playing())
                return;
            shown = label->text();
            pressed = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_play, &escape);
        });
        QByteArray file;
        ASSERT_TRUE(Heard("IDC_142", file));
        ASSERT_TRUE(pressed) << "the track was still playing half-way";
        const Played own = ReadPlayed(file);
        EXPECT_EQ(own.rate, 48000u);
        EXPECT_EQ(own.channels, 2u);
        const double heardSeconds = double(own.Frames()) / 48000.0;
        EXPECT_GT(heardSeconds, 0.1);
        EXPECT_LT(heardSeconds, 0.9) << "Escape stops the track before its end";
        // "s.mmm s": the cursor's time in the sound.
        bool ok = false;
        const double cursorSeconds = shown.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        ASSERT_TRUE(ok) << shown.toStdString();
        EXPECT_NEAR(cursorSeconds, 0.5 + heardSeconds, 0.15) << shown.toStdString();
        EXPECT_FALSE(CDocumentPlayback::Playing());

        // The resynthesis after it: the sound's rate, mono, the selection's second.
        ASSERT_TRUE(Heard("IDC_153", file));
        const Played resynth = ReadPlayed(file);
        EXPECT_EQ(resynth.rate, soundRate);
        EXPECT_EQ(resynth.channels, 1u);
        EXPECT_NEAR(double(resynth.Frames()), double(soundRate), 0.05 * soundRate);
        EXPECT_EQ(m_avi->VideoSound(), 0);
    }
}

// The Play command with nothing selected plays from the lower pane's first shown sample, turning its
// pages: with the video's own sound audible the 48 kHz track is heard, and the cursor time shown when
// Escape stops it is the first shown sample's time plus the time the device played, for an 8 kHz
// and a 96 kHz sound alike.
TEST_F(MediaVideoSound, PagingPlayOfTheVideosSoundKeepsTheCursorOnTheFrameHeard)
{
    for (const uint32_t soundRate : {8000u, 96000u}) {
        SCOPED_TRACE(soundRate);
        OpenToneVideo(48000, soundRate);
        if (HasFatalFailure())
            return;
        CWaveView& layers = *m_split->GetLayerView();
        layers.m_bSelectionActive = 0;
        m_split->GetAnalysisView()->m_bSelectionActive = 0;
        ASSERT_LE(m_split->GetAnalysisView()->ScreenZoom, 1);
        const double firstSeconds = double(layers.m_nFirstSample) / soundRate;
        ASSERT_LT(firstSeconds, 1.0);
        auto* label = m_play->findChild<QLabel*>(QStringLiteral("IDC_1224"));
        auto* play = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_PLAY));
        ASSERT_TRUE(label && play);
        QString shown;
        bool pressed = false;
        QTimer::singleShot(500, [&] {
            if (!CDocumentPlayback::Playing())
                return;
            shown = label->text();
            pressed = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_play, &escape);
        });
        const QString path = Path("played.wav");
        QFile::remove(path);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        play->trigger();
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const Played own = ReadPlayed(f.readAll());
        ASSERT_TRUE(pressed) << "the track was still playing half a second in";
        EXPECT_EQ(own.rate, 48000u);
        EXPECT_EQ(own.channels, 2u);
        const double heardSeconds = double(own.Frames()) / 48000.0;
        EXPECT_GT(heardSeconds, 0.1);
        EXPECT_LT(heardSeconds, 0.9);
        bool ok = false;
        const double cursorSeconds = shown.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        ASSERT_TRUE(ok) << shown.toStdString();
        EXPECT_NEAR(cursorSeconds, firstSeconds + heardSeconds, 0.15) << shown.toStdString();
        EXPECT_FALSE(CDocumentPlayback::Playing());
    }
}

// The Play command with nothing selected plays the video with the sound, at the normal speed, from
// where the sound starts to the end of the sound: from the lower pane's first shown sample, with the
// Ctrl key up or down, and from the first sample the analysis pane shows when that pane is zoomed.
// The video's own sound stays audible (the 48 kHz stereo track is heard), and when Escape stops the
// playback the video is cued again on the frame of the range's start. Ctrl brings back the page that
// was in front.
TEST_F(MediaVideoSound, PlayCommandPlaysTheVideoFromTheShownStartToTheEndOfTheSound)
{
    struct Case {
        const char* name;
        bool ctrl;
        int zoom;
    };
    for (const Case c : {Case{"shown start", false, 1}, Case{"Ctrl", true, 1}, Case{"zoomed", false, 2}}) {
        SCOPED_TRACE(c.name);
        OpenToneVideo(48000, kRate);
        if (HasFatalFailure())
            return;
        CWaveView& layers = *m_split->GetLayerView();
        CQuavelonView& pane = *m_split->GetAnalysisView();
        layers.m_bSelectionActive = 0;
        pane.m_bSelectionActive = 0;
        // The lower pane shows 0.5 s to 1.5 s.
        Doc().SetDisplayRangeSeconds(0.5, 1.5);
        QApplication::processEvents();
        ASSERT_EQ(layers.m_nFirstSample, uint32_t(kRate / 2));
        pane.SetZoomFactor(c.zoom);
        QApplication::processEvents();
        ASSERT_EQ(pane.ScreenZoom, c.zoom);
        uint32_t begin = layers.m_nFirstSample;
        if (c.zoom > 1) {
            uint32_t shownEnd = 0;
            pane.GetDisplayRange(begin, shownEnd);
        }
        ASSERT_LT(begin, uint32_t(kRate));
        const uint32_t frames = Doc().m_audio.m_nValidFrames;
        ASSERT_NEAR(double(frames), 2.0 * kRate, 0.01 * kRate);
        // 10,000,000 units a second, the video starting with the sound.
        const int64_t beginTime = int64_t(begin) * 10'000'000 / kRate;
        const int64_t endTime = int64_t(frames) * 10'000'000 / kRate;

        m_frame->SetActivePage(PAGE_FILE);
        auto* play = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_PLAY));
        ASSERT_NE(play, nullptr);
        bool seen = false, shown = false;
        int64_t start = -1, stop = -1;
        QTimer::singleShot(300, [&] {
            if (!CDocumentPlayback::Playing())
                return;
            seen = true;
            start = m_avi->SectionStart();
            stop = m_avi->SectionStop();
            shown = m_avi->VideoView()->isVisible();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_play, &escape);
        });
        const QString path = Path("played.wav");
        QFile::remove(path);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        if (c.ctrl)
            qt_handleKeyEvent(m_frame->windowHandle(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        play->trigger();
        if (c.ctrl)
            qt_handleKeyEvent(m_frame->windowHandle(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        pane.SetZoomFactor(1);
        ASSERT_TRUE(seen) << "the playback was still running 0.3 s in";
        EXPECT_EQ(start, beginTime);
        EXPECT_EQ(stop, endTime);
        EXPECT_TRUE(shown);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const Played own = ReadPlayed(f.readAll());
        EXPECT_EQ(own.rate, 48000u);
        EXPECT_EQ(own.channels, 2u);
        EXPECT_EQ(m_avi->VideoSound(), 1);
        // Frame k of the video covers k / 10 s to (k + 1) / 10 s.
        EXPECT_NEAR(CentreGrey(m_avi->VideoView()->CurrentImage()), FrameLevel(int(begin * 10 / kRate)), 6);
        EXPECT_EQ(m_frame->GetActivePageIndex(), c.ctrl ? PAGE_FILE : PAGE_PLAY);
    }
}

// After the video's own sound was heard in one window, a second window in front with a sound of its
// own (11,025 Hz mono, a tone at a tenth of full scale) plays that sound's samples at that sound's
// format: the first window's track rate is not carried over.
TEST_F(MediaVideoSound, ASecondWindowPlaysItsOwnSoundAfterTheVideosSound)
{
    OpenToneVideo(48000, 22050);
    if (HasFatalFailure())
        return;
    QByteArray file;
    ASSERT_TRUE(Heard("IDC_142", file));
    ASSERT_EQ(ReadPlayed(file).rate, 48000u);

    const QString tone = Path("tone11k.wav");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "aevalsrc=0.1*sin(300*2*PI*t):s=11025:d=1", "-ac", "1", "-c:a",
                        "pcm_s16le", tone}));
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(GetActiveQuavelonDoc(), second->GetDocument());
    QString path = tone;
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(path));
    QApplication::processEvents();
    CWaveView& layers = *second->GetLayerView();
    layers.m_bSelectionActive = 1;
    layers.m_nSelectLeft = layers.LeftMargin();
    layers.m_nSelectRight = layers.LeftMargin() + 1;
    layers.MoveSelection(11025 / 4, 3 * 11025 / 4, 0);
    second->GetAnalysisView()->m_bSelectionActive = 1;

    ASSERT_TRUE(Heard("IDC_142", file));
    const Played played = ReadPlayed(file);
    EXPECT_EQ(played.rate, 11025u);
    EXPECT_EQ(played.channels, 1u);
    EXPECT_NEAR(double(played.Frames()), 11025.0 / 2, 0.05 * 11025);
    EXPECT_GT(played.Peak(0), 1000);
    EXPECT_LE(played.Peak(0), 3300);
    second->GetDocument()->SetModifiedFlag(FALSE);
}
