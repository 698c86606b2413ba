#pragma once
// A parallel loop over the global thread pool, shared by the spectrogram columns, the band meters,
// the data-file pieces, the autocorrelation's lag sums and the frames of the Fo passes. The callers
// cut their items into blocks; a loop of one item runs on the calling thread alone.
#include <functional>

// Runs fn(i) for i in [0, count) on the global thread pool and the calling thread; returns when
// every call has returned. The calling thread takes items too and waits only for items other
// threads have taken, never for a helper that has not started yet (on a busy machine a helper may
// start late, and then finds nothing left to do).
void ParallelFor(int count, const std::function<void(int)>& fn);

// As above with at most `threads` threads taking items, the calling one included (1 runs every
// item on the calling thread).
void ParallelFor(int count, int threads, const std::function<void(int)>& fn);

// The most threads a ParallelFor can use, the calling one included.
int ParallelThreadCount();
