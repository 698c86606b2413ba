#pragma once
// The core of the sound buffer: one contiguous block of interleaved PCM frames, its format, the
// single wave header shared by recording and playback, and the per-channel frame records of the
// analysis engine, all sized together.
//
// CAudioBuffer is assembled from one part per subsystem, each deriving from the one below:
//   CAudioBufferCore (app)  ->  CAudioBufferLayers (layers)  ->  CAudioBufferFrames (analysis)
//   ->  CAudioBufferFo (analysis)  ->  CAudioBuffer (app/audio_buffer.h)
// A subsystem adds its members and methods in its own part, in its own folder.
#include <cstdint>
#include <vector>

#include "analysis/frame_item.h"
#include "app/frame_block_store.h"
#include "platform/wave_format.h"

// Flags shared by the sound loops and the device callbacks. The callbacks only store 1.
extern volatile int32_t g_StopSound;
extern volatile int32_t g_RecordBufferFull;
extern volatile int32_t g_RecordPaused;

// Device callbacks: a finished output buffer raises g_StopSound, a filled input buffer raises
// g_RecordBufferFull; every other message is ignored.
void WaveInProc(void* handle, unsigned message, uintptr_t instance, uintptr_t param1, uintptr_t param2);
void WaveOutProc(void* handle, unsigned message, uintptr_t instance, uintptr_t param1, uintptr_t param2);

// What the interface layer is told when the sample memory is resized, so that the lower pane of
// the active split frame can reset its visible range. Null when no pane is shown.
class IAudioBufferViewSink {
public:
    virtual ~IAudioBufferViewSink() = default;
    virtual void OnSampleMemoryResized(uint32_t seconds, uint32_t sampleRate) = 0;
};

class CAudioBufferCore {
public:
    CAudioBufferCore();
    virtual ~CAudioBufferCore();
    CAudioBufferCore(const CAudioBufferCore&) = delete;
    CAudioBufferCore& operator=(const CAudioBufferCore&) = delete;

    // Allocation and format.
    BOOL AllocateSeconds(uint32_t seconds);
    BOOL ResizeSampleMemory(uint32_t bytes);
    BOOL ResizeToSeconds(uint32_t seconds);
    BOOL SetFormatAndAllocate(uint32_t device, uint32_t rate, uint32_t channels, uint32_t bytesPerSample,
                              uint32_t seconds);
    void BuildWaveFormat();
    WAVEFORMATEX GetWaveFormat(WAVEHDR* header = nullptr) const;

    // Clearing and release.
    void ClearSamples();
    void FreeSampleBuffers();
    void FreeSlowPlaybackBuffers();

    // Resynthesis ring buffer: address of the 16-bit sample at ring index (block x N + offset) mod 4N.
    int16_t* GetRingBufferSample(int block, int16_t* base, int offset) const;

    // Frame width in bytes: channels x bytes per sample.
    uint32_t FrameWidth() const { return m_nChannels * m_nBytesPerSample; }
    // The sample memory (null when freed).
    uint8_t* Samples() { return m_samples.empty() ? nullptr : m_samples.data(); }
    const uint8_t* Samples() const { return m_samples.empty() ? nullptr : m_samples.data(); }
    // The smallest power of two at least rate/20, bounded to 64..4096.
    static uint32_t FrameSizeForRate(uint32_t rate);

    static void SetViewSink(IAudioBufferViewSink* sink);
    static IAudioBufferViewSink* ViewSink();

    // Sample block and format.
    std::vector<uint8_t> m_samples; // the sample memory (the spec's m_hSamples): interleaved frames
    uint32_t m_nSampleRate = 22050;
    uint32_t m_nBytesPerSample = 2;
    uint32_t m_nChannels = 1;
    uint32_t m_dwDataSize = 0;
    uint32_t m_nFrames = 0;
    uint32_t m_nValidFrames = 0;
    uint32_t m_nSeconds = 30;
    WAVEFORMATEX m_wfx;
    WAVEHDR m_whdr;
    uint32_t m_nDevice = 0;
    uint32_t m_nPlayState = 2; // 1 recording, 2 idle, 3 paused, 4 playing
    uint32_t m_dwSavedValidBytes = 0;

    // Frame records of the analysis engine.
    std::vector<FRAMEITEM> m_frameRecords;  // first channel
    std::vector<FRAMEITEM> m_frameRecords2; // second channel; empty for mono
    FRAMEITEM* m_pFrameRecords = nullptr;
    FRAMEITEM* m_pFrameRecords2 = nullptr;
    uint32_t m_nFrameRecords = 0;
    uint32_t m_nFrameSize = 512;
    uint32_t m_nSpectrumSize = 256;
    uint32_t m_nHop = 128;
    uint32_t m_nFrameSizeLog2 = 9;
    uint32_t m_nAnalysisChannel = 0;
    uint32_t m_nSpectrumChannel = 0;
    CFrameBlockStore m_frameBlocks; // the blocks behind FRAMEITEM fields 16 and 18

    // Other resources.
    std::vector<int32_t> m_periodMarks; // period-mark positions (sample indexes)
    uint32_t m_nPeriodMarks = 0;
    std::vector<uint8_t> m_workBuffer;      // resynthesised signal of a range, sound's format
    std::vector<uint8_t> m_resynthBuffer;   // processed sample block
    std::vector<uint8_t> m_resynthBuffer2;
    std::vector<std::vector<double>> m_triangleWindows; // 995 windows of length 5..999, empty until built
    uint32_t m_nRingBlock = 0;
    uint32_t m_nInDevices = 0;
    uint32_t m_nLastMmError = 0;
    int m_nPeakLevel = 0;
    std::vector<uint8_t> m_undoBytes;
    std::vector<uint16_t> m_undoWords;
    std::vector<uint32_t> m_undoDwords;
    bool m_bModified = false;

protected:
    // Re-points m_pFrameRecords / m_pFrameRecords2 after the vectors change.
    void RepointFrameRecords();
    // Releases the spectrum blocks held by one channel's records.
    void ReleaseFrameBlocks(std::vector<FRAMEITEM>& records);
};
