// The three frame loops that store Fo in the frame records: the comb-only pass with running
// smoothing, the silent tracking pass and the interactive tracking pass over a selection.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/parallel_for.h"
#include "platform/long_operation.h"

namespace {
IFoPassProgress* g_progress = nullptr;
}

void CAudioBufferFo::SetFoPassProgress(IFoPassProgress* sink)
{
    g_progress = sink;
}

namespace {
// Frames (or positions) a thread takes at a time.
constexpr int64_t kFrameBlock = 32;

// Worker copies of a buffer's analysis for `threads` threads (fewer when the items fill fewer
// blocks); empty when one thread is enough.
std::vector<std::unique_ptr<CAudioBufferFo>> MakeWorkers(const CAudioBufferFo& source, int threads, int64_t items)
{
    const int64_t blocks = (items + kFrameBlock - 1) / kFrameBlock;
    const int64_t count = std::min<int64_t>(threads > 0 ? threads : ParallelThreadCount(), blocks);
    std::vector<std::unique_ptr<CAudioBufferFo>> workers;
    for (int64_t k = 0; count > 1 && k < count; ++k) {
        workers.push_back(std::make_unique<CAudioBufferFo>());
        workers.back()->CopyAnalysisStateFrom(source);
    }
    return workers;
}

// work(worker, k) for k in [0, items) in blocks, each thread with a worker of its own; a worker
// that cannot `begin` leaves its blocks to the others, and an item no worker took is reported by the
// returned flags (0) for the caller to do itself.
std::vector<char> RunBlocks(std::vector<std::unique_ptr<CAudioBufferFo>>& workers, int64_t items,
                            const std::function<bool(CAudioBufferFo&)>& begin,
                            const std::function<void(CAudioBufferFo&)>& finish,
                            const std::function<void(CAudioBufferFo&, int64_t)>& work)
{
    std::vector<char> done(size_t(std::max<int64_t>(items, 0)), 0);
    const int64_t blocks = (items + kFrameBlock - 1) / kFrameBlock;
    std::atomic<int64_t> next{0};
    const int threads = int(workers.size());
    ParallelFor(threads, threads, [&](int slot) {
        CAudioBufferFo& worker = *workers[size_t(slot)];
        if (!begin(worker))
            return;
        for (int64_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1))
            for (int64_t k = b * kFrameBlock; k < std::min(items, (b + 1) * kFrameBlock); ++k) {
                work(worker, k);
                done[size_t(k)] = 1;
            }
        finish(worker);
    });
    return done;
}
} // namespace

int CAudioBufferFo::ComputeFrameFZero(int first, int end, int threads)
{
    if (!HasSound())
        return 0;
    if (!BuildAnalysisWindows() || !BuildLpcWindows() || !AllocSmoothingBuffers()) {
        FreeSmoothingBuffers();
        ReleaseAnalysisWindows();
        return 0;
    }
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    const int64_t last = (int64_t(end) - N) / (step * std::max<uint32_t>(m_nChannels, 1));
    const int64_t i0 = std::max(first, 0) / step;
    // The records the pass covers: [i0, stop).
    int64_t stop = i0;
    while (stop < last && stop < int64_t(m_nFrameRecords) && m_pFrameRecords &&
           std::max(N, M) + stop * step < int64_t(m_nValidFrames)) {
        ++stop;
        if (first != end && stop * step >= end)
            break;
    }
    // Analyses record i into `record` (a copy) on `work`: its frame, spectrum and comb Fo; false
    // when no spectrum block can be had.
    const auto measure = [&](CAudioBufferFo& work, int64_t i, FRAMEITEM& record) {
        record.position = static_cast<int32_t>(i * step);
        record.frameSize = static_cast<int32_t>(N);
        record.spectrum = work.m_frameBlocks.Allocate(static_cast<size_t>(N / 2));
        if (record.spectrum == 0)
            return false;
        work.AnalyseFrameIntoBlock(static_cast<uint32_t>(i * step), record);
        const int16_t* spectrum = work.m_frameBlocks.Data(record.spectrum);
        record.fo = work.ComputeFoCombCore(record.position, spectrum, static_cast<int>(N), record.intensity,
                                           record.zeroCrossings);
        work.m_frameBlocks.Release(record.spectrum);
        record.spectrum = 0;
        return true;
    };
    // The records but the last are measured on the threads into copies; the last one and the
    // smoothing, which runs through the records in order, here.
    std::vector<FRAMEITEM> measured;
    std::vector<char> done;
    auto workers = MakeWorkers(*this, threads, stop - i0 - 1);
    if (!workers.empty()) {
        measured.assign(size_t(stop - i0 - 1), FRAMEITEM{});
        done = RunBlocks(
            workers, stop - i0 - 1,
            [](CAudioBufferFo& w) { return w.BuildAnalysisWindows() && w.BuildLpcWindows(); },
            [](CAudioBufferFo& w) { w.ReleaseAnalysisWindows(); },
            [&](CAudioBufferFo& w, int64_t k) {
                FRAMEITEM& record = measured[size_t(k)];
                record = m_pFrameRecords[i0 + k];
                record.spectrum = 0;
                if (!measure(w, i0 + k, record))
                    record.spectrum = -1; // no block could be had
            });
    }
    int result = 1;
    for (int64_t i = i0; i < stop; ++i) {
        FRAMEITEM& record = m_pFrameRecords[i];
        m_frameBlocks.Release(record.spectrum);
        record.spectrum = 0;
        const size_t k = size_t(i - i0);
        bool ok = true;
        if (k < done.size() && done[k]) {
            const FRAMEITEM& copy = measured[k];
            ok = copy.spectrum == 0;
            if (ok)
                record = copy;
            else {
                record.position = static_cast<int32_t>(i * step);
                record.frameSize = static_cast<int32_t>(N);
            }
        } else {
            ok = measure(*this, i, record);
        }
        if (!ok) {
            result = 0;
            break;
        }
        record.smoothedFo = PushSmoothingValue(record.fo);
    }
    FreeSmoothingBuffers();
    ReleaseAnalysisWindows();
    return result;
}

std::vector<int> CAudioBufferFo::ComputeFZeroAtPositions(const std::vector<int>& positions,
                                                         const TRACKINGSELECTION& record, int threads)
{
    std::vector<int> fo(positions.size(), 0);
    if (positions.empty())
        return fo;
    const int64_t items = int64_t(positions.size()) - 1;
    auto workers = MakeWorkers(*this, threads, items);
    std::vector<char> done;
    if (!workers.empty())
        done = RunBlocks(
            workers, items, [](CAudioBufferFo& w) { return w.BuildAnalysisWindows() != 0; },
            [](CAudioBufferFo& w) { w.ReleaseAnalysisWindows(); },
            [&](CAudioBufferFo& w, int64_t k) {
                int intensity = 0, zeroCrossings = 0, used = 0;
                fo[size_t(k)] = w.ComputeFZeroAtPosition(positions[size_t(k)], intensity, zeroCrossings, record, used);
            });
    for (size_t k = 0; k < positions.size(); ++k)
        if (k >= done.size() || !done[k]) {
            int intensity = 0, zeroCrossings = 0, used = 0;
            fo[k] = ComputeFZeroAtPosition(positions[k], intensity, zeroCrossings, record, used);
        }
    return fo;
}

bool CAudioBufferFo::BuildTrackingWorkingSet()
{
    if (AllocTrackingBuffers() && BuildAnalysisWindows() && BuildLpcWindows() && AllocSmoothingBuffers())
        return true;
    ReleaseTrackingWorkingSet();
    return false;
}

void CAudioBufferFo::ReleaseTrackingWorkingSet()
{
    FreeSmoothingBuffers();
    ReleaseAnalysisWindows();
    FreeTrackingBuffers();
}

void CAudioBufferFo::TrackRecord(uint32_t i, bool analyse)
{
    const uint32_t step = std::max<uint32_t>(m_nHop, 1);
    FRAMEITEM& record = m_pFrameRecords[i];
    record.position = static_cast<int32_t>(i * step);
    if (analyse)
        AnalyseFrame(i * step, record);
    ComputeFrameFoComb(&record);
    TrackFoCandidates();
    const int64_t back = std::max<int64_t>(int64_t(i) - m_tracker.Delay(), 0);
    m_pFrameRecords[back].smoothedFo = GetTrackedFZero();
}

int CAudioBufferFo::ComputeFZeroRange(FZERORANGE range)
{
    if (!HasSound())
        return 0;
    if (!BuildTrackingWorkingSet())
        return 0;
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    const int64_t stop = std::max(range.end, 0) / step;
    for (int64_t i = std::max(range.first, 0) / step;
         i < stop && i < int64_t(m_nFrameRecords) && m_pFrameRecords &&
         std::max(N, M) + i * step < int64_t(m_nValidFrames);
         ++i) {
        TrackRecord(static_cast<uint32_t>(i), true);
        m_pFrameRecords[i].mark = 0;
    }
    ReleaseTrackingWorkingSet();
    return 1;
}

int CAudioBufferFo::ComputeFZeroSelection(FZERORANGE range)
{
    if (!HasSound() || range.first == range.end)
        return 0;
    // A second pass started from inside this one (a dispatched event) is refused.
    qv::LongOperation operation;
    if (!operation.Started())
        return 0;
    // The working set is built before the range's records are cleared, so a pass that cannot start
    // leaves the records as they were.
    if (!BuildTrackingWorkingSet())
        return 0;
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    const int64_t first = std::max(range.first, 0);
    const int64_t end = std::max(range.end, 0);
    ClearFrameRecords(static_cast<uint32_t>(first / step), static_cast<uint32_t>(end / step));

    g_StopSound = 0;
    int64_t cursor = first;
    if (g_progress)
        g_progress->OnFoPassProgress(-1, cursor);
    int64_t i = first / step;
    while (g_StopSound == 0) {
        if (operation.Pump())
            break;
        if (i >= int64_t(m_nFrameRecords) || !m_pFrameRecords ||
            std::max(N, M) + i * step >= int64_t(m_nValidFrames))
            break;
        TrackRecord(static_cast<uint32_t>(i), range.mode == 0 || range.mode == 1);
        ++i;
        if (g_progress)
            g_progress->OnFoPassProgress(cursor, i * step);
        cursor = i * step;
        if (i * step >= end)
            break;
    }
    if (g_progress)
        g_progress->OnFoPassProgress(cursor, -1);
    ReleaseTrackingWorkingSet();
    g_StopSound = 1;
    return 1;
}
