// The device layer alone: format queries, device indexes and refused opens of the null and file
// devices.
#include <QFile>
#include <gtest/gtest.h>

#include "common/signal_kit.h"
#include "platform/wave_device.h"

namespace {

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
    const QString fresh = dir + QStringLiteral("/fresh.wav");

    struct Case {
        const char* name;
        QString selection;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::SelectOutputDevice(c.selection);
        qv::SelectInputDevice(c.selection);
        EXPECT_EQ(c.output ? qv::IsOutputFormatSupported(0, c.format)
                           : qv::IsInputFormatSupported(0, c.format),
                  c.supported);
        uint32_t result = 99;
        QString text;
        if (c.output) {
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
    EXPECT_EQ(QFile(fresh).size(), 44);
    EXPECT_EQ(QFile(existing).size(), 44 + 2 * 551);
}

TEST_F(WaveDeviceTest, DeviceIndexesFollowTheList)
{
    qv::SelectOutputDevice(QStringLiteral("null"));
    const std::vector<qv::WaveDeviceInfo> list = qv::ListOutputDevices();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0].kind, qv::WaveDeviceKind::Null);
    const WAVEFORMATEX f = Pcm(16000, 1, 16);
    for (uint32_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        auto device = qv::WaveOutDevice::Open(i, f, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->Kind(), list[i].kind);
    }
    uint32_t result = 0;
    QString text;
    EXPECT_EQ(qv::WaveOutDevice::Open(uint32_t(list.size()), f, nullptr, 0, &result, &text), nullptr);
    EXPECT_EQ(result, qv::MMSYSERR_BADDEVICEID);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(qv::IsOutputFormatSupported(uint32_t(list.size()), f));
}

} // namespace
