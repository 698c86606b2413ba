// The three frame loops that store Fo in the frame records: the comb-only pass with running
// smoothing, the silent tracking pass and the interactive tracking pass over a selection; and the Fo
// at a list of positions. Each measures its frames in blocks on the thread pool, every thread with
// a worker copy of the analysis, and runs what carries from frame to frame (smoothing, tracking,
// the records' spectrum budget) in order after them, so that what it stores does not depend on the
// number of threads.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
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
// Records the comb pass measures between two questions to its stop callback.
constexpr int64_t kStopCheckRecords = 16 * kFrameBlock;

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

int CAudioBufferFo::ComputeFrameFZero(int first, int end, int threads, const std::function<bool()>& stopRequested)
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
    // smoothing, which runs through the records in order, here. With a stop callback the records go
    // in chunks, the callback asked on this thread after each one; the chunks change nothing of what
    // is stored, the smoothing running on through them in order.
    auto workers = MakeWorkers(*this, threads, stop - i0 - 1);
    const int64_t chunk = stopRequested ? kStopCheckRecords : std::max<int64_t>(stop - i0, 1);
    const FRAMEITEM* const records = m_pFrameRecords;
    const uint32_t recordCount = m_nFrameRecords;
    const uint32_t validFrames = m_nValidFrames;
    const uint32_t channels = m_nChannels;
    int result = 1;
    for (int64_t c0 = i0; c0 < stop && result; c0 += chunk) {
        const int64_t c1 = std::min(stop, c0 + chunk);
        // This chunk's records measured on the threads: all but the pass's last record.
        const int64_t items = std::min(c1, stop - 1) - c0;
        std::vector<FRAMEITEM> measured;
        std::vector<char> done;
        if (!workers.empty() && items > 0) {
            measured.assign(size_t(items), FRAMEITEM{});
            done = RunBlocks(
                workers, items, [](CAudioBufferFo& w) { return w.BuildAnalysisWindows() && w.BuildLpcWindows(); },
                [](CAudioBufferFo& w) { w.ReleaseAnalysisWindows(); },
                [&](CAudioBufferFo& w, int64_t k) {
                    FRAMEITEM& record = measured[size_t(k)];
                    record = m_pFrameRecords[c0 + k];
                    record.spectrum = 0;
                    if (!measure(w, c0 + k, record))
                        record.spectrum = -1; // no block could be had
                });
        }
        for (int64_t i = c0; i < c1; ++i) {
            FRAMEITEM& record = m_pFrameRecords[i];
            m_frameBlocks.Release(record.spectrum);
            record.spectrum = 0;
            const size_t k = size_t(i - c0);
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
        if (!result || c1 >= stop || !stopRequested)
            continue;
        // The events handled in the callback may close the window that owns this buffer (it is then
        // gone when the callback answers true, and nothing of it may be touched), draw a display that
        // uses and frees the buffer's windows and smoothing ring, or replace the records, the samples
        // or the analysis (a sound opened or edited, the settings changed): the pass then goes no
        // further. So the windows and the ring are released before the callback, the ring's state
        // kept aside, and both taken up again after it.
        const CFoSmoother smoothing = m_smoother;
        FreeSmoothingBuffers();
        ReleaseAnalysisWindows();
        if (stopRequested())
            return 0;
        if (m_pFrameRecords != records || m_nFrameRecords != recordCount || m_nValidFrames != validFrames ||
            m_nChannels != channels || int64_t(m_nFrameSize) != N || int64_t(m_nSpectrumSize) != M ||
            std::max<uint32_t>(m_nHop, 1) != step)
            return 0;
        m_smoother = smoothing;
        if (!BuildAnalysisWindows() || !BuildLpcWindows()) {
            result = 0;
            break;
        }
        for (auto& w : workers)
            w->CopyAnalysisStateFrom(*this);
    }
    FreeSmoothingBuffers();
    ReleaseAnalysisWindows();
    return result;
}

namespace {
// ComputeFZeroAtPosition at each position with its record (recordOf(k) for positions[k]), in blocks
// on worker copies; the last position measured by the buffer itself.
std::vector<int> FZeroAtPositions(CAudioBufferFo& buffer, const std::vector<int>& positions,
                                  const std::function<const TRACKINGSELECTION&(size_t)>& recordOf, int threads,
                                  CAudioBufferFo::WorkerSet* kept)
{
    std::vector<int> fo(positions.size(), 0);
    if (positions.empty())
        return fo;
    const int64_t items = int64_t(positions.size()) - 1;
    CAudioBufferFo::WorkerSet made;
    if (!kept || kept->empty()) {
        made = MakeWorkers(buffer, threads, items);
        if (kept)
            kept->swap(made);
    } else {
        for (auto& w : *kept)
            w->CopyAnalysisStateFrom(buffer);
    }
    CAudioBufferFo::WorkerSet& workers = kept ? *kept : made;
    std::vector<char> done;
    if (!workers.empty())
        done = RunBlocks(
            workers, items, [](CAudioBufferFo& w) { return w.BuildAnalysisWindows() != 0; },
            [](CAudioBufferFo& w) { w.ReleaseAnalysisWindows(); },
            [&](CAudioBufferFo& w, int64_t k) {
                int intensity = 0, zeroCrossings = 0, used = 0;
                fo[size_t(k)] =
                    w.ComputeFZeroAtPosition(positions[size_t(k)], intensity, zeroCrossings, recordOf(size_t(k)), used);
            });
    for (size_t k = 0; k < positions.size(); ++k)
        if (k >= done.size() || !done[k]) {
            int intensity = 0, zeroCrossings = 0, used = 0;
            fo[k] = buffer.ComputeFZeroAtPosition(positions[k], intensity, zeroCrossings, recordOf(k), used);
        }
    return fo;
}
} // namespace

std::vector<int> CAudioBufferFo::ComputeFZeroAtPositions(const std::vector<int>& positions,
                                                         const TRACKINGSELECTION& record, int threads)
{
    return FZeroAtPositions(*this, positions, [&](size_t) -> const TRACKINGSELECTION& { return record; }, threads,
                            nullptr);
}

std::vector<int> CAudioBufferFo::ComputeFZeroAtPositions(const std::vector<int>& positions,
                                                         const std::vector<TRACKINGSELECTION>& records, int threads,
                                                         WorkerSet* workers)
{
    if (records.size() != positions.size())
        return std::vector<int>(positions.size(), 0);
    return FZeroAtPositions(*this, positions, [&](size_t k) -> const TRACKINGSELECTION& { return records[k]; },
                            threads, workers);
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
    TrackCombCandidates(i);
}

void CAudioBufferFo::TrackCombCandidates(uint32_t i)
{
    TrackFoCandidates();
    const int64_t back = std::max<int64_t>(int64_t(i) - m_tracker.Delay(), 0);
    m_pFrameRecords[back].smoothedFo = GetTrackedFZero();
}

// The frames of a tracking pass, measured ahead of the tracking in chunks on worker copies of the
// analysis: the frame analysis and the comb of every frame depend on that frame alone, the tracker
// and the records' spectrum budget on the frames before, so the buffer takes the measured frames in
// order (Track). A chunk is measured when the pass reaches it, so that an interactive pass that
// stops early has measured little beyond its stop and the memory held is that of one chunk.
class CAudioBufferFo::TrackingLookahead {
    // What a worker measured of one frame of a tracking pass: what the frame's analysis and the comb
    // write into the record, its two spectra, and the candidates the comb hands to the tracker.
    struct TrackedFrame {
        bool measured = false;
        int32_t position = 0, frameSize = 0, shortSize = 0, intensity = 0, zeroCrossings = 0, fo = 0;
        std::vector<int16_t> longDb, shortDb;
        std::vector<int32_t> candidates;
        // The comb's sieve ran on the frame (a frame without peaks leaves the score curve and the
        // ranked candidates as the frame before left them).
        bool sieve = false;
        // On the last frame of its block that ran the sieve: the score curve and ranked candidates it
        // left, which the buffer takes with the frame, so that after any frame taken in order it holds
        // those of the last frame that ran the sieve, as the pass in order leaves them.
        bool keepsSieve = false;
        std::vector<double> scoreCurve;
        std::array<COMBCANDIDATE, kMaxCombCandidates> combCandidates{};
    };

public:
    // Frames from `first` on; `analyse` false for the pass that reuses the spectra the records hold
    // (a record whose spectra have gone is analysed again as RecordSpectrum does it); `refresh`
    // copies the analysis state again before each chunk (a pass that processes events between
    // frames, where a setting may change).
    TrackingLookahead(CAudioBufferFo& buffer, int threads, int64_t first, int64_t limit, bool analyse, bool refresh)
        : m_buffer(buffer), m_analyse(analyse), m_refresh(refresh)
    {
        // Reused spectra are analysed again from the channel of the record array.
        uint32_t index = 0;
        if (!analyse && (!buffer.m_pFrameRecords || !buffer.RecordIndexOf(buffer.m_pFrameRecords, index, m_channel)))
            return;
        m_workers = MakeWorkers(buffer, threads, limit - first);
        // Several blocks per worker in a chunk keep the threads busy to its end.
        m_chunk = int64_t(std::max<size_t>(m_workers.size(), 1)) * kFrameBlock * 4;
    }

    // TrackRecord(i, analyse) with the workers' measurement of record i, or by the buffer itself
    // when there is none (or the record's held spectra are reused, or no block can be had); frames
    // [i, limit) are the ones the pass may reach from here, as far as it can be told now.
    void Track(int64_t i, int64_t limit)
    {
        const uint32_t index = static_cast<uint32_t>(i);
        m_last = i;
        m_lastRevision = m_buffer.GetSampleRevision();
        m_lastByWorker = Take(index, Frame(i, limit));
        if (m_lastByWorker)
            return;
        const int32_t kept = MarkSieve(m_buffer);
        m_buffer.TrackRecord(index, m_analyse);
        if (SieveRan(m_buffer, kept))
            m_unapplied = -1;
    }

    // At the end of the pass: the comb outputs the pass in order leaves, those of the last frame
    // taken and the sieve's of the last frame that ran it (when that frame's outputs were not
    // taken with it, as after a stop in the middle of a block, and its spectra are still held).
    void Finish()
    {
        FRAMEITEM* records = m_buffer.m_pFrameRecords;
        // An event of the interactive pass may have closed or replaced the sound after the last frame
        // taken: its records and spectra are gone, and the pass in order would have left the outputs
        // of that frame as they were.
        if (m_last < 0 || !records || m_last >= int64_t(m_buffer.m_nFrameRecords) ||
            m_buffer.GetSampleRevision() != m_lastRevision)
            return;
        const bool sieveAgain = m_unapplied >= 0 && m_unapplied != m_last &&
                                m_buffer.RecordSpectraCurrent(records[m_unapplied]);
        if (sieveAgain)
            m_buffer.ComputeFrameFoComb(&records[m_unapplied]);
        if (m_lastByWorker || (sieveAgain && m_buffer.RecordSpectraCurrent(records[m_last])))
            m_buffer.ComputeFrameFoComb(&records[m_last]);
    }

private:
    // The sieve never ranks a candidate at -1 Hz first: a mark put there before a frame shows
    // whether the frame ran it.
    static int32_t MarkSieve(CAudioBufferFo& b)
    {
        const int32_t kept = b.CombCandidates[0].frequency;
        b.CombCandidates[0].frequency = -1;
        return kept;
    }
    static bool SieveRan(CAudioBufferFo& b, int32_t kept)
    {
        if (b.CombCandidates[0].frequency != -1)
            return true;
        b.CombCandidates[0].frequency = kept;
        return false;
    }

    // The measurement of frame i, null when the buffer is to measure it itself.
    const TrackedFrame* Frame(int64_t i, int64_t limit)
    {
        if (m_workers.empty() || i >= limit)
            return nullptr;
        // A chunk measured before the samples or the analysis settings changed (a sound edit, another
        // sound loaded, a setting moved by an event between frames) is measured again from here, as
        // the pass in order measures the frames after the change.
        if (i < m_begin || i >= m_begin + int64_t(m_frames.size()) || m_buffer.GetSampleRevision() != m_chunkRevision ||
            (m_refresh && AnalysisChanged()))
            MeasureChunk(i, std::min(limit, i + m_chunk));
        const TrackedFrame& frame = m_frames[size_t(i - m_begin)];
        return frame.measured ? &frame : nullptr;
    }

    // Whether what a frame's analysis and comb read of the buffer differs from what the workers
    // copied before the chunk (the hop as the chunk took it: a worker sets its own when it builds its
    // windows).
    bool AnalysisChanged() const
    {
        const CAudioBufferFo& b = m_buffer;
        const CAudioBufferFo& w = *m_workers.front();
        return b.m_nSampleRate != w.m_nSampleRate || b.m_nBytesPerSample != w.m_nBytesPerSample ||
               b.m_nChannels != w.m_nChannels || b.m_nFrames != w.m_nFrames || b.m_nValidFrames != w.m_nValidFrames ||
               b.m_nFrameSize != w.m_nFrameSize || b.m_nSpectrumSize != w.m_nSpectrumSize || b.m_nHop != m_chunkHop ||
               b.m_nAnalysisChannel != w.m_nAnalysisChannel || b.m_nSpectrumChannel != w.m_nSpectrumChannel ||
               b.m_nPeakLevel != w.m_nPeakLevel || b.m_bBrushMode != w.m_bBrushMode ||
               b.ProcessWindowType != w.ProcessWindowType || b.WindowType != w.WindowType ||
               b.LpcFrameLength != w.LpcFrameLength || b.LpcOrder != w.LpcOrder || b.LpcHalfOrder != w.LpcHalfOrder ||
               b.LogBandPassNbPoint != w.LogBandPassNbPoint || b.BandPassNbPoint != w.BandPassNbPoint ||
               !SameFoSettings(b, w);
    }

    // The settings are plain ints without padding: equal when their bytes are.
    static bool SameFoSettings(const CFoSettings& a, const CFoSettings& b)
    {
        static_assert(std::has_unique_object_representations_v<CFoSettings>);
        return std::memcmp(&a, &b, sizeof(CFoSettings)) == 0;
    }

    void MeasureChunk(int64_t begin, int64_t end)
    {
        m_begin = begin;
        m_chunkRevision = m_buffer.GetSampleRevision();
        m_chunkHop = m_buffer.m_nHop;
        m_frames.assign(size_t(end - begin), TrackedFrame{});
        if (m_refresh || !m_copied)
            for (auto& w : m_workers) {
                w->CopyAnalysisStateFrom(m_buffer);
                w->m_bBrushMode = m_buffer.m_bBrushMode;
            }
        m_copied = true;
        const int64_t step = std::max<uint32_t>(m_buffer.m_nHop, 1);
        const int channel = m_analyse ? -1 : int(m_channel);
        const size_t values = std::min<size_t>(std::clamp(m_buffer.DynamicNbValue, 0, kMaxCombCandidates),
                                               m_buffer.ExportedCandidates.size());
        RunBlocks(
            m_workers, end - begin,
            [](CAudioBufferFo& w) { return w.BuildAnalysisWindows() && w.BuildLpcWindows(); },
            [](CAudioBufferFo& w) { w.ReleaseAnalysisWindows(); },
            [&](CAudioBufferFo& w, int64_t k) {
                const int64_t i = begin + k;
                TrackedFrame& out = m_frames[size_t(k)];
                // Where TrackRecord analyses the frame, or RecordSpectrum when the spectra are reused.
                const int64_t position = m_analyse ? i * step : i * int64_t(m_buffer.m_nHop);
                FRAMEITEM record{};
                record.position = static_cast<int32_t>(position);
                const int32_t kept = MarkSieve(w);
                if (w.AnalyseFrame(static_cast<uint32_t>(position), record, channel) && w.ComputeFrameFoComb(&record)) {
                    out.position = record.position;
                    out.frameSize = record.frameSize;
                    out.shortSize = record.shortSize;
                    out.intensity = record.intensity;
                    out.zeroCrossings = record.zeroCrossings;
                    out.fo = record.fo;
                    const int16_t* longDb = w.m_frameBlocks.Data(record.spectrum);
                    const int16_t* shortDb = w.m_frameBlocks.Data(record.shortSpectrum);
                    out.longDb.assign(longDb, longDb + w.m_frameBlocks.Size(record.spectrum));
                    out.shortDb.assign(shortDb, shortDb + w.m_frameBlocks.Size(record.shortSpectrum));
                    out.candidates.assign(w.ExportedCandidates.begin(), w.ExportedCandidates.begin() + values);
                    out.measured = true;
                }
                out.sieve = SieveRan(w, kept);
                w.m_frameBlocks.Release(record.spectrum);
                w.m_frameBlocks.Release(record.shortSpectrum);
                // At the end of a block (all of it measured by this worker, in order), the worker
                // holds the sieve outputs of the block's last frame that ran the sieve.
                const int64_t blockFirst = k / kFrameBlock * kFrameBlock;
                if (k + 1 == std::min(end - begin, blockFirst + kFrameBlock))
                    for (int64_t j = k; j >= blockFirst; --j)
                        if (m_frames[size_t(j)].sieve) {
                            TrackedFrame& keeper = m_frames[size_t(j)];
                            keeper.keepsSieve = true;
                            keeper.scoreCurve = w.CombScoreCurve;
                            keeper.combCandidates = w.CombCandidates;
                            break;
                        }
            });
    }


    // What TrackRecord writes, from a worker's measurement: the position, the frame's measures, its
    // spectra, the comb's Fo and candidates, then the tracking step. False (nothing tracked) when
    // the buffer must measure the record itself.
    bool Take(uint32_t i, const TrackedFrame* frame)
    {
        CAudioBufferFo& b = m_buffer;
        FRAMEITEM& record = b.m_pFrameRecords[i];
        // A record that still holds its spectra is not analysed again by the pass that reuses them.
        if (!frame || (!m_analyse && b.RecordSpectraCurrent(record)))
            return false;
        const size_t values =
            std::min<size_t>(std::clamp(b.DynamicNbValue, 0, kMaxCombCandidates), b.ExportedCandidates.size());
        if (frame->candidates.size() != values)
            return false;
        record.position = frame->position;
        record.frameSize = frame->frameSize;
        record.intensity = frame->intensity;
        record.zeroCrossings = frame->zeroCrossings;
        if (!b.StoreFrameSpectra(record, frame->longDb, frame->shortDb, frame->shortSize))
            return false;
        record.fo = frame->fo;
        std::copy(frame->candidates.begin(), frame->candidates.end(), b.ExportedCandidates.begin());
        if (frame->keepsSieve) {
            b.CombScoreCurve = frame->scoreCurve;
            b.CombCandidates = frame->combCandidates;
            m_unapplied = -1;
        } else if (frame->sieve) {
            m_unapplied = i;
        }
        b.TrackCombCandidates(i);
        return true;
    }

    CAudioBufferFo& m_buffer;
    bool m_analyse, m_refresh, m_copied = false;
    uint32_t m_channel = 0;
    int64_t m_chunk = 0, m_begin = 0;
    std::vector<std::unique_ptr<CAudioBufferFo>> m_workers;
    std::vector<TrackedFrame> m_frames;
    // The last frame taken and whether a worker measured it; the last worker frame that ran the
    // sieve whose outputs the buffer does not hold (-1: none).
    int64_t m_last = -1, m_unapplied = -1;
    bool m_lastByWorker = false;
    // The sample revision the chunk was measured on, and the one the last frame was taken on.
    uint64_t m_chunkRevision = 0, m_lastRevision = 0;
    uint32_t m_chunkHop = 0;
};

int CAudioBufferFo::ComputeFZeroRange(FZERORANGE range, int threads)
{
    if (!HasSound())
        return 0;
    if (!BuildTrackingWorkingSet())
        return 0;
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    const int64_t first = std::max(range.first, 0) / step;
    // One past the last record the pass reaches.
    int64_t limit = std::min<int64_t>(std::max(range.end, 0) / step, m_pFrameRecords ? m_nFrameRecords : 0);
    limit = std::max(first, std::min<int64_t>(limit, (int64_t(m_nValidFrames) - std::max(N, M) + step - 1) / step));
    TrackingLookahead ahead(*this, threads, first, limit, true, false);
    for (int64_t i = first; i < limit; ++i) {
        ahead.Track(i, limit);
        m_pFrameRecords[i].mark = 0;
    }
    ahead.Finish();
    ReleaseTrackingWorkingSet();
    return 1;
}

int CAudioBufferFo::ComputeFZeroSelection(FZERORANGE range, int threads)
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
    const bool analyse = range.mode == 0 || range.mode == 1;
    // The records the pass reaches from i on, as far as the sound and the records now tell: it
    // takes the first one in any case and goes on while a record starts before the end.
    const int64_t i0 = first / step;
    const auto limitFrom = [&](int64_t i) {
        int64_t limit = std::max(i0 + 1, (end + step - 1) / step);
        limit = std::min<int64_t>(limit, m_pFrameRecords ? m_nFrameRecords : 0);
        return std::max(i, std::min<int64_t>(limit, (int64_t(m_nValidFrames) - std::max(N, M) + step - 1) / step));
    };
    // Events are processed between frames, so the analysis state is copied again for each chunk.
    TrackingLookahead ahead(*this, threads, i0, limitFrom(i0), analyse, true);

    g_StopSound = 0;
    int64_t cursor = first;
    if (g_progress)
        g_progress->OnFoPassProgress(-1, cursor);
    int64_t i = i0;
    while (g_StopSound == 0) {
        if (operation.Pump())
            break;
        if (i >= int64_t(m_nFrameRecords) || !m_pFrameRecords ||
            std::max(N, M) + i * step >= int64_t(m_nValidFrames))
            break;
        ahead.Track(i, limitFrom(i));
        ++i;
        if (g_progress)
            g_progress->OnFoPassProgress(cursor, i * step);
        cursor = i * step;
        if (i * step >= end)
            break;
    }
    ahead.Finish();
    if (g_progress)
        g_progress->OnFoPassProgress(cursor, -1);
    ReleaseTrackingWorkingSet();
    g_StopSound = 1;
    return 1;
}
