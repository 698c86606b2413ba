#include "app/audio_buffer_core.h"

#include <algorithm>
#include <cstring>
#include <new>

volatile int32_t g_StopSound = 1;
volatile int32_t g_RecordBufferFull = 0;
volatile int32_t g_RecordPaused = 0;

void WaveInProc(void*, unsigned message, uintptr_t, uintptr_t, uintptr_t)
{
    if (message == MM_WIM_DATA)
        g_RecordBufferFull = 1;
}

void WaveOutProc(void*, unsigned message, uintptr_t, uintptr_t, uintptr_t)
{
    if (message == MM_WOM_DONE)
        g_StopSound = 1;
}

namespace {
IAudioBufferViewSink* g_viewSink = nullptr;
}

void CAudioBufferCore::SetViewSink(IAudioBufferViewSink* sink) { g_viewSink = sink; }
IAudioBufferViewSink* CAudioBufferCore::ViewSink() { return g_viewSink; }

CAudioBufferCore::CAudioBufferCore()
{
    m_triangleWindows.resize(995);
    AllocateSeconds(30);
    m_periodMarks.assign(1, 0);
    m_nPeriodMarks = 1;
}

CAudioBufferCore::~CAudioBufferCore()
{
    g_StopSound = 1;
    m_nPlayState = 0;
    FreeSampleBuffers();
}

uint32_t CAudioBufferCore::FrameSizeForRate(uint32_t rate)
{
    const uint32_t e = rate / 20;
    if (e > 2048) return 4096;
    if (e > 1024) return 2048;
    if (e > 512) return 1024;
    if (e > 256) return 512;
    if (e > 128) return 256;
    if (e > 64) return 128;
    return 64;
}

void CAudioBufferCore::RepointFrameRecords()
{
    m_pFrameRecords = m_frameRecords.empty() ? nullptr : m_frameRecords.data();
    m_pFrameRecords2 = m_frameRecords2.empty() ? nullptr : m_frameRecords2.data();
}

void CAudioBufferCore::ReleaseFrameBlocks(std::vector<FRAMEITEM>& records)
{
    for (FRAMEITEM& r : records) {
        m_frameBlocks.Release(r.spectrum);
        m_frameBlocks.Release(r.shortSpectrum);
        r.spectrum = 0;
        r.shortSpectrum = 0;
    }
}

BOOL CAudioBufferCore::AllocateSeconds(uint32_t seconds)
{
    const uint64_t bytes = uint64_t(m_nSampleRate) * m_nBytesPerSample * seconds * m_nChannels;
    if (bytes > UINT32_MAX)
        return FALSE;
    try {
        m_samples.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        m_samples.clear();
        m_dwDataSize = 0;
        m_nFrames = 0;
        m_whdr = WAVEHDR{};
        m_nValidFrames = 0;
        return FALSE;
    }
    m_dwDataSize = static_cast<uint32_t>(bytes);
    m_nFrames = seconds * m_nSampleRate;
    m_whdr = WAVEHDR{};
    m_whdr.lpData = reinterpret_cast<char*>(Samples());
    m_whdr.dwBufferLength = m_dwDataSize;
    m_nValidFrames = 0;

    m_nHop = std::max<uint32_t>(1, std::min(m_nFrameSize, m_nSpectrumSize) / 2);
    m_nFrameRecords = m_nFrames / m_nHop + 1;
    ReleaseFrameBlocks(m_frameRecords);
    ReleaseFrameBlocks(m_frameRecords2);
    try {
        m_frameRecords.assign(m_nFrameRecords, FRAMEITEM{});
        if (m_nChannels == 2)
            m_frameRecords2.assign(m_nFrameRecords, FRAMEITEM{});
        else
            m_frameRecords2.clear();
    } catch (const std::bad_alloc&) {
        m_frameRecords.clear();
        m_frameRecords2.clear();
        RepointFrameRecords();
        return FALSE;
    }
    RepointFrameRecords();
    BuildWaveFormat();
    g_StopSound = 0;
    g_RecordBufferFull = 0;
    return TRUE;
}

BOOL CAudioBufferCore::ResizeSampleMemory(uint32_t bytes)
{
    if (bytes == 0)
        return FALSE;
    const uint32_t width = std::max<uint32_t>(1, FrameWidth());
    try {
        m_samples.resize(bytes, 0);
    } catch (const std::bad_alloc&) {
        // Fall back to 30 seconds in the current format, and bring every count and the header in
        // line with the memory actually held, so that no reader goes past it.
        const uint64_t fallback = uint64_t(width) * m_nSampleRate * 30;
        try {
            m_samples.assign(static_cast<size_t>(fallback), 0);
        } catch (const std::bad_alloc&) {
            m_samples.clear();
        }
        m_dwDataSize = static_cast<uint32_t>(m_samples.size());
        m_nFrames = m_dwDataSize / width;
        m_nSeconds = m_nSampleRate ? m_dwDataSize / (width * m_nSampleRate) : 0;
        m_whdr.lpData = reinterpret_cast<char*>(Samples());
        m_whdr.dwBufferLength = m_dwDataSize;
        m_whdr.dwBytesRecorded = std::min(m_whdr.dwBytesRecorded, m_dwDataSize);
        m_nValidFrames = m_whdr.dwBytesRecorded / width;
        BuildWaveFormat();
        return FALSE;
    }
    m_dwDataSize = bytes;
    m_nFrames = bytes / width;
    m_nSeconds = m_nSampleRate ? bytes / (width * m_nSampleRate) : 0;
    m_whdr.lpData = reinterpret_cast<char*>(Samples());
    m_whdr.dwBufferLength = m_dwDataSize;
    m_whdr.dwBytesRecorded = std::min(m_whdr.dwBytesRecorded, m_dwDataSize);
    m_nValidFrames = m_whdr.dwBytesRecorded / width;
    BuildWaveFormat();

    m_nHop = std::max<uint32_t>(1, std::min(m_nFrameSize, m_nSpectrumSize) / 2);
    m_nFrameRecords = m_nFrames / m_nHop + 1;
    try {
        if (m_frameRecords.size() > m_nFrameRecords) {
            std::vector<FRAMEITEM> tail(m_frameRecords.begin() + m_nFrameRecords, m_frameRecords.end());
            ReleaseFrameBlocks(tail);
        }
        m_frameRecords.resize(m_nFrameRecords, FRAMEITEM{});
        if (m_nChannels == 2) {
            if (m_frameRecords2.size() > m_nFrameRecords) {
                std::vector<FRAMEITEM> tail(m_frameRecords2.begin() + m_nFrameRecords, m_frameRecords2.end());
                ReleaseFrameBlocks(tail);
            }
            m_frameRecords2.resize(m_nFrameRecords, FRAMEITEM{});
        } else {
            ReleaseFrameBlocks(m_frameRecords2);
            m_frameRecords2.clear();
        }
    } catch (const std::bad_alloc&) {
        RepointFrameRecords();
        return FALSE;
    }
    RepointFrameRecords();

    if (g_viewSink)
        g_viewSink->OnSampleMemoryResized(m_nSeconds, m_nSampleRate);
    return TRUE;
}

BOOL CAudioBufferCore::ResizeToSeconds(uint32_t seconds)
{
    const uint64_t bytes = uint64_t(m_nChannels) * m_nBytesPerSample * m_nSampleRate * seconds;
    if (bytes > UINT32_MAX)
        return FALSE;
    return ResizeSampleMemory(static_cast<uint32_t>(bytes));
}

BOOL CAudioBufferCore::SetFormatAndAllocate(uint32_t device, uint32_t rate, uint32_t channels,
                                            uint32_t bytesPerSample, uint32_t seconds)
{
    m_nDevice = device;
    m_nSampleRate = rate;
    m_nChannels = channels;
    m_nBytesPerSample = bytesPerSample;
    m_whdr.dwBytesRecorded = 0;
    m_nFrameSize = FrameSizeForRate(rate);
    const uint64_t bytes = uint64_t(rate) * channels * bytesPerSample * seconds;
    if (bytes > UINT32_MAX)
        return FALSE;
    return ResizeSampleMemory(static_cast<uint32_t>(bytes));
}

void CAudioBufferCore::BuildWaveFormat()
{
    m_wfx = WAVEFORMATEX{};
    m_wfx.wFormatTag = WAVE_FORMAT_PCM;
    m_wfx.nChannels = static_cast<uint16_t>(m_nChannels);
    m_wfx.nSamplesPerSec = m_nSampleRate;
    m_wfx.nAvgBytesPerSec = m_nChannels * m_nBytesPerSample * m_nSampleRate;
    m_wfx.nBlockAlign = static_cast<uint16_t>(m_nChannels * m_nBytesPerSample);
    m_wfx.wBitsPerSample = static_cast<uint16_t>(8 * m_nBytesPerSample);
    m_wfx.cbSize = 0;
}

WAVEFORMATEX CAudioBufferCore::GetWaveFormat(WAVEHDR* header) const
{
    if (header)
        *header = m_whdr;
    return m_wfx;
}

void CAudioBufferCore::ClearSamples()
{
    if (m_nBytesPerSample == 1)
        std::fill(m_samples.begin(), m_samples.begin() + std::min<size_t>(m_dwDataSize, m_samples.size()), 0);
    else
        std::fill(m_samples.begin(), m_samples.begin() + std::min<size_t>(m_dwDataSize / 2 * 2, m_samples.size()), 0);
}

void CAudioBufferCore::FreeSampleBuffers()
{
    std::vector<uint8_t>().swap(m_samples);
    m_whdr.lpData = nullptr;
    ReleaseFrameBlocks(m_frameRecords);
    ReleaseFrameBlocks(m_frameRecords2);
    std::vector<FRAMEITEM>().swap(m_frameRecords);
    std::vector<FRAMEITEM>().swap(m_frameRecords2);
    RepointFrameRecords();
    m_frameBlocks.Clear();
    std::vector<int32_t>().swap(m_periodMarks);
    m_nPeriodMarks = 0;
    std::vector<uint8_t>().swap(m_workBuffer);
    for (auto& w : m_triangleWindows)
        std::vector<double>().swap(w);
    m_nFrames = 0;
}

void CAudioBufferCore::FreeSlowPlaybackBuffers()
{
    std::vector<uint8_t>().swap(m_resynthBuffer);
    std::vector<uint8_t>().swap(m_resynthBuffer2);
    for (auto& w : m_triangleWindows)
        std::vector<double>().swap(w);
    BuildWaveFormat();
}

int16_t* CAudioBufferCore::GetRingBufferSample(int block, int16_t* base, int offset) const
{
    const int n = static_cast<int>(m_nRingBlock);
    if (block == 3 && offset >= n)
        return base + (offset - n);
    if (block == 0 && offset < 0)
        return base + (4 * n + offset);
    return base + ((block & 3) * n + offset);
}
