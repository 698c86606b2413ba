/*
 * Checks that CWaveformSummary gives the exact minimum and maximum of a sample range, with no
 * sample skipped. Generated PCM bytes are wrapped in a PCMVIEW, the summary is built from it, and
 * its answers are compared with a plain scan or with known extremes. The last test goes through
 * CAudioBufferLayers instead, where the summary has to follow changes to the samples.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "app/waveform_summary.h"
#include "layers/audio_buffer_layers.h"

namespace {
// Interleaved 16-bit samples of low noise with sparse single-sample clicks, the case a sparse reading
// would miss.
std::vector<uint8_t> NoiseWithClicks(uint32_t frames, uint32_t channels, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-300, 300);
    std::vector<uint8_t> bytes(size_t(frames) * channels * 2);
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            int v = noise(rng);
            // 4999 is prime, so each channel gets one click every 4999 frames, and the channel
            // term puts them at different frames. Channel 0 clicks at 0, 4999, 9998 and so on,
            // with the sign alternating between even and odd frames. Both values lie far outside
            // the noise, so a missed click changes the result.
            if ((f * 7919u + c * 104729u) % 4999u == 0)
                v = (f & 1) ? 32767 : -32768;
            const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
            // Two bytes a sample, low byte first. In stereo, frame 2 of channel 1 starts at byte
            // (2 * 2 + 1) * 2 = 10.
            const size_t i = (size_t(f) * channels + c) * 2;
            bytes[i] = uint8_t(u & 0xFF);
            bytes[i + 1] = uint8_t(u >> 8);
        }
    }
    return bytes;
}

WAVEMINMAX BruteForce(const PCMVIEW& view, uint32_t channel, uint32_t begin, uint32_t end)
{
    WAVEMINMAX m;
    // The end is clamped to the sound, and a range that starts past it leaves the result empty.
    for (uint32_t f = begin; f < std::min(end, view.frames); ++f)
        m.Add(view.Sample(f, channel));
    return m;
}
} // namespace

TEST(WaveformSummary, EveryRangeAgreesWithBruteForce)
{
    const uint32_t frames = 100003; // not a multiple of any block size
    // 16-bit and 8-bit samples, mono and stereo (the 8-bit view reads the first half of the noise).
    for (auto [channels, bytesPerSample] : {std::pair<uint32_t, uint32_t>{1, 2}, {2, 2}, {1, 1}, {2, 1}}) {
        SCOPED_TRACE(::testing::Message() << channels << " channels, " << bytesPerSample << " bytes a sample");
        const std::vector<uint8_t> bytes = NoiseWithClicks(frames, channels, 7 + channels);
        const PCMVIEW view{bytes.data(), frames, channels, bytesPerSample};
        CWaveformSummary summary;
        summary.Build(view, 1);
        std::mt19937 rng(11);
        // Positions run up to 50 past the last frame, so ranges that overhang the end can occur,
        // as can empty ones. Emptiness is therefore compared first, and the extremes only when
        // there are samples.
        std::uniform_int_distribution<uint32_t> pos(0, frames + 50);
        for (int i = 0; i < 400; ++i) {
            uint32_t a = pos(rng), b = pos(rng);
            if (a > b)
                std::swap(a, b);
            for (uint32_t c = 0; c < channels; ++c) {
                const WAVEMINMAX got = summary.GetMinMax(c, a, b);
                const WAVEMINMAX want = BruteForce(view, c, a, b);
                ASSERT_EQ(got.IsEmpty(), want.IsEmpty()) << a << ".." << b;
                if (!want.IsEmpty()) {
                    ASSERT_EQ(got.min, want.min) << a << ".." << b << " channel " << c;
                    ASSERT_EQ(got.max, want.max) << a << ".." << b << " channel " << c;
                }
            }
        }
        // Whole sound and block-aligned edges.
        for (auto [a, b] :
             {std::pair<uint32_t, uint32_t>{0, frames}, {64, 128}, {0, 65536}, {65536, frames}}) {
            const WAVEMINMAX got = summary.GetMinMax(0, a, b);
            const WAVEMINMAX want = BruteForce(view, 0, a, b);
            EXPECT_EQ(got.min, want.min);
            EXPECT_EQ(got.max, want.max);
        }
    }
}

TEST(WaveformSummary, ColumnsTileTheRangeAndKeepEveryClick)
{
    const uint32_t frames = 250000;
    std::vector<uint8_t> bytes(size_t(frames) * 2, 0);
    // One click of one sample; every column width is far above one sample.
    const uint32_t click = 123457;
    bytes[size_t(click) * 2 + 1] = 0x7F;
    bytes[size_t(click) * 2] = 0xFF;
    const PCMVIEW view{bytes.data(), frames, 1, 2};
    CWaveformSummary summary;
    summary.Build(view, 1);
    for (int columns : {1600, 1000, 333}) {
        std::vector<WAVEMINMAX> out;
        // The range holds 248983 frames, which none of the column counts divides evenly; 1600
        // columns are about 155.6 frames wide. Exactly one hit means the uneven columns neither
        // leave out the click's frame nor share it.
        summary.GetColumns(0, 1000, frames - 17, columns, out);
        ASSERT_EQ(out.size(), size_t(columns));
        int hits = 0;
        for (const WAVEMINMAX& m : out)
            hits += m.max == 32767;
        EXPECT_EQ(hits, 1) << columns;
    }
}

TEST(WaveformSummary, EightBitSamplesCountFromTheMiddle)
{
    // Unsigned bytes have their zero at 128, so 0 reads as -128, 255 as 127 and 130 as 2.
    const std::vector<uint8_t> bytes{128, 0, 255, 128, 130};
    const PCMVIEW view{bytes.data(), 5, 1, 1};
    CWaveformSummary summary;
    summary.Build(view, 1);
    const WAVEMINMAX m = summary.GetMinMax(0, 0, 5);
    EXPECT_EQ(m.min, -128);
    EXPECT_EQ(m.max, 127);
}

TEST(WaveformSummary, FollowsSampleEditsOfTheBuffer)
{
    CAudioBufferLayers buffer;
    const uint32_t frames = 20000;
    CZeroedBlock<uint8_t> block;
    ASSERT_TRUE(block.AssignZeroed(size_t(frames) * 2));
    for (uint32_t f = 0; f < frames; ++f) {
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(f % 2000));
        block.data()[2 * f] = uint8_t(v & 0xFF);
        block.data()[2 * f + 1] = uint8_t(v >> 8);
    }
    // The block is moved into the buffer, so it has to be filled before this call.
    ASSERT_TRUE(buffer.AdoptSamples(std::move(block), 10000, 1, 2));
    const uint64_t revision = buffer.GetSampleRevision();
    WAVEMINMAX m = buffer.GetWaveformSummary().GetMinMax(0, 0, frames);
    EXPECT_EQ(m.min, 0);
    EXPECT_EQ(m.max, 1999);
    buffer.InvertPolarity();
    EXPECT_GT(buffer.GetSampleRevision(), revision);
    // The summary is fetched again after each change. Negating the ramp 0 to 1999 gives -1999 to
    // 0.
    m = buffer.GetWaveformSummary().GetMinMax(0, 0, frames);
    EXPECT_EQ(m.min, -1999);
    EXPECT_EQ(m.max, 0);
    // A writer that changes the samples in place notes it, and the next reading shows the change.
    buffer.Samples()[2 * 777 + 1] = 0x80;
    buffer.Samples()[2 * 777] = 0x00;
    buffer.NoteSamplesChanged();
    m = buffer.GetWaveformSummary().GetMinMax(0, 0, frames);
    // The bytes 0x00 and 0x80 written at frame 777 form 0x8000, which is -32768.
    EXPECT_EQ(m.min, -32768);
}
