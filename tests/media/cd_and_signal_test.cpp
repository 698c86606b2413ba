/*
 * Checks the loading of audio CD tracks, the decoding of RIFF signal files and the removal of a
 * trial from a table of values. The CD tests write a disc image with its CUE sheet into a
 * temporary folder, load tracks through the media loader and compare the buffer with the bytes the
 * image was made from. After a refused load the same comparison shows that the earlier sound is
 * still there, and the message log must hold one message. The signal tests build each file in
 * memory from a small specification, so one field at a time can be changed before the reader sees
 * it.
 */
#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

#include "app/audio_buffer_core.h"
#include "app/media_loading.h"
#include "app/riff_signal.h"
#include "common/signal_kit.h"
#include "eeg/eeg_trials.h"
#include "platform/cd_audio.h"
#include "platform/message_box.h"

namespace {

// Replaces what the file held; a short write counts as failure, not only a failed open.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A disc image of three audio tracks of 40, 75 and 61 sectors; every sector's bytes tell its
// position, so a sector read twice, skipped or shifted shows.
struct DiscImage {
    QString folder;
    QByteArray bin;
    static constexpr int kSectors[3] = {40, 75, 61};
    DiscImage()
    {
        folder = QString::fromStdString(testkit::TempDir());
        int total = 0;
        for (int n : kSectors)
            total += n;
        bin.resize(qsizetype(total) * qv::kCdSectorBytes);
        // The sector number times 7 is added to a ramp of period 251. That period does not divide
        // the sector size, so the ramp starts at a different phase in the next sector.
        for (qsizetype i = 0; i < bin.size(); ++i)
            bin[i] = static_cast<char>((i / qv::kCdSectorBytes) * 7 + i % 251);
        QByteArray cue = "FILE \"disc.bin\" BINARY\n";
        int start = 0;
        for (int t = 0; t < 3; ++t) {
            // INDEX times count from the start of disc.bin at 75 sectors a second, without the
            // two-second lead that MsfToLba subtracts. The tracks start at sectors 0, 40 and 115,
            // written as 00:00:00, 00:00:40 and 00:01:40.
            cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:%3:%4\n")
                       .arg(t + 1, 2, 10, QChar('0'))
                       .arg(start / 75 / 60, 2, 10, QChar('0'))
                       .arg(start / 75 % 60, 2, 10, QChar('0'))
                       .arg(start % 75, 2, 10, QChar('0'))
                       .toLatin1();
            start += kSectors[t];
        }
        WriteFile(QDir(folder).filePath("disc.bin"), bin);
        WriteFile(QDir(folder).filePath("disc.cue"), cue);
    }
    // Gives the expected bytes of a track numbered from 1, as on the disc; n must be 1 to 3
    // because it indexes kSectors. Track 2 skips 40 sectors and takes the next 75.
    QByteArray Track(int n) const
    {
        int start = 0;
        for (int t = 0; t < n - 1; ++t)
            start += kSectors[t];
        return bin.mid(qsizetype(start) * qv::kCdSectorBytes,
                       qsizetype(kSectors[n - 1]) * qv::kCdSectorBytes);
    }
};

} // namespace

TEST(CdTracks, SectorArithmeticAndNames)
{
    // The address is (m * 60 + s) * 75 + f - 150, so 0:2:0 is sector 0. For 74:30:74 that is 4470
    // * 75 + 74 - 150 = 335174.
    struct Msf {
        int m, s, f;
        int32_t lba;
    } msf[] = {{0, 2, 0, 0}, {0, 2, 1, 1}, {1, 0, 0, 4350}, {74, 30, 74, 335174}};
    for (const Msf& c : msf)
        EXPECT_EQ(qv::MsfToLba(c.m, c.s, c.f), c.lba);
    // Every sector of the track counts, the last one too.
    EXPECT_EQ(qv::CdTrackBytes(0, 40), 40u * 2352);
    // The second argument is the sector after the last one, so 150 to 151 is one sector and equal
    // arguments give an empty track.
    EXPECT_EQ(qv::CdTrackBytes(150, 151), 2352u);
    EXPECT_EQ(qv::CdTrackBytes(10, 10), 0u);

    // The number after "Track" counts, not a leading one: "01 Track12" is 12. Zero means no track,
    // which is also the answer for 00 and for 100, as a disc numbers its tracks from 1 to 99.
    struct Name {
        const char* path;
        int track;
    } names[] = {{"/cd/Track05.cda", 5}, {"/cd/Track12.cda", 12}, {"/cd/01 Track12.cda", 12},
                 {"/cd/Track 3.cda", 3}, {"/cd/take.cda", 0},     {"/cd/Track00.cda", 0},
                 {"/cd/Track100.cda", 0}};
    for (const Name& c : names)
        EXPECT_EQ(qv::ResolveCdTrackPath(QString::fromLatin1(c.path)).track, c.track) << c.path;
}

TEST(CdTracks, ImageTrackReadsBackItsBytes)
{
    DiscImage disc;
    const QString cue = QDir(disc.folder).filePath("disc.cue");
    // The .cda file does not exist on disk; its name only picks the track, and the CUE sheet in
    // the same folder becomes the device.
    EXPECT_EQ(qv::ResolveCdTrackPath(QDir(disc.folder).filePath("Track02.cda")).device, cue);

    qv::CdAudio cd;
    ASSERT_TRUE(cd.Open(cue));
    EXPECT_EQ(cd.FirstTrack(), 1);
    EXPECT_EQ(cd.LastTrack(), 3);
    CMediaLoader loader;
    // One buffer serves all three loads, so each track has to replace the samples and the length
    // left by the one before.
    CAudioBufferCore buffer;
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        ASSERT_TRUE(loader.LoadCdTrack(
            QDir(disc.folder).filePath(QStringLiteral("Track%1.cda").arg(track, 2, 10, QChar('0'))), buffer));
        EXPECT_EQ(buffer.m_nSampleRate, 44100u);
        EXPECT_EQ(buffer.m_nChannels, 2u);
        EXPECT_EQ(buffer.m_nBytesPerSample, 2u);
        const QByteArray want = disc.Track(track);
        // The length is asserted first, since memcmp would otherwise read past a shorter buffer.
        ASSERT_EQ(buffer.m_whdr.dwBytesRecorded, uint32_t(want.size()));
        EXPECT_EQ(std::memcmp(buffer.Samples(), want.constData(), size_t(want.size())), 0);
    }

    // A track the disc does not have, or a name without a track, is refused and the sound stays.
    const QByteArray kept = disc.Track(3);
    for (const char* name : {"Track07.cda", "notrack.cda"}) {
        qv::MessageLog::Clear();
        EXPECT_FALSE(loader.LoadCdTrack(QDir(disc.folder).filePath(name), buffer));
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
        ASSERT_EQ(buffer.m_whdr.dwBytesRecorded, uint32_t(kept.size()));
        EXPECT_EQ(std::memcmp(buffer.Samples(), kept.constData(), size_t(kept.size())), 0);
    }
}

// A CUE sheet the disc library cannot read is refused with a message: the program goes on and the
// sound stays.
TEST(CdTracks, UnreadableSheetIsRefusedAndTheSoundStays)
{
    DiscImage disc;
    CMediaLoader loader;
    CAudioBufferCore buffer;
    ASSERT_TRUE(loader.LoadCdTrack(QDir(disc.folder).filePath("Track01.cda"), buffer));
    const QByteArray kept = disc.Track(1);
    // The first sheet has a line break and a non-ASCII byte inside the quoted file name; its
    // literal is split because the hex escape would otherwise take the following 1 as another
    // digit. The second has seconds and frames beyond their limits of 59 and 74, and the third has
    // no CUE command.
    const char* sheets[] = {
        "FILE \"INDEX \xbb" "1 99:59:74\nother.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
        "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 99:99:99\n",
        "not a sheet at all",
    };
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        // Only the sheet is replaced and disc.bin stays, so the refusal comes from the sheet and
        // not from absent audio.
        WriteFile(QDir(disc.folder).filePath("disc.cue"), QByteArray(sheet));
        qv::MessageLog::Clear();
        EXPECT_FALSE(loader.LoadCdTrack(QDir(disc.folder).filePath("Track01.cda"), buffer));
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
        ASSERT_EQ(buffer.m_whdr.dwBytesRecorded, uint32_t(kept.size()));
        EXPECT_EQ(std::memcmp(buffer.Samples(), kept.constData(), size_t(kept.size())), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Signal files

namespace {

// The defaults give round numbers: full scale minus zero is 2100 - 100 = 2000 codes, and whole
// plus millionths is 5.5. The tests change single fields from here.
struct SignalSpec {
    QByteArray name = "AirFlow";
    uint32_t count = 8;
    uint16_t rate = 2000;
    uint16_t high = 3000;
    int16_t low = -1000;
    uint16_t fullCode = 2100;
    uint16_t zero = 100;
    uint32_t whole = 5;
    uint32_t millionths = 500000;
    bool dataChunk = true;
    bool list = true;
};

// Stores the low byte first, over bytes that must already exist. The descriptor's numbers are
// little-endian although the samples are big-endian.
void Put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
// Low byte first as well: 500000, hex 0007A120, is stored as 20 A1 07 00.
void Put32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// RIFF header, "sdsc" descriptor at byte 12, then (at 192 without a data chunk) big-endian samples.
QByteArray SignalFile(const SignalSpec& s, const std::vector<int16_t>& samples)
{
    // 12 bytes of RIFF header, 8 of chunk header and 136 of descriptor make 156. The offsets below
    // count from the chunk's tag at d, so they include its 8 header bytes.
    QByteArray b(12 + 8 + 136, '\0');
    std::memcpy(b.data(), "RIFF", 4);
    std::memcpy(b.data() + 8, "PSG ", 4);
    std::memcpy(b.data() + 12, "sdsc", 4);
    const qsizetype d = 12;
    // The name field has 16 bytes; a longer name is cut, and one of exactly 16 has no terminating
    // zero.
    std::memcpy(b.data() + d + 96, s.name.constData(), size_t(std::min<qsizetype>(s.name.size(), 16)));
    Put32(b, d + 112, s.count);
    Put16(b, d + 116, s.rate);
    Put16(b, d + 120, s.high);
    Put16(b, d + 122, uint16_t(s.low));
    Put16(b, d + 124, s.fullCode);
    Put16(b, d + 126, s.zero);
    Put32(b, d + 128, s.whole);
    Put32(b, d + 132, s.millionths);
    if (s.dataChunk) {
        // The chunk's length stays zero, so the tests that read such a file expect the samples to
        // be found without it.
        b += QByteArray("data") + QByteArray(4, '\0');
    } else {
        b.resize(192);
    }
    for (int16_t v : samples) {
        // The cast to unsigned comes before the shift so that a negative sample gives its two's
        // complement bytes: -900 becomes FC 7C.
        b += char(uint16_t(v) >> 8);
        b += char(uint16_t(v) & 0xff);
    }
    if (s.list)
        b += QByteArray("LIST") + QByteArray(4, '\0') + QByteArray("INFO");
    // The RIFF size leaves out the first 8 bytes and can be set only now, when the samples and the
    // LIST chunk have been added.
    Put32(b, 4, uint32_t(b.size() - 8));
    return b;
}

} // namespace

TEST(SignalFiles, ContentsAndCalibrationPerExtension)
{
    const std::vector<int16_t> samples = {100, 132, 68, 1100, -900, 3300, 100, 164};
    const QByteArray file = SignalFile({}, samples);
    // The same bytes are read under each extension, so a difference in the values comes from the
    // extension alone.
    struct Case {
        const char* ext;
        int divisor;
        bool sound;
    } cases[] = {{"par", 1, true},  {"PA1", 1, true},  {"WA1", 16, true}, {"egg", 16, false},
                 {"pr2", 4, false}, {"oaf", 1, false}, {"psg", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const RiffSignal s = ReadRiffSignal(file, QString::fromLatin1(c.ext), false);
        ASSERT_EQ(s.status, RiffSignalStatus::Read);
        EXPECT_EQ(s.descriptor.name, QStringLiteral("AirFlow"));
        EXPECT_EQ(s.descriptor.rate, 2000);
        EXPECT_EQ(s.type.divisor, c.divisor);
        EXPECT_EQ(s.type.loadAsSound, c.sound);
        ASSERT_EQ(s.values.size(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            // The zero code 100 is taken off first. A sound type then divides by twice its
            // divisor, truncating toward zero: 1100 gives 1000, then 500 for "par" and 31 for
            // "WA1". The other types keep 1000, whatever their divisor.
            const int v = samples[i] - 100;
            EXPECT_EQ(s.values[i], c.sound ? v / (2 * c.divisor) : v) << i;
        }
        // P = 5.5 over X - S = 2000 codes: low (V - S) = -1100 codes, high (W - S) = 2900 codes.
        EXPECT_TRUE(s.calibration.valid);
        // Here low is -3.025 and high 7.975. The calibration is the same for each extension, as
        // the divisor does not enter it.
        EXPECT_DOUBLE_EQ(s.calibration.low, 5.5 / 2000 * -1100);
        EXPECT_DOUBLE_EQ(s.calibration.high, 2900 * 5.5 / 2000);
        EXPECT_EQ(s.calibration.lowCode, -1100);
        EXPECT_EQ(s.calibration.highCode, 2900);
    }
    // The sound made of a channel: times 20, kept within 16 bits rather than wrapped.
    EXPECT_EQ(RiffSignalAsSound({1, -2, 2000, -2000}), (std::vector<int16_t>{20, -40, 32767, -32768}));
}

TEST(SignalFiles, LayoutsAndBoundsOfTheFile)
{
    const std::vector<int16_t> samples = {1, 2, 3, 4};
    // Without a data chunk the samples start at byte 192.
    SignalSpec plain;
    plain.dataChunk = false;
    // Without the trailing LIST chunk the file ends with its samples; otherwise its 12 bytes would
    // pass for six more samples once the count is too large.
    plain.list = false;
    plain.count = 4;
    // With a zero code of 0 and a type that is not scaled, the values are the stored samples
    // themselves.
    plain.zero = 0;
    RiffSignal s = ReadRiffSignal(SignalFile(plain, samples), "psg", false);
    EXPECT_EQ(s.dataOffset, 192u);
    EXPECT_EQ(s.values, (std::vector<int32_t>{1, 2, 3, 4}));
    // Inverted byte order reads the second byte as the high one.
    s = ReadRiffSignal(SignalFile(plain, samples), "psg", true);
    // Sample 1 is stored as 00 01, which reads as 256 when the second byte is the high one.
    EXPECT_EQ(s.values, (std::vector<int32_t>{256, 512, 768, 1024}));
    // A sample count far beyond the file is held to the samples there.
    plain.count = 0xFFFFFFF0u;
    s = ReadRiffSignal(SignalFile(plain, samples), "psg", false);
    EXPECT_EQ(s.values.size(), 4u);
    // Equal full-scale and zero codes give no scale instead of a division by zero.
    SignalSpec flat;
    flat.fullCode = flat.zero;
    s = ReadRiffSignal(SignalFile(flat, samples), "egg", false);
    EXPECT_FALSE(s.calibration.valid);
    EXPECT_EQ(s.calibration.low, 0.0);
    // Not RIFF, or RIFF without a descriptor in its first 256 bytes.
    EXPECT_EQ(ReadRiffSignal("RIFX1234", "psg", false).status, RiffSignalStatus::NotRiff);
    QByteArray noDescriptor = SignalFile({}, samples);
    noDescriptor.replace("sdsc", "xxxx");
    EXPECT_EQ(ReadRiffSignal(noDescriptor, "psg", false).status, RiffSignalStatus::NoDescriptor);
    // The tag is there, at byte 44, but the file ends right after it, so a tag without its
    // descriptor counts as none.
    EXPECT_EQ(ReadRiffSignal(QByteArray("RIFF") + QByteArray(40, 'x') + "sdsc", "psg", false).status,
              RiffSignalStatus::NoDescriptor);
}

TEST(SignalFiles, RemovingATrialMovesTheLaterRowsUp)
{
    // Two columns of ten trials; trial r holds 10 x column + r.
    EegValueTable table(2, std::vector<double>(10));
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 10; ++r)
            table[size_t(c)][size_t(r)] = 10.0 * c + r;
    // The columns keep their ten entries and only the row counts shrink, so the old last value
    // stays behind as a second 9 that is no longer counted. Removing row 9 moves nothing and just
    // lowers the counts; rows 10 and -1 lie outside and change neither.
    struct Case {
        int row;
        std::vector<double> firstColumn;
        int rows;
    } cases[] = {{3, {0, 1, 2, 4, 5, 6, 7, 8, 9, 9}, 9},
                 {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, 9},
                 {9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
                 {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
                 {-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10}};
    for (const Case& c : cases) {
        EegValueTable t = table;
        // Both counts are passed in and must fall together.
        int rows = 10, rows2 = 10;
        RemoveEegTrialRow(t, rows, rows2, c.row);
        EXPECT_EQ(t[0], c.firstColumn) << c.row;
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(rows2, c.rows);
        // The second column must move too: its first value turns from 10 to 11 only when row 0
        // goes.
        EXPECT_EQ(t[1][0], c.row == 0 ? 11.0 : 10.0);
    }
}
