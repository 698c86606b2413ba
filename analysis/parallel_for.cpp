#include "analysis/parallel_for.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <latch>

void ParallelFor(int count, const std::function<void(int)>& fn)
{
    if (count <= 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::clamp(pool->maxThreadCount() - 1, 0, std::max(0, count - 1));
    std::atomic<int> next{0};
    auto drain = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            fn(i);
    };
    std::latch done(helpers);
    int started = 0;
    for (int k = 0; k < helpers; ++k) {
        // A helper that cannot start (a full pool) leaves its share to the others.
        if (pool->tryStart([&] {
                drain();
                done.count_down();
            }))
            ++started;
    }
    drain();
    if (started < helpers)
        done.count_down(helpers - started);
    done.wait();
}
