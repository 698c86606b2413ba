// WAVE files: reading files made by sox (and files built around sox's samples with other chunks),
// writing files that sox and Praat read back, round trips, and failures that must leave the sound
// and the files on disk as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "app/audio_buffer_core.h"
#include "app/wave_file.h"
#include "app/wave_file_compare.h"
#include "platform/le_io.h"
#include "platform/message_box.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {

// The tests compare the whole message list with this one text, so a second message or a changed
// word fails them just as a missing one does.
const QString kFormatMessage = QStringLiteral("Format wav not recognized\nPlease use multimedia function!");

// Runs a reference tool that the test has required (QV_REQUIRE_TOOL); a run that fails fails the test.
QByteArray RunTool(const QString& program, const QStringList& args)
{
    const QString path = QStandardPaths::findExecutable(program);
    // ADD_FAILURE marks the test as failed but does not stop it, so the function has to return by
    // itself, and the caller goes on with empty output.
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString()
                      << " is not installed (scripts/install-deps.sh --test installs it)";
        return {};
    }
    QProcess p;
    p.start(path, args);
    // waitForFinished gives false both for a program that did not start and for one still running
    // after 60 seconds, so one test covers these two, a crash and a non-zero exit code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// A file that cannot be opened comes back as empty bytes, the same as an empty file, without a
// failure of its own.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros return from the function they stand in, which is why this one is void: after a
// failure here the calling test still runs on. The bytes reach the disk when f is destroyed at the
// end, so a reader may open the path as soon as this returns.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Builds one RIFF chunk: a four-byte id, a little-endian size and the body. The size counts the
// body without its pad byte, which is added so that the next chunk starts at an even offset. A
// body of "abcde" gives size 5 and 14 bytes in all: 8 of header, 5 of body, 1 of padding.
QByteArray Chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    char size[4];
    qv::le::Write32(size, uint32_t(body.size()));
    out.append(size, 4);
    out.append(body);
    if (body.size() & 1)
        out.append('\0');
    return out;
}

// The RIFF size leaves out its own 8 bytes of header but counts the "WAVE" mark, hence the 4. With
// a single 16-byte fmt chunk (24 bytes with its header) the size is 28 and the file 36 bytes.
QByteArray Riff(const QByteArray& chunks)
{
    QByteArray out("RIFF", 4);
    char size[4];
    qv::le::Write32(size, uint32_t(chunks.size() + 4));
    out.append(size, 4);
    out.append("WAVE", 4);
    out.append(chunks);
    return out;
}

// A fmt chunk body: 16 bytes, 18 with cbSize 0, or 40 bytes of WAVE_FORMAT_EXTENSIBLE with PCM inside.
QByteArray FmtBody(int size, uint16_t channels, uint32_t rate, uint16_t bits)
{
    // The zero fill matters for the 18-byte form, whose last two bytes are cbSize and are not set
    // below.
    QByteArray b(size, '\0');
    char* p = b.data();
    // Bits are rounded up to whole bytes for each channel: 16-bit stereo gives 2 * 2 = 4, and
    // 4-bit mono gives (4 + 7) / 8 = 1.
    const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
    qv::le::Write16(p, size == 40 ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM);
    qv::le::Write16(p + 2, channels);
    qv::le::Write32(p + 4, rate);
    // The product is kept to 32 bits, so an extreme rate wraps: 0x40000000 * 4 is stored as 0. The
    // test of refused rates depends on getting such headers.
    qv::le::Write32(p + 8, rate * align);
    qv::le::Write16(p + 12, align);
    qv::le::Write16(p + 14, bits);
    if (size == 40) {
        static const uint8_t guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        // Counts the bytes that follow the first 18, and 18 + 22 makes the 40 of this form.
        qv::le::Write16(p + 16, 22);
        qv::le::Write16(p + 18, bits);
        // The channel mask has one bit for each speaker: 3 sets two bits for stereo, and 4 sets
        // one bit for any other channel count.
        qv::le::Write32(p + 20, channels == 2 ? 3 : 4);
        std::memcpy(p + 24, guid, 16);
    }
    return b;
}

// Gives the tests a working folder, sox helpers and a known sound. The failed-write tests compare
// the full list of files in dir with a single name, so the folder must hold nothing from elsewhere
// when a test starts.
class WaveFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = QString::fromStdString(testkit::TempDir());
        // The message log is shared by the whole process, so messages of an earlier test would
        // otherwise reach the checks for an empty log.
        qv::MessageLog::Clear();
    }
    QString Path(const char* name) const { return dir + QLatin1Char('/') + QLatin1String(name); }
    // A sound made by sox.
    QString Sox(const char* name, const QStringList& format, double seconds = 0.25)
    {
        const QString path = Path(name);
        // With -n sox has no input and synth makes the signal; the format options stand before the
        // output path and so describe the file written. A stereo file gets a sweep in one channel
        // and a steady 440 Hz tone in the other, so swapped channels show up when samples are
        // compared.
        RunTool(QStringLiteral("sox"),
                QStringList{QStringLiteral("-n")} + format +
                    QStringList{path, QStringLiteral("synth"), QString::number(seconds),
                                QStringLiteral("sine"), QStringLiteral("300-2000"), QStringLiteral("sine"),
                                QStringLiteral("440")});
        return path;
    }
    // The samples of a file as sox decodes them, in the file's own encoding.
    QByteArray SoxSamples(const QString& path)
    {
        // Raw output has no header, and with no encoding options sox keeps those of the input, so
        // the result can be compared byte for byte with the samples a buffer holds.
        return RunTool(QStringLiteral("sox"),
                       {path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-")});
    }
    // Takes the length from m_whdr.dwBytesRecorded, so a comparison with this also checks that the
    // wave header agrees with the samples. The bytes are copied and stay good when the buffer is
    // loaded again.
    static QByteArray Held(const CAudioBufferCore& b)
    {
        return QByteArray(reinterpret_cast<const char*>(b.Samples()), int(b.m_whdr.dwBytesRecorded));
    }
    // A buffer that holds a recognisable sound, to check that failures leave it alone.
    static void Prime(CAudioBufferCore& b) { testkit::FillBuffer(b, testkit::Sine(220, 0.1, 8000), 8000); }
    // The numbers follow from the arguments in Prime and must change with them: 0.1 s at 8000 Hz
    // is 800 frames, and one channel of 2 bytes makes 1600 bytes.
    static void ExpectPrimed(const CAudioBufferCore& b)
    {
        EXPECT_EQ(b.m_nSampleRate, 8000u);
        EXPECT_EQ(b.m_nChannels, 1u);
        EXPECT_EQ(b.m_nBytesPerSample, 2u);
        EXPECT_EQ(b.m_nValidFrames, 800u);
        EXPECT_EQ(b.m_whdr.dwBytesRecorded, 1600u);
        const auto sine = testkit::Sine(220, 0.1, 8000);
        // The sine is made anew here and not kept from Prime, which works because the same
        // arguments give the same samples.
        EXPECT_EQ(std::memcmp(b.Samples(), sine.data(), 1600), 0);
    }

    QString dir;
};

} // namespace

TEST_F(WaveFiles, ReadsSoxFilesOfEachWidthAndChannelCount)
{
    QV_REQUIRE_TOOL("sox");
    // The table covers both widths and both channel counts that Load accepts, each with a
    // different rate except for the odd-sized file.
    const struct {
        const char* name;
        QStringList format;
        uint32_t rate, channels, bytes;
    } cases[] = {
        {"m8.wav", {"-r", "8000", "-b", "8", "-c", "1"}, 8000, 1, 1},
        {"s8.wav", {"-r", "11025", "-b", "8", "-c", "2"}, 11025, 2, 1},
        {"m16.wav", {"-r", "22050", "-b", "16", "-c", "1"}, 22050, 1, 2},
        {"s16.wav", {"-r", "44100", "-b", "16", "-c", "2"}, 44100, 2, 2},
        {"odd.wav", {"-r", "8000", "-b", "8", "-c", "1"}, 8000, 1, 1}, // odd data size (pad byte)
    };
    for (const auto& c : cases) {
        // The odd case needs its own length: 0.100125 s at 8000 Hz is 801 one-byte samples, so the
        // data chunk needs a pad byte. At the default 0.25 s it would be 2000, an even size.
        const QString path =
            std::strcmp(c.name, "odd.wav") == 0 ? Sox(c.name, c.format, 0.100125) : Sox(c.name, c.format);
        const QByteArray expected = SoxSamples(path);
        // Stops here if sox gave nothing, so that a broken tool run is not mistaken for a fault in
        // Load.
        ASSERT_FALSE(expected.isEmpty());
        CAudioBufferCore b;
        CWave wave;
        ASSERT_EQ(wave.Load(path, b), 1) << c.name;
        EXPECT_EQ(b.m_nSampleRate, c.rate) << c.name;
        EXPECT_EQ(b.m_nChannels, c.channels) << c.name;
        EXPECT_EQ(b.m_nBytesPerSample, c.bytes) << c.name;
        EXPECT_EQ(Held(b), expected) << c.name;
        EXPECT_EQ(b.m_dwDataSize, uint32_t(expected.size()));
        // For 16-bit stereo, 0.25 s at 44100 Hz is 44,100 bytes, and 44,100 / (2 * 2) gives 11,025
        // frames.
        EXPECT_EQ(b.m_nFrames, uint32_t(expected.size()) / (c.channels * c.bytes));
        EXPECT_EQ(b.m_nValidFrames, b.m_nFrames);
        EXPECT_EQ(b.m_wfx.nChannels, c.channels);
        EXPECT_EQ(b.m_wfx.wBitsPerSample, 8 * c.bytes);
        // The division drops a part hop and the 1 makes up for it: with a hop of 100, 250 frames
        // give 3 records. Exactly 200 frames also give 3, one more than the full hops.
        EXPECT_EQ(b.m_nFrameRecords, b.m_nFrames / b.m_nHop + 1);
        // The pad byte is not counted: the odd file must report 801 bytes read, not 802.
        EXPECT_EQ(wave.m_nBytesRead, uint32_t(expected.size()));
        EXPECT_EQ(wave.LastStatus(), WaveLoadStatus::Loaded);
    }
    // The log is not cleared between the cases, so this one check covers all the loads above.
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

// Real-world layouts: other chunks before and after the samples (with pad bytes), fmt chunks of
// 16, 18 and 40 bytes, WAVE_FORMAT_EXTENSIBLE holding PCM. sox confirms each built file.
TEST_F(WaveFiles, ReadsOtherChunkLayouts)
{
    QV_REQUIRE_TOOL("sox");
    // The real samples come from one 16 kHz stereo file, and each layout below wraps these same
    // bytes, so all cases share one expected result.
    const QByteArray samples = SoxSamples(Sox("src.wav", {"-r", "16000", "-b", "16", "-c", "2"}));
    ASSERT_FALSE(samples.isEmpty());
    // The body holds zero bytes, so its lengths are given by hand; without them the string would
    // end at the first zero. The inner ICMT entry has size 5 for "hello" plus its own pad byte,
    // which makes 4 + 5 + 1 = 10.
    const QByteArray list = Chunk("LIST", QByteArray("INFOICMT", 8) + QByteArray("\x05\0\0\0hello\0", 10));
    // The layouts differ in where a reader can lose its place. In oddjunk.wav the 5-byte and
    // 7-byte bodies both have a pad byte, and a walk that forgot it would look for the next id one
    // byte early; a LIST chunk also follows the samples there and must not be taken for sound.
    const struct {
        const char* name;
        QByteArray chunks;
    } cases[] = {
        {"fmt18.wav", Chunk("fmt ", FmtBody(18, 2, 16000, 16)) + Chunk("data", samples)},
        {"ext.wav", Chunk("fmt ", FmtBody(40, 2, 16000, 16)) + Chunk("fact", QByteArray(4, '\0')) +
                        Chunk("data", samples)},
        {"list.wav", Chunk("fmt ", FmtBody(16, 2, 16000, 16)) + list + Chunk("data", samples)},
        {"oddjunk.wav", Chunk("fmt ", FmtBody(16, 2, 16000, 16)) + Chunk("junk", QByteArray("abcde", 5)) +
                            Chunk("bext", QByteArray(7, 'x')) + Chunk("data", samples) + list},
        {"fmtlater.wav", Chunk("bext", QByteArray(3, 'y')) + Chunk("fmt ", FmtBody(18, 2, 16000, 16)) +
                             Chunk("data", samples)},
    };
    for (const auto& c : cases) {
        const QString path = Path(c.name);
        WriteAll(path, Riff(c.chunks));
        // sox has to agree on the samples before Load is tried, so a mistake in the helpers that
        // build the file is told apart from a mistake in the reader.
        ASSERT_EQ(SoxSamples(path), samples) << c.name << ": sox reads the built file";
        CAudioBufferCore b;
        CWave wave;
        ASSERT_EQ(wave.Load(path, b), 1) << c.name;
        EXPECT_EQ(b.m_nSampleRate, 16000u) << c.name;
        EXPECT_EQ(b.m_nChannels, 2u) << c.name;
        EXPECT_EQ(b.m_nBytesPerSample, 2u) << c.name;
        EXPECT_EQ(Held(b), samples) << c.name;
        // ReadHeader runs on the object that has just loaded the file and finds the format again
        // from the path.
        const WAVEFILEHEADER h = wave.ReadHeader(path);
        // pcm must hold for ext.wav too, although its format tag is WAVE_FORMAT_EXTENSIBLE and not
        // WAVE_FORMAT_PCM.
        EXPECT_TRUE(h.valid && h.pcm) << c.name;
        EXPECT_EQ(h.format.nChannels, 2);
        EXPECT_EQ(h.format.nSamplesPerSec, 16000u);
        EXPECT_EQ(h.format.wBitsPerSample, 16);
    }
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

TEST_F(WaveFiles, RefusedFilesLeaveTheSoundUntouched)
{
    QV_REQUIRE_TOOL("sox");
    WriteAll(Path("text.wav"), QByteArray("this is not a sound file at all, only some text\n"));
    // The length of 20 is needed because the literal contains zeros. The file starts with RIFF but
    // has another form type, so checking the first four bytes alone would let it through.
    WriteAll(Path("avi.wav"), QByteArray("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20));
    WriteAll(Path("nofmt.wav"), Riff(Chunk("data", QByteArray(100, 'a'))));
    // Cut to 14 bytes, the body ends just before the bits-per-sample field. Chunk takes its size
    // from the cut body, so the chunk itself is well formed and just too short to describe PCM.
    WriteAll(Path("fmt14.wav"), Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16).left(14)) + Chunk("data", "ab")));
    // FmtBody gives this a block align of 1, so the other fields are consistent and the width of 4
    // bits is what must be refused.
    WriteAll(Path("4bit.wav"),
             Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 4)) + Chunk("data", QByteArray(100, 1))));
    WriteAll(Path("rate0.wav"),
             Riff(Chunk("fmt ", FmtBody(16, 1, 0, 16)) + Chunk("data", QByteArray(100, 1))));
    // The format here is good and the samples are missing, which is a status of its own,
    // NoSamples, and gives no message.
    WriteAll(Path("nodata.wav"), Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16))));
    // The message goes with a format that cannot be used: NotWave, Compressed and Unsupported. A
    // file that cannot be opened or has no data chunk fails silently. The sox files are made while
    // this table is filled, before the first load. For b32.wav, wavpcm asks sox for the plain PCM
    // tag, so the width is what gets it refused.
    const struct {
        QString path;
        WaveLoadStatus status;
        bool message;
    } cases[] = {
        {Path("text.wav"), WaveLoadStatus::NotWave, true},
        {Path("avi.wav"), WaveLoadStatus::NotWave, true},
        {Path("nofmt.wav"), WaveLoadStatus::NotWave, true},
        {Path("fmt14.wav"), WaveLoadStatus::NotWave, true},
        {Sox("ulaw.wav", {"-r", "8000", "-e", "u-law", "-c", "1"}), WaveLoadStatus::Compressed, true},
        {Sox("float.wav", {"-r", "8000", "-e", "floating-point", "-b", "32"}), WaveLoadStatus::Compressed,
         true},
        {Sox("adpcm.wav", {"-r", "8000", "-e", "ms-adpcm"}), WaveLoadStatus::Compressed, true},
        {Sox("b24.wav", {"-r", "8000", "-b", "24", "-c", "1"}), WaveLoadStatus::Unsupported, true},
        {Sox("b32.wav", {"-r", "8000", "-b", "32", "-c", "1", "-t", "wavpcm"}), WaveLoadStatus::Unsupported,
         true},
        {Sox("ch3.wav", {"-r", "8000", "-b", "16", "-c", "3"}), WaveLoadStatus::Unsupported, true},
        {Path("4bit.wav"), WaveLoadStatus::Unsupported, true},
        {Path("rate0.wav"), WaveLoadStatus::Unsupported, true},
        {Path("nodata.wav"), WaveLoadStatus::NoSamples, false},
        {Path("missing.wav"), WaveLoadStatus::CannotOpen, false},
    };
    for (const auto& c : cases) {
        qv::MessageLog::Clear();
        CAudioBufferCore b;
        // The buffer must hold a sound before Load, because an empty one could not show whether a
        // failure had cleared or overwritten it.
        Prime(b);
        CWave wave;
        EXPECT_EQ(wave.Load(c.path, b), 0) << c.path.toStdString();
        EXPECT_EQ(wave.LastStatus(), c.status) << c.path.toStdString();
        ExpectPrimed(b);
        // The count of bytes read must be 0 after a failure, even where the file had a data chunk,
        // as in 4bit.wav.
        EXPECT_EQ(wave.m_nBytesRead, 0u);
        if (c.message)
            EXPECT_EQ(qv::MessageLog::Messages(), QStringList{kFormatMessage}) << c.path.toStdString();
        else
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << c.path.toStdString();
    }
    // The message can be left to a caller that goes on to the media decoder.
    qv::MessageLog::Clear();
    CAudioBufferCore b;
    CWave quiet;
    // This switches off the logged message alone: Load must still return 0 for the same file that
    // gave a message above.
    quiet.SetShowMessages(false);
    EXPECT_EQ(quiet.Load(Path("text.wav"), b), 0);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

// A 46-byte file whose rate times the frame width passes 32 bits used to stop the program with a
// division by zero. Rates no sound card has are refused like any other unusable format; the ends of
// the accepted range load.
TEST_F(WaveFiles, RatesOutsideOneHertzToOneMegahertzAreRefused)
{
    // Most refused cases wrap the byte rate to 0, such as 0x80000000 * 2. The case 0xFFFFFFFF with
    // one 8-bit channel does not wrap, and 1000001 is one past the upper end, so a check for a
    // zero byte rate would not be enough: the rate itself has to be tested.
    const struct {
        uint16_t channels, bits;
        uint32_t rate;
        bool loads;
    } cases[] = {
        {1, 16, 0x80000000u, false}, {2, 8, 0x80000000u, false},  {2, 16, 0x40000000u, false},
        {2, 16, 0x80000000u, false}, {2, 16, 0xC0000000u, false}, {1, 8, 0xFFFFFFFFu, false},
        {1, 16, 1000001u, false},    {1, 16, 1u, true},           {2, 16, 1000000u, true},
    };
    for (const auto& c : cases) {
        // The data chunk holds exactly one frame. For 16-bit mono that is 2 bytes, and 12 + 24 + 8
        // + 2 makes a file of 46.
        const QByteArray file = Riff(Chunk("fmt ", FmtBody(16, c.channels, c.rate, c.bits)) +
                                     Chunk("data", QByteArray(c.channels * c.bits / 8, '\1')));
        const QString what = QString::number(c.rate) + QLatin1Char('/') + QString::number(c.channels) +
                             QLatin1Char('/') + QString::number(c.bits);
        WriteAll(Path("rate.wav"), file);
        qv::MessageLog::Clear();
        CAudioBufferCore b;
        Prime(b);
        CWave wave;
        if (c.loads) {
            EXPECT_EQ(wave.Load(Path("rate.wav"), b), 1) << what.toStdString();
            EXPECT_EQ(b.m_nSampleRate, c.rate);
            EXPECT_EQ(b.m_nValidFrames, 1u);
            // This is a whole-number division: one frame at 1 Hz lasts 1 second, and one frame at
            // 1,000,000 Hz gives 0.
            EXPECT_EQ(b.m_nSeconds, 1u / c.rate);
            // The checks below belong to refused rates; a rate that loads has replaced the primed
            // sound and must skip them.
            continue;
        }
        EXPECT_EQ(wave.Load(Path("rate.wav"), b), 0) << what.toStdString();
        EXPECT_EQ(wave.LastStatus(), WaveLoadStatus::Unsupported) << what.toStdString();
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{kFormatMessage}) << what.toStdString();
        ExpectPrimed(b);
    }
}

TEST_F(WaveFiles, TruncatedDataLoadsWhatIsThereAndNoMore)
{
    QV_REQUIRE_TOOL("sox");
    const QString whole = Sox("whole.wav", {"-r", "8000", "-b", "16", "-c", "2"});
    const QByteArray samples = SoxSamples(whole);
    QByteArray bytes = ReadAll(whole);
    // The fixed offsets below hold only for the plain layout: 12 bytes of RIFF header, 24 of fmt
    // chunk and 8 of data header make 44. If sox wrote any other chunk, this stops the test before
    // the wrong bytes are cut or patched.
    ASSERT_EQ(bytes.size(), 44 + samples.size());
    // Cut in the middle of a frame: 1001 sample bytes remain of what the header promises.
    bytes.truncate(44 + 1001);
    WriteAll(Path("cut.wav"), bytes);
    CAudioBufferCore b;
    CWave wave;
    ASSERT_EQ(wave.Load(Path("cut.wav"), b), 1);
    // A frame is 4 bytes, so 1001 bytes hold 250 whole frames, and the one byte left over is
    // dropped.
    EXPECT_EQ(b.m_dwDataSize, 1000u);
    EXPECT_EQ(b.m_nValidFrames, 250u);
    // The storage itself must end with the last whole frame, so neither the odd byte nor the
    // missing rest of the promised size may be kept in it.
    EXPECT_EQ(b.m_samples.size(), 1000u);
    EXPECT_EQ(Held(b), samples.left(1000));

    // A data size of 0xFFFFFFFF (a stream never finished) reads to the end of the file.
    QByteArray open = ReadAll(whole);
    // Offset 40 is the size field of the data chunk in the 44-byte layout checked above.
    qv::le::Write32(open.data() + 40, 0xFFFFFFFFu);
    WriteAll(Path("open.wav"), open);
    // The same buffer still holds the cut sound, so this load must also grow it from 1000 to 8000
    // bytes.
    ASSERT_EQ(wave.Load(Path("open.wav"), b), 1);
    EXPECT_EQ(Held(b), samples);
}

TEST_F(WaveFiles, SixteenBitStereoSizesFollowTheDataBytes)
{
    // 16-bit stereo, 44,100 data bytes at 11025 Hz.
    const auto left = testkit::Sine(300, 1.0, 11025);
    const auto right = testkit::Sine(500, 1.0, 11025);
    auto both = testkit::Interleave(left, right);
    // The vector counts 16-bit values, not bytes: 22,050 values are 44,100 bytes, or 11,025 frames
    // of 4 bytes.
    both.resize(44100 / 2);
    ASSERT_TRUE(testkit::WriteWave16(Path("st.wav").toStdString(), both, 11025, 2));
    CAudioBufferCore b;
    CWave wave;
    ASSERT_EQ(wave.Load(Path("st.wav"), b), 1);
    EXPECT_EQ(b.m_dwDataSize, 44100u);
    // Dividing the data bytes by the sample width alone would give 22,050 here, twice the true
    // number of frames.
    EXPECT_EQ(b.m_nFrames, 11025u);
    EXPECT_EQ(b.m_nValidFrames, 11025u);
}

TEST_F(WaveFiles, HeaderOfAnUnreadableFileIsNeverThePreviousOne)
{
    QV_REQUIRE_TOOL("sox");
    const QString good = Sox("good.wav", {"-r", "11025", "-b", "16", "-c", "2"});
    // One object does all the reads and the good file comes first, so anything it kept from that
    // file would show up in the results for the bad ones.
    CWave wave;
    const WAVEFILEHEADER first = wave.ReadHeader(good);
    ASSERT_TRUE(first.valid);
    EXPECT_EQ(std::memcmp(first.chunkId, "fmt ", 4), 0);
    EXPECT_EQ(first.chunkSize, 16u);
    EXPECT_EQ(first.format.nSamplesPerSec, 11025u);
    EXPECT_EQ(first.format.nChannels, 2);
    for (const QString& bad : {Path("absent.wav"), Path("text.txt")}) {
        // The file is written again on both passes, which is harmless, and exists by the time its
        // turn comes. Its 5 bytes are too few even for a RIFF header, while absent.wav is never
        // made.
        WriteAll(Path("text.txt"), "hello");
        const WAVEFILEHEADER h = wave.ReadHeader(bad);
        EXPECT_FALSE(h.valid);
        EXPECT_EQ(h.format.nSamplesPerSec, 0u);
        EXPECT_EQ(h.format.nChannels, 0);
    }
}

TEST_F(WaveFiles, WrittenFileHasTheFixedLayout)
{
    // An even and an odd size: 1001 bytes need a pad byte that counts in the file and RIFF sizes
    // but not in the data size.
    for (const uint32_t dataBytes : {1000u, 1001u}) {
        WAVEFORMATEX fmt;
        fmt.wFormatTag = WAVE_FORMAT_PCM;
        fmt.nChannels = 1;
        fmt.nSamplesPerSec = 8000;
        fmt.wBitsPerSample = 8;
        fmt.nBlockAlign = 1;
        fmt.nAvgBytesPerSec = 8000;
        std::vector<uint8_t> data(dataBytes, 0x80);
        HWAVEFILE h = nullptr;
        MMCKINFO ck, riff;
        MMIOINFO info;
        // The routines must run in the order create, start, write, close. They pass their state
        // along in h, ck, riff and info, so the same records go to the calls that follow.
        ASSERT_EQ(WaveFileCreate(Path("w.wav"), &h, &fmt, &ck, &riff), 0u);
        ASSERT_EQ(WaveFileStartWrite(h, &ck, &info), 0u);
        uint32_t written = 0;
        ASSERT_EQ(WaveFileWrite(h, 600, data.data(), &ck, &written, &info), 0u);
        EXPECT_EQ(written, 600u);
        // A second call carries on where the first stopped, so the data size must come out as the
        // sum, 600 plus the rest.
        ASSERT_EQ(WaveFileWrite(h, dataBytes - 600, data.data() + 600, &ck, &written, &info), 0u);
        // The last argument is the sample count for the fact chunk. It stays 1000 in the 1001-byte
        // round too, which shows that the value is stored as given and not worked out from the
        // data.
        ASSERT_EQ(WaveFileCloseWrite(&h, &ck, &riff, &info, 1000), 0u);
        EXPECT_EQ(h, nullptr);
        const QByteArray f = ReadAll(Path("w.wav"));
        // The 56 bytes before the samples are 12 of RIFF header, 24 of fmt chunk, 12 of fact chunk
        // and 8 of data header. The files are 1056 and 1058 bytes long.
        ASSERT_EQ(f.size(), int(56 + dataBytes + (dataBytes & 1)));
        EXPECT_EQ(f.mid(0, 4), QByteArray("RIFF"));
        // The RIFF size is the file size less 8: 1048 for 1000 data bytes, and 1050 for 1001 with
        // the pad byte.
        EXPECT_EQ(qv::le::Read32(f.data() + 4), 48 + dataBytes + (dataBytes & 1));
        EXPECT_EQ(f.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(qv::le::Read32(f.data() + 16), 16u);
        EXPECT_EQ(f.mid(36, 4), QByteArray("fact"));
        EXPECT_EQ(qv::le::Read32(f.data() + 40), 4u);
        EXPECT_EQ(qv::le::Read32(f.data() + 44), 1000u);
        EXPECT_EQ(f.mid(48, 4), QByteArray("data"));
        EXPECT_EQ(qv::le::Read32(f.data() + 52), dataBytes);
        EXPECT_EQ(uint8_t(f[56]), 0x80);
    }
}

TEST_F(WaveFiles, ReadRoutinesFindChunksAndStopAtTheData)
{
    WriteAll(Path("avi.avi"), QByteArray("RIFF\x10\0\0\0AVI LIST\4\0\0\0abcd", 24));
    WriteAll(Path("fmt14.wav"), Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16).left(14)) + Chunk("data", "ab")));
    HWAVEFILE h = nullptr;
    WAVEFORMATEX fmt;
    MMCKINFO riff, data;
    EXPECT_EQ(WaveFileOpenRead(Path("avi.avi"), &h, &fmt, &riff), WAVEERR_NOTWAVE);
    // A failed open must leave no handle behind, since the test goes on to use h again without
    // closing it.
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(WaveFileOpenRead(Path("fmt14.wav"), &h, &fmt, &riff), WAVEERR_NOTWAVE);
    EXPECT_EQ(WaveFileOpenRead(Path("none.wav"), &h, &fmt, &riff), WAVEERR_CANNOTOPEN);

    // 4,000 sample bytes behind a LIST chunk and an 18-byte fmt chunk.
    QByteArray samples(4000, '\0');
    // The pattern changes from byte to byte, so a read that starts in the wrong place cannot
    // match.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 3);
    // The 5-byte LIST body has a pad byte and stands before the fmt chunk, so the open must step
    // over both to find the format.
    WriteAll(Path("r.wav"), Riff(Chunk("LIST", QByteArray("INFOx", 5)) +
                                 Chunk("fmt ", FmtBody(18, 2, 8000, 16)) + Chunk("data", samples)));
    ASSERT_EQ(WaveFileOpenRead(Path("r.wav"), &h, &fmt, &riff), 0u);
    EXPECT_EQ(fmt.nChannels, 2);
    EXPECT_EQ(fmt.cbSize, 0);
    // Moves from the format to the samples and fills data; the read below depends on its size
    // field.
    ASSERT_EQ(WaveFileStartRead(h, &data, &riff), 0u);
    EXPECT_EQ(data.cksize, 4000u);
    std::vector<uint8_t> out(10000);
    uint32_t got = 0;
    // Asks for 10,000 bytes where 4,000 remain. The read is cut to the chunk and still succeeds,
    // so a caller has to look at got.
    ASSERT_EQ(WaveFileRead(h, 10000, out.data(), &data, &got), 0u);
    EXPECT_EQ(got, 4000u);
    // cksize serves as the count of bytes still to read, so it falls from 4000 to 0 here and is no
    // longer the size of the chunk.
    EXPECT_EQ(data.cksize, 0u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out.data()), 4000), samples);
    EXPECT_EQ(WaveFileCloseRead(&h), 0u);
    EXPECT_EQ(h, nullptr);
}

// What the program writes, other programs read; what it reads and writes back keeps every sample.
TEST_F(WaveFiles, WrittenFilesAreReadBySoxAndPraat)
{
    QV_REQUIRE_TOOL("sox");
    QV_REQUIRE_TOOL("soxi");
    QV_REQUIRE_TOOL("praat");
    const struct {
        const char* name;
        QStringList format;
        uint32_t rate, channels, bits;
    } cases[] = {
        {"m16.wav", {"-r", "22050", "-b", "16", "-c", "1"}, 22050, 1, 16},
        {"s16.wav", {"-r", "44100", "-b", "16", "-c", "2"}, 44100, 2, 16},
        {"m8.wav", {"-r", "8000", "-b", "8", "-c", "1"}, 8000, 1, 8},
        {"s8.wav", {"-r", "11025", "-b", "8", "-c", "2"}, 11025, 2, 8},
    };
    const QString script = Path("info.praat");
    // The form turns the command-line argument into file$, and the script prints three numbers
    // with single spaces between them, which the split below relies on.
    WriteAll(script, "form Read\n    sentence File x\nendform\nRead from file: file$\n"
                     "n = Get number of samples\nfs = Get sampling frequency\nch = Get number of channels\n"
                     "writeInfoLine: n, \" \", fs, \" \", ch\n");
    for (const auto& c : cases) {
        const QString source = Sox(c.name, c.format, 0.4);
        const QByteArray samples = SoxSamples(source);
        CAudioBufferCore b;
        CWave wave;
        ASSERT_EQ(wave.Load(source, b), 1);
        // The same name is used in each round, so from the second on the write also has to replace
        // an existing file.
        const QString out = Path("out.wav");
        ASSERT_EQ(WriteBufferAsWave(out, b, 0, b.m_nValidFrames), 0u);
        // For 16-bit stereo, 0.4 s at 44100 Hz is 70,560 bytes, and 70,560 / (2 * 16 / 8) gives
        // 17,640 frames.
        const uint32_t frames = uint32_t(samples.size()) / (c.channels * c.bits / 8);

        // soxi -s prints samples per channel, which is the frame count. If the tool fails, the
        // empty output turns into 0 and fails here as well.
        EXPECT_EQ(RunTool(QStringLiteral("soxi"), {QStringLiteral("-s"), out}).trimmed().toUInt(), frames)
            << c.name;
        EXPECT_EQ(RunTool(QStringLiteral("soxi"), {QStringLiteral("-r"), out}).trimmed().toUInt(), c.rate);
        EXPECT_EQ(RunTool(QStringLiteral("soxi"), {QStringLiteral("-c"), out}).trimmed().toUInt(),
                  c.channels);
        EXPECT_EQ(RunTool(QStringLiteral("soxi"), {QStringLiteral("-b"), out}).trimmed().toUInt(), c.bits);
        EXPECT_EQ(SoxSamples(out), samples) << c.name;
        const QList<QByteArray> praat =
            RunTool(QStringLiteral("praat"), {QStringLiteral("--run"), script, out}).trimmed().split(' ');
        // This has to be an ASSERT, because the lines below index the list.
        ASSERT_EQ(praat.size(), 3) << c.name;
        EXPECT_EQ(praat[0].toUInt(), frames) << c.name;
        EXPECT_EQ(praat[1].toUInt(), c.rate) << c.name;
        EXPECT_EQ(praat[2].toUInt(), c.channels) << c.name;

        // Read back: the same samples and format; written again: the same bytes.
        CAudioBufferCore again;
        ASSERT_EQ(wave.Load(out, again), 1);
        EXPECT_EQ(again.m_nSampleRate, c.rate);
        EXPECT_EQ(again.m_nChannels, c.channels);
        EXPECT_EQ(again.m_nBytesPerSample * 8, c.bits);
        EXPECT_EQ(Held(again), samples);
        ASSERT_EQ(WriteBufferAsWave(Path("out2.wav"), again, 0, again.m_nValidFrames), 0u);
        // Equal bytes also mean that the writer puts nothing in the file that changes from one run
        // to the next.
        EXPECT_EQ(ReadAll(Path("out2.wav")), ReadAll(out)) << c.name;
    }
}

TEST_F(WaveFiles, WritesARangeOfTheValidSound)
{
    CAudioBufferCore b;
    testkit::FillBuffer(b, testkit::Sine(100, 1.0, 8000), 8000);
    // The end frame is not part of the range: 1000 to 3000 gives 2000 frames.
    ASSERT_EQ(WriteBufferAsWave(Path("r.wav"), b, 1000, 3000), 0u);
    CAudioBufferCore r;
    CWave wave;
    ASSERT_EQ(wave.Load(Path("r.wav"), r), 1);
    EXPECT_EQ(r.m_nValidFrames, 2000u);
    // Samples() counts in bytes, so frame 1000 of 16-bit mono lies at byte 2000, and 2000 frames
    // are 4000 bytes.
    EXPECT_EQ(std::memcmp(r.Samples(), b.Samples() + 2000, 4000), 0);
    // A range past the valid sound is cut at its end.
    ASSERT_EQ(WriteBufferAsWave(Path("r2.wav"), b, 7000, 99999), 0u);
    ASSERT_EQ(wave.Load(Path("r2.wav"), r), 1);
    // The sound has 8000 frames, so the range from 7000 ends there and 1000 frames are left.
    EXPECT_EQ(r.m_nValidFrames, 1000u);
}

// A write that fails part way leaves the old file whole and no temporary file behind.
TEST_F(WaveFiles, FailedWriteKeepsTheOldFile)
{
    CAudioBufferCore b;
    testkit::FillBuffer(b, testkit::Noise(10.0, 22050), 22050); // 441,000 bytes
    const QString target = Path("keep.wav");
    // This first write is small, 2,000 bytes of samples, and is the old file that the failing
    // write must preserve.
    ASSERT_EQ(WriteBufferAsWave(target, b, 0, 1000), 0u);
    const QByteArray before = ReadAll(target);
    const uint32_t validBefore = b.m_nValidFrames, bytesBefore = b.m_dwDataSize;

    // Files may grow to 100 KB only for the length of this write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the old value can be put back later. The limit of 102,400
    // bytes is far below the 441,000 of samples, so the write must fail part way. With SIGXFSZ
    // ignored, passing the limit makes the write call fail; otherwise the signal would end the
    // test program.
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Results are stored here and checked after the limit is restored. An ASSERT before that point
    // could leave the test early and keep the small limit for whatever runs next in this process.
    const uint32_t status = WriteBufferAsWave(target, b, 0, b.m_nValidFrames);
    CWaveFileMmio mmio;
    const WAVEFORMATEX fmt = b.GetWaveFormat();
    // The streaming writer goes through the same limit. Opening takes little space and must
    // succeed; the error has to come from Write.
    const HRESULT opened = mmio.Open(Path("rec.wav"), &fmt, CWaveFileMmio::WAVEFILE_WRITE);
    uint32_t wrote = 0;
    const HRESULT written = mmio.Write(b.m_dwDataSize, b.Samples(), &wrote);
    const HRESULT closed = mmio.Close();
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_NE(status, 0u);
    EXPECT_EQ(ReadAll(target), before);
    EXPECT_EQ(b.m_nValidFrames, validBefore);
    EXPECT_EQ(b.m_dwDataSize, bytesBefore);
    EXPECT_EQ(opened, S_OK);
    EXPECT_LT(written, 0);
    // Close must report the failure again, so a caller that checks nothing but Close still learns
    // that the file was not made.
    EXPECT_LT(closed, 0);
    EXPECT_FALSE(QFile::exists(Path("rec.wav")));
    // The list holds the old file alone, so no temporary file of either writer may be left in the
    // folder.
    const QStringList left = QDir(dir).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("keep.wav")});

    // A folder that does not exist gives the create error and no file.
    EXPECT_EQ(WriteBufferAsWave(Path("no/such/dir.wav"), b, 0, 10), WAVEERR_CANNOTWRITE);
}

// Every way a whole-file write can fail leaves the old file exactly as it was.
TEST_F(WaveFiles, EveryFailedWriteLeavesTheOldFileAsItWas)
{
    CAudioBufferCore b;
    testkit::FillBuffer(b, testkit::Sine(440, 0.1, 8000), 8000);
    const QString target = Path("old.wav");
    ASSERT_EQ(WriteBufferAsWave(target, b, 0, b.m_nValidFrames), 0u);
    const QByteArray before = ReadAll(target);
    const WAVEFORMATEX format = b.GetWaveFormat();
    // A null pointer with a length above zero must be an error. The length of 1 shows that the
    // refusal does not depend on the amount.
    const struct {
        const char* name;
        const uint8_t* data;
        uint32_t bytes;
    } cases[] = {
        {"no samples behind a length", nullptr, 1600},
        {"no samples behind one byte", nullptr, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NE(WriteWaveFile(target, format, c.data, c.bytes), 0u) << c.name;
        EXPECT_EQ(ReadAll(target), before) << c.name;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("old.wav")}) << c.name;
    }

    // The piecewise routines: closing without the chunk records cannot finish the sizes.
    HWAVEFILE h = nullptr;
    MMCKINFO ck, riff;
    MMIOINFO info;
    // The target already exists here. Creating and writing must leave it as it is, because the
    // close that follows fails.
    ASSERT_EQ(WaveFileCreate(target, &h, &format, &ck, &riff), 0u);
    ASSERT_EQ(WaveFileStartWrite(h, &ck, &info), 0u);
    uint32_t wrote = 0;
    ASSERT_EQ(WaveFileWrite(h, 1600, b.Samples(), &ck, &wrote, &info), 0u);
    // Without ck and riff the routine cannot fill in the chunk sizes, so it must fail. It still
    // has to release the handle, set h to null and drop the unfinished file.
    EXPECT_NE(WaveFileCloseWrite(&h, nullptr, nullptr, &info, 800), 0u);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ReadAll(target), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("old.wav")});
}

TEST_F(WaveFiles, StreamingWriterMakesACompleteFileWithAZeroFact)
{
    QV_REQUIRE_TOOL("soxi");
    CWaveFileMmio mmio;
    uint32_t wrote = 7;
    const uint8_t byte = 1;
    // Writing before any Open must give an error code and not touch a file.
    EXPECT_EQ(mmio.Write(1, &byte, &wrote), CO_E_NOTINITIALIZED);

    WAVEFORMATEX fmt;
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = 2;
    fmt.nSamplesPerSec = 16000;
    fmt.wBitsPerSample = 16;
    fmt.nBlockAlign = 4;
    fmt.nAvgBytesPerSec = 64000;
    const auto sound = testkit::Interleave(testkit::Sine(300, 0.5, 16000), testkit::Sine(600, 0.5, 16000));
    {
        // Close is not called: the end of this block destroys the writer, and that is what
        // completes the file and puts it in place.
        CWaveFileMmio writer;
        ASSERT_EQ(writer.Open(Path("stream.wav"), &fmt, CWaveFileMmio::WAVEFILE_WRITE), S_OK);
        const auto* bytes = reinterpret_cast<const uint8_t*>(sound.data());
        // The sound is 8000 frames of 4 bytes, 32,000 bytes in all, so there are ten pieces of
        // 3000 and a last one of 2000.
        for (size_t at = 0; at < sound.size() * 2; at += 3000) {
            const uint32_t n = uint32_t(std::min<size_t>(3000, sound.size() * 2 - at));
            ASSERT_EQ(writer.Write(n, bytes + at, &wrote), S_OK);
            EXPECT_EQ(wrote, n);
        }
        // The file appears only when the writer is finished.
        EXPECT_FALSE(QFile::exists(Path("stream.wav")));
    }
    const QByteArray f = ReadAll(Path("stream.wav"));
    ASSERT_EQ(f.size(), int(56 + sound.size() * 2));
    // Offset 44 is the value of the fact chunk. The streaming writer leaves it 0, and soxi must
    // still find all 8000 frames from the size of the data chunk.
    EXPECT_EQ(qv::le::Read32(f.data() + 44), 0u);
    EXPECT_EQ(RunTool(QStringLiteral("soxi"), {QStringLiteral("-s"), Path("stream.wav")}).trimmed().toUInt(),
              8000u);

    CWaveFileMmio reader;
    // For reading, the format argument may be null, since the format comes from the file and is
    // handed out by GetFormat.
    ASSERT_EQ(reader.Open(Path("stream.wav"), nullptr, CWaveFileMmio::WAVEFILE_READ), S_OK);
    EXPECT_EQ(reader.GetSize(), sound.size() * 2);
    ASSERT_NE(reader.GetFormat(), nullptr);
    EXPECT_EQ(reader.GetFormat()->nSamplesPerSec, 16000u);
    // An object opened for reading refuses Write with the same code as one that was not opened at
    // all.
    EXPECT_EQ(reader.Write(1, &byte, &wrote), CO_E_NOTINITIALIZED);
}

// Every reader walks chunks past a few empty ones, and ends the walk at a long run of them: a stretch of
// zeros after the header (space reserved and never written) is not a run of chunks, and walking it
// eight bytes at a time took minutes on a file of a few hundred MiB.
TEST_F(WaveFiles, EmptyChunksAreWalkedButARunOfZerosEndsTheWalk)
{
    QByteArray samples(800, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 7);
    const QByteArray fmt = Chunk("fmt ", FmtBody(16, 1, 8000, 16));
    // Makes chunks that are just an 8-byte header with size 0, so the walk moves on by 8 bytes for
    // each.
    const auto empties = [](const char* id, int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += Chunk(id, QByteArray());
        return out;
    };
    // The cases meet the limit from both sides: kRiffEmptyChunkRun - 1 empty chunks are walked and
    // exactly kRiffEmptyChunkRun end the walk, although a good data chunk follows. The 64 KiB of
    // zeros would read as 8192 empty chunks.
    const struct {
        const char* name;
        QByteArray chunks;
        bool dataFound;
    } cases[] = {
        {"three_empty_junk.wav", fmt + empties("JUNK", 3) + Chunk("data", samples), true},
        {"run_below_the_limit.wav", fmt + empties("JUNK", qv::kRiffEmptyChunkRun - 1) + Chunk("data", samples),
         true},
        {"empty_before_fmt.wav", empties("bext", 5) + fmt + Chunk("data", samples), true},
        {"zeros_then_data.wav", fmt + QByteArray(64 * 1024, '\0') + Chunk("data", samples), false},
        {"run_of_empty_junk.wav", fmt + empties("JUNK", qv::kRiffEmptyChunkRun) + Chunk("data", samples), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        WriteAll(path, Riff(c.chunks));

        CAudioBufferCore b;
        CWave wave;
        wave.SetShowMessages(false);
        EXPECT_EQ(wave.Load(path, b), c.dataFound ? 1 : 0);
        // An ended walk counts as a file without samples, not as a file that is no WAVE, because
        // the fmt chunk was found first.
        EXPECT_EQ(wave.LastStatus(), c.dataFound ? WaveLoadStatus::Loaded : WaveLoadStatus::NoSamples);
        if (c.dataFound)
            EXPECT_EQ(Held(b), samples);
        EXPECT_TRUE(wave.ReadHeader(path).valid); // the format lies before the zeros

        HWAVEFILE h = nullptr;
        WAVEFORMATEX format;
        MMCKINFO riff, data;
        // Opening succeeds in all cases because it needs just the fmt chunk; it is
        // WaveFileStartRead that walks on to the data and meets the limit.
        ASSERT_EQ(WaveFileOpenRead(path, &h, &format, &riff), 0u);
        EXPECT_EQ(WaveFileStartRead(h, &data, &riff) == 0, c.dataFound);
        if (c.dataFound)
            EXPECT_EQ(data.cksize, uint32_t(samples.size()));
        WaveFileCloseRead(&h);

        CWaveFileMmio mmio;
        // This Open looks for the format and the data in one step, so a missing data chunk already
        // makes it fail. A negative HRESULT is a failure.
        EXPECT_EQ(mmio.Open(path, nullptr, CWaveFileMmio::WAVEFILE_READ) >= 0, c.dataFound);
        if (c.dataFound)
            EXPECT_EQ(mmio.GetSize(), uint32_t(samples.size()));
    }
}

// A file holds the sound only when format and every whole frame agree; anything else must be written.
TEST_F(WaveFiles, FileHoldsTheSoundOnlyWhenFormatAndEveryFrameAgree)
{
    const auto sine = testkit::Sine(220, 0.1, 8000);
    const QByteArray sound(reinterpret_cast<const char*>(sine.data()), qsizetype(sine.size() * 2));
    QByteArray changed = sound;
    // Flips the lowest bit of one byte in sample 350, the smallest change there can be, and in the
    // middle, where a look at the size or the two ends would miss it.
    changed[700] = char(changed[700] ^ 1);
    const QByteArray info = Chunk("LIST", QByteArray("INFOINAM\x02\0\0\0a\0", 14));
    // Whole frames decide. One extra byte after 1600 is less than a frame and is ignored, while
    // two extra bytes are frame 801 and make the sound another one. With two channels the bytes
    // are the same but would be 400 stereo frames, so the format has to be compared as well.
    struct Case {
        const char* name;
        QByteArray file;
        bool held;
    } cases[] = {
        {"the same samples among other chunks", Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16)) + info +
                                                     Chunk("data", sound)), true},
        {"extensible PCM of the same samples", Riff(Chunk("fmt ", FmtBody(40, 1, 8000, 16)) +
                                                    Chunk("data", sound)), true},
        {"a trailing part of a frame", Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16)) +
                                            Chunk("data", sound + QByteArray(1, 'x'))), true},
        {"one bit changed", Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16)) + Chunk("data", changed)), false},
        {"another rate", Riff(Chunk("fmt ", FmtBody(16, 1, 16000, 16)) + Chunk("data", sound)), false},
        {"two channels", Riff(Chunk("fmt ", FmtBody(16, 2, 8000, 16)) + Chunk("data", sound)), false},
        {"a frame more", Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16)) +
                              Chunk("data", sound + QByteArray(2, '\0'))), false},
        {"a frame less", Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16)) + Chunk("data", sound.chopped(2))), false},
        {"no data chunk", Riff(Chunk("fmt ", FmtBody(16, 1, 8000, 16))), false},
        {"not a WAVE file", sound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path("held.wav"), c.file);
        // The call gets the wanted rate, channels and bits, then the samples with their length in
        // bytes, here 1600.
        EXPECT_EQ(WaveFileHoldsSamples(Path("held.wav"), 8000, 1, 16,
                                       reinterpret_cast<const uint8_t*>(sound.constData()), uint64_t(sound.size())),
                  c.held);
    }
    // A file that does not exist holds no sound, so the answer is a plain false, which tells the
    // caller to write it.
    EXPECT_FALSE(WaveFileHoldsSamples(Path("missing.wav"), 8000, 1, 16,
                                      reinterpret_cast<const uint8_t*>(sound.constData()), uint64_t(sound.size())));
}
