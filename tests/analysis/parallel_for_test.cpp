// The parallel loop: every item runs once and has finished when the loop returns, whatever the number
// of threads allowed, with the pool busy or loops inside loops; helpers that start after the loop has
// returned find nothing to do.
#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "analysis/parallel_for.h"

namespace {
TEST(ParallelFor, EveryItemOnceAndFinishedOnReturn)
{
    struct Case {
        int count;
        int threads;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {2, 1}, {2, 2}, {7, 3}, {100, 8}, {1000, 2}, {1000, 64}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.threads << " threads");
        std::vector<std::atomic<int>> calls(size_t(std::max(c.count, 1)));
        // Each item is slow enough for helpers to take part; its mark is written last.
        ParallelFor(c.count, c.threads, [&](int i) {
            std::this_thread::sleep_for(std::chrono::microseconds(i % 3 == 0 ? 200 : 0));
            calls[size_t(i)].fetch_add(1);
        });
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(calls[size_t(i)].load(), 1) << "item " << i;
    }
}

TEST(ParallelFor, AtMostTheThreadsAllowedTakeItems)
{
    for (int threads : {1, 2, 3}) {
        std::atomic<int> running{0}, most{0};
        ParallelFor(64, threads, [&](int) {
            const int now = running.fetch_add(1) + 1;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            running.fetch_sub(1);
        });
        EXPECT_LE(most.load(), threads);
        EXPECT_GE(most.load(), 1);
    }
}

// Loops inside the items of a loop (the band meters inside a pass that is itself parallel): with the
// pool's threads all taken, the inner loops run on their calling threads and nothing waits forever.
TEST(ParallelFor, LoopsInsideLoopsWithThePoolTaken)
{
    std::atomic<int> total{0};
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    ParallelFor(threads * 2, [&](int) { ParallelFor(50, [&](int) { total.fetch_add(1); }); });
    EXPECT_EQ(total.load(), threads * 2 * 50);
}

// Loops in quick succession: a helper of one loop that starts late must not run items of a loop that
// has returned (its function and captures are gone by then).
TEST(ParallelFor, LateHelpersTouchNoFinishedLoop)
{
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> marks(4, 0);
        ParallelFor(4, 4, [&](int i) { marks[size_t(i)] += round + 1; });
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(marks[size_t(i)], round + 1) << "round " << round << " item " << i;
    }
    QThreadPool::globalInstance()->waitForDone();
}
} // namespace
