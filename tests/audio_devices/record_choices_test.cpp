// The Record page's choices as values: format codes, level meters, texts, and environment files.
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "audio_io/environment_file.h"
#include "audio_io/record_format.h"
#include "common/signal_kit.h"
#include "platform/rtf_store.h"
#include "platform/system_memory.h"

namespace {

TEST(RecordChoices, FormatCodesCoverRatesSampleSizesAndChannels)
{
    struct Case {
        int code;
        uint32_t rate, bytes, channels;
        const char* text;
    };
    const Case cases[] = {
        {0, 8000, 1, 1, "8000 Hz, 8 bits,  Mono"},       {11, 22050, 2, 1, "22050 Hz, 16 bits,  Mono"},
        {16, 8000, 3, 1, "8000 Hz, 24 bits,  Mono"},     {23, 96000, 3, 1, "96000 Hz, 24 bits,  Mono"},
        {24, 8000, 1, 2, "8000 Hz, 8 bits,  Stereo"},    {37, 44100, 2, 2, "44100 Hz, 16 bits,  Stereo"},
        {47, 96000, 3, 2, "96000 Hz, 24 bits,  Stereo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const RecordFormat f = RecordFormatFromCode(c.code);
        EXPECT_EQ(f.rate, c.rate);
        EXPECT_EQ(f.bytesPerSample, c.bytes);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(RecordFormatText(f), QString::fromLatin1(c.text));
        const WAVEFORMATEX w = RecordWaveFormat(f);
        EXPECT_EQ(w.nBlockAlign, c.bytes * c.channels);
        EXPECT_EQ(w.nAvgBytesPerSec, c.rate * c.bytes * c.channels);
    }
    for (int code = 0; code < kRecordFormatCount; ++code)
        EXPECT_EQ(RecordFormatCode(RecordFormatFromCode(code)), code);
    EXPECT_EQ(RecordFormatCode({12345, 2, 1}), -1);
    EXPECT_EQ(RecordFormatCode(RecordFormatFromCode(99)), kDefaultRecordFormat);
}

TEST(RecordChoices, LevelMetersTakeThePeaksOfEachChannel)
{
    const std::vector<int16_t> stereo = {100, -2000, -3000, 50, 20, 10};
    const std::vector<int16_t> mono = {100, -2000, -3000, 50};
    const std::vector<uint8_t> bytes8 = {128, 0, 255, 130}; // stereo 8-bit: left 0,127; right -128,2
    struct Case {
        const char* name;
        const uint8_t* data;
        uint32_t bytes, bytesPerSample, channels;
        int left, right;
    };
    const Case cases[] = {
        {"16-bit stereo", reinterpret_cast<const uint8_t*>(stereo.data()), 12, 2, 2, 3000, 2000},
        {"16-bit mono", reinterpret_cast<const uint8_t*>(mono.data()), 8, 2, 1, 3000, 3000},
        {"8-bit stereo", bytes8.data(), 4, 1, 2, 127 * 256, 32767},
        {"half a frame", reinterpret_cast<const uint8_t*>(stereo.data()), 2, 2, 2, 0, 0},
        {"no data", nullptr, 100, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelPeaks p = ComputeLevelPeaks(c.data, c.bytes, c.bytesPerSample, c.channels);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.right, c.right);
    }
}

TEST(RecordChoices, TextsOfTheElapsedTimeAndTheBandwidth)
{
    EXPECT_EQ(ElapsedTimeText(0, 22050, false), QStringLiteral("0.000 s"));
    EXPECT_EQ(ElapsedTimeText(33075, 22050, false), QStringLiteral("1.500 s"));
    EXPECT_EQ(ElapsedTimeText(uint64_t(3723) * 8000 + 40, 8000, true), QStringLiteral("1 h 2 m 3.005 s"));
    struct Case {
        int exponent;
        uint32_t rate;
        const char* word;
    };
    const Case cases[] = {{5, 22050, "Extemely Wide"}, {9, 22050, "Medium"},      {12, 22050, "Very Narrow"},
                          {5, 8000, "Wide"},           {12, 8000, "Too Narrow!"}, {5, 96000, "?"},
                          {9, 96000, "Too Wide!"}};
    for (const Case& c : cases)
        EXPECT_EQ(BandwidthWord(c.exponent, c.rate), QString::fromLatin1(c.word))
            << c.exponent << " " << c.rate;
}

// What the kernel reports for a folder's file system: the bytes an ordinary user may still write.
uint64_t StatvfsAvailable(const char* path)
{
    struct statvfs st {};
    if (statvfs(path, &st) != 0)
        return 0;
    return uint64_t(st.f_bavail) * st.f_frsize;
}

TEST(RecordChoices, DiskCapacityIsTheFreeSpaceOfTheFolderGiven)
{
    // Folders on different file systems (the test folder, the shared-memory tmpfs, the process
    // table, which holds no space) each report their own file system's space, as statvfs gives it
    // for an unprivileged writer (the blocks kept for root do not count). The figures move while
    // other programs write, so they agree within a margin far below the differences looked for.
    const std::string temp = testkit::TempDir();
    const char* folders[] = {temp.c_str(), "/dev/shm", "/proc"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const uint64_t expected = StatvfsAvailable(folder);
        const uint64_t got = FreeDiskBytes(QString::fromLocal8Bit(folder));
        const uint64_t margin = std::max<uint64_t>(expected / 1000, 64u << 20);
        EXPECT_LE(got, expected + margin);
        EXPECT_GE(got + margin, expected);
    }
    EXPECT_EQ(FreeDiskBytes(QString::fromLocal8Bit("/proc")), 0u);
    // A folder that does not exist has no space to record into.
    EXPECT_EQ(FreeDiskBytes(QString::fromStdString(temp) + QStringLiteral("/no/such/folder")), 0u);

    // Ten seconds and a few bytes in the default format (22050 Hz, 16 bits, mono) hold 10 s.
    EXPECT_EQ(SecondsForBytes(22050 * 2 * 10 + 5, RecordFormatFromCode(kDefaultRecordFormat)), 10u);
    EXPECT_EQ(SecondsForBytes(96000 * 3 * 2 * 7, RecordFormatFromCode(47)), 7u);
}

TEST(RecordChoices, MemoryCapacityIsWhatTheKernelCallsAvailable)
{
    // The kernel's "available" memory lies between the memory that is free outright and all of the
    // machine's memory; a figure in kilobytes, or a fixed guess, falls outside on any real machine.
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t total = uint64_t(sysconf(_SC_PHYS_PAGES)) * page;
    const uint64_t freeNow = uint64_t(sysconf(_SC_AVPHYS_PAGES)) * page;
    const uint64_t available = AvailablePhysicalMemory();
    EXPECT_LE(available, total);
    // Free memory moves while the test runs; allow for others taking some of it meanwhile.
    EXPECT_GE(available + (freeNow / 4), freeNow) << "free " << freeNow << " total " << total;
}

TEST(EnvironmentFiles, RoundTripThroughTheRtfStoreAndReadPlainText)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    const RecordEnvironment saved{QStringLiteral("Default device"),
                                  QStringLiteral("44100 Hz, 16 bits,  Stereo"),
                                  QStringLiteral("Micro <USB> \u00e9")};
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
    const QString text = BuildEnvironmentText(saved, when);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n<Quavelux Environment file - Version 1.0/>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Date date=\"Monday, December 14, 2026 time 09h 05m 07s\"/>\r\n"
                                             "\r\n\r\n<Source>Default device</Source>\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</SelectedInput>\r\n\r\n")));

    const QString path = dir + QStringLiteral("/setup.qve");
    ASSERT_TRUE(SaveEnvironmentFile(path, saved, when));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(qv::RtfStore::IsRtf(file.readAll()));
    RecordEnvironment loaded;
    ASSERT_TRUE(LoadEnvironmentFile(path, loaded));
    EXPECT_EQ(loaded.source, saved.source);
    EXPECT_EQ(loaded.soundFormat, saved.soundFormat);
    EXPECT_EQ(loaded.selectedInput, saved.selectedInput);

    // A plain 8-bit text with the same tags, cut at a null byte.
    const QString plain = dir + QStringLiteral("/plain.qve");
    QFile out(plain);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    static const char kPlain[] =
        "<Source>Line \xe9</Source>\r\n<SoundFormat>8000 Hz, 8 bits,  Mono</SoundFormat>"
        "\r\n<SelectedInput>In</SelectedInput>\0<Source>after</Source>";
    out.write(kPlain, sizeof(kPlain) - 1);
    out.close();
    ASSERT_TRUE(LoadEnvironmentFile(plain, loaded));
    EXPECT_EQ(loaded.source, QStringLiteral("Line \u00e9"));
    EXPECT_EQ(loaded.soundFormat, QStringLiteral("8000 Hz, 8 bits,  Mono"));
    EXPECT_EQ(loaded.selectedInput, QStringLiteral("In"));

    // A file that is missing leaves the choices as they were.
    RecordEnvironment kept = saved;
    QString error;
    EXPECT_FALSE(LoadEnvironmentFile(dir + QStringLiteral("/missing.qve"), kept, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(kept.source, saved.source);
    // A tag missing from the text gives an empty choice.
    EXPECT_TRUE(ParseEnvironmentText(QStringLiteral("<Source>x</Source>")).soundFormat.isEmpty());
}

} // namespace
