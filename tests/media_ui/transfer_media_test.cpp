// The Load/Save page's media controls in the running program: the output format, "Lock fmt",
// "Stereo mode" and the Left/Both/Right channel choice decide the sound a media file gives, the
// format combos show the file's formats, a modified sound is asked about before media replace it, and
// a data file or alignment file saved from a video's sound reopens with the video.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/media_loading.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/video_view.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/page_table.h"
#include "platform/message_box.h"
#include "platform/wave_device.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {

bool Ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The root mean square of channel c of the document's sound (8-bit samples centred on 128 and scaled
// to 16 bits).
double ChannelRms(const CAudioBuffer& audio, uint32_t c)
{
    const uint32_t channels = audio.m_nChannels, bytes = audio.m_nBytesPerSample;
    const uint8_t* s = audio.Samples();
    double sum = 0;
    const uint32_t frames = audio.m_nValidFrames;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint8_t* p = s + (size_t(i) * channels + c) * bytes;
        const double v = bytes == 1 ? (double(p[0]) - 128.0) * 256.0 : double(int16_t(p[0] | (p[1] << 8)));
        sum += v * v;
    }
    return frames ? std::sqrt(sum / frames) : 0.0;
}

class TransferMedia : public DocFrameTest {
protected:
    void SetUp() override
    {
        ResetLoader();
        OpenFrame(QRect(0, 0, 1400, 900));
        if (HasFatalFailure())
            return;
        qv::SelectOutputDevice(QStringLiteral("file:") + QDir(m_dir).filePath(QStringLiteral("played.wav")));
        m_frame->show();
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        m_frame->SetActivePage(PAGE_TRANSFER);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        DocFrameTest::TearDown();
        qv::SelectOutputDevice(QString());
        ResetLoader();
    }
    // The loader is the program's one: every test leaves it as the program starts.
    static void ResetLoader()
    {
        CMediaLoader& loader = CMediaLoader::Instance();
        loader.m_bLockFormat = false;
        loader.m_bStereoMode = false;
        loader.m_monoMix = qv::MonoMix::Both;
        loader.m_output = qv::PcmFormat();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    template <class T> T* Control(int id) const
    {
        return m_page->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
    }
    void SetCheck(int id, bool on)
    {
        QCheckBox* box = Control<QCheckBox>(id);
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != on)
            box->click();
    }
    // Chooses an entry of the output format combo as the user does: unlocked, picked, locked.
    void LockOutputFormat(int entry)
    {
        SetCheck(1692, false);
        QComboBox* combo = Control<QComboBox>(1091);
        ASSERT_TRUE(combo && combo->isEnabled());
        combo->setCurrentIndex(entry);
        emit combo->activated(entry);
        SetCheck(1692, true);
        EXPECT_FALSE(combo->isEnabled());
    }
    // One second of a 440 Hz tone in the left channel and silence in the right, 44100 Hz, 16 bits.
    QString MakeLeftToneFile()
    {
        const QString out = Path("left.flac");
        EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-af",
                            "pan=stereo|c0=c0|c1=0*c0", "-c:a", "flac", "-sample_fmt", "s16", out}));
        return out;
    }
    // 20 grey frames at 10 per second with 2 s of an 8000 Hz tone.
    QString MakeVideo()
    {
        const QString out = Path("clip.mp4");
        EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=64x48:r=10:d=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=8000:duration=2", "-c:v", "mpeg4", "-pix_fmt",
                            "yuv420p", "-c:a", "aac", "-t", "2", out}));
        return out;
    }

    CPageTransfer* m_page = nullptr;
};

} // namespace

// What the page's media controls ask for is the sound the file gives: its own format while the
// output format is unlocked, the locked format otherwise, the input's channel count with "Stereo
// mode", and the one channel "Left" or "Right" keeps.
TEST_F(TransferMedia, OutputFormatLockStereoModeAndChannelDriveTheLoad)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString file = MakeLeftToneFile();
    const int input = 26; // 44100 Hz, 16 bits, stereo
    struct Case {
        const char* what;
        int lockedEntry; // -1: unlocked
        bool stereoMode;
        int channelRadio; // 1697 Left, 1696 Both, 1698 Right
        uint32_t rate, channels, bytes;
        double first, second; // rms of each channel over the left tone's rms
    };
    const Case cases[] = {
        {"unlocked: the file's own format", -1, false, 1696, 44100, 2, 2, 1.0, 0.0},
        {"Left keeps the left channel", -1, false, 1697, 44100, 1, 2, 1.0, -1},
        {"Right keeps the right channel", -1, false, 1698, 44100, 1, 2, 0.0, -1},
        {"a locked mono format mixes both channels", 9, false, 1696, 16000, 1, 2, 0.5, -1},
        {"Stereo mode keeps the input's channels in the locked format", 9, true, 1696, 16000, 2, 2, 1.0, 0.0},
        {"a locked 8-bit format with Left", 14, false, 1697, 8000, 1, 1, 1.0, -1},
    };
    double leftRms = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lockedEntry < 0)
            SetCheck(1692, false);
        else
            LockOutputFormat(c.lockedEntry);
        SetCheck(1882, c.stereoMode);
        Control<QRadioButton>(c.channelRadio)->click();
        Doc().SetModifiedFlag(FALSE);
        qv::MessageLog::Clear();
        ASSERT_TRUE(m_page->LoadSoundFile(TRUE, file));
        const CAudioBuffer& audio = Doc().m_audio;
        EXPECT_EQ(audio.m_nSampleRate, c.rate);
        EXPECT_EQ(audio.m_nChannels, c.channels);
        EXPECT_EQ(audio.m_nBytesPerSample, c.bytes);
        EXPECT_NEAR(double(audio.m_nValidFrames), double(c.rate), 0.01 * c.rate);
        if (leftRms == 0)
            leftRms = ChannelRms(audio, 0);
        ASSERT_GT(leftRms, 1000.0);
        EXPECT_NEAR(ChannelRms(audio, 0) / leftRms, c.first, 0.05);
        if (c.second >= 0)
            EXPECT_NEAR(ChannelRms(audio, 1) / leftRms, c.second, 0.05);
        // The combos show the file's format and the output format.
        QComboBox* in = Control<QComboBox>(1089);
        QComboBox* out = Control<QComboBox>(1091);
        EXPECT_EQ(in->currentIndex(), input);
        EXPECT_EQ(in->currentText(), QStringLiteral("44100 Hz, 16 bits,  Stereo"));
        EXPECT_EQ(out->currentIndex(), c.lockedEntry < 0 ? input : c.lockedEntry + (c.stereoMode ? 14 : 0));
        EXPECT_EQ(Control<QCheckBox>(1692)->isChecked(), c.lockedEntry >= 0);
        EXPECT_EQ(out->isEnabled(), c.lockedEntry < 0);
    }
    // The page shows the options again when it is entered.
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_TRANSFER);
    EXPECT_TRUE(Control<QCheckBox>(1692)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1697)->isChecked());
    EXPECT_EQ(Control<QComboBox>(1091)->currentIndex(), 14);
}

// A format outside the list of 28 selects no entry: the combo shows the format as its text.
TEST_F(TransferMedia, AFormatOutsideTheListSelectsNoEntry)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString file = Path("high.flac");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=96000:duration=0.5", "-ac", "1",
                        "-c:a", "flac", "-sample_fmt", "s16", file}));
    ASSERT_TRUE(m_page->LoadSoundFile(TRUE, file));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 96000u);
    for (const int id : {1089, 1091}) {
        QComboBox* combo = Control<QComboBox>(id);
        EXPECT_EQ(combo->currentIndex(), -1) << id;
        EXPECT_EQ(combo->placeholderText(), QStringLiteral("96000 Hz, 16 bits,  Mono")) << id;
    }
}

// Media given by path replace a modified sound only after the question: Cancel keeps everything as
// it was, Discard loads; "Concat." appends without asking.
TEST_F(TransferMedia, ReplacingAModifiedSoundAsksFirst)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString media = MakeLeftToneFile();
    const QString wave = Path("take.wav");
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(300, 0.5, 44100), 44100));
    struct Case {
        const char* what;
        int answer; // 0: no question expected
        bool concat;
        bool loaded;
        uint32_t frames; // frames afterwards
        bool modified;
    };
    const Case cases[] = {
        {"Cancel keeps the sound and its changes", qv::IDCANCEL, false, false, 22050, true},
        {"Discard loads the media", qv::IDNO, false, true, 44100, false},
        {"Concat. appends without a question", 0, true, true, 22050 + 44100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString open = wave;
        ASSERT_TRUE(Doc().OpenSoundByPath(open));
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
        Doc().SetModifiedFlag(TRUE);
        m_page->m_bConcatenate = c.concat ? 1 : 0;
        qv::MessageLog::Clear();
        if (c.answer)
            qv::MessageLog::QueueAnswer(c.answer);
        const BOOL loaded = m_page->LoadSoundFile(TRUE, media);
        m_page->m_bConcatenate = 0;
        EXPECT_EQ(loaded != FALSE, c.loaded);
        EXPECT_EQ(qv::MessageLog::Messages().size(), c.answer ? 1 : 0) << qv::MessageLog::Messages().join(u'|').toStdString();
        EXPECT_NEAR(double(Doc().m_audio.m_nValidFrames), double(c.frames), 0.01 * 44100);
        EXPECT_EQ(Doc().IsModified() != FALSE, c.modified);
        Doc().SetModifiedFlag(FALSE);
    }
}

// A data file saved while the sound is a video's sound names the video, and opening it brings the
// video back; the alignment file names it in its Trans element.
TEST_F(TransferMedia, FilesSavedFromAVideosSoundReopenWithTheVideo)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString video = MakeVideo();
    CMediaLoader& loader = CMediaLoader::Instance();
    ASSERT_TRUE(m_page->LoadSoundFile(TRUE, video));
    ASSERT_TRUE(loader.HasVideo());

    const QString data = Path("talk.qv2");
    ASSERT_TRUE(m_page->WriteDataFile(data));
    QString text, error;
    ASSERT_TRUE(qv::datafile::LoadDataFile(data, text, error)) << error.toStdString();
    // The file's RTF form gives its lines back ending in line feeds.
    text.remove(u'\r');
    EXPECT_TRUE(text.contains(QStringLiteral("<audioFilename>talk.wav</audioFilename>\n"
                                             "<videoFilename>clip.mp4</videoFilename>")))
        << text.left(300).toStdString();

    auto* table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(table, nullptr);
    table->EnsureCreated();
    table->SetAlignmentPath(Path("talk.xml"));
    table->WriteAlignmentXml(0, 1);
    ALIGNMENTREAD read;
    ASSERT_TRUE(CAlignmentXml::ReadAlignment(table->FileText(), ALIGNMENTREADOPTIONS(), read).isEmpty());
    EXPECT_TRUE(read.hasVideoName);
    EXPECT_EQ(read.videoFileName, QStringLiteral("clip.mp4"));

    // Another sound lets go of the video; the data file brings it back.
    const QString wave = Path("plain.wav");
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(300, 0.5, 8000), 8000));
    QString open = wave;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    ASSERT_FALSE(loader.HasVideo());
    Doc().SetModifiedFlag(FALSE);
    qv::MessageLog::Clear();
    m_page->OpenDataFile(data, 0);
    EXPECT_TRUE(loader.HasVideo()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(loader.LoadedMediaPath()).canonicalFilePath(), QFileInfo(video).canonicalFilePath());
    auto* avi = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_TRUE(avi && avi->VideoView());
    EXPECT_TRUE(avi->VideoView()->HasMedia());
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 8000u);
}
