// The Fo check around voicing boundaries: the per-range records made at each onset and offset of
// the Fo of curve set 1, and their place among the sound's records.
#include <gtest/gtest.h>

#include "app/audio_buffer.h"
#include "display/voicing_transitions.h"

namespace {

// Columns 1..width-1 at `step` samples each; voiced (150 Hz) where `voiced` says so.
CScreenColumns Columns(int width, int step, const std::vector<std::pair<int, int>>& voiced, bool rightToLeft)
{
    CScreenColumns c;
    EXPECT_TRUE(c.Allocate(size_t(width) + 8));
    for (int t = 1; t < width; ++t) {
        SCREENCOLUMN& col = c[size_t(rightToLeft ? width - t : t)];
        col.ColumnSample = t * step;
        col.ColumnFZero = 0;
        for (auto [a, b] : voiced)
            if (t >= a && t <= b)
                col.ColumnFZero = 150;
    }
    return c;
}

struct Range {
    int method, start, end;
    bool operator==(const Range&) const = default;
};

std::vector<Range> Ranges(const std::vector<TRACKINGSELECTION>& records)
{
    std::vector<Range> out;
    for (const TRACKINGSELECTION& r : records)
        out.push_back({r.FZeroTracking, r.StartIndex, r.EndIndex});
    return out;
}

} // namespace

TEST(VoicingTransitions, OneRecordPerOnsetAndOffsetInTimeOrder)
{
    // 100 columns of 220 samples at 22050 Hz; a window of 40 ms reaches 441 samples each side.
    VoicingTransitionSettings s;
    s.onsetMethod = 1;
    s.offsetMethod = 3;
    s.onsetMs = 40;
    s.offsetMs = 20; // 220 samples each side
    TRACKINGSELECTION current;
    current.FZeroTracking = 0;
    current.GenMinHarm = 77;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> voiced;
        uint32_t lastFrame;
        std::vector<Range> expected;
    };
    const Case cases[] = {
        {"two stretches",
         {{10, 30}, {50, 70}},
         100000,
         {{1, 9 * 220 - 441, 9 * 220 + 441},
          {3, 30 * 220 - 220, 30 * 220 + 220},
          {1, 49 * 220 - 441, 49 * 220 + 441},
          {3, 70 * 220 - 220, 70 * 220 + 220}}},
        // A stretch running into the first or last column has no boundary there.
        {"voiced at both ends", {{1, 20}, {80, 99}}, 100000, {{3, 20 * 220 - 220, 20 * 220 + 220}, {1, 79 * 220 - 441, 79 * 220 + 441}}},
        // Windows are kept inside the sound.
        {"clamped", {{2, 40}}, 8900, {{1, 0, 220 + 441}, {3, 40 * 220 - 220, 8900}}},
        {"all unvoiced", {}, 100000, {}},
    };
    for (bool rtl : {false, true})
        for (const Case& c : cases) {
            const CScreenColumns columns = Columns(100, 220, c.voiced, rtl);
            const auto records = VoicingTransitionRanges(columns, 100, rtl, current, s, 22050, c.lastFrame);
            EXPECT_EQ(Ranges(records), c.expected) << c.name << (rtl ? " mirrored" : "");
            for (const TRACKINGSELECTION& r : records)
                EXPECT_EQ(r.GenMinHarm, 77) << "a copy of the current settings";
        }
}

TEST(VoicingTransitions, TheCacheEntryPastThePassIsNotRead)
{
    // Entry `width` holds a value from some earlier, wider pass; the last column of this pass is
    // unvoiced, so no onset may be seen there.
    CScreenColumns columns = Columns(50, 100, {{10, 20}}, false);
    columns[50].ColumnFZero = 200;
    columns[50].ColumnSample = 4900;
    const auto records =
        VoicingTransitionRanges(columns, 50, false, TRACKINGSELECTION{}, VoicingTransitionSettings{}, 22050, 100000);
    EXPECT_EQ(records.size(), 2u);
}

TEST(VoicingTransitions, ReplacesOnlyTheRecordsInsideTheShownRange)
{
    CAudioBuffer buffer;
    auto add = [&](int method, int start, int end) {
        TRACKINGSELECTION r;
        r.FZeroTracking = method;
        r.StartIndex = start;
        r.EndIndex = end;
        buffer.AddTrackingSelection(r);
    };
    add(5, 100, 900);     // before the shown range
    add(6, 1500, 2500);   // inside: replaced
    add(2, 3000, 4000);   // inside: replaced
    add(4, 4500, 12000);  // reaches past the range: kept
    std::vector<TRACKINGSELECTION> fresh(2);
    fresh[0].FZeroTracking = 1;
    fresh[0].StartIndex = 1200;
    fresh[0].EndIndex = 1300;
    fresh[1].FZeroTracking = 3;
    fresh[1].StartIndex = 7000;
    fresh[1].EndIndex = 7100;
    EXPECT_EQ(ReplaceTransitionRanges(buffer, 1000, 10000, fresh), 2);
    ASSERT_EQ(buffer.m_trackingSelections.size(), 4u);
    const int methods[] = {5, 4, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer.m_trackingSelections[size_t(i)].FZeroTracking, methods[i]) << i;
        EXPECT_EQ(buffer.m_trackingSelections[size_t(i)].TrackingRank, i + 1) << i;
    }
    // A second paint with the same boundaries leaves the same records, not twice as many.
    ReplaceTransitionRanges(buffer, 1000, 10000, fresh);
    EXPECT_EQ(buffer.m_trackingSelections.size(), 4u);
}
