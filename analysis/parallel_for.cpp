#include "analysis/parallel_for.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>

#ifdef __linux__
#include <sched.h>
#endif

namespace {
// The state of one loop, shared with the helpers: a helper may start after the loop has returned,
// so it holds the state alive and finds no item left; the function is called only for an item
// taken before the last one finished, while the caller still waits.
struct LoopState {
    const std::function<void(int)>* fn = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};

    void Drain()
    {
        int done = 0;
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            (*fn)(i);
            ++done;
        }
        if (done > 0 && finished.fetch_add(done) + done == count)
            finished.notify_all();
    }
};
} // namespace

void ParallelFor(int count, int threads, const std::function<void(int)>& fn)
{
    if (count <= 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::clamp(std::min(threads, pool->maxThreadCount()) - 1, 0, count - 1);
    if (helpers == 0) {
        for (int i = 0; i < count; ++i)
            fn(i);
        return;
    }
    auto state = std::make_shared<LoopState>();
    state->fn = &fn;
    state->count = count;
    // A helper that cannot start (a full pool) leaves its share to the others.
    for (int k = 0; k < helpers; ++k)
        if (!pool->tryStart([state] { state->Drain(); }))
            break;
    state->Drain();
    for (int f = state->finished.load(); f < count; f = state->finished.load())
        state->finished.wait(f);
}

void ParallelFor(int count, const std::function<void(int)>& fn)
{
    ParallelFor(count, QThreadPool::globalInstance()->maxThreadCount(), fn);
}

int ParallelThreadCount()
{
    int threads = QThreadPool::globalInstance()->maxThreadCount();
#ifdef __linux__
    // A process bound to fewer cores (taskset, a container) gains nothing from more threads.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        threads = std::min(threads, CPU_COUNT(&cores));
#endif
    return std::max(1, threads);
}
