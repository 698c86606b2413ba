// Running smoother, candidate tracker and least-jump path selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "analysis/fo_tracking.h"

namespace {
std::vector<int> PushAll(CFoSmoother& s, const std::vector<int>& values, bool medianOnly = false)
{
    std::vector<int> out;
    for (int v : values)
        out.push_back(medianOnly ? s.PushMedian(v) : s.Push(v));
    return out;
}
} // namespace

TEST(FoSmoother, RingOfTenReturnsTheValuePushedFourCallsEarlier)
{
    CFoSmoother s;
    ASSERT_TRUE(s.Allocate(4, 2, 3));
    EXPECT_EQ(s.RingLength(), 10);
    EXPECT_EQ(s.Delay(), 4);
    std::vector<int> ramp;
    for (int k = 0; k < 30; ++k)
        ramp.push_back(100 + k);
    const std::vector<int> out = PushAll(s, ramp);
    for (int k = 10; k < 30; ++k)
        EXPECT_EQ(out[k], 100 + k - 4) << "push " << k;
}

TEST(FoSmoother, SingleGapIsInterpolated)
{
    CFoSmoother s;
    ASSERT_TRUE(s.Allocate(4, 2, 3));
    const std::vector<int> out = PushAll(s, {200, 200, 200, 200, 200, 0, 220, 220, 220, 220, 220});
    // Frame 5 (the gap) comes out at push 9, filled half-way.
    EXPECT_EQ(out[9], 210);
}

struct SmootherCase {
    const char* name;
    int interpol, group, median;
    std::vector<int> pushes;
    int expected; // value returned by the last push
};

class FoSmootherTable : public ::testing::TestWithParam<SmootherCase> {};

TEST_P(FoSmootherTable, LastPushGivesExpectedValue)
{
    const SmootherCase& c = GetParam();
    CFoSmoother s;
    ASSERT_TRUE(s.Allocate(c.interpol, c.group, c.median));
    const std::vector<int> out = PushAll(s, c.pushes);
    EXPECT_EQ(out.back(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FoSmootherTable,
    ::testing::Values(
        // Ring of 6 (G = 2), centre 3: 100 300 100 300 100 varies by 800 > 900/4, so the centre is cleared.
        SmootherCase{"JitterClears", 0, 2, 0, {0, 100, 300, 100, 300, 100}, 0},
        SmootherCase{"SteadyKept", 0, 2, 0, {200, 200, 200, 200, 200, 200}, 200},
        // Ring of 4 (M = 1), centre 2, median window of 3.
        SmootherCase{"WeightedMedian", 0, 0, 1, {7, 100, 400, 200}, 225},
        SmootherCase{"PlainMedianWithZero", 0, 0, 1, {7, 0, 400, 200}, 200},
        SmootherCase{"NoMedian", 0, 0, 0, {150, 170}, 170}),
    [](const ::testing::TestParamInfo<SmootherCase>& i) { return std::string(i.param.name); });

TEST(FoSmoother, MedianOnlyPushSkipsGapFilling)
{
    CFoSmoother s;
    ASSERT_TRUE(s.Allocate(4, 2, 0));
    const std::vector<int> out = PushAll(s, {200, 200, 200, 200, 200, 0, 220, 220, 220, 220}, true);
    EXPECT_EQ(out[9], 0);
}

TEST(FoTracker, ConstantCandidatesGiveTheirPathAndNewestLevelsStayUnwritten)
{
    CFoTracker t;
    ASSERT_TRUE(t.Allocate(16, 2, 4, 3));
    t.HistoryValues()[14] = 999;
    t.HistoryValues()[15] = 999;
    const int32_t cands[2] = {150, 300};
    for (int k = 0; k < 20; ++k)
        t.Track(cands);
    for (int level = 0; level < 14; ++level)
        EXPECT_EQ(t.HistoryValues()[level], 150) << level;
    EXPECT_EQ(t.HistoryValues()[14], 999);
    EXPECT_EQ(t.HistoryValues()[15], 999);
    EXPECT_EQ(t.TrackedFZero(), 150);
    EXPECT_EQ(t.Delay(), 8);
}

TEST(FoTracker, EqualCostsFollowTheCandidateOrder)
{
    // In frame 8 the octave comes first: both children of the 150 Hz node cost 150 (the second
    // carries the first one's jump), the tie goes to the first candidate, and the depth penalty then
    // keeps the search on that branch. The outcome is fixed by the candidate order.
    CFoTracker t;
    ASSERT_TRUE(t.Allocate(16, 2, 4, 3));
    for (int k = 0; k < 16; ++k) {
        const int32_t normal[2] = {150, 300};
        const int32_t octave[2] = {300, 150};
        t.Track(k == 8 ? octave : normal);
    }
    for (int level = 0; level < 14; ++level)
        EXPECT_EQ(t.HistoryValues()[level], level == 8 ? 300 : 150) << level;
    // The variation window (levels 6..9) jumps by 300 over 4 frames: the history is unvoiced.
    EXPECT_EQ(t.TrackedFZero(), 0);
}

TEST(FoTracker, LargeVariationUnvoicesTheHistory)
{
    CFoTracker t;
    ASSERT_TRUE(t.Allocate(16, 1, 4, 3));
    std::vector<int32_t>& h = t.HistoryValues();
    for (int k = 0; k < 16; ++k)
        h[k] = (k % 2) ? 300 : 100; // variation 600 over 4 frames
    EXPECT_EQ(t.TrackedFZero(), 0);
    for (int v : h)
        EXPECT_EQ(v, 0);
}

TEST(FoTracker, EdgeSettingsStayInsideTheHistory)
{
    // Turbulence as long as the history and a median wider than it: every read stays in bounds.
    struct Case {
        int h, v, turbulence, median2;
    };
    for (const Case c : {Case{2, 1, 2, 3}, Case{16, 2, 16, 40}, Case{16, 2, 100, 0}, Case{3, 32, 0, 1},
                         Case{1, 0, -1, -1}}) {
        CFoTracker t;
        ASSERT_TRUE(t.Allocate(c.h, c.v, c.turbulence, c.median2));
        const int32_t cands[32] = {120, 240};
        for (int k = 0; k < 40; ++k)
            t.Track(cands);
        const int fo = t.TrackedFZero();
        EXPECT_TRUE(fo == 0 || fo == 120) << c.h << " " << c.turbulence << " " << c.median2 << " -> " << fo;
    }
}

TEST(FoTracker, SearchIsReproducibleWithEqualCosts)
{
    auto run = [] {
        CFoTracker t;
        t.Allocate(8, 3, 4, 1);
        std::vector<int32_t> all;
        for (int k = 0; k < 30; ++k) {
            const int32_t cands[3] = {200, 200, 100}; // equal candidates: equal costs
            t.Track(cands);
            all.insert(all.end(), t.HistoryValues().begin(), t.HistoryValues().end());
            all.push_back(static_cast<int32_t>(t.ExpandItems().size()));
        }
        return all;
    };
    EXPECT_EQ(run(), run());
}

TEST(FoPath, ShortRunsAreRemovedAndLongOnesKept)
{
    // Runs of 3, 6 and 1 voiced frames at 10 ms a frame, minimum 50 ms.
    std::vector<int> grid = {0, 200, 200, 200, 0, 0, 200, 200, 200, 200, 200, 200, 0, 0, 200, 0, 0};
    std::vector<int> out(grid.size(), 0);
    SelectFZeroPath(1, static_cast<int>(grid.size()), 10.0, 50, grid.data(), out.data(), 100);
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 0, 0, 200, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST(FoPath, CellsOffThePathAreCleared)
{
    // Two candidates per column: the path keeps to 200 and drops the octave errors.
    std::vector<int> grid = {200, 400, 202, 100, 204, 410, 206, 103, 208, 400};
    std::vector<int> out(5, 0);
    SelectFZeroPath(2, 5, 10.0, 0, grid.data(), out.data(), 100);
    EXPECT_EQ(grid[0], 200);
    EXPECT_EQ(grid[8], 208);
    EXPECT_EQ(grid[9], 0);
    EXPECT_EQ(grid[1] + grid[3] + grid[5] + grid[7], 0);
}

TEST(FoPath, NoRewardChangesNothing)
{
    std::vector<int> grid = {0, 200, 210, 0};
    std::vector<int> out = {1, 2, 3, 4};
    const std::vector<int> g0 = grid, o0 = out;
    SelectFZeroPath(1, 4, 10.0, 50, grid.data(), out.data(), 0);
    EXPECT_EQ(grid, g0);
    EXPECT_EQ(out, o0);
}

namespace {
// The path search through every earlier cell, as the definition reads: each voiced cell takes the
// earlier voiced cell of least cost (at most 0, the latest of equal ones) as its predecessor and
// keeps the previous cell's when none costs 0 or less. The program's search stops early; it must
// choose the same cells.
int PathByFullSearch(int step, int count, double frameMs, unsigned minVoicedMs, int* grid, int* out, int reward)
{
    const int n = step * count;
    std::vector<int> P(n, 0), pred(n, 0);
    int lastPred = 0;
    for (int j = 0; j < n; ++j) {
        const int v = grid[j];
        if (v <= 0)
            continue;
        int best = 0;
        for (int k = 0; k < j; ++k) {
            const int w = grid[k];
            if (w < 1)
                continue;
            const int cost = std::abs((v - w) * 10 / (j - k + 1)) + P[k];
            if (cost <= best) {
                best = cost;
                lastPred = k;
            }
        }
        P[j] = best - reward;
        if (P[j] >= 0)
            return 1;
        pred[j] = lastPred;
    }
    int end = 0;
    for (int j = 0; j < n; ++j)
        if (P[j] <= P[end])
            end = j;
    std::vector<char> onPath(n, 0);
    int cell = end;
    onPath[cell] = 1;
    while (cell > 0 && pred[cell] < cell) {
        cell = pred[cell];
        onPath[cell] = 1;
    }
    for (int j = 0; j < n; ++j)
        if (!onPath[j])
            grid[j] = 0;
    for (int j = 1; j <= count - 2; ++j) {
        const int a = grid[j * step - 1], b = grid[j * step], e = grid[j * step + 1];
        out[j] = (a > 0 && b > 0 && e > 0) ? (a + 2 * b + e) / 4 : b;
    }
    int h = 0;
    for (int k = 0; k <= count - 2; ++k) {
        if (out[k] == 0)
            h = k;
        if (out[k] > 0 && out[k + 1] == 0 && static_cast<long long>((k - h) * frameMs) < (long long)minVoicedMs &&
            h + 1 < k)
            for (int t = h + 1; t <= k; ++t)
                out[t] = 0;
    }
    return 1;
}
} // namespace

// Grids as the column pass makes them (voiced runs with gliding Fo, octave errors, stray values, gaps,
// one to four candidates a column, small and large rewards): the path, the smoothed values and the
// cleared cells are those of the search through every earlier cell.
TEST(FoPath, TheShortenedSearchChoosesAsTheFullSearch)
{
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> unit(0, 999);
    for (int trial = 0; trial < 400; ++trial) {
        const int step = 1 + trial % 4;
        const int count = 2 + unit(rng) % 300;
        const int reward = std::vector<int>{0, 1, 50, 400, 935, 3000}[size_t(trial % 6)];
        std::vector<int> grid(size_t(step * count), 0);
        double fo = 80 + unit(rng) % 250;
        bool voiced = true;
        for (int c = 0; c < count; ++c) {
            if (unit(rng) < 60)
                voiced = !voiced;
            fo = std::clamp(fo + (unit(rng) % 21 - 10), 60.0, 500.0);
            for (int s = 0; s < step; ++s) {
                int v = voiced ? int(fo) : 0;
                const int r = unit(rng);
                if (r < 80)
                    v = int(fo * 2); // octave up
                else if (r < 140)
                    v = int(fo / 2); // octave down
                else if (r < 180)
                    v = 60 + unit(rng) % 600; // stray
                else if (r < 230 || (s > 0 && r < 600))
                    v = 0;
                grid[size_t(c * step + s)] = v;
            }
        }
        std::vector<int> fullGrid = grid, out(size_t(count), -1), fullOut(size_t(count), -1);
        const double ms = 5.0 + trial % 20;
        const unsigned shortest = unsigned(trial % 3) * 40;
        const int r1 = SelectFZeroPath(step, count, ms, shortest, grid.data(), out.data(), reward);
        const int r2 = PathByFullSearch(step, count, ms, shortest, fullGrid.data(), fullOut.data(), reward);
        ASSERT_EQ(r1, r2) << "trial " << trial;
        ASSERT_EQ(grid, fullGrid) << "trial " << trial;
        ASSERT_EQ(out, fullOut) << "trial " << trial;
    }
}

// The grids where equal costs and empty stretches decide the choice: one Fo in every cell (every
// earlier cell costs the same jump, so the latest must win), Fo stepping by one on a short stretch,
// whole columns unvoiced or negative (the column pass writes 0 and -1 for no candidate), one and two
// columns, and rewards of 0, -5, 1 and a large one.
TEST(FoPath, TheShortenedSearchChoosesAsTheFullSearchOnTiesAndEmptyColumns)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> unit(0, 999);
    const int rewards[] = {-5, 0, 1, 7, 100, 100000};
    for (int shape = 0; shape < 6; ++shape)
        for (int count : {1, 2, 3, 5, 40, 200})
            for (int step : {1, 2, 3})
                for (int reward : rewards) {
                    std::vector<int> grid(size_t(step * count), 0);
                    for (int c = 0; c < count; ++c)
                        for (int s = 0; s < step; ++s) {
                            int& v = grid[size_t(c * step + s)];
                            const int r = unit(rng);
                            switch (shape) {
                            case 0: v = 150; break;                                   // all equal
                            case 1: v = (c % 7 < 3) ? 0 : 150; break;                 // equal, gaps
                            case 2: v = 0; break;                                      // all unvoiced
                            case 3: v = (c % 2) ? -1 : (r < 500 ? 0 : 200 + s); break; // negative columns
                            case 4: v = 100 + (c + s) % 3; break;                      // small steps, many ties
                            default: v = r < 300 ? 0 : (r < 400 ? -(r % 50) : 100 + r % 4 * 100); break;
                            }
                        }
                    std::vector<int> fullGrid = grid, out(size_t(count), -7), fullOut(size_t(count), -7);
                    const int r1 = SelectFZeroPath(step, count, 10.0, 50, grid.data(), out.data(), reward);
                    const int r2 = PathByFullSearch(step, count, 10.0, 50, fullGrid.data(), fullOut.data(), reward);
                    const auto where = ::testing::Message() << "shape " << shape << " count " << count << " step "
                                                            << step << " reward " << reward;
                    ASSERT_EQ(r1, r2) << where;
                    ASSERT_EQ(grid, fullGrid) << where;
                    ASSERT_EQ(out, fullOut) << where;
                }
}
