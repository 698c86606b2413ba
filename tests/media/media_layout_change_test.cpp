// Streams whose channel count changes part-way: a stereo MP3 (or ADTS AAC) file followed byte by byte
// by a mono one, as ffmpeg made them (tests/data/stereo_then_mono.*, 0.1 s of 440 Hz in stereo, then
// 0.1 s of 660 Hz in mono, both at 22050 Hz). Every frame is converted with its own layout.
#include <QString>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "app/audio_buffer_core.h"
#include "app/media_loading.h"
#include "common/test_paths.h"
#include "platform/media_decoder.h"
#include "platform/message_box.h"

namespace {

QString Fixture(const char* name)
{
    return QString::fromStdString(testkit::DataFile(name));
}

// Root mean square of the samples [from, to) of channel c.
double Rms(const std::vector<int16_t>& interleaved, unsigned channels, unsigned c, size_t from, size_t to)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i * channels + c < interleaved.size(); ++i, ++n)
        sum += double(interleaved[i * channels + c]) * interleaved[i * channels + c];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

} // namespace

TEST(MediaLayoutChange, EveryFrameIsConvertedWithItsOwnLayout)
{
    const char* files[] = {"stereo_then_mono.mp3", "stereo_then_mono.aac"};
    const struct {
        unsigned channels;
        qv::MonoMix mix;
    } outputs[] = {{1, qv::MonoMix::Both}, {1, qv::MonoMix::Left}, {1, qv::MonoMix::Right}, {2, qv::MonoMix::Both}};
    for (const char* file : files) {
        for (const auto& o : outputs) {
            SCOPED_TRACE(std::string(file) + " to " + std::to_string(o.channels) + " channel(s), mix " +
                         std::to_string(int(o.mix)));
            qv::MediaDecoder decoder;
            QString error;
            ASSERT_TRUE(decoder.Open(Fixture(file), &error)) << error.toStdString();
            std::vector<int16_t> pcm;
            const auto keep = [&](const uint8_t* data, size_t bytes) {
                const size_t at = pcm.size();
                pcm.resize(at + bytes / 2);
                std::memcpy(pcm.data() + at, data, bytes / 2 * 2);
                return true;
            };
            ASSERT_TRUE(decoder.DecodeSection(0, 0, qv::PcmFormat{22050, o.channels, 16}, o.mix, keep, &error))
                << error.toStdString();
            // Both files' sound, give or take the coders' padding.
            const size_t frames = pcm.size() / o.channels;
            EXPECT_GE(frames, size_t(0.19 * 22050));
            EXPECT_LE(frames, size_t(0.40 * 22050)); // AAC: a 1024-sample priming frame and a padded last frame per file
            // The mono part is heard on every output channel (the lavfi tone's amplitude is 1/8).
            const size_t tail = frames - frames / 5;
            for (unsigned c = 0; c < o.channels; ++c)
                EXPECT_GT(Rms(pcm, o.channels, c, tail - 0.04 * 22050, tail), 1000.0) << "channel " << c;
            // The stereo part too (the lavfi source puts the tone on both channels).
            for (unsigned c = 0; c < o.channels; ++c)
                EXPECT_GT(Rms(pcm, o.channels, c, frames / 10, frames / 10 + 0.04 * 22050), 1000.0)
                    << "channel " << c;
        }
    }
}

// The program's media loader reads the same files into a sound.
TEST(MediaLayoutChange, LoaderReadsTheJoinedFiles)
{
    for (const char* file : {"stereo_then_mono.mp3", "stereo_then_mono.aac"}) {
        SCOPED_TRACE(file);
        qv::MessageLog::Clear();
        CMediaLoader loader;
        loader.m_bLockFormat = true;
        loader.m_output = {22050, 1, 16};
        CAudioBufferCore buffer;
        ASSERT_TRUE(loader.OpenAndLoad(Fixture(file), buffer, false));
        EXPECT_EQ(buffer.m_nChannels, 1u);
        EXPECT_GE(buffer.m_whdr.dwBytesRecorded, uint32_t(0.19 * 22050) * 2);
    }
}
