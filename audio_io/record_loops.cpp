// The recording loops of the playback engine: recording into the sample memory, or replaying it,
// with the live display following the position.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "audio_io/playback_engine.h"
#include "platform/long_operation.h"

namespace {
void Sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(ms, 1)));
}
constexpr uint32_t kMeterFrames = 1024;
constexpr uint32_t kMeterBytes = 1024;
constexpr uint32_t kShownBeginGuard = 16;

} // namespace

void CPlaybackEngine::RecordWithAnalysis(int record, uint32_t start, uint32_t end)
{
    if (!m_audio.Samples() || m_audio.FrameWidth() == 0 || start == end || IsBusy())
        return;
    if (start > end)
        std::swap(start, end);
    end = std::min(end, record ? m_audio.m_nFrames : m_audio.m_nValidFrames);
    if (start >= end)
        return;
    qv::LongOperation operation;
    if (!operation.Started())
        return;
    SetBusy(true);
    m_bRecordStop = false;
    g_RecordBufferFull = 0;
    g_StopSound = 1;
    const int ok = record ? OpenRecording(start, end) : OpenPlayback(start, end);
    if (!ok || (record && !m_in) || (!record && !m_out)) {
        // A device another loop holds is not this loop's to close.
        if (!m_in && !m_out)
            CloseWaveDevices();
        SetBusy(false);
        return;
    }
    RunLiveLoop(record, start, end, record ? m_audio.m_nRecordMode : 1, true);
}

int CPlaybackEngine::RecordIntoRange(int record, uint32_t start, uint32_t end)
{
    g_StopSound = 1;
    if (!m_audio.Samples() || m_audio.FrameWidth() == 0 || start == end || IsBusy())
        return 0;
    if (start > end)
        std::swap(start, end);
    end = std::min(end, m_audio.m_nFrames);
    // The first column of the upper pane is never recorded into: a start less than 16 samples
    // after its first shown sample moves to 16 after it.
    if (IPlaybackNotify::UpperPaneGeometry pane;
        m_notify->GetUpperPaneGeometry(pane) && start >= pane.begin && start - pane.begin < kShownBeginGuard)
        start = pane.begin + kShownBeginGuard;
    if (start >= end)
        return 0;
    qv::LongOperation operation;
    if (!operation.Started())
        return 0;
    SetBusy(true);
    const int ok = record ? OpenRecording(start, end) : OpenPlayback(start, end);
    if (!ok || (record && !m_in) || (!record && !m_out)) {
        if (!m_in && !m_out)
            CloseWaveDevices();
        SetBusy(false);
        return 0;
    }
    m_bRecordStop = false;
    g_RecordBufferFull = 0;
    // The sound keeps its length; a take in loop mode starts again at the range's start until stopped.
    RunLiveLoop(record, start, end, record && m_audio.m_nRecordMode == 2 ? 2 : 1, false);
    return 1;
}

void CPlaybackEngine::PageLowerPanePast(uint32_t position)
{
    const uint32_t width = m_notify->LowerPaneWidth();
    const uint32_t first = m_notify->LowerPaneFirstSample();
    if (width == 0 || uint64_t(position) < uint64_t(first) + width)
        return;
    // By whole widths past the position, never showing past the memory's end.
    uint64_t next = first;
    while (uint64_t(position) >= next + width)
        next += width;
    const uint32_t last = m_audio.m_nFrames > width ? m_audio.m_nFrames - width : 0;
    next = std::min<uint64_t>(next, last);
    if (next != first)
        m_notify->ScrollLowerPaneTo(uint32_t(next));
}

void CPlaybackEngine::RunLiveLoop(int record, uint32_t start, uint32_t end, int mode, bool paging)
{
    qv::LongOperation operation;
    const uint32_t width = m_audio.FrameWidth();
    const uint32_t rate = std::max<uint32_t>(m_audio.m_nSampleRate, 1);
    const uint32_t screenFrames = uint32_t(
        std::clamp<uint64_t>(uint64_t(std::max<uint32_t>(m_nLiveDisplaySeconds, 1)) * rate, 1, UINT32_MAX));
    const uint32_t length = end - start;

    uint32_t screenStart = start;
    // A looping take scrolls its screen by whole seconds instead of paging it.
    const bool scrolling = record && paging && mode == 2;
    m_bLiveScrolling = scrolling;
    m_bLiveInPlace = !paging;
    m_bLiveRecording = record != 0;
    // A range drawn in place scrolls a zoomed upper pane as the position passes its visible part.
    std::optional<UpperPanePages> pages;
    int paneShown = 0; // the offset the pane has now
    const auto showPage = [&] {
        if (const int offset = pages->PaneOffset(); offset != paneShown)
            m_notify->SetUpperPaneScroll(paneShown = offset);
    };
    const auto followPages = [&](uint64_t position) {
        pages->Follow(position);
        showPage();
    };
    const uint32_t lowerFirst = m_notify->LowerPaneFirstSample();
    if (IPlaybackNotify::UpperPaneGeometry pane;
        !paging && m_notify->GetUpperPaneGeometry(pane) && pane.zoom > 1 && pane.end > pane.begin) {
        pages.emplace(UpperPanePages{pane});
        paneShown = pane.scrollOffset;
        pages->Start(start);
        followPages(start);
    }
    m_notify->BeginLiveDisplay(screenStart, screenFrames);
    m_notify->MovePlayCursors(-1, start);
    m_notify->ShowElapsedTime(0);
    g_StopSound = 0;
    uint32_t position = 0; // frames since start
    uint32_t shown = 0;    // frames already drawn
    int64_t cursor = start;
    bool heldByPause = false;
    bool wrapped = false;

    while (true) {
        if (operation.Pump())
            break;
        PollDeviceFlags();
        if (m_bRecordStop || g_StopSound != 0)
            break;
        if (!MemoryUnchanged())
            break;
        if (record && g_RecordPaused != 0) {
            // The device holds its header; resuming continues at the frame where it stopped.
            if (!heldByPause && m_in) {
                m_in->Stop();
                heldByPause = true;
            }
            Sleep(m_audio.m_nPollSleepMs);
            continue;
        }
        if (heldByPause) {
            if (m_in)
                m_in->Start();
            heldByPause = false;
        }
        uint32_t n = 0;
        if (!GetDevicePosition(n))
            break;
        n = std::min(n, length);
        const bool full = n >= length || (record && g_RecordBufferFull != 0);
        bool screenFull = false;
        if (n > position)
            position = n;
        if (record && paging)
            m_audio.m_nValidFrames = start + position;

        // The screen pages as the position passes it; a one-shot take ends with the first screen.
        uint32_t drawTo = start + position;
        if (paging && uint64_t(start + position) >= uint64_t(screenStart) + screenFrames) {
            if (mode == 3) {
                drawTo = screenStart + screenFrames;
                screenFull = true;
            }
        }
        if (drawTo > start + shown) {
            // The page turns before the new columns are drawn, so that they land in the shown part,
            // and follows the newest whole column: the one holding drawTo is not drawn yet.
            if (pages) {
                pages->FollowTake(drawTo, start);
                showPage();
            }
            m_notify->DrawLiveRange(start + shown, drawTo);
            shown = drawTo - start;
            m_notify->ShowElapsedTime(shown);
            m_notify->MovePlayCursors(cursor, drawTo);
            cursor = drawTo;
            if (!paging)
                PageLowerPanePast(uint32_t(cursor));
            // The level meters read the newest frames, never before the memory's start.
            const uint64_t meterStart = drawTo > kMeterFrames ? uint64_t(drawTo - kMeterFrames) * width : 0;
            const uint64_t meterEnd = uint64_t(drawTo) * width;
            const uint64_t bytes = std::min<uint64_t>(
                {meterEnd - meterStart, kMeterBytes,
                 m_audio.m_dwDataSize - std::min<uint64_t>(meterStart, m_audio.m_dwDataSize)});
            if (bytes > 0)
                m_notify->UpdateLevelMeters(m_audio.Samples() + meterStart, uint32_t(bytes));
        }
        m_notify->MarkHighlightDuringPlayback(start + position);
        if (screenFull)
            break;
        if (paging && mode != 3 && uint64_t(start + position) >= uint64_t(screenStart) + screenFrames &&
            !full) {
            const uint32_t step = scrolling ? std::min(rate, screenFrames) : screenFrames;
            while (uint64_t(start + position) >= uint64_t(screenStart) + screenFrames)
                screenStart += step;
            m_notify->BeginLiveDisplay(screenStart, screenFrames);
            // The part of the new screen that was already recorded is shown again at once.
            if (scrolling && start + shown > screenStart)
                m_notify->DrawLiveRange(screenStart, start + shown);
            m_notify->MovePlayCursors(-1, cursor);
        }
        if (full) {
            if (!(record && mode == 2 && m_in))
                break;
            // Loop mode: the take starts again at the beginning of the memory.
            m_in->Reset();
            m_audio.m_whdr.dwBytesRecorded = 0;
            g_RecordBufferFull = 0;
            m_inputFull.store(0);
            if (m_in->AddBuffer(&m_audio.m_whdr) != qv::MMSYSERR_NOERROR ||
                m_in->Start() != qv::MMSYSERR_NOERROR)
                break;
            wrapped = true;
            position = shown = 0;
            screenStart = start;
            m_notify->MovePlayCursors(cursor, -1);
            cursor = start;
            if (pages) {
                pages->Start(start);
                followPages(start);
            }
            if (!paging && m_notify->LowerPaneFirstSample() != lowerFirst)
                m_notify->ScrollLowerPaneTo(lowerFirst);
            m_notify->BeginLiveDisplay(screenStart, screenFrames);
            m_notify->MovePlayCursors(-1, cursor);
        }
        Sleep(m_audio.m_nPollSleepMs);
    }

    g_StopSound = 1;
    m_bLiveScrolling = false;
    m_bLiveInPlace = m_bLiveRecording = false;
    m_notify->MovePlayCursors(cursor, -1);
    if (record && paging) {
        // The take's length: what was recorded, or the whole range once a loop has wrapped.
        const uint32_t recorded = wrapped ? end : start + std::max(position, shown);
        m_audio.m_dwSavedValidBytes =
            uint32_t(std::min<uint64_t>(uint64_t(recorded) * width, m_audio.m_dwDataSize));
        m_bRangeRecording = true;
    }
    CloseWaveDevices();
    m_bRecordStop = false;
    g_RecordBufferFull = 0;
    g_RecordPaused = 0;
    m_audio.NoteSamplesChanged();
    m_notify->EndLiveDisplay();
    // The pane goes back to the part it showed before, once the take's columns are off it.
    if (pages && paneShown != pages->pane.scrollOffset)
        m_notify->SetUpperPaneScroll(pages->pane.scrollOffset);
    SetBusy(false);
}
