#pragma once
// The core of the sound buffer: one contiguous block of interleaved PCM frames, its format, the
// single wave header shared by recording and playback, and the per-channel frame records of the
// analysis engine, all sized together; the sample-block edits and the block table's sample copies.
//
// The core holds only what the sound itself needs and includes nothing of the subsystems above
// it. CAudioBuffer is assembled from one part per subsystem, each in its own folder (see
// app/audio_buffer_parts.h and app/audio_buffer.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "app/frame_block_store.h"
#include "app/frame_item.h"
#include "app/zeroed_block.h"
#include "platform/wave_format.h"

class CMainFrameEdits;

// Flags shared by the sound loops and the device callbacks, which run on the audio thread. The
// callbacks only store 1.
extern std::atomic<int32_t> g_StopSound;
extern std::atomic<int32_t> g_RecordBufferFull;
extern std::atomic<int32_t> g_RecordPaused;

// Device callbacks: a finished output buffer raises g_StopSound, a filled input buffer raises
// g_RecordBufferFull; every other message is ignored.
void WaveInProc(void* handle, unsigned message, uintptr_t instance, uintptr_t param1, uintptr_t param2);
void WaveOutProc(void* handle, unsigned message, uintptr_t instance, uintptr_t param1, uintptr_t param2);

// What the sound buffer asks of, and tells, the panes of the active split frame. The interface
// layer installs one (CAudioBufferCore::SetViewSink); with none installed (no document shown, or a
// headless test) the defaults below apply.
class IAudioBufferViewSink {
public:
    virtual ~IAudioBufferViewSink() = default;
    // The sample memory was resized: the lower pane shows from sample 0 with the width
    // min(seconds x rate, DefaultDuration x rate) and repaints its waveform strip at once.
    virtual void OnSampleMemoryResized(uint32_t seconds, uint32_t sampleRate) = 0;
    // The working range of an edit: the lower pane converts its selection to samples, then the
    // analysis pane's selection samples are given when its selection rectangle is not empty,
    // otherwise the lower pane's (its shown range when it has no selection). Return false when
    // there is no pane; the whole valid sound is then used.
    virtual bool GetViewSelection(uint32_t& begin, uint32_t& end)
    {
        (void)begin;
        (void)end;
        return false;
    }
    // The analysis pane's selection-active flag ("a block is defined in the analysis window").
    virtual bool IsBlockDefined() { return false; }
    // The lower pane's default duration in seconds; 0 lets the buffer read "Screen"/"DefaultDuration".
    virtual uint32_t DefaultDurationSeconds() { return 0; }
    // The samples were negated: the Period page recomputes its marks when it had detected them, and
    // the Lens page redraws the magnified waveform when it is the active page.
    virtual void OnPolarityInverted() {}
    // The stereo channels were replaced by their independent components: the lower pane redraws its
    // waveform strip, clears its selection and scrolls its layers to the top.
    virtual void OnStereoSeparated() {}
    // Wait cursor around the long edits (polarity, stereo separation).
    virtual void SetWaitCursor(bool on) { (void)on; }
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
    // Takes a filled sample block as the whole sound in the given format (a file load): the memory is
    // exactly the block, every frame of it valid; counts, header, format and frame records follow,
    // and the lower pane's view is reset. FALSE (nothing changed) when the format is not one the
    // buffer holds or the frame records cannot be allocated.
    BOOL AdoptSamples(CZeroedBlock<uint8_t>&& block, uint32_t rate, uint32_t channels,
                      uint32_t bytesPerSample);

    // Clearing and release.
    void ClearSamples();
    // Frees the sample memory, both channels' frame records with their blocks and the period marks,
    // then runs every part's release hook (see AddFreeHook).
    void FreeSampleBuffers();

    // Frame width in bytes: channels x bytes per sample.
    uint32_t FrameWidth() const { return m_nChannels * m_nBytesPerSample; }
    // The sample memory (null when freed).
    uint8_t* Samples() { return m_samples.data(); }
    const uint8_t* Samples() const { return m_samples.data(); }
    // Increases with every change of the samples' content or size, so that summaries drawn from the
    // samples know when to rebuild; code that writes m_samples directly calls NoteSamplesChanged.
    uint64_t GetSampleRevision() const { return m_nSampleRevision; }
    void NoteSamplesChanged() { ++m_nSampleRevision; }
    // The smallest power of two at least rate/20, bounded to 64..4096.
    static uint32_t FrameSizeForRate(uint32_t rate);

    static void SetViewSink(IAudioBufferViewSink* sink);
    static IAudioBufferViewSink* ViewSink();
    // The main frame's work arrays and block table; null when there is no main window.
    static void SetMainFrameEdits(CMainFrameEdits* edits);
    static CMainFrameEdits* MainFrameEdits();

    // Selection: the working range of the edits, in frames, end exclusive, within the valid sound.
    void GetViewSelection(uint32_t& begin, uint32_t& end);

    // Copies between the sound and the work arrays.
    void CopySamplesToWorkArrays();
    void AppendSamplesToWorkArrays();
    void RebuildFromWorkArrays();
    void BackupSamples();
    void RestoreSamplesBackup();
    void KeepMonoForPairing();
    void CopyMonoToWorkArrays();
    void BuildStereoFromPair();

    // Channel copies (stereo only).
    void CopyChannelToWorkArrays(int channel);
    void WriteChannelFromWorkArrays(int channel);
    // Writes a mono block of the sound's sample width into one channel of a stereo sound; here a
    // non-zero channel means the left one. Frames past the block's end keep their samples.
    void WriteChannelFromBytes(int channel, const uint8_t* mono, size_t bytes);
    void RestoreStereoFromWorkArray();

    // Range edits (frames, end exclusive).
    void DeleteSelection();
    void RemoveFramesAndRebuild(uint32_t begin, uint32_t end);
    void InsertSilence(uint32_t begin, uint32_t end);
    void SilenceRange(uint32_t begin, uint32_t end);
    int IsRangeSilent(uint32_t begin, uint32_t end);
    void ShiftDcOffset(int value);
    void ShiftDcOffsetStereo(int left, int right);
    void InvertPolarity();
    void FillSelectionWithSine(uint32_t frequency);

    // Block table.
    void CopySelectionToBlock(int n);
    void ReplaceSelectionWithBlock(int n);
    void OverwriteSelectionWithBlock(int n);

    // Level of the first channel of [begin, end), 0..45, into m_nPeakLevel.
    void ComputePeakLevel(uint32_t begin, uint32_t end);

    // Sample block and format.
    CZeroedBlock<uint8_t> m_samples; // the sample memory (m_hSamples): interleaved frames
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
    uint32_t m_nPlayState = 2;       // 1 recording, 2 idle, 3 paused, 4 playing
    uint32_t m_nResumePlayState = 2; // the state to return to after a pause
    uint32_t m_nLoopStart = 0;       // the stretch a loop playback repeats (frames [start, end))
    uint32_t m_nLoopEnd = 0;
    uint32_t m_dwSavedValidBytes = 0;

    // Frame records of the analysis engine.
    CZeroedBlock<FRAMEITEM> m_frameRecords;  // first channel
    CZeroedBlock<FRAMEITEM> m_frameRecords2; // second channel; empty for mono
    FRAMEITEM* m_pFrameRecords = nullptr;
    FRAMEITEM* m_pFrameRecords2 = nullptr;
    uint32_t m_nFrameRecords = 0;
    uint32_t m_nFrameSize = 512;
    uint32_t m_nSpectrumSize = 256;
    uint32_t m_nHop = 128;
    uint32_t m_nFrameSizeLog2 = 9;
    uint32_t m_nSpectrumSizeLog2 = 8;
    uint32_t m_nAnalysisChannel = 0;
    uint32_t m_nSpectrumChannel = 0;
    CFrameBlockStore m_frameBlocks; // the blocks behind FRAMEITEM fields 16 and 18

    // Other resources.
    std::vector<int32_t> m_periodMarks; // period-mark positions (sample indexes)
    uint32_t m_nPeriodMarks = 0;
    int m_nPeakLevel = 0;
    std::vector<uint8_t> m_undoBytes;
    std::vector<uint16_t> m_undoWords;
    std::vector<uint32_t> m_undoDwords;
    bool m_bModified = false;

protected:
    // A part registers here what it frees with the sample memory (FreeSampleBuffers); the hooks run
    // in the order the parts were constructed. They are not run by the destructor: each part frees
    // its own members.
    void AddFreeHook(std::function<void()> hook);

public:
    // Sound devices read and write the sample memory on their own threads. Whoever opens them (the
    // playback engine) registers a stop here: it runs before the memory is replaced, resized or freed,
    // and when the document's window closes, so that no device thread touches memory that moves or
    // goes under it. The stop closes the devices and returns once their threads are done with it.
    void AddSoundDeviceStop(const void* owner, std::function<void()> stop);
    void RemoveSoundDeviceStop(const void* owner);
    void StopSoundDevices();
protected:

    uint64_t m_nSampleRevision = 0;
    // Re-points m_pFrameRecords / m_pFrameRecords2 after the blocks change.
    void RepointFrameRecords();
    // Releases the spectrum blocks held by records [from, end) of one channel.
    void ReleaseFrameBlocks(CZeroedBlock<FRAMEITEM>& records, size_t from = 0);
    // Sizes both channels' frame records to m_nFrames / m_nHop + 1, keeping the head; on failure
    // m_nFrameRecords is the count actually held.
    BOOL ResizeFrameRecords();
    // Frames in the valid sound, bounded by the memory.
    uint32_t ValidFramesInMemory() const;
    // The default duration of the lower pane, seconds.
    uint32_t DefaultDurationSeconds() const;
    // Steps 2 of the block commands: a block of another format is refused once the sound has been
    // played or recorded, otherwise the buffer takes the block's format. False when refused.
    bool TakeBlockFormat(int n);

    // ResizeSampleMemory without the resize notice: the edits that fill the resized memory give the
    // notice themselves once the samples are in place (NotifySampleMemoryResized), so that the panes
    // never draw, and keep summaries of, the memory between the resize and the copy.
    BOOL ResizeSampleMemoryQuietly(uint32_t bytes);
    // A new sample revision, then the resize notice to the panes showing this buffer.
    void NotifySampleMemoryResized();
    // The edit cycle's rebuild; false when the memory could not take the edit array (nothing copied).
    bool RebuildSamples();
    // After an edit that removed (mode 0) or inserted (mode 1) frames: everything stamped with a time
    // or a sample position follows the samples (CBlockEditFollowers), whichever command made the edit.
    void FollowBlockEdit(uint32_t spanStart, uint32_t spanEnd, int mode);

private:
    // FreeSampleBuffers without the parts' hooks.
    void ReleaseSampleResources();
    std::vector<std::function<void()>> m_freeHooks;
    std::vector<std::pair<const void*, std::function<void()>>> m_soundDeviceStops;
};
