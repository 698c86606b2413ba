/*
 * Owns the block of PCM samples and keeps what describes it in step: byte and frame counts, wave
 * header, format and the frame records of each channel. Memory comes in by three ways:
 * AllocateSeconds makes a zeroed block, ResizeSampleMemoryQuietly resizes the one held, and
 * AdoptSamples takes over a filled one. Resizing, adopting and releasing run the registered device
 * stops before they touch the memory. The public resize and AdoptSamples end with a notice to the
 * view sink, once the counts agree with the memory. The sink, the main frame's edits and the stop
 * and record flags are shared by all buffers.
 */
#include "app/audio_buffer_core.h"
#include "app/block_edit_shift.h"
#include "app/buffer_resize_notice.h"
#include "app/sound_undo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/profile_ranges.h"
#include "platform/profile.h"

// Starts raised; a successful AllocateSeconds lowers it and the destructor raises it again.
std::atomic<int32_t> g_StopSound{1};
std::atomic<int32_t> g_RecordBufferFull{0};
std::atomic<int32_t> g_RecordPaused{0};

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
// Not owned: whoever installs a sink keeps it alive until another, or null, is set.
IAudioBufferViewSink* g_viewSink = nullptr;
const CAudioBufferCore* g_resizedBuffer = nullptr;

// The resize notice, naming the buffer for as long as the panes handle it.
void NotifyResized(const CAudioBufferCore& buffer, uint32_t seconds, uint32_t rate)
{
    if (!g_viewSink)
        return;
    // The previous value is put back afterwards, so if handling one buffer's notice resizes a
    // second buffer, the first is named again when the inner notice returns.
    const CAudioBufferCore* outer = g_resizedBuffer;
    g_resizedBuffer = &buffer;
    g_viewSink->OnSampleMemoryResized(seconds, rate);
    g_resizedBuffer = outer;
}
CMainFrameEdits* g_mainFrameEdits = nullptr;
} // namespace

void DropSoundUndo(CAudioBufferCore& buffer)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(buffer.m_undoBytes);
    std::vector<uint16_t>().swap(buffer.m_undoWords);
    std::vector<uint32_t>().swap(buffer.m_undoDwords);
    CBlockEditFollowers::ForgetUndo(&buffer);
}

// Null except while NotifyResized is calling the sink.
const CAudioBufferCore* BufferBeingResized()
{
    return g_resizedBuffer;
}

void CAudioBufferCore::SetViewSink(IAudioBufferViewSink* sink)
{
    g_viewSink = sink;
}
IAudioBufferViewSink* CAudioBufferCore::ViewSink()
{
    return g_viewSink;
}
void CAudioBufferCore::SetMainFrameEdits(CMainFrameEdits* edits)
{
    g_mainFrameEdits = edits;
}
CMainFrameEdits* CAudioBufferCore::MainFrameEdits()
{
    return g_mainFrameEdits;
}

CAudioBufferCore::CAudioBufferCore()
{
    g_RecordPaused = 0;
    m_whdr = WAVEHDR{};

    // One period mark at sample 0.
    m_periodMarks.assign(1, 0);
    m_nPeriodMarks = 1;

    // With the defaults this is 30 s of 16-bit mono at 22050 Hz: 1,323,000 bytes, 661,500 frames
    // and, at a hop of 128, 5168 frame records.
    AllocateSeconds(m_nSeconds);
}

CAudioBufferCore::~CAudioBufferCore()
{
    // The release hooks are left out here because the derived parts that registered them are
    // already destroyed when this destructor runs.
    g_StopSound = 1;
    m_nPlayState = 0;
    ReleaseSampleResources();
}

void CAudioBufferCore::AddSoundDeviceStop(const void* owner, std::function<void()> stop)
{
    // Keeps one stop per owner: registering again replaces the earlier stop and moves it to the
    // end of the order.
    RemoveSoundDeviceStop(owner);
    m_soundDeviceStops.emplace_back(owner, std::move(stop));
}

void CAudioBufferCore::RemoveSoundDeviceStop(const void* owner)
{
    std::erase_if(m_soundDeviceStops, [owner](const auto& s) { return s.first == owner; });
}

void CAudioBufferCore::StopSoundDevices()
{
    // A stop may close devices whose owner then withdraws: run a copy.
    const auto stops = m_soundDeviceStops;
    // An entry without a function is passed over, since calling an empty std::function throws.
    for (const auto& s : stops)
        if (s.second)
            s.second();
}

void CAudioBufferCore::AddFreeHook(std::function<void()> hook)
{
    m_freeHooks.push_back(std::move(hook));
}

uint32_t CAudioBufferCore::FrameSizeForRate(uint32_t rate)
{
    // At 22050 Hz, 22050 / 20 = 1102 lies above 1024 but not above 2048 and gives 2048. An exact
    // power stays as it is: 10240 / 20 = 512 gives 512.
    const uint32_t e = rate / 20;
    if (e > 2048)
        return 4096;
    if (e > 1024)
        return 2048;
    if (e > 512)
        return 1024;
    if (e > 256)
        return 512;
    if (e > 128)
        return 256;
    if (e > 64)
        return 128;
    return 64;
}

void CAudioBufferCore::RepointFrameRecords()
{
    m_pFrameRecords = m_frameRecords.data();
    m_pFrameRecords2 = m_frameRecords2.data();
}

// Must run before records are cut off, cleared or replaced, because they hold the only handles
// used here to release their blocks. A handle is set to 0 once released, so a second pass skips
// it.
void CAudioBufferCore::ReleaseFrameBlocks(CZeroedBlock<FRAMEITEM>& records, size_t from)
{
    // Only records that hold a block are written, so untouched records stay unmapped.
    for (size_t i = from; i < records.size(); ++i) {
        FRAMEITEM& r = records[i];
        if (r.spectrum) {
            m_frameBlocks.Release(r.spectrum);
            r.spectrum = 0;
        }
        if (r.shortSpectrum) {
            m_frameBlocks.Release(r.shortSpectrum);
            r.shortSpectrum = 0;
        }
    }
}

BOOL CAudioBufferCore::ResizeFrameRecords()
{
    // Half the smaller of the two sizes: 512 and 256 give 128. The floor of 1 keeps the division
    // below from dividing by zero.
    m_nHop = std::max<uint32_t>(1, std::min(m_nFrameSize, m_nSpectrumSize) / 2);
    const uint32_t wanted = m_nFrames / m_nHop + 1;
    BOOL ok = TRUE;
    if (m_frameRecords.size() > wanted)
        ReleaseFrameBlocks(m_frameRecords, wanted);
    if (!m_frameRecords.Resize(wanted))
        ok = FALSE;
    if (m_nChannels == 2) {
        if (m_frameRecords2.size() > wanted)
            ReleaseFrameBlocks(m_frameRecords2, wanted);
        // The second channel is not resized once the first has failed. If the first grows to 800
        // records and the second stays at 500, the count kept below is 500.
        if (ok && !m_frameRecords2.Resize(wanted))
            ok = FALSE;
    } else {
        ReleaseFrameBlocks(m_frameRecords2);
        m_frameRecords2.clear();
    }
    if (!ok) {
        // Readers walk m_nFrameRecords records of every channel they use: count what both hold.
        size_t held = m_frameRecords.size();
        if (m_nChannels == 2)
            held = std::min(held, m_frameRecords2.size());
        m_nFrameRecords = static_cast<uint32_t>(held);
    } else {
        m_nFrameRecords = wanted;
    }
    RepointFrameRecords();
    return ok;
}

// Counts whole frames only: 1001 recorded bytes at 2 bytes a frame give 500. A width of 0 gives 0
// instead of a division by zero.
uint32_t CAudioBufferCore::ValidFramesInMemory() const
{
    const uint32_t width = FrameWidth();
    if (width == 0)
        return 0;
    return std::min(m_whdr.dwBytesRecorded, m_dwDataSize) / width;
}

BOOL CAudioBufferCore::AllocateSeconds(uint32_t seconds)
{
    NoteSamplesChanged();
    // The first factor is widened, so the whole product is formed in 64 bits. 192000 Hz in 16-bit
    // stereo for 6000 s makes 4,608,000,000 bytes, more than UINT32_MAX, and is refused before any
    // memory is asked for.
    const uint64_t bytes = uint64_t(m_nSampleRate) * m_nBytesPerSample * seconds * m_nChannels;
    if (bytes > UINT32_MAX || !m_samples.AssignZeroed(static_cast<size_t>(bytes))) {
        // The memory held stays what it was; the counts describe it.
        m_dwDataSize = static_cast<uint32_t>(m_samples.size());
        m_nFrames = FrameWidth() ? m_dwDataSize / FrameWidth() : 0;
        m_whdr.lpData = reinterpret_cast<char*>(Samples());
        m_whdr.dwBufferLength = m_dwDataSize;
        m_whdr.dwBytesRecorded = std::min(m_whdr.dwBytesRecorded, m_dwDataSize);
        m_nValidFrames = ValidFramesInMemory();
        return FALSE;
    }
    m_dwDataSize = static_cast<uint32_t>(bytes);
    m_nFrames = seconds * m_nSampleRate;
    m_whdr = WAVEHDR{};
    m_whdr.lpData = reinterpret_cast<char*>(Samples());
    m_whdr.dwBufferLength = m_dwDataSize;
    // The new memory is zeroed and nothing is recorded in it yet, so no frame counts as valid
    // although m_nFrames covers the whole block.
    m_nValidFrames = 0;

    // Fresh, zeroed records for the new memory.
    ReleaseFrameBlocks(m_frameRecords);
    ReleaseFrameBlocks(m_frameRecords2);
    m_frameRecords.clear();
    m_frameRecords2.clear();
    if (!ResizeFrameRecords())
        return FALSE;
    BuildWaveFormat();
    g_StopSound = 0;
    g_RecordBufferFull = 0;
    return TRUE;
}

BOOL CAudioBufferCore::ResizeSampleMemory(uint32_t bytes)
{
    if (!ResizeSampleMemoryQuietly(bytes))
        return FALSE;
    NotifyResized(*this, m_nSeconds, m_nSampleRate);
    return TRUE;
}

void CAudioBufferCore::NotifySampleMemoryResized()
{
    // The quiet resize raised the revision before the samples were filled in; raising it again
    // makes a summary built in between count as out of date.
    NoteSamplesChanged();
    NotifyResized(*this, m_nSeconds, m_nSampleRate);
}

void CAudioBufferCore::FollowBlockEdit(uint32_t spanStart, uint32_t spanEnd, int mode)
{
    CBlockEditFollowers::FollowEdit(*this, int32_t(spanStart), int32_t(spanEnd), mode);
}

BOOL CAudioBufferCore::ResizeSampleMemoryQuietly(uint32_t bytes)
{
    NoteSamplesChanged();
    // A size of zero is refused with the memory and counts untouched; releasing the sound is the
    // work of ReleaseSampleResources.
    if (bytes == 0)
        return FALSE;
    StopSoundDevices();
    // On failure the old block is kept whole (the sound is not lost), and the counts below are
    // taken from the memory actually held, so that no reader goes past it.
    const bool resized = m_samples.Resize(bytes);
    const uint32_t width = FrameWidth();
    m_dwDataSize = static_cast<uint32_t>(m_samples.size());
    // Bytes that do not fill a frame are left out: 100,001 bytes at 4 bytes a frame give 25,000
    // frames.
    m_nFrames = width ? m_dwDataSize / width : 0;
    // In 64 bits: width x rate passes 32 bits for rates a file may claim.
    m_nSeconds = (width && m_nSampleRate)
                     ? static_cast<uint32_t>(m_dwDataSize / (uint64_t(width) * m_nSampleRate))
                     : 0;
    m_whdr.lpData = reinterpret_cast<char*>(Samples());
    m_whdr.dwBufferLength = m_dwDataSize;
    m_whdr.dwBytesRecorded = std::min(m_whdr.dwBytesRecorded, m_dwDataSize);
    m_nValidFrames = ValidFramesInMemory();
    BuildWaveFormat();

    // Sized after m_nFrames is set, since the record count derives from it. This runs even when
    // the samples could not be resized, and the result is TRUE only if both steps worked.
    const BOOL records = ResizeFrameRecords();
    return resized && records;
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
    // The resize only ever cuts the recorded bytes down, so they are cleared here; otherwise bytes
    // of the former sound would count as valid frames in the new format.
    m_whdr.dwBytesRecorded = 0;
    // Set before the resize, which takes the hop of the frame records from it.
    m_nFrameSize = FrameSizeForRate(rate);
    const uint64_t bytes = uint64_t(rate) * channels * bytesPerSample * seconds;
    if (bytes > UINT32_MAX)
        return FALSE;
    return ResizeSampleMemory(static_cast<uint32_t>(bytes));
}

BOOL CAudioBufferCore::AdoptSamples(CZeroedBlock<uint8_t>&& block, uint32_t rate, uint32_t channels,
                                    uint32_t bytesPerSample)
{
    NoteSamplesChanged();
    const uint32_t width = channels * bytesPerSample;
    // The order of the tests matters: channels and sample width are checked first, so width is 1,
    // 2 or 4 by the time the block size is divided by it.
    if (rate == 0 || (channels != 1 && channels != 2) || (bytesPerSample != 1 && bytesPerSample != 2) ||
        block.size() > UINT32_MAX || block.size() % width != 0)
        return FALSE;

    // Size the frame records first, so that a failure leaves the sound as it was.
    const uint32_t frames = static_cast<uint32_t>(block.size() / width);
    // The same hop and record count as in ResizeFrameRecords; a change to one formula has to be
    // made in the other.
    const uint32_t hop = std::max<uint32_t>(1, std::min(m_nFrameSize, m_nSpectrumSize) / 2);
    const uint32_t records = frames / hop + 1;
    CZeroedBlock<FRAMEITEM> first, second;
    if (!first.AssignZeroed(records) || (channels == 2 && !second.AssignZeroed(records)))
        return FALSE;

    // No step from here on returns FALSE, so the devices are stopped and the old sound given up
    // only once the new one is certain to be taken.
    StopSoundDevices();
    // The undo copy and what the last block edit moved belong to the sound being replaced.
    DropSoundUndo(*this);
    ReleaseFrameBlocks(m_frameRecords);
    ReleaseFrameBlocks(m_frameRecords2);
    m_frameRecords = std::move(first);
    m_frameRecords2 = std::move(second);
    m_nHop = hop;
    m_nFrameRecords = records;
    RepointFrameRecords();

    m_samples = std::move(block);
    m_nSampleRate = rate;
    m_nChannels = channels;
    m_nBytesPerSample = bytesPerSample;
    m_dwDataSize = static_cast<uint32_t>(m_samples.size());
    m_nFrames = frames;
    m_nValidFrames = frames;
    // Rounded down: 110,250 bytes of 16-bit mono at 22050 Hz last 2.5 s and give 2.
    m_nSeconds = static_cast<uint32_t>(m_dwDataSize / (uint64_t(width) * rate));
    m_whdr.lpData = reinterpret_cast<char*>(Samples());
    m_whdr.dwBufferLength = m_dwDataSize;
    m_whdr.dwBytesRecorded = m_dwDataSize;
    BuildWaveFormat();
    NotifyResized(*this, m_nSeconds, m_nSampleRate);
    return TRUE;
}

void CAudioBufferCore::BuildWaveFormat()
{
    m_wfx = WAVEFORMATEX{};
    m_wfx.wFormatTag = WAVE_FORMAT_PCM;
    m_wfx.nChannels = static_cast<uint16_t>(m_nChannels);
    m_wfx.nSamplesPerSec = m_nSampleRate;
    // For 16-bit stereo at 22050 Hz this is 88,200 bytes a second, with a block align of 4 and 16
    // bits per sample.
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
    NoteSamplesChanged();
    // Both widths are cleared to byte 0; a 16-bit sound clears whole words.
    size_t n = std::min<size_t>(m_dwDataSize, m_samples.size());
    // Drops an odd last byte: 1001 becomes 1000.
    if (m_nBytesPerSample != 1)
        n = n / 2 * 2;
    if (n)
        std::memset(m_samples.data(), 0, n);
}

void CAudioBufferCore::FreeSampleBuffers()
{
    // The hooks come second, so they find the devices stopped, the sample pointer null and the
    // counts at zero.
    ReleaseSampleResources();
    for (const auto& hook : m_freeHooks)
        hook();
}

// Shared by the destructor and FreeSampleBuffers. The format fields and m_nSeconds keep their
// values; only the memory, its counts, the records, the period marks and the undo copy go.
void CAudioBufferCore::ReleaseSampleResources()
{
    StopSoundDevices();
    NoteSamplesChanged();
    m_samples.clear();
    m_whdr.lpData = nullptr;
    // With no memory, no count may promise any.
    m_dwDataSize = 0;
    m_whdr.dwBufferLength = 0;
    m_whdr.dwBytesRecorded = 0;
    m_nValidFrames = 0;
    ReleaseFrameBlocks(m_frameRecords);
    ReleaseFrameBlocks(m_frameRecords2);
    m_frameRecords.clear();
    m_frameRecords2.clear();
    m_nFrameRecords = 0;
    // Keeps the raw record pointers from still pointing at the records just cleared.
    RepointFrameRecords();
    m_frameBlocks.Clear();
    std::vector<int32_t>().swap(m_periodMarks);
    m_nPeriodMarks = 0;
    m_nFrames = 0;
    // The undo copy, and what a block edit of the released sound moved, have no sound to go back to.
    DropSoundUndo(*this);
}

uint32_t CAudioBufferCore::DefaultDurationSeconds() const
{
    // A non-zero duration from the sink is used as it is; the stored setting, 30 when there is
    // none, goes through BoundDefaultDuration first.
    uint32_t seconds = g_viewSink ? g_viewSink->DefaultDurationSeconds() : 0;
    if (seconds == 0) {
        const int stored =
            qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("DefaultDuration"), 30);
        seconds = static_cast<uint32_t>(BoundDefaultDuration(stored));
    }
    return seconds;
}
