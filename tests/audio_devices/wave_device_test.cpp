// The device layer alone: format queries, device indexes and refused opens of the null and file
// devices.
#include <atomic>
#include <chrono>
#include <thread>

#include <QFile>
#include <gtest/gtest.h>

#include "common/signal_kit.h"
#include "platform/wave_device.h"

namespace {

// Builds a format whose derived fields agree with the rest. bits / 8 is an integer division, so 12
// bits give one byte a sample; the format cases expect that depth to be refused.
WAVEFORMATEX Pcm(uint32_t rate, uint16_t channels, uint16_t bits, uint16_t tag = WAVE_FORMAT_PCM)
{
    WAVEFORMATEX f;
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(channels * (bits / 8));
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// The device selections outlast a test, so TearDown gives both back. Files made by a test go into
// its temporary directory.
class WaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { dir = QString::fromStdString(testkit::TempDir()); }
    void TearDown() override
    {
        qv::SelectOutputDevice(QString());
        qv::SelectInputDevice(QString());
    }
    QString dir;
};

TEST_F(WaveDeviceTest, FormatQueriesOfTheNullAndFileDevices)
{
    const QString existing = dir + QStringLiteral("/existing.wav");
    ASSERT_TRUE(testkit::WriteWave16(existing.toStdString(), testkit::Sine(200, 0.05, 11025), 11025, 1));
    // Nothing creates this file here. It first appears when the output case opens it, so its
    // existence at the end comes from that open.
    const QString fresh = dir + QStringLiteral("/fresh.wav");

    struct Case {
        const char* name;
        QString selection;
        // Picks the direction that is queried and opened. Both selections are set to the same
        // string, but just the chosen one is tried.
        bool output;
        WAVEFORMATEX format;
        bool supported;
    };
    const Case cases[] = {
        {"null plays 16-bit mono", QStringLiteral("null"), true, Pcm(22050, 1, 16), true},
        {"null records 8-bit stereo", QStringLiteral("null"), false, Pcm(8000, 2, 8), true},
        {"null plays 24-bit", QStringLiteral("null"), true, Pcm(48000, 2, 24), true},
        {"three channels", QStringLiteral("null"), true, Pcm(22050, 3, 16), false},
        {"12 bits", QStringLiteral("null"), true, Pcm(22050, 1, 12), false},
        {"not PCM", QStringLiteral("null"), true, Pcm(22050, 1, 16, WAVE_FORMAT_EXTENSIBLE), false},
        {"new output file takes any format", QStringLiteral("file:") + fresh, true, Pcm(44100, 2, 16), true},
        {"existing output file keeps its format", QStringLiteral("file:") + existing, true, Pcm(11025, 1, 16),
         true},
        {"existing output file refuses another", QStringLiteral("file:") + existing, true, Pcm(22050, 1, 16),
         false},
        {"input file gives its own format", QStringLiteral("file:") + existing, false, Pcm(11025, 1, 16),
         true},
        {"input file refuses another", QStringLiteral("file:") + existing, false, Pcm(11025, 2, 16), false},
        {"missing input file", QStringLiteral("file:") + dir + QStringLiteral("/missing.wav"), false,
         Pcm(11025, 1, 16), false},
    };
    // The cases share the two files, so they run one after the other on what earlier ones left.
    // The existing file is opened for output before it serves as input, and must still have its
    // format then.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::SelectOutputDevice(c.selection);
        qv::SelectInputDevice(c.selection);
        // The query has to give the same answer as the real open that follows, without opening a
        // device for the caller.
        EXPECT_EQ(c.output ? qv::IsOutputFormatSupported(0, c.format)
                           : qv::IsInputFormatSupported(0, c.format),
                  c.supported);
        // Starts at a value that is neither success nor a result expected here, so a successful
        // open must really write MMSYSERR_NOERROR.
        uint32_t result = 99;
        QString text;
        if (c.output) {
            // The device is closed at the end of this block, before the next case opens the same
            // file.
            auto device = qv::WaveOutDevice::Open(0, c.format, nullptr, 0, &result, &text);
            EXPECT_EQ(device != nullptr, c.supported) << text.toStdString();
        } else {
            auto device = qv::WaveInDevice::Open(0, c.format, nullptr, 0, &result, &text);
            EXPECT_EQ(device != nullptr, c.supported) << text.toStdString();
        }
        EXPECT_EQ(result == qv::MMSYSERR_NOERROR, c.supported);
        EXPECT_EQ(text.isEmpty(), c.supported);
    }
    // Opening and closing an output file without playing leaves a valid empty WAVE file, and a refused
    // open leaves the existing file as it was.
    EXPECT_TRUE(QFile::exists(fresh));
    // The header alone: 12 bytes of RIFF and WAVE, 24 of the format chunk, 8 of the data chunk's
    // id and size.
    EXPECT_EQ(QFile(fresh).size(), 44);
    // 0.05 seconds at 11025 Hz are 551.25 frames, cut to 551, with two bytes each.
    EXPECT_EQ(QFile(existing).size(), 44 + 2 * 551);
}

TEST_F(WaveDeviceTest, DeviceIndexesFollowTheList)
{
    qv::SelectOutputDevice(QStringLiteral("null"));
    const std::vector<qv::WaveDeviceInfo> list = qv::ListOutputDevices();
    // With two entries at least, the loop below tests an index other than 0, which the format
    // cases use throughout.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0].kind, qv::WaveDeviceKind::Null);
    const WAVEFORMATEX f = Pcm(16000, 1, 16);
    for (uint32_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        auto device = qv::WaveOutDevice::Open(i, f, nullptr, 0, nullptr, nullptr);
        // ASSERT, since the next line uses the device.
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->Kind(), list[i].kind);
    }
    uint32_t result = 0;
    QString text;
    // The size of the list is the first index past its end.
    EXPECT_EQ(qv::WaveOutDevice::Open(uint32_t(list.size()), f, nullptr, 0, &result, &text), nullptr);
    EXPECT_EQ(result, qv::MMSYSERR_BADDEVICEID);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(qv::IsOutputFormatSupported(uint32_t(list.size()), f));
}

// An output ring given its end plays exactly up to it and reports its end, however late the caller
// comes back: here the caller sleeps well past the end before it resets the device. An end already
// passed stops the ring where it is.
TEST_F(WaveDeviceTest, AnOutputRingGivenItsEndPlaysExactlyToIt)
{
    struct Case {
        const char* name;
        uint32_t endAt;   // the ring's end, in frames taken
        int givenAfterMs; // when the end is given
    };
    // The end counts frames over all rounds, not within the ring: 2000 is two rounds of 800 and
    // 400 of the third. In the second case 150 ms play about 1200 frames, so an end at 10 is long
    // past.
    const Case cases[] = {{"end given at the start, in the third round", 2000, 0},
                          {"end given after it was passed", 10, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QStringLiteral("/ring.wav");
        // Both cases use this path and count the frames found in the file, so the first case's
        // output must be gone.
        QFile::remove(path);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        std::atomic<int> done{0};
        // The callback captures nothing and gets the flag's address through the instance value.
        // The flag is atomic because the callback may run on another thread than the one waiting
        // for it.
        const auto onDone = [](void*, unsigned message, uintptr_t instance) {
            if (message == MM_WOM_DONE)
                reinterpret_cast<std::atomic<int>*>(instance)->store(1);
        };
        std::unique_ptr<qv::WaveOutDevice> out = qv::WaveOutDevice::Open(
            0, Pcm(8000, 1, 16), onDone, reinterpret_cast<uintptr_t>(&done), nullptr, nullptr);
        ASSERT_NE(out, nullptr);
        // A ring of 800 frames, each holding its index in the ring.
        std::vector<int16_t> ring(800);
        for (size_t i = 0; i < ring.size(); ++i)
            ring[i] = int16_t(i);
        WAVEHDR header{};
        header.lpData = reinterpret_cast<char*>(ring.data());
        header.dwBufferLength = uint32_t(ring.size() * 2);
        // Beginning and end of the loop on the one header make the device repeat this block, so it
        // is a ring.
        header.dwFlags = qv::WHDR_BEGINLOOP | qv::WHDR_ENDLOOP;
        ASSERT_EQ(out->Write(&header), qv::MMSYSERR_NOERROR);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.givenAfterMs));
        uint32_t before = 0;
        out->GetPosition(before);
        ASSERT_EQ(out->EndRingAt(c.endAt), qv::MMSYSERR_NOERROR);
        // Read at once after the end was given. When the end had already passed, this is where the
        // ring must have stopped, and the later position is held against it.
        uint32_t atEnd = 0;
        out->GetPosition(atEnd);
        // Far past the end (2,000 frames are a quarter of a second) before the caller looks again.
        for (int i = 0; i < 400 && done.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Leaves time for a ring that did not stop to play on, which the position and the file
        // would then show.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(done.load(), 1);
        uint32_t position = 0;
        // Read before Reset, so it is the position the ring came to rest at by itself.
        out->GetPosition(position);
        out->Reset();
        // The device was declared before the ring and the header and would be destroyed after
        // them. Closing it here ends its use of both, and finishes the file before it is read.
        out.reset();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll().mid(44);
        const uint32_t frames = uint32_t(data.size() / 2);
        if (c.givenAfterMs == 0) {
            EXPECT_EQ(position, c.endAt);
            EXPECT_EQ(frames, c.endAt);
        } else {
            // What was played before the end was given stays; nothing after it.
            EXPECT_GE(atEnd, before);
            // Confirms that the case is what it claims: the end of 10 had been passed when it was
            // given.
            EXPECT_GT(atEnd, c.endAt);
            EXPECT_EQ(position, atEnd);
            EXPECT_EQ(frames, atEnd);
        }
        // The frames wrap round the ring in order.
        const auto* samples = reinterpret_cast<const int16_t*>(data.constData());
        // The file counts on while the ring's values start again: frame 800 must hold 0 and frame
        // 1999 must hold 399.
        for (uint32_t i = 0; i < frames; ++i)
            ASSERT_EQ(samples[i], int16_t(i % ring.size())) << "frame " << i;
    }
}

TEST(OutputVolumeTest, SamplesAreScaledPerChannelTowardSilenceAndKeptInRange)
{
    // (format, volume, input samples, expected samples); levels are 0..0xFFFF, left in the low word.
    struct Case {
        const char* name;
        uint16_t channels, bits;
        uint32_t volume;
        // Interleaved sample values, not bytes; the loop below packs them to the width of the
        // format.
        std::vector<int32_t> in, out;
    };
    const uint32_t half = 0x8000; // 32768 / 65535, a little over one half
    // Fractions are cut toward zero: 32767 * 32768 / 65535 is 16383.75 and gives 16383. For 8 bits
    // the distance from 128 is scaled: 255 is 127 above it, 63.5 becomes 63, and the result is
    // 191.
    const Case cases[] = {
        {"16-bit full volume keeps the extremes",
         1,
         16,
         qv::kFullOutputVolume,
         {-32768, 32767, 1, -1},
         {-32768, 32767, 1, -1}},
        {"16-bit mono at half, rounded toward zero",
         1,
         16,
         half | half << 16,
         {-32768, 32767, 3, -3},
         {-16384, 16383, 1, -1}},
        {"16-bit mono takes the louder channel", 1, 16, 0xFFFF0000u, {-20000, 20000}, {-20000, 20000}},
        {"16-bit stereo: left muted, right full",
         2,
         16,
         0xFFFF0000u,
         {1000, 1000, -32768, -32768},
         {0, 1000, 0, -32768}},
        {"16-bit silence", 2, 16, 0, {32767, -32768}, {0, 0}},
        {"8-bit scales around 128", 1, 8, half | half << 16, {0, 255, 128, 130}, {64, 191, 128, 129}},
        {"8-bit stereo right muted", 2, 8, 0x0000FFFFu, {0, 0, 255, 255}, {0, 128, 255, 128}},
        {"24-bit at half", 1, 24, half | half << 16, {-8388608, 8388607, -5}, {-4194368, 4194367, -2}},
        {"32-bit full keeps the minimum",
         1,
         32,
         qv::kFullOutputVolume,
         {INT32_MIN, INT32_MAX},
         {INT32_MIN, INT32_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WAVEFORMATEX f = Pcm(8000, c.channels, c.bits);
        const size_t bytes = c.bits / 8;
        std::vector<uint8_t> data(c.in.size() * bytes);
        // Packs the samples low byte first. The cast to uint32_t keeps the two's complement bits
        // of a negative value: -5 in 24 bits becomes FB FF FF.
        for (size_t i = 0; i < c.in.size(); ++i)
            for (size_t b = 0; b < bytes; ++b)
                data[i * bytes + b] = uint8_t(uint32_t(c.in[i]) >> (8 * b));
        std::vector<uint8_t> scaled(data.size());
        // The count is in frames, so the samples are divided by the channels.
        qv::ScaleFrames(data.data(), scaled.data(), c.in.size() / c.channels, f, c.volume);
        for (size_t i = 0; i < c.out.size(); ++i) {
            uint32_t v = 0;
            for (size_t b = 0; b < bytes; ++b)
                v |= uint32_t(scaled[i * bytes + b]) << (8 * b);
            int64_t got = v;
            // Restores the sign of 16- and 24-bit values: 0xC000 is 49152, and less 65536 it is
            // -16384. 8-bit samples are unsigned and skip this.
            if (bytes > 1 && bytes < 4 && (v >> (8 * bytes - 1)))
                got -= int64_t(1) << (8 * bytes);
            // All 32 bits are in use, so the cast alone gives the sign.
            if (bytes == 4)
                got = int32_t(v);
            EXPECT_EQ(got, c.out[i]) << "sample " << i;
        }
        // In place gives the same.
        qv::ScaleFrames(data.data(), data.data(), c.in.size() / c.channels, f, c.volume);
        // The in-place call overwrites the input, so it comes after the separate result has been
        // checked and serves here as the reference.
        EXPECT_EQ(data, scaled);
    }
}

} // namespace
