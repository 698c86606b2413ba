#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/boundary_snap.h"
#include "app/audio_buffer.h"
#include "seg_fixtures.h"

namespace {

constexpr int kRate = 8000;
constexpr uint32_t kWindow = kRate / 20; // 50 ms

// Tone 0..1 s, silence 1.0..1.3 s, tone 1.3..2.0 s.
std::vector<int16_t> ToneGapTone()
{
    std::vector<int16_t> s = testkit::Sine(300, 2.0, kRate);
    std::fill(s.begin() + kRate, s.begin() + kRate * 13 / 10, int16_t(0));
    return s;
}

} // namespace

// Both directions land inside the quiet stretch, half a window from the sound edge they slid to.
TEST(BoundarySnap, MovesIntoTheQuietPlace)
{
    const std::vector<int16_t> s = ToneGapTone();
    const PcmChannelView view = segtest::View16(s);
    const uint32_t gapStart = kRate, gapEnd = kRate * 13 / 10;
    const struct {
        uint32_t from;
        int direction;
    } cases[] = {{kRate * 8 / 10, kRate / 4},
                 {kRate * 16 / 10, -kRate / 4},
                 {kRate * 9 / 10, 1},
                 {kRate * 14 / 10, 0}};
    for (const auto& c : cases) {
        const std::optional<uint32_t> snapped = SnapBoundary(view, c.from, c.direction, kWindow, 200.0);
        ASSERT_TRUE(snapped.has_value()) << c.from;
        EXPECT_GE(*snapped, gapStart + kWindow / 2 - kWindow / 10) << c.from;
        EXPECT_LE(*snapped, gapEnd - kWindow / 2 + kWindow / 10) << c.from;
        if (c.direction >= 1) // the first quiet window forward reaches just past the tone's end
            EXPECT_NEAR(double(*snapped), gapStart + kWindow / 2.0, kWindow * 0.05);
        else
            EXPECT_NEAR(double(*snapped), gapEnd - kWindow / 2.0, kWindow * 0.05);
    }
}

// The cases that give the position back, and those that find no quiet place.
TEST(BoundarySnap, EdgesAndNoSnap)
{
    const std::vector<int16_t> tone = testkit::Sine(300, 1.0, kRate);
    const PcmChannelView view = segtest::View16(tone);
    const uint32_t frames = view.frames;
    const struct {
        uint32_t from;
        int direction;
        uint32_t window;
        std::optional<uint32_t> expected;
    } cases[] = {
        {frames - kWindow - 10, 20, kWindow, frames - kWindow - 10}, // the window would reach the end
        {100, -2000, kWindow, 100u},                                 // backward past the start
        {0, -1, kWindow, 0u},                                        // backward from the start
        {frames / 2, 1, kWindow, std::nullopt},                      // loud everywhere: no snap
        {frames / 2, -1, kWindow, std::nullopt},
        {frames / 2, 1, 0, std::nullopt}, // no window
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapBoundary(view, c.from, c.direction, c.window, 200.0), c.expected)
            << c.from << " " << c.direction;
}

// The window at the position itself is never tested: a boundary already in silence still moves
// one sample on, to the middle of the next window.
TEST(BoundarySnap, FirstTestedWindowIsOneSampleOn)
{
    const std::vector<int16_t> silence = testkit::Silence(1.0, kRate);
    const PcmChannelView view = segtest::View16(silence);
    EXPECT_EQ(SnapBoundary(view, 4000, 1, kWindow, 200.0), 4001 + kWindow / 2);
    EXPECT_EQ(SnapBoundary(view, 4000, -1, kWindow, 200.0), 4000 - kWindow / 2);
}

// 8-bit samples count as (byte - 128) x 256: a midpoint stretch is quiet, a byte of 0 is loud.
TEST(BoundarySnap, EightBitSamplesAreCentred)
{
    std::vector<uint8_t> bytes(kRate, 0);
    std::fill(bytes.begin() + 4000, bytes.begin() + 5000, uint8_t(128));
    const PcmChannelView view{bytes.data(), uint32_t(bytes.size()), 1, 1, 0};
    const std::optional<uint32_t> snapped = SnapBoundary(view, 3000, 1, 400, 200.0);
    ASSERT_TRUE(snapped.has_value());
    EXPECT_NEAR(double(*snapped), 4000 + 200, 5);
}

// A search without a quiet window leaves the boundary where it was, instead of moving it to 0.
TEST(BoundarySnap, BufferKeepsTheBoundaryWithoutSnap)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::Sine(300, 1.0, kRate), kRate);
    EXPECT_EQ(SnapBoundaryOrKeep(buffer, 4000, kRate / 4, kWindow, 200.0), 4000u);
    EXPECT_EQ(SnapBoundaryOrKeep(buffer, 4000, -kRate / 4, kWindow, 200.0), 4000u);
    testkit::FillBuffer(buffer, ToneGapTone(), kRate);
    EXPECT_GT(SnapBoundaryOrKeep(buffer, kRate * 9 / 10, kRate / 4, kWindow, 200.0), uint32_t(kRate));
}
