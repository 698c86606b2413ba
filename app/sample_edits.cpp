// The sample-block edits: most copy the valid sound into the main frame's work array of the frame
// width (one element per frame), change the array, and rebuild the sample memory from it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/audio_buffer_core.h"
#include "app/block_edit_shift.h"
#include "app/main_frame_edits.h"
#include "platform/message_box.h"

namespace {

// Calls f with the edit array of frame width w (1, 2 or 4 bytes); false for any other width.
template <typename F> bool WithEditArray(CMainFrameEdits& e, uint32_t w, F&& f)
{
    // The width alone picks the array, so 8-bit stereo and 16-bit mono share m_editWords. An
    // element is a whole frame, so erasing or inserting elements cannot separate the two channels.
    // f is compiled for all three element types.
    switch (w) {
    case 1:
        f(e.m_editBytes);
        return true;
    case 2:
        f(e.m_editWords);
        return true;
    case 4:
        f(e.m_editDwords);
        return true;
    default:
        return false;
    }
}

// sizeof(T) must equal the frame width of src, as the copy takes frames * sizeof(T) bytes from it.
// The old content of out is replaced; zero frames leave it empty and src unread.
template <typename T> void FramesToArray(const uint8_t* src, size_t frames, std::vector<T>& out)
{
    out.resize(frames);
    if (frames)
        std::memcpy(out.data(), src, frames * sizeof(T));
}

// Callers add in 32 bits, so the sum has not wrapped before it is limited: 32700 + 100 gives
// 32767.
int16_t ClipToInt16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}
uint8_t ClipToByte(int32_t v)
{
    return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 255));
}

// -1 marks a width that no block array holds; CopySelectionToBlock tests for it before it writes
// anything.
int BlockTypeForWidth(uint32_t w)
{
    return w == 1 ? 0 : w == 2 ? 1 : w == 4 ? 2 : -1;
}

} // namespace

void CAudioBufferCore::GetViewSelection(uint32_t& begin, uint32_t& end)
{
    // The panes' range, kept inside the valid sound so that every edit over it stays in the arrays.
    const uint32_t valid = ValidFramesInMemory();
    // With no sink, or when the sink returns false, the range is the whole valid sound, so an edit
    // over the view then covers everything.
    uint32_t b = 0, e = valid;
    if (IAudioBufferViewSink* sink = ViewSink(); sink && !sink->GetViewSelection(b, e)) {
        // Set again because the call was given both variables and may have written to them.
        b = 0;
        e = valid;
    }
    e = std::min(e, valid);
    // The end is limited first and the begin against it, so begin <= end <= valid holds
    // afterwards: 900..1200 in 800 valid frames becomes the empty range 800..800.
    b = std::min(b, e);
    begin = b;
    end = e;
}

// Copies between the sound and the arrays ----------------------------------------------------------

void CAudioBufferCore::CopySamplesToWorkArrays()
{
    // First half of most edits: the sound is copied out here, the array is changed, and
    // RebuildSamples writes it back. Without edits or samples the arrays keep what they held.
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits || !Samples())
        return;
    // Only the valid frames: the whole-second padding after them is not part of the sound.
    const uint32_t frames = ValidFramesInMemory();
    WithEditArray(*edits, FrameWidth(), [&](auto& a) { FramesToArray(Samples(), frames, a); });
}

// Adds the current sound behind what the edit array already holds and leaves the sample memory
// alone; a rebuild must follow to make the joined sound. Both parts need the same frame width, as
// the current width picks the array.
void CAudioBufferCore::AppendSamplesToWorkArrays()
{
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits || !Samples())
        return;
    const uint32_t frames = ValidFramesInMemory();
    WithEditArray(*edits, FrameWidth(), [&](auto& a) {
        using T = typename std::decay_t<decltype(a)>::value_type;
        // Taken before the resize: it is where the new frames start.
        const size_t old = a.size();
        a.resize(old + frames);
        if (frames)
            std::memcpy(a.data() + old, Samples(), size_t(frames) * sizeof(T));
    });
}

// Drops the result. An edit that moves followers calls RebuildSamples itself, because they must
// stay put when the rebuild fails.
void CAudioBufferCore::RebuildFromWorkArrays()
{
    RebuildSamples();
}

// Makes the sample memory from the edit array of the current frame width, so the format must be
// settled before the call. False when there are no edits, the width is not 1, 2 or 4, or the
// memory cannot be had.
bool CAudioBufferCore::RebuildSamples()
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits)
        return false;
    const uint32_t w = FrameWidth();
    bool rebuilt = false;
    WithEditArray(*edits, w, [&](auto& a) {
        using T = typename std::decay_t<decltype(a)>::value_type;
        const uint64_t n = a.size();
        // At least 1, so the division below cannot be by zero. At 44100 Hz, 44100 frames give
        // 44100 / 44100 + 1 = 2 seconds, and an empty array gives 1 second.
        const uint64_t rate = std::max<uint32_t>(1, m_nSampleRate);
        // Whole seconds, with at least one frame of silence after the sound.
        const uint64_t bytes = rate * (n / rate + 1) * w;
        // The return leaves only the lambda: rebuilt stays false, and the notification after it is
        // still sent.
        if (bytes > UINT32_MAX || !ResizeSampleMemoryQuietly(static_cast<uint32_t>(bytes)) ||
            m_samples.size() < bytes)
            return;
        // The header counts the sound alone in bytes, without the padding; m_nValidFrames holds
        // the same length in frames.
        m_whdr.dwBytesRecorded = m_whdr.dwBufferLength = static_cast<uint32_t>(n * w);
        m_nValidFrames = static_cast<uint32_t>(n);
        if (n)
            std::memcpy(Samples(), a.data(), n * sizeof(T));
        // Clears up to the real size of the memory, which the test above allows to be larger than
        // bytes.
        std::memset(Samples() + n * w, 0, m_samples.size() - n * w);
        rebuilt = true;
    });
    // The panes redraw from the new samples, under a revision of their own: a summary made while the
    // memory still held the old ones is never taken for theirs.
    NotifySampleMemoryResized();
    return rebuilt;
}

// Copies the valid sound into the undo array of its frame width for RestoreSamplesBackup, so it
// has to run before the edit changes a sample. There is one level: the next call at the same width
// overwrites the copy.
void CAudioBufferCore::BackupSamples()
{
    // A new edit: what the last block edit moved is no longer the undo's.
    CBlockEditFollowers::ForgetUndo(this);
    if (!MainFrameEdits() || !Samples())
        return;
    const uint32_t frames = ValidFramesInMemory();
    switch (FrameWidth()) {
    case 1:
        FramesToArray(Samples(), frames, m_undoBytes);
        break;
    case 2:
        FramesToArray(Samples(), frames, m_undoWords);
        break;
    case 4:
        FramesToArray(Samples(), frames, m_undoDwords);
        break;
    default:
        break;
    }
}

// Puts back the copy made by BackupSamples, length included. The undo array is not emptied, so a
// second call finds the same samples again.
void CAudioBufferCore::RestoreSamplesBackup()
{
    const uint32_t w = FrameWidth();
    // No copy of this sound was made (no edit since it was opened): there is nothing to undo, and
    // the sound stays as it is rather than becoming an empty one.
    if ((w == 1 && m_undoBytes.empty()) || (w == 2 && m_undoWords.empty()) || (w == 4 && m_undoDwords.empty()))
        return;
    NoteSamplesChanged();
    auto restore = [&](const auto& a) {
        using T = typename std::decay_t<decltype(a)>::value_type;
        // Exactly the copied frames, without the whole-second padding that RebuildSamples adds.
        const uint64_t bytes = uint64_t(a.size()) * w;
        if (bytes > UINT32_MAX)
            return;
        if (bytes == 0) {
            m_whdr.dwBytesRecorded = 0;
            m_nValidFrames = 0;
            return;
        }
        if (!ResizeSampleMemoryQuietly(static_cast<uint32_t>(bytes)) || m_samples.size() < bytes)
            return;
        m_whdr.dwBytesRecorded = m_whdr.dwBufferLength = static_cast<uint32_t>(bytes);
        m_nValidFrames = static_cast<uint32_t>(a.size());
        std::memcpy(Samples(), a.data(), a.size() * sizeof(T));
    };
    switch (w) {
    case 1:
        restore(m_undoBytes);
        break;
    case 2:
        restore(m_undoWords);
        break;
    case 4:
        restore(m_undoDwords);
        break;
    default:
        break;
    }
    // The copy is in place: a new revision, then the panes redraw from it.
    NotifySampleMemoryResized();
    // What the edit moved along with the samples comes back with them.
    CBlockEditFollowers::RunUndo(this);
}

// First step in making stereo from two mono sounds: the sound goes through the edit array into the
// pair array, which later copies into the edit array do not touch. CopyMonoToWorkArrays then takes
// the second sound, and BuildStereoFromPair joins the two.
void CAudioBufferCore::KeepMonoForPairing()
{
    CMainFrameEdits* edits = MainFrameEdits();
    if (m_nChannels == 2 || !edits)
        return;
    CopySamplesToWorkArrays();
    // The sound is not stereo here, so a mono frame is one sample and the bytes per sample name
    // the edit array just filled.
    if (m_nBytesPerSample == 1)
        edits->m_pairBytes = edits->m_editBytes;
    else if (m_nBytesPerSample == 2)
        edits->m_pairWords = edits->m_editWords;
}

void CAudioBufferCore::CopyMonoToWorkArrays()
{
    if (m_nChannels == 2)
        return;
    CopySamplesToWorkArrays();
}

// Needs both mono sounds in the arrays of the current sample width, as it reads no others. The
// result is as long as the shorter of the two; the rest of the longer one is dropped.
void CAudioBufferCore::BuildStereoFromPair()
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (m_nChannels == 2 || !edits || (m_nBytesPerSample != 1 && m_nBytesPerSample != 2))
        return;
    const uint32_t bps = m_nBytesPerSample;
    const uint64_t n = bps == 1 ? std::min(edits->m_editBytes.size(), edits->m_pairBytes.size())
                                : std::min(edits->m_editWords.size(), edits->m_pairWords.size());
    const uint64_t rate = std::max<uint32_t>(1, m_nSampleRate);
    // Whole seconds of stereo: 50000 frames at 44100 Hz and 16 bits take 44100 * 2 * 2 * 2 =
    // 352800 bytes, of which the header below counts 50000 * 4 = 200000 as sound.
    const uint64_t bytes = rate * (n / rate + 1) * 2 * bps;
    if (bytes > UINT32_MAX)
        return;
    m_nChannels = 2;
    if (!ResizeSampleMemoryQuietly(static_cast<uint32_t>(bytes)) || m_samples.size() < bytes) {
        NotifySampleMemoryResized();
        return;
    }
    m_whdr.dwBytesRecorded = m_whdr.dwBufferLength = static_cast<uint32_t>(n * 2 * bps);
    m_nValidFrames = static_cast<uint32_t>(n);
    // Clears the whole block first, so the padding after the last pair keeps nothing of the old
    // sound.
    m_samples.Zero();
    // Left: the file loaded last (edit array); right: the file loaded first (pair array).
    if (bps == 1) {
        uint8_t* s = Samples();
        for (size_t i = 0; i < n; ++i) {
            s[2 * i] = edits->m_editBytes[i];
            s[2 * i + 1] = edits->m_pairBytes[i];
        }
    } else {
        // The words only carry 16 bits across; no arithmetic is done on them, so their being
        // unsigned does not matter.
        auto* s = reinterpret_cast<uint16_t*>(Samples());
        for (size_t i = 0; i < n; ++i) {
            s[2 * i] = edits->m_editWords[i];
            s[2 * i + 1] = edits->m_pairWords[i];
        }
    }
    NotifySampleMemoryResized();
}

// Channel copies ------------------------------------------------------------------------------------

namespace {
// One channel of an interleaved stereo block: out of it into a mono array, and back into it from
// mono values (n of them, fetched by index so the source can be an array or raw bytes).
template <typename T>
void ReadStereoChannel(const uint8_t* block, size_t frames, size_t channel, std::vector<T>& out)
{
    // T is one sample here, not one frame as in the edit arrays: channel 0 lies at 0, 2, 4 and
    // channel 1 at 1, 3, 5.
    const auto* s = reinterpret_cast<const T*>(block);
    out.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = s[2 * i + channel];
}

template <typename T, typename Source>
void WriteStereoChannel(uint8_t* block, size_t n, size_t channel, Source valueAt)
{
    // Writes every second sample and leaves the other channel as it is. The caller limits n by
    // both the block and the source.
    auto* s = reinterpret_cast<T*>(block);
    for (size_t i = 0; i < n; ++i)
        s[2 * i + channel] = valueAt(i);
}
} // namespace

// Leaves one channel as mono samples in the array of the sample width, not of the frame width:
// 16-bit stereo goes to m_editWords, whereas RebuildSamples would read m_editDwords. It therefore
// goes back through WriteChannelFromWorkArrays and not through a rebuild.
void CAudioBufferCore::CopyChannelToWorkArrays(int channel)
{
    CMainFrameEdits* edits = MainFrameEdits();
    if (m_nChannels != 2 || !edits || !Samples())
        return;
    const size_t c = channel ? 1 : 0;
    // m_nFrames is limited by what the memory holds, so the indices stay inside the block.
    const size_t frames = std::min<size_t>(m_nFrames, m_samples.size() / FrameWidth());
    if (m_nBytesPerSample == 1)
        ReadStereoChannel(Samples(), frames, c, edits->m_editBytes);
    else if (m_nBytesPerSample == 2)
        ReadStereoChannel(Samples(), frames, c, edits->m_editWords);
}

// Counterpart of CopyChannelToWorkArrays. It works in place, so the memory is not resized and no
// resize notice is sent. An array shorter than the channel leaves the channel's last samples as
// they were; a longer one is cut.
void CAudioBufferCore::WriteChannelFromWorkArrays(int channel)
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (m_nChannels != 2 || !edits || !Samples())
        return;
    const size_t c = channel ? 1 : 0;
    const size_t frames = std::min<size_t>(m_nFrames, m_samples.size() / FrameWidth());
    if (m_nBytesPerSample == 1) {
        const auto& src = edits->m_editBytes;
        WriteStereoChannel<uint8_t>(Samples(), std::min(frames, src.size()), c,
                                    [&](size_t i) { return src[i]; });
    } else if (m_nBytesPerSample == 2) {
        const auto& src = edits->m_editWords;
        WriteStereoChannel<uint16_t>(Samples(), std::min(frames, src.size()), c,
                                     [&](size_t i) { return src[i]; });
    }
}

// mono holds samples of the sound's own width, and bytes is its length in bytes, not in samples.
void CAudioBufferCore::WriteChannelFromBytes(int channel, const uint8_t* mono, size_t bytes)
{
    NoteSamplesChanged();
    if (m_nChannels != 2 || !Samples() || !mono)
        return;
    const size_t c = channel ? 0 : 1;
    const size_t frames = std::min<size_t>(m_nFrames, m_samples.size() / FrameWidth());
    if (m_nBytesPerSample == 1) {
        WriteStereoChannel<uint8_t>(Samples(), std::min(frames, bytes), c, [&](size_t i) { return mono[i]; });
    } else if (m_nBytesPerSample == 2) {
        // bytes / 2 counts whole samples, so an odd last byte is not read; memcpy lets mono start
        // at any address.
        WriteStereoChannel<uint16_t>(Samples(), std::min(frames, bytes / 2), c, [&](size_t i) {
            uint16_t v;
            std::memcpy(&v, mono + 2 * i, 2);
            return v;
        });
    }
}

// The channel copies use only m_editBytes and m_editWords, so a 16-bit stereo sound put in
// m_editDwords by CopySamplesToWorkArrays outlasts work on a single channel and can be put back
// from there.
void CAudioBufferCore::RestoreStereoFromWorkArray()
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (m_nChannels != 2 || m_nBytesPerSample != 2 || !edits || !Samples())
        return;
    const size_t frames = std::min<size_t>(m_nFrames, m_samples.size() / 4);
    const size_t n = std::min(frames, edits->m_editDwords.size());
    if (n)
        std::memcpy(Samples(), edits->m_editDwords.data(), n * 4);
}

// Range edits --------------------------------------------------------------------------------------

void CAudioBufferCore::DeleteSelection()
{
    uint32_t begin, end;
    GetViewSelection(begin, end);
    // RemoveFramesAndRebuild cuts from the edit array as it finds it, so the current sound has to
    // be there first.
    CopySamplesToWorkArrays();
    RemoveFramesAndRebuild(begin, end);
}

// Removes the frames [begin, end) from the edit array, which the caller has filled, and makes the
// sound from what is left.
void CAudioBufferCore::RemoveFramesAndRebuild(uint32_t begin, uint32_t end)
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits)
        return;
    size_t removedBegin = 0, removedEnd = 0;
    WithEditArray(*edits, FrameWidth(), [&](auto& a) {
        const size_t b = std::min<size_t>(begin, a.size());
        // With b as the lower limit the range cannot run backwards: in 120 frames, 100..150
        // becomes 100..120 and 100..50 becomes the empty 100..100.
        const size_t e = std::clamp<size_t>(end, b, a.size());
        a.erase(a.begin() + b, a.begin() + e);
        a.shrink_to_fit();
        removedBegin = b;
        removedEnd = e;
    });
    // Followers move only once the samples have, and by the limited range rather than the one
    // asked for. The last argument is 0 for removed frames and 1 for inserted ones.
    if (RebuildSamples() && removedEnd > removedBegin)
        FollowBlockEdit(uint32_t(removedBegin), uint32_t(removedEnd), 0);
}

void CAudioBufferCore::InsertSilence(uint32_t begin, uint32_t end)
{
    NoteSamplesChanged();
    IAudioBufferViewSink* sink = ViewSink();
    CMainFrameEdits* edits = MainFrameEdits();
    // The test of end against begin also protects the unsigned end - begin below, which would wrap
    // to a huge length.
    if (!sink || !sink->IsBlockDefined() || !edits || end <= begin)
        return;
    CopySamplesToWorkArrays();
    size_t at = 0;
    const bool inserted = WithEditArray(*edits, FrameWidth(), [&](auto& a) {
        // The place is limited, the length is not: 500..600 in a sound of 450 frames puts 100 zero
        // frames at 450, and the followers are given 450..550.
        at = std::min<size_t>(begin, a.size());
        a.insert(a.begin() + at, size_t(end - begin), 0);
    });
    if (RebuildSamples() && inserted)
        FollowBlockEdit(uint32_t(at), uint32_t(at + (end - begin)), 1);
}

void CAudioBufferCore::SilenceRange(uint32_t begin, uint32_t end)
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits)
        return;
    CopySamplesToWorkArrays();
    WithEditArray(*edits, FrameWidth(), [&](auto& a) {
        const size_t b = std::min<size_t>(begin, a.size());
        const size_t e = std::clamp<size_t>(end, b, a.size());
        std::fill(a.begin() + b, a.begin() + e, 0);
    });
    // The length is unchanged, so nothing after the range moves and no FollowBlockEdit is needed.
    RebuildFromWorkArrays();
}

int CAudioBufferCore::IsRangeSilent(uint32_t begin, uint32_t end)
{
    // A test only: it reads the valid frames in place and changes nothing.
    const uint32_t w = FrameWidth();
    if (!Samples() || (w != 1 && w != 2 && w != 4))
        return 0;
    const size_t b = std::min<size_t>(begin, ValidFramesInMemory());
    const size_t e = std::clamp<size_t>(end, b, ValidFramesInMemory());
    const uint8_t* s = Samples();
    // Goes byte by byte over whole frames, so both channels count; an empty range runs no step and
    // gives 1.
    for (size_t i = b * w; i < e * w; ++i)
        if (s[i] != 0)
            return 0;
    return 1;
}

void CAudioBufferCore::ShiftDcOffset(int value)
{
    NoteSamplesChanged();
    // Saturates at the sample limits instead of wrapping around.
    const size_t frames = ValidFramesInMemory();
    uint8_t* s = Samples();
    if (!s)
        return;
    if (m_nBytesPerSample == 1 && (m_nChannels == 1 || m_nChannels == 2)) {
        // 8-bit mono and stereo: every unsigned byte moves by the value.
        for (size_t i = 0; i < frames * m_nChannels; ++i)
            s[i] = ClipToByte(int32_t(s[i]) + value);
    } else if (FrameWidth() == 2) {
        // Frame width 2 means 16-bit mono here, as 8-bit stereo was taken by the branch above. One
        // step of value is 50 units in 16 bits but 1 unit in 8 bits: value 2 adds 100 here.
        auto* p = reinterpret_cast<int16_t*>(s);
        const int32_t delta = 50 * value;
        for (size_t i = 0; i < frames; ++i)
            p[i] = ClipToInt16(int32_t(p[i]) + delta);
    }
}

// Frame width 4 is 16-bit stereo, the format ShiftDcOffset leaves unchanged. Each channel gets its
// own offset, in the same steps of 50 and with the same limits.
void CAudioBufferCore::ShiftDcOffsetStereo(int left, int right)
{
    NoteSamplesChanged();
    if (FrameWidth() != 4 || !Samples())
        return;
    const size_t frames = ValidFramesInMemory();
    auto* p = reinterpret_cast<int16_t*>(Samples());
    for (size_t i = 0; i < frames; ++i) {
        p[2 * i] = ClipToInt16(int32_t(p[2 * i]) + 50 * left);
        p[2 * i + 1] = ClipToInt16(int32_t(p[2 * i + 1]) + 50 * right);
    }
}

void CAudioBufferCore::InvertPolarity()
{
    NoteSamplesChanged();
    if (!Samples())
        return;
    IAudioBufferViewSink* sink = ViewSink();
    if (sink)
        sink->SetWaitCursor(true);
    // Counts samples, not frames, so both channels of a stereo sound are inverted.
    const size_t samples = size_t(ValidFramesInMemory()) * m_nChannels;
    if (m_nBytesPerSample == 1) {
        uint8_t* s = Samples();
        for (size_t i = 0; i < samples; ++i)
            s[i] = static_cast<uint8_t>((256 - s[i]) & 0xFF);
    } else if (m_nBytesPerSample == 2) {
        auto* p = reinterpret_cast<int16_t*>(Samples());
        // The negative of -32768 does not fit in 16 bits, so the lowest value becomes 32767.
        for (size_t i = 0; i < samples; ++i)
            p[i] = p[i] == -32768 ? int16_t(32767) : int16_t(-p[i]);
    }
    if (sink) {
        sink->OnPolarityInverted();
        sink->SetWaitCursor(false);
    }
}

// Writes straight into the sample memory, without the edit arrays and without making an undo copy.
// GetViewSelection has already kept the range inside the valid sound.
void CAudioBufferCore::FillSelectionWithSine(uint32_t frequency)
{
    NoteSamplesChanged();
    uint32_t begin, end;
    GetViewSelection(begin, end);
    if (!Samples() || m_nSampleRate == 0)
        return;
    uint8_t* s = Samples();
    for (uint32_t i = 0; begin + i < end; ++i) {
        // i counts from the start of the selection, so the wave begins at phase 0 there: 441 Hz at
        // a rate of 44100 repeats every 100 frames and first peaks near 4000 at i = 25.
        const double y = std::sin(6.28318 * double(frequency) * double(i) / double(m_nSampleRate)) * 4000.0;
        const size_t f = size_t(begin) + i;
        if (m_nBytesPerSample == 2) {
            // 16-bit: the sine in every channel of the frame.
            const auto v = static_cast<int16_t>(y);
            for (uint32_t c = 0; c < m_nChannels; ++c)
                std::memcpy(s + (f * m_nChannels + c) * 2, &v, 2);
        } else if (m_nBytesPerSample == 1) {
            // 8-bit: the same sine on the unsigned scale around 128.
            const uint8_t v = ClipToByte(128 + static_cast<int32_t>(y / 256.0));
            // 4000 / 256 is 15.6, cut to 15, so the bytes lie between 113 and 143.
            for (uint32_t c = 0; c < m_nChannels; ++c)
                s[f * m_nChannels + c] = v;
        }
    }
}

// Block table --------------------------------------------------------------------------------------

void CAudioBufferCore::CopySelectionToBlock(int n)
{
    IAudioBufferViewSink* sink = ViewSink();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!sink || !sink->IsBlockDefined() || !edits || !CMainFrameEdits::IsBlockIndex(n) || !Samples())
        return;
    const uint32_t w = FrameWidth();
    const int type = BlockTypeForWidth(w);
    // Leaves before the table is touched, so an unsupported width keeps the entry as it was.
    if (type < 0)
        return;
    uint32_t begin, end;
    GetViewSelection(begin, end);
    BLOCKNAME& block = edits->m_blocks[n];
    // The indices record where the block came from; the paste edits take its length from the
    // array. The format is stored with it because TakeBlockFormat compares it with the sound's.
    block.StartIndex = static_cast<int32_t>(begin);
    block.EndIndex = static_cast<int32_t>(end);
    block.Freq = static_cast<int32_t>(m_nSampleRate);
    block.NbByte = static_cast<int32_t>(m_nBytesPerSample);
    block.NbChannel = static_cast<int32_t>(m_nChannels);
    block.BlockType = type;
    const uint8_t* from = Samples() + size_t(begin) * w;
    switch (type) {
    case 0:
        FramesToArray(from, end - begin, edits->m_blockBytes[n]);
        break;
    case 1:
        FramesToArray(from, end - begin, edits->m_blockWords[n]);
        break;
    case 2:
        FramesToArray(from, end - begin, edits->m_blockDwords[n]);
        break;
    }
}

// Decides whether block n can go into the buffer, and gives an empty buffer the block's format. It
// must run before the samples are copied out, because the frame width, and with it the edit array,
// may change here.
bool CAudioBufferCore::TakeBlockFormat(int n)
{
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits || !CMainFrameEdits::IsBlockIndex(n))
        return false;
    const BLOCKNAME& block = edits->m_blocks[n];
    const bool sameFormat = uint32_t(block.Freq) == m_nSampleRate &&
                            uint32_t(block.NbByte) == m_nBytesPerSample &&
                            uint32_t(block.NbChannel) == m_nChannels;
    // The tests run in order, so the product is formed only from 1 or 2 bytes and 1 or 2 channels:
    // 2 bytes by 2 channels needs block type 2. A rate of 0 is refused.
    const bool holdable = block.Freq > 0 && (block.NbByte == 1 || block.NbByte == 2) &&
                          (block.NbChannel == 1 || block.NbChannel == 2) &&
                          block.BlockType == BlockTypeForWidth(uint32_t(block.NbByte * block.NbChannel));
    if (sameFormat && holdable)
        return true;
    // The buffer takes a block's other format only while it holds no sound: reading the sound's
    // bytes in another format would garble it.
    if (!holdable || m_dwSavedValidBytes != 0 || ValidFramesInMemory() != 0) {
        qv::QvMessageBox(QStringLiteral("Block format not compatible with sound buffer!"));
        return false;
    }
    // The memory is first sized by the default duration; the rebuild after the paste sizes it by
    // the sound.
    return SetFormatAndAllocate(m_nDevice, uint32_t(block.Freq), uint32_t(block.NbChannel),
                                uint32_t(block.NbByte), DefaultDurationSeconds()) != FALSE;
}

void CAudioBufferCore::ReplaceSelectionWithBlock(int n)
{
    NoteSamplesChanged();
    IAudioBufferViewSink* sink = ViewSink();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!sink || !sink->IsBlockDefined()) {
        qv::QvMessageBox(
            QStringLiteral("No block defined in the analysis window to be replaced by the selected block!"));
        return;
    }
    if (!edits || !TakeBlockFormat(n))
        return;
    CopySamplesToWorkArrays();
    uint32_t begin, end;
    GetViewSelection(begin, end);
    CMainFrameEdits& e = *edits;
    size_t replacedBegin = 0, replacedEnd = 0, blockLength = 0;
    const bool replaced = WithEditArray(e, FrameWidth(), [&](auto& a) {
        const size_t b = std::min<size_t>(begin, a.size());
        const size_t en = std::clamp<size_t>(end, b, a.size());
        replacedBegin = b;
        replacedEnd = en;
        a.erase(a.begin() + b, a.begin() + en);
        using T = typename std::decay_t<decltype(a)>::value_type;
        // The choice is made at compile time: in each compiled form of the lambda only one of the
        // three block arrays has the element type T, and the other assignments would not compile.
        const std::vector<T>* block = nullptr;
        if constexpr (sizeof(T) == 1)
            block = &e.m_blockBytes[n];
        else if constexpr (sizeof(T) == 2)
            block = &e.m_blockWords[n];
        else
            block = &e.m_blockDwords[n];
        a.insert(a.begin() + b, block->begin(), block->end());
        blockLength = block->size();
    });
    if (!RebuildSamples() || !replaced)
        return;
    // What lies after the selection moves by the difference of the block's and the selection's
    // lengths; what lay on the selection's part the block does not cover goes with it.
    const size_t selected = replacedEnd - replacedBegin;
    // For a selection of 100..200, a block of 150 frames inserts 200..250, a block of 40 removes
    // 140..200, and a block of 100 moves nothing.
    if (blockLength > selected)
        FollowBlockEdit(uint32_t(replacedEnd), uint32_t(replacedEnd + (blockLength - selected)), 1);
    else if (blockLength < selected)
        FollowBlockEdit(uint32_t(replacedBegin + blockLength), uint32_t(replacedEnd), 0);
}

// Keeps the length of the sound, unlike ReplaceSelectionWithBlock, so no followers move. It does
// not ask for a defined block either: when the panes give no range, the block goes over the start
// of the sound.
void CAudioBufferCore::OverwriteSelectionWithBlock(int n)
{
    NoteSamplesChanged();
    CMainFrameEdits* edits = MainFrameEdits();
    if (!edits || !TakeBlockFormat(n))
        return;
    CopySamplesToWorkArrays();
    uint32_t begin, end;
    GetViewSelection(begin, end);
    CMainFrameEdits& e = *edits;
    WithEditArray(e, FrameWidth(), [&](auto& a) {
        using T = typename std::decay_t<decltype(a)>::value_type;
        const std::vector<T>* block = nullptr;
        if constexpr (sizeof(T) == 1)
            block = &e.m_blockBytes[n];
        else if constexpr (sizeof(T) == 2)
            block = &e.m_blockWords[n];
        else
            block = &e.m_blockDwords[n];
        const size_t b = std::min<size_t>(begin, a.size());
        // The smallest of selection, block and remaining sound: over a selection of 200 frames, a
        // block of 300 loses its last 100, and a block of 50 leaves the other 150 frames
        // unchanged.
        const size_t count = std::min({size_t(end - begin), block->size(), a.size() - b});
        std::copy_n(block->begin(), count, a.begin() + b);
    });
    RebuildFromWorkArrays();
}

// Level ---------------------------------------------------------------------------------------------

void CAudioBufferCore::ComputePeakLevel(uint32_t begin, uint32_t end)
{
    // An empty range leaves the last m_nPeakLevel in place.
    if (begin == end)
        return;
    const uint32_t w = FrameWidth();
    if (!Samples() || w == 0)
        return;
    end = std::min(end, ValidFramesInMemory());
    double peak = 0.0;
    for (uint32_t f = begin; f < end; ++f) {
        const uint8_t* p = Samples() + size_t(f) * w;
        double v;
        // In stereo the level comes from the first channel of each frame.
        if (m_nBytesPerSample == 2) {
            int16_t s;
            std::memcpy(&s, p, 2);
            v = std::abs(double(s));
        } else {
            // Centred on 128 and scaled by 256, so both sample widths share one scale: byte 0
            // counts as 32768.
            v = std::abs((double(p[0]) - 128.0) * 256.0);
        }
        peak = std::max(peak, v);
    }
    // The floor keeps log10 away from 0: a peak of 0 gives -14, which becomes level 0 below.
    const double level = std::log10(std::max(peak, 1e-14));
    // Ten times the logarithm with the fraction dropped: a peak of 1000 gives 30, and 32768 gives
    // 45.
    m_nPeakLevel = level < 0 ? 0 : static_cast<int>(10.0 * level);
}
