// The three frame loops that store Fo in the frame records: the comb-only pass with running
// smoothing, the silent tracking pass and the interactive tracking pass over a selection.
#include <algorithm>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "platform/long_operation.h"

namespace {
IFoPassProgress* g_progress = nullptr;
}

void CAudioBufferFo::SetFoPassProgress(IFoPassProgress* sink)
{
    g_progress = sink;
}

int CAudioBufferFo::ComputeFrameFZero(int first, int end)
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
    int64_t i = std::max(first, 0) / step;
    int result = 1;
    while (i < last && i < int64_t(m_nFrameRecords) && m_pFrameRecords &&
           std::max(N, M) + i * step < int64_t(m_nValidFrames)) {
        FRAMEITEM& record = m_pFrameRecords[i];
        record.position = static_cast<int32_t>(i * step);
        record.frameSize = static_cast<int32_t>(N);
        m_frameBlocks.Release(record.spectrum);
        record.spectrum = m_frameBlocks.Allocate(static_cast<size_t>(N / 2));
        if (record.spectrum == 0) {
            result = 0;
            break;
        }
        AnalyseFrameIntoBlock(static_cast<uint32_t>(i * step), record);
        const int16_t* spectrum = m_frameBlocks.Data(record.spectrum);
        record.fo = ComputeFoCombCore(record.position, spectrum, static_cast<int>(N), record.intensity,
                                      record.zeroCrossings);
        record.smoothedFo = PushSmoothingValue(record.fo);
        m_frameBlocks.Release(record.spectrum);
        record.spectrum = 0;
        ++i;
        if (first != end && i * step >= end)
            break;
    }
    FreeSmoothingBuffers();
    ReleaseAnalysisWindows();
    return result;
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
