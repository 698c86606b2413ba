#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

#include "app/audio_buffer_core.h"
#include "app/media_loading.h"
#include "app/wave_file.h"
#include "common/peer_tools.h"
#include "common/signal_kit.h"
#include "media_fixtures.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

using mediatest::BestSnr;
using mediatest::Channel;
using mediatest::Ffmpeg;

namespace {

std::vector<int16_t> BufferSamples(const CAudioBufferCore& buffer)
{
    const size_t bytes = buffer.m_whdr.dwBytesRecorded;
    std::vector<int16_t> out(bytes / 2);
    std::memcpy(out.data(), buffer.Samples(), out.size() * 2);
    return out;
}

// A stereo source of 4 s at 44100 Hz: the stepped tone on the left, silence on the right, and the
// same sound encoded by ffmpeg into the formats under test.
class MediaFiles : public ::testing::Test {
protected:
    static constexpr int kRate = 44100;
    static constexpr double kSeconds = 4.0;

    void SetUp() override
    {
        qv::MessageLog::Clear();
        loader.m_bLockFormat = false;
        loader.m_bStereoMode = false;
        loader.m_monoMix = qv::MonoMix::Both;
        loader.m_nMemoryBytes = 0;
        dir = QString::fromStdString(testkit::TempDir());
        left = mediatest::SteppedTone(kSeconds, kRate);
        source = testkit::Interleave(left, testkit::Silence(kSeconds, kRate));
        ASSERT_TRUE(testkit::WriteWave16(Path("source.wav").toStdString(), source, kRate, 2));
    }
    QString Path(const char* name) const { return QDir(dir).filePath(QString::fromLatin1(name)); }
    // Encodes the source; the name's extension chooses the container.
    QString Encode(const char* name, const QStringList& codec)
    {
        const QString out = Path(name);
        if (!QFileInfo::exists(out)) {
            EXPECT_TRUE(Ffmpeg(QStringList{"-i", Path("source.wav")} + codec + QStringList{out})) << name;
        }
        return out;
    }

    CMediaLoader loader;
    CAudioBufferCore buffer;
    QString dir;
    std::vector<int16_t> left;
    std::vector<int16_t> source;
};

} // namespace

TEST(MediaFormats, EntriesOfTheFormatLists)
{
    struct Case {
        uint32_t rate, channels, bits;
        int entry;
    } cases[] = {{48000, 2, 16, 27}, {8000, 1, 8, 0},    {22050, 1, 16, 10}, {44100, 2, 8, 19},
                 {96000, 2, 16, -1}, {22050, 3, 16, -1}, {22050, 1, 24, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MediaFormatEntry(c.rate, c.channels, c.bits), c.entry) << c.rate << " " << c.channels;
    for (int entry = 0; entry < 28; ++entry) {
        qv::PcmFormat f;
        ASSERT_TRUE(MediaFormatOfEntry(entry, f));
        EXPECT_EQ(MediaFormatEntry(f.rate, f.channels, f.bits), entry);
    }
    qv::PcmFormat f;
    EXPECT_FALSE(MediaFormatOfEntry(28, f));
    EXPECT_FALSE(MediaFormatOfEntry(-1, f));
    EXPECT_EQ(MediaFormatText(44100, 2, 16), QStringLiteral("44100 Hz, 16 bits,  Stereo"));
}

TEST(MediaFormats, WaveNameAndSectionBars)
{
    const std::pair<QString, QString> names[] = {{"/a/take.flac", "/a/take.wav"},
                                                 {"/a/take.mp3", "/a/take.wav"},
                                                 {"/a.b/take", "/a.b/take.wav"},
                                                 {"/a/x.y.MP4", "/a/x.y.wav"}};
    for (const auto& [path, wave] : names)
        EXPECT_EQ(MediaWaveName(path), wave);

    // total 100: moving the start past total - duration stops it there, the duration unchanged.
    MediaSection s{100, 0, 30};
    s.MoveStart(90);
    EXPECT_EQ(s.start, 70u);
    EXPECT_EQ(s.duration, 30u);
    // A longer duration pulls the start back.
    s.MoveDuration(50);
    EXPECT_EQ(s.duration, 50u);
    EXPECT_EQ(s.start, 50u);
    s.MoveDuration(500);
    EXPECT_EQ(s.duration, 100u);
    EXPECT_EQ(s.start, 0u);

    EXPECT_EQ(SecondsThatFit(uint64_t(100) * 16000, 8000, 1, 16), 40u);
    EXPECT_EQ(SecondsThatFit(uint64_t(30) * 16000, 8000, 1, 16), 0u);
}

// Each codec's decode matches the source within its tolerance; lossless ones exactly.
TEST_F(MediaFiles, DecodedSoundMatchesTheSource)
{
    QV_REQUIRE_TOOL("ffmpeg");
    struct Case {
        const char* name;
        QStringList codec;
        double minSnr;
        bool exact;
    } cases[] = {
        {"tone.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, 20.0, false},
        {"tone.flac", {"-c:a", "flac"}, 0.0, true},
        {"tone.ogg", {"-c:a", "libvorbis", "-q:a", "6"}, 20.0, false},
        {"tone.m4a", {"-c:a", "aac", "-b:a", "192k"}, 15.0, false},
        {"tone_copy.wav", {"-c:a", "pcm_s16le"}, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Encode(c.name, c.codec);
        ASSERT_TRUE(loader.OpenAndLoad(file, buffer, false)) << loader.m_strLastError.toStdString();
        EXPECT_EQ(loader.m_input.rate, 44100u);
        EXPECT_EQ(loader.m_input.channels, 2u);
        EXPECT_EQ(buffer.m_nSampleRate, 44100u);
        EXPECT_EQ(buffer.m_nChannels, 2u);
        const std::vector<int16_t> got = Channel(BufferSamples(buffer), 2, 0);
        EXPECT_NEAR(double(got.size()), double(left.size()), 0.01 * kRate);
        if (c.exact) {
            EXPECT_EQ(got, left);
        } else {
            int lag = 0;
            EXPECT_GE(BestSnr(left, kRate / 2, got, kRate / 2, 2 * kRate, 3000, &lag), c.minSnr);
            EXPECT_LE(std::abs(lag), 100) << "decoder delay not removed";
        }
    }
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

// A section of whole seconds lands at its time: it equals the same stretch of the whole file's
// decode, sample for sample (lossless files also equal the source).
TEST_F(MediaFiles, SectionsLandAtTheirTime)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString flac = Encode("tone.flac", {"-c:a", "flac"});
    const QString mp3 = Encode("tone.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"});
    const QString ogg = Encode("tone.ogg", {"-c:a", "libvorbis", "-q:a", "6"});
    const QString wav = Path("source.wav");
    for (const QString& file : {wav, flac, mp3, ogg}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(loader.OpenAndLoad(file, buffer, false));
        const std::vector<int16_t> whole = Channel(BufferSamples(buffer), 2, 0);
        EXPECT_EQ(loader.m_section.total, 4u);
        loader.m_section.MoveDuration(1);
        loader.m_section.MoveStart(2);
        ASSERT_TRUE(loader.LoadSection(buffer));
        const std::vector<int16_t> got = Channel(BufferSamples(buffer), 2, 0);
        ASSERT_EQ(got.size(), size_t(kRate));
        EXPECT_EQ(loader.SectionStartTime(), 2 * qv::kMediaUnitsPerSecond);
        ASSERT_GE(whole.size(), size_t(3 * kRate));
        const size_t differing = size_t(std::inner_product(got.begin(), got.end(), whole.begin() + 2 * kRate,
                                                           0, std::plus<>(), std::not_equal_to<>()));
        EXPECT_EQ(differing, 0u);
        if (file == wav || file == flac)
            EXPECT_TRUE(std::equal(got.begin(), got.end(), left.begin() + 2 * kRate));
        // The last section runs to the end of the file.
        loader.m_section.MoveStart(3);
        ASSERT_TRUE(loader.LoadSection(buffer));
        EXPECT_NEAR(double(buffer.m_whdr.dwBytesRecorded / 4), double(whole.size() - 3 * kRate), 2.0);
    }
}

// Rate and channel conversion: stereo 44.1 kHz to mono 22.05 kHz by each channel choice, to 8 bits,
// and mono to stereo.
TEST_F(MediaFiles, ConvertsRateAndChannels)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString flac = Encode("tone.flac", {"-c:a", "flac"});
    const auto rms = [](const std::vector<int16_t>& v) {
        double sum = 0;
        for (int16_t s : v)
            sum += double(s) * s;
        return v.empty() ? 0.0 : std::sqrt(sum / double(v.size()));
    };
    const double sourceRms = rms(left);
    struct Case {
        qv::MonoMix mix;
        double ratio; // output rms / left rms
    } cases[] = {{qv::MonoMix::Left, 1.0}, {qv::MonoMix::Right, 0.0}, {qv::MonoMix::Both, 0.5}};
    loader.m_bLockFormat = true;
    loader.m_output = {22050, 1, 16};
    for (const Case& c : cases) {
        loader.m_monoMix = c.mix;
        ASSERT_TRUE(loader.OpenAndLoad(flac, buffer, false));
        EXPECT_EQ(buffer.m_nSampleRate, 22050u);
        EXPECT_EQ(buffer.m_nChannels, 1u);
        const std::vector<int16_t> got = BufferSamples(buffer);
        EXPECT_NEAR(double(got.size()), 4.0 * 22050, 0.005 * 22050);
        EXPECT_NEAR(rms(got) / sourceRms, c.ratio, 0.03) << int(c.mix);
    }
    // The left tone resampled keeps its pitch: compare with the tone made at 22050 Hz.
    loader.m_monoMix = qv::MonoMix::Left;
    ASSERT_TRUE(loader.OpenAndLoad(flac, buffer, false));
    EXPECT_GE(
        BestSnr(mediatest::SteppedTone(kSeconds, 22050), 11025, BufferSamples(buffer), 11025, 22050, 40),
        20.0);

    // 8-bit output is unsigned around 128.
    loader.m_output = {22050, 1, 8};
    ASSERT_TRUE(loader.OpenAndLoad(flac, buffer, false));
    EXPECT_EQ(buffer.m_nBytesPerSample, 1u);
    const uint8_t* bytes = buffer.Samples();
    int lo = 255, hi = 0;
    for (uint32_t i = 0; i < buffer.m_whdr.dwBytesRecorded; ++i)
        lo = std::min<int>(lo, bytes[i]), hi = std::max<int>(hi, bytes[i]);
    EXPECT_NEAR((lo + hi) / 2.0, 128.0, 2.0);
    EXPECT_NEAR(hi - 128, 8000 / 256.0, 2.0);

    // "Stereo mode" makes the output follow the input's channel count even with the format locked.
    loader.m_bStereoMode = true;
    ASSERT_TRUE(loader.Open(flac, false));
    EXPECT_EQ(loader.m_output.channels, 2u);
    EXPECT_EQ(loader.m_output.rate, 22050u);
}

// A section that does not fit in memory is cut to what fits, and the load that follows holds no
// more than that.
TEST_F(MediaFiles, MemoryWarningLimitsTheSection)
{
    const QString wav = Path("source.wav");
    loader.m_bLockFormat = true;
    loader.m_output = {8000, 1, 16};
    loader.m_nMemoryBytes = uint64_t(62) * 16000; // two seconds of the output format fit
    ASSERT_TRUE(loader.Open(wav, false));
    EXPECT_EQ(qv::MessageLog::Messages().value(0),
              QStringLiteral("File size is larger than the available memory, use partial loading!"));
    EXPECT_EQ(loader.m_section.total, 2u);
    EXPECT_EQ(loader.m_section.duration, 2u);
    ASSERT_TRUE(loader.LoadSection(buffer));
    EXPECT_EQ(buffer.m_whdr.dwBytesRecorded, 2u * 16000);
}

// Failures leave the current sound exactly as it was and say why.
TEST_F(MediaFiles, FailureKeepsTheCurrentSound)
{
    const std::vector<int16_t> current = testkit::Sine(200, 0.5, 16000);
    testkit::FillBuffer(buffer, current, 16000);
    QFile junk(Path("junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5a'));
    junk.close();
    for (const QString& file : {Path("junk.mp3"), Path("missing.ogg")}) {
        qv::MessageLog::Clear();
        EXPECT_FALSE(loader.OpenAndLoad(file, buffer, true));
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_TRUE(qv::MessageLog::Messages()[0].startsWith(
            QStringLiteral("Error: %1 cannot be loaded!").arg(file)));
        EXPECT_EQ(buffer.m_nSampleRate, 16000u);
        EXPECT_EQ(BufferSamples(buffer), current);
    }
}

// Escape during a decode keeps the part decoded so far as the sound.
TEST_F(MediaFiles, EscapeKeepsThePartDecoded)
{
    loader.m_progress = [](int percent) {
        if (percent == 0)
            qv::LongOperation::RequestCancel();
    };
    ASSERT_TRUE(loader.OpenAndLoad(Path("source.wav"), buffer, false));
    loader.m_progress = nullptr;
    const std::vector<int16_t> got = BufferSamples(buffer);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), source.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), source.begin()));
}

// The folder conversion writes a WAVE beside each file of the wanted extension (letter case
// counting) and never overwrites a file that is there.
TEST_F(MediaFiles, FolderConversionNeverOverwrites)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString folder = Path("batch");
    QDir().mkpath(folder);
    auto inFolder = [&](const QString& name) { return QDir(folder).filePath(name); };
    for (const char* name : {"a.mp3", "b.mp3", "C.MP3"})
        ASSERT_TRUE(Ffmpeg({"-i", Path("source.wav"), "-c:a", "libmp3lame", inFolder(name)}));
    auto writeText = [&](const QString& name, const QByteArray& text) {
        QFile f(inFolder(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    writeText("b.wav", "keep me");
    writeText("x_mic2.txt", "x2");
    writeText("y_mic2.txt", "y2");
    writeText("y_mic1.txt", "y1");
    auto read = [&](const QString& name) {
        QFile f(inFolder(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Without a locked format nothing is converted.
    EXPECT_TRUE(loader.ConvertFolder(folder, "mp3").isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages().value(0),
              QStringLiteral("Please select and lock a conversion format!"));
    EXPECT_FALSE(QFileInfo::exists(inFolder("a.wav")));

    loader.m_bLockFormat = true;
    loader.m_output = {16000, 1, 16};
    QStringList skipped;
    const QStringList written = loader.ConvertFolder(folder, "mp3", &skipped);
    EXPECT_EQ(written, QStringList{inFolder("a.wav")});
    EXPECT_EQ(read("b.wav"), QByteArray("keep me"));
    EXPECT_EQ(skipped.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(inFolder("C.wav")));
    const WAVEFILEHEADER header = CWave().ReadHeader(inFolder("a.wav"));
    EXPECT_TRUE(header.valid);
    EXPECT_EQ(header.format.nSamplesPerSec, 16000u);
    EXPECT_EQ(header.format.nChannels, 1u);

    // Text files: "_mic2.txt" becomes "_mic1.txt" only where that name is free.
    loader.ConvertFolder(folder, "txt", &skipped);
    EXPECT_EQ(read("x_mic1.txt"), QByteArray("x2"));
    EXPECT_FALSE(QFileInfo::exists(inFolder("x_mic2.txt")));
    EXPECT_EQ(read("y_mic1.txt"), QByteArray("y1"));
    EXPECT_EQ(read("y_mic2.txt"), QByteArray("y2"));
}

// A section of no length loads the default seconds from its start: the rest of the file (the
// default is the file's seconds + 1), never more than the memory check allows.
TEST_F(MediaFiles, SectionOfNoLengthLoadsTheDefaultSeconds)
{
    EXPECT_EQ(CMediaLoader().m_nDefaultSectionSeconds, 30u);
    const QString wav = Path("source.wav");
    loader.m_bLockFormat = true;
    loader.m_output = {8000, 1, 16};
    struct Case {
        uint64_t memory;      // bytes the loader may use; 0 asks the system
        uint32_t start;       // first second of the section
        uint32_t loadedBytes; // what the load holds
    } cases[] = {{0, 0, 4 * 16000}, {0, 1, 3 * 16000}, {uint64_t(62) * 16000, 0, 2 * 16000}};
    for (const Case& c : cases) {
        loader.m_nMemoryBytes = c.memory;
        ASSERT_TRUE(loader.Open(wav, false));
        EXPECT_EQ(loader.m_nDefaultSectionSeconds, 5u);
        loader.m_section.MoveDuration(0);
        loader.m_section.MoveStart(c.start);
        ASSERT_EQ(loader.m_section.duration, 0u);
        ASSERT_TRUE(loader.LoadSection(buffer)) << c.start;
        EXPECT_EQ(buffer.m_whdr.dwBytesRecorded, c.loadedBytes) << c.start << " " << c.memory;
    }
}

// A chosen input format is what the stream is taken at: a tone above its Nyquist frequency is gone
// from the output although the output rate could hold it; with the output unlocked the output
// follows the chosen format. A width that cannot be converted keeps the current sound.
TEST_F(MediaFiles, ChosenInputFormatIsTakenBeforeTheOutputConversion)
{
    const QString wav = Path("high.wav");
    const std::vector<int16_t> high = testkit::Sine(6000, 2.0, kRate);
    ASSERT_TRUE(testkit::WriteWave16(wav.toStdString(), testkit::Interleave(high, high), kRate, 2));
    const auto rms = [](const std::vector<int16_t>& v) {
        double sum = 0;
        for (int16_t s : v)
            sum += double(s) * s;
        return v.empty() ? 0.0 : std::sqrt(sum / double(v.size()));
    };
    qv::PcmFormat chosen{8000, 1, 16};
    bool choose = false;
    loader.m_inputFormatOverride = [&](qv::PcmFormat& f) {
        f = chosen;
        return choose;
    };
    loader.m_bLockFormat = true;
    loader.m_output = {22050, 1, 16};
    struct Case {
        bool choose;
        double minRms, maxRms;
    } cases[] = {{false, 6000, 8000}, {true, 0, 300}};
    for (const Case& c : cases) {
        choose = c.choose;
        ASSERT_TRUE(loader.OpenAndLoad(wav, buffer, false)) << c.choose;
        EXPECT_EQ(loader.InputFormatChosen(), c.choose);
        EXPECT_EQ(buffer.m_nSampleRate, 22050u);
        const std::vector<int16_t> got = BufferSamples(buffer);
        EXPECT_NEAR(double(got.size()), 2.0 * 22050, 0.01 * 22050);
        const double level = rms(std::vector<int16_t>(got.begin() + 2000, got.end() - 2000));
        EXPECT_GE(level, c.minRms) << c.choose;
        EXPECT_LE(level, c.maxRms) << c.choose;
    }
    // Unlocked, the output is the chosen format itself.
    loader.m_bLockFormat = false;
    choose = true;
    ASSERT_TRUE(loader.OpenAndLoad(wav, buffer, false));
    EXPECT_EQ(buffer.m_nSampleRate, 8000u);
    EXPECT_EQ(buffer.m_nChannels, 1u);

    // 24 bits cannot be converted: the sound stays and the user is told.
    const std::vector<int16_t> current = BufferSamples(buffer);
    chosen = {22050, 1, 24};
    qv::MessageLog::Clear();
    ASSERT_TRUE(loader.Open(wav, false));
    EXPECT_FALSE(loader.LoadSection(buffer));
    EXPECT_EQ(qv::MessageLog::Messages().value(0), QStringLiteral("Format not supported!"));
    EXPECT_EQ(buffer.m_nSampleRate, 8000u);
    EXPECT_EQ(BufferSamples(buffer), current);
    loader.m_inputFormatOverride = nullptr;
}
