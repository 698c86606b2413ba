#pragma once
// A parallel loop over the global thread pool, shared by the spectrogram columns and the band meters.
#include <functional>

// Runs fn(i) for i in [0, count) on the global thread pool and the calling thread; returns when
// every call has returned.
void ParallelFor(int count, const std::function<void(int)>& fn);
