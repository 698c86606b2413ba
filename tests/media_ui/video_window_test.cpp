// The video window of the media page: its place fitted over the upper pane or kept where the user left
// it (and found there again through the profile), the sound-only rule of a played segment, and the
// picture cued back at the start of the played section when the playback stops.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/video_view.h"
#include "display/ui/analysis_pane.h"
#include "platform/long_operation.h"
#include "platform/media_decoder.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"

namespace {

// The 16-bit samples of a WAVE file's data chunk, read with code of the test's own.
std::vector<int16_t> ReadWaveSamples(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "data") {
            const QByteArray data = bytes.mid(at + 8, size);
            std::vector<int16_t> samples(size_t(data.size()) / 2);
            std::memcpy(samples.data(), data.constData(), samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// A file's whole sound track decoded at once as 16-bit mono at the test rate (empty when it cannot be
// decoded): what a trial of any range must play a stretch of.
std::vector<int16_t> DecodeWhole(const QString& path)
{
    std::vector<int16_t> whole;
    qv::MediaDecoder decoder;
    const auto keep = [&whole](const uint8_t* data, size_t bytes) {
        const auto* s = reinterpret_cast<const int16_t*>(data);
        whole.insert(whole.end(), s, s + bytes / 2);
        return true;
    };
    if (!decoder.Open(path) ||
        !decoder.DecodeSection(0, 0, qv::PcmFormat{8000, 1, 16}, qv::MonoMix::Both, keep))
        return {};
    return whole;
}

TEST(VideoWindow, FitOverPane)
{
    const struct {
        QRect pane;
        QRect fitted;
    } cases[] = {
        {QRect(10, 20, 400, 300), QRect(10, 20, 400, 250)}, // wide enough: 0.625 of the width
        {QRect(0, 0, 400, 200), QRect(0, 0, 320, 200)},     // too low: the height sets the width
        {QRect(-50, 7, 161, 500), QRect(-50, 7, 161, 100)}, // the height is cut, not rounded
        {QRect(3, 4, 0, 0), QRect(3, 4, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVideoView::FitOverPane(c.pane), c.fitted) << c.pane.width() << "x" << c.pane.height();
}

class VideoWindowUi : public DocFrameTest {
protected:
    // The media page's trial buttons by their captions: "Start", "Test", "Essai".
    void Press(const char* caption)
    {
        QPushButton* found = nullptr;
        for (QPushButton* button : m_page->findChildren<QPushButton*>())
            if (button->text() == QLatin1String(caption))
                found = button;
        ASSERT_NE(found, nullptr) << caption;
        found->click();
    }
    static constexpr int kRate = 8000;

    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1400, 900));
        m_frame->show();
        QApplication::processEvents();
        m_page = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
        ASSERT_NE(m_page, nullptr);
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }

    // 20 frames at 10 per second (frame k has grey level 20 + 10 (k mod 20)) with 2 s of sound (a
    // tone unless told), its codec arguments given ("-an" leaves the sound out); longer when told.
    QString MakeVideo(const QString& name = QStringLiteral("clip.mp4"),
                      const QString& sound = QStringLiteral("sine=frequency=440:sample_rate=8000:duration=2"),
                      const QStringList& soundCodec = {QStringLiteral("-c:a"), QStringLiteral("aac")},
                      int frames = 20)
    {
        QByteArray raw;
        for (int k = 0; k < frames; ++k)
            raw += QByteArray(64 * 48, char(20 + 10 * (k % 20)));
        QFile f(Path("frames.gray"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw);
        f.close();
        const QString out = Path(name);
        QProcess p;
        const QStringList args = QStringList{"-hide_banner", "-loglevel",
                                             "error",        "-y",
                                             "-f",           "rawvideo",
                                             "-pix_fmt",     "gray",
                                             "-s",           "64x48",
                                             "-r",           "10",
                                             "-i",           Path("frames.gray"),
                                             "-f",           "lavfi",
                                             "-i",           sound,
                                             "-c:v",         "mpeg4",
                                             "-q:v",         "1",
                                             "-pix_fmt",     "yuv420p"} +
                                 soundCodec + QStringList{"-t", QString::number(frames / 10.0), out};
        p.start(QStringLiteral("ffmpeg"), args);
        EXPECT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0);
        return out;
    }

    CPageAvi* m_page = nullptr;
};

// Where the user leaves the window is where the next page puts it; fitted, it lies over the upper pane.
TEST_F(VideoWindowUi, PlaceIsKeptAndComesBack)
{
    CVideoView* view = m_page->VideoView();
    ASSERT_NE(view, nullptr);
    const QRect moved(50, 60, 320, 200);
    view->setGeometry(moved);
    m_page->PlaceVideoWindow(false);
    EXPECT_EQ(m_page->VideoPlacement(), moved);
    const QString screen = QStringLiteral("Screen");
    EXPECT_EQ(qv::Profile::GetInt(screen, QStringLiteral("AviLeftPos"), -1), 50);
    EXPECT_EQ(qv::Profile::GetInt(screen, QStringLiteral("AviTopPos"), -1), 60);
    EXPECT_EQ(qv::Profile::GetInt(screen, QStringLiteral("AviWidth"), -1), 320);
    EXPECT_EQ(qv::Profile::GetInt(screen, QStringLiteral("AviHeight"), -1), 200);
    {
        CPageAvi next;
        EXPECT_EQ(next.VideoPlacement(), moved);
        EXPECT_EQ(next.VideoView()->geometry(), moved);
    }

    CQuavelonView* pane = GetActiveAnalysisView();
    ASSERT_NE(pane, nullptr);
    m_page->PlaceVideoWindow(true);
    const QRect fitted = CVideoView::FitOverPane(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
    EXPECT_EQ(m_page->VideoPlacement(), fitted);
    EXPECT_EQ(view->geometry(), fitted);
    EXPECT_EQ(qv::Profile::GetInt(screen, QStringLiteral("AviWidth"), -1), fitted.width());
}

// "Align MM" switched off puts a fitted window back where it stood before the fit; a window the
// user moved after the fit stays where the user left it.
TEST_F(VideoWindowUi, UnalignedWindowGoesBackToItsOwnPlace)
{
    CVideoView* view = m_page->VideoView();
    ASSERT_NE(view, nullptr);
    CQuavelonView* pane = GetActiveAnalysisView();
    ASSERT_NE(pane, nullptr);
    const QRect own(30, 40, 240, 150);
    for (bool movedAfterFit : {false, true}) {
        SCOPED_TRACE(movedAfterFit);
        view->setGeometry(own);
        m_page->SetAlignVideo(false);
        m_page->PlaceVideoWindow(false);
        m_page->SetAlignVideo(true);
        m_page->PlaceVideoWindow(true);
        const QRect fitted = CVideoView::FitOverPane(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
        ASSERT_EQ(view->geometry(), fitted);
        const QRect moved(500, 20, 200, 125);
        if (movedAfterFit)
            view->setGeometry(moved);
        m_page->SetAlignVideo(false);
        EXPECT_EQ(view->geometry(), movedAfterFit ? moved : own);
        if (!movedAfterFit) {
            EXPECT_EQ(m_page->VideoPlacement(), own);
        }
        // Placed again without the fit, it keeps that place.
        m_page->PlaceVideoWindow(false);
        EXPECT_EQ(view->geometry(), movedAfterFit ? moved : own);
    }
    m_page->SetAlignVideo(true);
}

// Near speed 1 the sound-only flag follows the media file's extension; away from it the flag stays.
// The video's own sound is muted away from speed 1 and for sound-only media, and left as it was else.
TEST_F(VideoWindowUi, SegmentSpeedAndSoundOnlyRule)
{
    CMediaLoader& loader = CMediaLoader::Instance();
    const QString kept = loader.m_strMediaPath;
    const struct {
        const char* path;
        double speed;
        int soundOnly;
        int videoSound;
    } cases[] = {
        {"/m/talk.MP3", 1.0, 1, 0},  {"/m/clip.mp4", 1.05, 0, 1},
        {"/m/talk.aif", 0.5, 0, 0}, // 0.5: unchanged
        {"/m/talk.aif", 0.95, 1, 0}, {"", 1.0, 1, 0},
        {"/m/clip.mp4", 2.0, 1, 0}, // 2: unchanged
        {"/m.wav/clip", 1.0, 0, 1},
    };
    for (const auto& c : cases) {
        loader.m_strMediaPath = QString::fromLatin1(c.path);
        m_page->SetVideoSound(1);
        EXPECT_TRUE(m_page->PlayVideoSegment(0, 100, c.speed));
        EXPECT_EQ(m_page->SoundOnly(), c.soundOnly) << c.path << " at " << c.speed;
        EXPECT_EQ(m_page->VideoSound(), c.videoSound) << c.path << " at " << c.speed;
    }
    loader.m_strMediaPath = kept;
    // Without a video there is nothing to seek.
    EXPECT_FALSE(m_page->SeekVideoToPosition(0, 100, 1.0));
}

// A segment's first frame is shown; when the playback stops, the picture goes back to it and the
// window stays where the user moved it.
TEST_F(VideoWindowUi, StoppedPlaybackCuesTheSectionStart)
{
    QV_REQUIRE_TOOL("ffmpeg");
    QString video = MakeVideo();
    ASSERT_TRUE(Doc().OpenSoundByPath(video));
    CVideoView* view = m_page->VideoView();
    ASSERT_TRUE(view && view->HasMedia());

    ASSERT_TRUE(m_page->PlayVideoSegment(uint32_t(0.5 * kRate), uint32_t(1.5 * kRate), 1.0));
    EXPECT_EQ(m_page->SoundOnly(), 0);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->CurrentFrameTime(), 5'000'000);
    EXPECT_EQ(m_page->SectionStart(), 5'000'000);
    EXPECT_EQ(m_page->SectionStop(), 15'000'000);

    // With "Align MM" off the window stays where the user left it.
    m_page->SetAlignVideo(false);
    CVideoView::FollowPlayback(int64_t(1.25 * kRate), kRate); // the playback moves on
    EXPECT_EQ(view->CurrentFrameTime(), 12'000'000);
    const QRect moved(120, 80, 256, 160);
    view->setGeometry(moved);
    m_page->StopVideo();
    EXPECT_EQ(view->CurrentFrameTime(), 5'000'000);
    EXPECT_EQ(m_page->VideoPlacement(), moved);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("AviLeftPos"), -1), 120);

    ASSERT_TRUE(m_page->SeekVideoToPosition(uint32_t(1.0 * kRate), uint32_t(2.0 * kRate), 0.5));
    EXPECT_EQ(view->CurrentFrameTime(), 10'000'000);
}

// Each playback start nudges the window one pixel, alternately left and right, and shows it only
// while a media file with a picture is the sound.
TEST_F(VideoWindowUi, RunVideoNudgesTheWindowAndShowsOnlyAVideo)
{
    QV_REQUIRE_TOOL("ffmpeg");
    QString video = MakeVideo();
    ASSERT_TRUE(Doc().OpenSoundByPath(video));
    CVideoView* view = m_page->VideoView();
    ASSERT_TRUE(view && view->HasMedia());
    m_page->SetAlignVideo(false);
    view->setGeometry(QRect(200, 100, 160, 100));
    const struct {
        int left;
        int toggle;
    } steps[] = {{199, 1}, {200, 0}, {199, 1}};
    for (const auto& step : steps) {
        m_page->RunVideo();
        EXPECT_EQ(view->geometry().left(), step.left);
        EXPECT_EQ(m_page->NudgeToggle(), step.toggle);
        EXPECT_TRUE(view->isVisible());
    }
    CMediaLoader& loader = CMediaLoader::Instance();
    const QString kept = loader.m_strMediaPath;
    loader.m_strMediaPath.clear();
    m_page->RunVideo();
    EXPECT_FALSE(view->isVisible());
    loader.m_strMediaPath = kept;
}

// The page's section becomes the video's: seconds in 100-ns units, the stop held to the file's end,
// the video's own sound muted; a section of no length is refused.
TEST_F(VideoWindowUi, MediaSectionTakesThePageSection)
{
    QV_REQUIRE_TOOL("ffmpeg");
    QString video = MakeVideo();
    ASSERT_TRUE(Doc().OpenSoundByPath(video));
    CMediaLoader& loader = CMediaLoader::Instance();
    const int64_t duration = loader.MediaDuration();
    ASSERT_GE(duration, 19'000'000);
    ASSERT_LE(duration, 21'000'000);
    const struct {
        MediaSection section;
        bool taken;
        int64_t start, stop;
    } cases[] = {
        {{2, 0, 1}, true, 0, 10'000'000},
        {{2, 1, 5}, true, 10'000'000, duration},
        {{2, 1, 0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        loader.m_section = c.section;
        ASSERT_EQ(m_page->SetMediaSection(), c.taken) << c.section.start << "+" << c.section.duration;
        if (!c.taken)
            continue;
        EXPECT_EQ(m_page->SectionStart(), c.start);
        EXPECT_EQ(m_page->SectionStop(), c.stop);
        EXPECT_EQ(m_page->VideoSound(), 0);
    }
}

// "Start" shows a chosen file's video from its first to its last frame, "Test" from 10 % to 11 % of
// it; "Essai" shows the file's sound format. A cancelled choice does nothing.
TEST_F(VideoWindowUi, TrialButtonsShowTheChosenFile)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString video = MakeVideo();
    QString chosen;
    CQuavelonDoc::SetFileDialogChooser([&chosen](const DocFileDialogRequest&) { return chosen; });
    m_page->m_nTestHoldMs = 0;
    QVector<qint64> shown;
    // The trial window, once made, reports the frames it shows.
    bool connected = false;
    auto collect = [&] {
        shown.clear();
        if (m_page->TrialView() && !connected)
            connected = QObject::connect(m_page->TrialView(), &CVideoView::frameShown, m_page,
                                         [&shown](qint64 t) { shown << t; });
    };
    Press("Start");
    Press("Test");
    Press("Essai");
    EXPECT_EQ(m_page->TrialView(), nullptr);

    chosen = video;
    // The trial window exists once a file was opened in it; the first run only creates it.
    Press("Start");
    ASSERT_NE(m_page->TrialView(), nullptr);
    collect();
    Press("Start");
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 19'000'000);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_FALSE(m_page->TrialView()->isVisible());

    collect();
    Press("Test");
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.front(), 0); // opening the file shows its first frame
    for (qint64 t : shown.mid(1))
        EXPECT_EQ(t, 2'000'000); // 10 % and 11 % of 2 s both fall in frame 2

    Press("Essai");
    bool listed = false;
    for (const QLabel* label : m_page->findChildren<QLabel*>())
        listed = listed || label->text() == QStringLiteral("8000 Hz, 16 bits,  Mono");
    EXPECT_TRUE(listed);

    // A file without a picture cannot be shown: the user is told.
    qv::MessageLog::Clear();
    chosen = Path("absent.mp4");
    Press("Start");
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    CQuavelonDoc::SetFileDialogChooser({});
}

// "Start" and "Test" play the chosen file's own sound through the output device, the pictures
// following it: the device receives exactly the samples of the range shown. A file without sound
// plays its pictures and opens no device.
TEST_F(VideoWindowUi, TrialButtonsPlayTheFilesSound)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString noise =
        QStringLiteral("anoisesrc=duration=2:color=white:sample_rate=8000:amplitude=0.5:seed=7");
    const QString withSound = MakeVideo(QStringLiteral("noise.mkv"), noise, {"-c:a", "pcm_s16le"});
    const QString silent = MakeVideo(QStringLiteral("silent.mkv"), noise, {"-an"});
    // The whole track decoded at once: each played range must be the matching stretch of it.
    const std::vector<int16_t> whole = DecodeWhole(withSound);
    ASSERT_FALSE(whole.empty());
    qv::VideoFrameReader reader;
    ASSERT_TRUE(reader.Open(withSound));
    const int64_t duration = reader.Duration();
    ASSERT_GT(duration, 0);

    QString chosen;
    CQuavelonDoc::SetFileDialogChooser([&chosen](const DocFileDialogRequest&) { return chosen; });
    m_page->m_nTestHoldMs = 0;
    const struct {
        const char* name;
        QString path;
        bool testButton;
        int64_t from;
        int64_t to;
        bool sound;
    } cases[] = {
        {"Start plays the whole track", withSound, false, 0, duration, true},
        {"Test plays 10 % to 11 %", withSound, true, duration / 10, duration * 11 / 100, true},
        {"without sound the pictures play alone", silent, false, 0, 0, false},
    };
    // At full volume the device passes the samples unchanged.
    const uint32_t volume = qv::GetOutputVolume();
    qv::SetOutputVolume(qv::kFullOutputVolume);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString played = Path(QStringLiteral("played%1.wav").arg(n++));
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        chosen = c.path;
        Press(c.testButton ? "Test" : "Start");
        ASSERT_FALSE(HasFatalFailure());
        if (!c.sound) {
            EXPECT_FALSE(QFile::exists(played));
            continue;
        }
        const std::vector<int16_t> samples = ReadWaveSamples(played);
        const size_t first = size_t(c.from * kRate / qv::kMediaUnitsPerSecond);
        const size_t count = size_t((c.to - c.from) * kRate / qv::kMediaUnitsPerSecond);
        ASSERT_GT(samples.size(), 0u);
        EXPECT_NEAR(double(samples.size()), double(count), 1.0);
        ASSERT_LE(first + samples.size(), whole.size());
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), whole.begin() + ptrdiff_t(first)));
    }
    qv::SetOutputVolume(volume);
    qv::SelectOutputDevice(QString());
    CQuavelonDoc::SetFileDialogChooser({});
}

// Escape during "Start" stops the file's sound and its pictures at once, while the sound is still
// being decoded ahead of the device: the device has played only the beginning of the track, and the
// pictures went no further than the sound. The page is then free for the next trial, which plays
// the whole track. The decode runs two seconds ahead of the device, so a track of 3 s is still being
// decoded at 0.3 s; each whole trial plays in real time.
TEST_F(VideoWindowUi, EscapeStopsATrialAndThePageGoesOn)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString noise =
        QStringLiteral("anoisesrc=duration=3:color=white:sample_rate=8000:amplitude=0.5:seed=3");
    const QString video = MakeVideo(QStringLiteral("noise.mkv"), noise, {"-c:a", "pcm_s16le"}, 30);
    const std::vector<int16_t> whole = DecodeWhole(video);
    ASSERT_FALSE(whole.empty());
    CQuavelonDoc::SetFileDialogChooser([&video](const DocFileDialogRequest&) { return video; });
    const uint32_t volume = qv::GetOutputVolume();
    qv::SetOutputVolume(qv::kFullOutputVolume);
    const auto playInto = [&](const QString& name) {
        const QString played = Path(name);
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        Press("Start");
        return ReadWaveSamples(played);
    };
    // The first trial makes the trial window.
    EXPECT_NEAR(double(playInto(QStringLiteral("first.wav")).size()), double(whole.size()), 1.0);
    ASSERT_NE(m_page->TrialView(), nullptr);

    // Escape is pressed when the picture reaches 0.3 s.
    QVector<qint64> shown;
    bool pressed = false;
    const QMetaObject::Connection watch =
        QObject::connect(m_page->TrialView(), &CVideoView::frameShown, m_page, [&](qint64 t) {
            shown << t;
            if (!pressed && t >= 3'000'000) {
                pressed = true;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(m_page->TrialView(), &escape);
            }
        });
    const std::vector<int16_t> stopped = playInto(QStringLiteral("stopped.wav"));
    QObject::disconnect(watch);
    ASSERT_TRUE(pressed);
    ASSERT_GT(stopped.size(), 0u);
    EXPECT_LT(stopped.size(), whole.size() / 2);
    ASSERT_LE(stopped.size(), whole.size());
    EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), whole.begin()));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.back(), 10'000'000);
    EXPECT_FALSE(m_page->TrialView()->isVisible());
    EXPECT_FALSE(m_page->TrialView()->HasMedia());
    EXPECT_FALSE(qv::LongOperation::IsRunning());

    // The next trial runs to the end.
    const std::vector<int16_t> again = playInto(QStringLiteral("again.wav"));
    EXPECT_NEAR(double(again.size()), double(whole.size()), 1.0);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));

    qv::SetOutputVolume(volume);
    qv::SelectOutputDevice(QString());
    CQuavelonDoc::SetFileDialogChooser({});
}

// Opening a new sound lets a video's own sound be heard again; an opener that keeps the media file
// of the current sound leaves the flag as it was.
TEST_F(VideoWindowUi, NewSoundUnmutesTheVideo)
{
    const QString wave = Path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(300, 0.2, kRate), kRate));
    const struct {
        BOOL keepMedia;
        int videoSound;
    } cases[] = {{FALSE, 1}, {TRUE, 0}};
    for (const auto& c : cases) {
        m_page->SetVideoSound(0);
        QString path = wave;
        ASSERT_TRUE(Doc().OpenSoundFile(path, c.keepMedia));
        EXPECT_EQ(m_page->VideoSound(), c.videoSound) << c.keepMedia;
    }
}

// A File > Open that opens nothing (Cancel on the question about the changed sound, a file that
// cannot be read, a WAVE file that does not load, a media file no decoder reads) leaves the video's sound muted as it was; an open
// that brings a new sound in lets it be heard again.
TEST_F(VideoWindowUi, AnOpenThatOpensNothingLeavesTheVideosSoundAsItWas)
{
    const QString wave = Path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(300, 0.2, kRate), kRate));
    const QString damaged = Path(QStringLiteral("damaged.wav"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("RIFF\x04\x00\x00\x00WAVEjunkjunkjunk", 24));
    }
    // 4 KB of text under the names of a sound and of a video: no decoder reads them.
    for (const char* name : {"text.mp3", "text.mp4"}) {
        QFile f(Path(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 't'));
    }
    const struct {
        const char* name;
        QString path;
        bool cancelQuestion;
        int videoSound;
        bool formatRefused; // the user is told "Format not supported!"
    } cases[] = {
        {"Cancel on the save question", wave, true, 0, false},
        {"a file that is not there", Path(QStringLiteral("missing.wav")), false, 0, false},
        {"a damaged WAVE file", damaged, false, 0, true},
        {"text named .mp3", Path(QStringLiteral("text.mp3")), false, 0, true},
        {"text named .mp4", Path(QStringLiteral("text.mp4")), false, 0, true},
        {"a sound that opens", wave, false, 1, false},
    };
    auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
    ASSERT_NE(open, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_page->SetVideoSound(0);
        CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? QString() : c.path; });
        qv::MessageLog::Clear();
        if (c.cancelQuestion) {
            Doc().SetModifiedFlag(TRUE);
            qv::MessageLog::QueueAnswer(qv::IDCANCEL);
        }
        open->trigger();
        QApplication::processEvents();
        EXPECT_EQ(m_page->VideoSound(), c.videoSound);
        EXPECT_EQ(Doc().m_strWaveFile == c.path, c.videoSound == 1);
        if (c.formatRefused) {
            ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
            EXPECT_TRUE(qv::MessageLog::Messages().front().startsWith(QStringLiteral("Format not supported!")))
                << qv::MessageLog::Messages().front().toStdString();
        }
        if (c.cancelQuestion)
            EXPECT_TRUE(Doc().IsModified()); // the question was asked and the sound kept
        Doc().SetModifiedFlag(FALSE);
    }
    CQuavelonDoc::SetFileDialogChooser({});
}

// File > Open of a WAVE file or of an audio CD track lets go of the media file opened before: the
// loader's media path is empty, the media page names no file and offers no section, and its "Load
// section" and the Load/Save page's "Reload" leave the new sound in place instead of decoding the old
// video over it. Cancel in the open dialog keeps the video's file.
TEST_F(VideoWindowUi, OpeningAWaveOrACdTrackLetsGoOfTheMediaFile)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString video = MakeVideo();
    const QString wave = Path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(300, 0.2, kRate), kRate));
    // A disc image of two audio tracks, the second 20 sectors long.
    {
        QFile image(Path(QStringLiteral("disc.bin")));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(30 * 2352, '\x11'));
        QFile cue(Path(QStringLiteral("disc.cue")));
        ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
        cue.write("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n");
    }
    auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
    ASSERT_NE(open, nullptr);
    QString chosen;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? QString() : chosen; });
    const CMediaLoader& loader = CMediaLoader::Instance();
    auto* label = m_page->findChild<QLabel*>(QStringLiteral("IDC_1876"));
    ASSERT_NE(label, nullptr);
    QPushButton* loadSection = nullptr;
    for (QPushButton* b : m_page->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Load section"))
            loadSection = b;
    ASSERT_NE(loadSection, nullptr);
    auto* reload = m_frame->GetPage(PAGE_TRANSFER)->findChild<QPushButton*>(QStringLiteral("IDC_1662"));
    ASSERT_NE(reload, nullptr);

    const struct {
        const char* name;
        QString path;
        uint32_t frames;
    } cases[] = {{"WAVE", wave, uint32_t(0.2 * kRate)},
                 {"CD track", Path(QStringLiteral("Track02.cda")), 20 * 2352 / 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chosen = video;
        open->trigger();
        QApplication::processEvents();
        ASSERT_EQ(loader.m_strMediaPath, video);
        ASSERT_TRUE(m_page->VideoView() && m_page->VideoView()->HasMedia());
        EXPECT_EQ(label->text(), QStringLiteral("clip.mp4"));
        EXPECT_TRUE(loadSection->isEnabled());

        // Cancel in the dialog: nothing changes.
        chosen.clear();
        open->trigger();
        QApplication::processEvents();
        EXPECT_EQ(loader.m_strMediaPath, video);
        EXPECT_EQ(Doc().m_strWaveFile, MediaWaveName(video));

        chosen = c.path;
        open->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Doc().m_audio.ReadableFrames(), c.frames);
        EXPECT_TRUE(loader.m_strMediaPath.isEmpty());
        EXPECT_FALSE(loader.IsOpen());
        EXPECT_TRUE(loader.LoadedMediaPath().isEmpty());
        EXPECT_FALSE(m_page->VideoView()->HasMedia());
        EXPECT_TRUE(label->text().isEmpty());
        EXPECT_FALSE(loadSection->isEnabled());

        // Neither section command brings the video's sound back over the new sound.
        QMetaObject::invokeMethod(loadSection, "click");
        QApplication::processEvents();
        m_frame->SetActivePage(PAGE_TRANSFER);
        QApplication::processEvents();
        reload->click();
        QApplication::processEvents();
        EXPECT_EQ(Doc().m_audio.ReadableFrames(), c.frames);
        EXPECT_TRUE(loader.m_strMediaPath.isEmpty());
        Doc().SetModifiedFlag(FALSE);
    }
    CQuavelonDoc::SetFileDialogChooser({});
}

// File > Open of a media file whose stream opens but yields no sound (a Sun audio header without
// samples) opens nothing, and the media file of the sound stays the loader's: its name on the media
// page and its section, so that "Load section" still loads the video's sound.
TEST_F(VideoWindowUi, AMediaFileThatYieldsNoSoundKeepsTheMediaOpenedBefore)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString video = MakeVideo();
    // ".snd", data at 24, no data, 16-bit linear PCM, 8000 Hz, one channel.
    const QString empty = Path(QStringLiteral("empty.au"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("2e736e6400000018000000000000000300001f4000000001"));
    }
    auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
    ASSERT_NE(open, nullptr);
    QString chosen = video;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest& r) { return r.save ? QString() : chosen; });
    open->trigger();
    QApplication::processEvents();
    const CMediaLoader& loader = CMediaLoader::Instance();
    ASSERT_EQ(loader.m_strMediaPath, video);
    const uint32_t frames = Doc().m_audio.ReadableFrames();
    const MediaSection section = loader.m_section;
    auto* label = m_page->findChild<QLabel*>(QStringLiteral("IDC_1876"));
    ASSERT_NE(label, nullptr);

    chosen = empty;
    qv::MessageLog::Clear();
    open->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty()) << "the stream opens, its sound does not load";
    EXPECT_TRUE(qv::MessageLog::Messages().front().startsWith(QStringLiteral("Format not supported!")))
        << qv::MessageLog::Messages().front().toStdString();
    EXPECT_EQ(Doc().m_strWaveFile, MediaWaveName(video));
    EXPECT_EQ(loader.m_strMediaPath, video);
    EXPECT_EQ(loader.LoadedMediaPath(), video);
    EXPECT_EQ(loader.m_section.duration, section.duration);
    EXPECT_EQ(loader.m_section.total, section.total);

    // The media page still names the video, and its section loads again.
    m_frame->SetActivePage(PAGE_AVI);
    QApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("clip.mp4"));
    QPushButton* loadSection = nullptr;
    for (QPushButton* b : m_page->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Load section"))
            loadSection = b;
    ASSERT_NE(loadSection, nullptr);
    qv::MessageLog::Clear();
    loadSection->click();
    QApplication::processEvents();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'\n').toStdString();
    EXPECT_EQ(Doc().m_audio.ReadableFrames(), frames);
    EXPECT_EQ(loader.m_strMediaPath, video);
    CQuavelonDoc::SetFileDialogChooser({});
}

// The Play page's frame steps are offered only with a picture; each moves the picture, the play
// cursor and the step position by a fiftieth of a second per frame.
TEST_F(VideoWindowUi, PlayPageFrameStepsMoveThePictureAndTheCursor)
{
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    auto* back = play->findChild<QPushButton*>(QStringLiteral("IDC_165"));
    auto* forward = play->findChild<QPushButton*>(QStringLiteral("IDC_166"));
    ASSERT_TRUE(back && forward);
    m_frame->SetActivePage(PAGE_PLAY);
    EXPECT_FALSE(back->isEnabled()) << "no picture yet";
    EXPECT_FALSE(forward->isEnabled());

    QV_REQUIRE_TOOL("ffmpeg");
    QString video = MakeVideo();
    ASSERT_TRUE(Doc().OpenSoundByPath(video));
    m_frame->SetActivePage(PAGE_RECORD);
    m_frame->SetActivePage(PAGE_PLAY);
    ASSERT_TRUE(back->isEnabled());
    ASSERT_TRUE(forward->isEnabled());
    CVideoView* view = m_page->VideoView();
    ASSERT_TRUE(view && view->HasMedia());
    Doc().LayerView()->ClearSelection();
    Doc().LayerView()->m_nSelectionBegin = Doc().LayerView()->m_nSelectionEnd = 0;
    Doc().AnalysisView()->ClearSelection();
    ASSERT_EQ(Doc().LayerView()->m_nFirstSample, 0u);

    const struct {
        QPushButton* button;
        uint32_t sample;   // the step position after the click
        int64_t frameTime; // the picture shown (10 frames per second)
    } steps[] = {
        {forward, 1600, 2'000'000}, // ten frames of 20 ms: 0.2 s
        {forward, 3200, 4'000'000},
        {back, 3040, 3'000'000}, // 0.38 s lies in frame 3
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sample);
        step.button->click();
        EXPECT_EQ(play->StepCursor(), step.sample);
        EXPECT_EQ(view->CurrentFrameTime(), step.frameTime);
        EXPECT_EQ(Doc().AnalysisView()->m_nPlayCursor, int64_t(step.sample));
    }
    // The step cursor goes when a playback starts.
    play->ClearStepCursor();
    EXPECT_EQ(play->StepCursor(), 0u);
    EXPECT_EQ(Doc().AnalysisView()->m_nPlayCursor, -1);
}

} // namespace
