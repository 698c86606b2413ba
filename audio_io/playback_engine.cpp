/*
 * Plays and records the samples of one audio buffer through a wave device and keeps the view's
 * cursors on the sample being heard. A play call claims the shared busy flag, opens an output on a
 * stretch of memory, then loops on the calling thread: it pumps events, polls the device flags,
 * reads the position, reports it to the notify object and sleeps. The device callbacks only store
 * flags, which PollDeviceFlags turns into g_StopSound and g_RecordBufferFull. g_StopSound is 0
 * while a play loop runs and must be non-zero before OpenPlayback or OpenRecording will open
 * anything. CloseWaveDevices brings the engine back to idle, recomputes the valid length and
 * points the header at the whole sample memory again.
 */
#include "audio_io/playback_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/main_frame_edits.h"
#include "audio_io/time_stretch.h"
#include "synthesis/resynthesis_engine.h"
#include "platform/long_operation.h"
#include "synthesis/resynthesis.h"

namespace {
// One flag shared by every engine object, so a playback running in one makes the play methods of
// another return at once. CloseWaveDevices clears it too, not only the play methods that set it.
std::atomic<bool> s_busy{false};
// The function-local static is built on first use, so an opener can be set before this file's
// other globals are ready. While it is empty, OpenRecording opens qv::WaveInDevice itself.
CPlaybackEngine::InputDeviceOpener& InputOpener()
{
    static CPlaybackEngine::InputDeviceOpener opener;
    return opener;
}
// The constructor and SetNotify put this object in the place of a null pointer, so calls through
// m_notify need no check.
IPlaybackNotify s_noNotify;

// A wait of 0 is raised to 1 ms, so a poll interval of 0 does not make the play loops spin without
// rest.
void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(ms, 1)));
}
} // namespace

CPlaybackEngine::CPlaybackEngine(CAudioBuffer& audio, IPlaybackNotify* notify)
    : m_audio(audio), m_notify(notify ? notify : &s_noNotify)
{
    // The engine's address is the key under which the buffer keeps this callback; the destructor
    // removes it with the same key.
    m_audio.AddSoundDeviceStop(this, [this] { StopDevicesUsingMemory(); });
}

CPlaybackEngine::~CPlaybackEngine()
{
    // The callback captures this, so it has to be gone from the buffer before the engine is.
    m_audio.RemoveSoundDeviceStop(this);
    // The panes may already be gone: the devices close without telling them.
    m_notify = &s_noNotify;
    if (m_out || m_in)
        CloseWaveDevices();
}

void CPlaybackEngine::StopDevicesUsingMemory()
{
    // With no device open nothing may be touched: CloseWaveDevices would clear the busy flag and
    // reset the play state even though no device uses the memory.
    if (!m_out && !m_in)
        return;
    // The running loop ends at its next poll (it finds the devices closed); the devices are reset
    // here, before the memory they read or write moves, and their threads are done with it when
    // Reset returns.
    g_StopSound = 1;
    m_bRecordStop = true;
    CloseWaveDevices();
}

void CPlaybackEngine::SetNotify(IPlaybackNotify* notify)
{
    m_notify = notify ? notify : &s_noNotify;
}

bool CPlaybackEngine::IsBusy()
{
    return s_busy.load();
}
void CPlaybackEngine::SetBusy(bool busy)
{
    s_busy.store(busy);
}
bool CPlaybackEngine::HasSoundOutput()
{
    return qv::HasSoundOutput();
}
// False when no output is open at all, so it tells a playback without a sound card apart from no
// playback.
bool CPlaybackEngine::PlayingSilently() const
{
    return m_out && m_out->Kind() != qv::WaveDeviceKind::SoundCard;
}

// May run on the device's own thread, so it does no more than store a flag for PollDeviceFlags.
// The instance value is the engine pointer that was handed to Open.
void CPlaybackEngine::OutputCallback(void*, unsigned message, uintptr_t instance)
{
    if (message == MM_WOM_DONE)
        reinterpret_cast<CPlaybackEngine*>(instance)->m_outputDone.store(1);
}

void CPlaybackEngine::InputCallback(void*, unsigned message, uintptr_t instance)
{
    if (message == MM_WIM_DATA)
        reinterpret_cast<CPlaybackEngine*>(instance)->m_inputFull.store(1);
}

// Called from the play loops, which makes their thread the one that changes the global flags. The
// exchange reads and clears in one step, so a report is acted on once and one arriving in between
// is not lost.
void CPlaybackEngine::PollDeviceFlags()
{
    if (m_outputDone.exchange(0))
        g_StopSound = 1;
    if (m_inputFull.exchange(0))
        g_RecordBufferFull = 1;
}

void CPlaybackEngine::SetButton(int id, int state)
{
    m_notify->SetToolbarButtonState(id, state);
}

// An empty text is replaced by the standard wording for the code, so callers without a device
// message pass QString(). The stored text is cut to 255 characters.
void CPlaybackEngine::SetError(uint32_t code, const QString& text)
{
    m_audio.m_nLastMmError = code;
    m_audio.m_szMmError = (text.isEmpty() ? qv::WaveErrorText(code) : text).left(255);
}

// Compares the buffer with the address and size noted when OpenPlayback or OpenRecording gave it
// to a device. Loops test it after pumping events, because a handled command may have moved or
// resized the samples.
bool CPlaybackEngine::MemoryUnchanged() const
{
    return m_audio.Samples() == m_lockedBase && m_audio.m_dwDataSize == m_lockedSize;
}

void CPlaybackEngine::SetInputDeviceOpener(InputDeviceOpener opener)
{
    InputOpener() = std::move(opener);
}

// Asks the output first, then the input; with neither open it stores MMSYSERR_INVALHANDLE and
// returns false. The count begins at 0 where the device started, so callers add their start frame.
// With a 22050 Hz sound and a 44100 Hz soundtrack, 88200 frames heard become 88200 * 22050 / 44100
// = 44100, two seconds in both; the 64-bit product keeps long playbacks from overflowing.
bool CPlaybackEngine::GetDevicePosition(uint32_t& samples)
{
    uint32_t result = qv::MMSYSERR_INVALHANDLE;
    if (m_out)
        result = m_out->GetPosition(samples);
    else if (m_in)
        result = m_in->GetPosition(samples);
    if (result != qv::MMSYSERR_NOERROR) {
        m_audio.m_nLastMmError = result;
        return false;
    }
    // A soundtrack played at its own rate: the frames heard are counted in the sound's frames (the
    // same time), so the cursors stay on the sample being heard.
    if (m_out && m_nSoundtrackRate != 0)
        samples = uint32_t(uint64_t(samples) * m_audio.m_nSampleRate / m_nSoundtrackRate);
    return true;
}

// Returns 0 when there is nothing to play or the device fails. A result of 1 means a new playback,
// a resumed one, or that something was already running and nothing was opened. The play methods
// therefore take the busy flag and set g_StopSound to 1 first, so that for them 1 means a fresh
// device.
int CPlaybackEngine::OpenPlayback(uint32_t start, uint32_t end)
{
    if (start >= end)
        return 0;
    if (g_StopSound == 0)
        return 1;
    const uint32_t state = m_audio.m_nPlayState;
    if (state == PLAYSTATE_RECORDING || state == PLAYSTATE_PLAYING)
        return 1;
    if (state == PLAYSTATE_PAUSED) {
        ResumePausedPlayback();
        return 1;
    }

    const uint32_t width = m_audio.FrameWidth();
    if (!m_audio.Samples() || width == 0)
        return 0;
    EndSoundOnlyOutput();
    start = std::min(start, m_audio.m_nFrames);
    end = std::min(end, m_audio.m_nFrames);
    if (start >= end)
        return 0;
    // m_nChannelOffset moves the start by single samples inside the frame. For frame 100 of a
    // 16-bit stereo sound with a channel offset of 1 this gives (200 + 1) * 2 = 402 bytes. The
    // 64-bit arithmetic keeps high frame numbers from wrapping.
    const uint64_t offset =
        (uint64_t(start) * m_audio.m_nChannels + m_nChannelOffset) * m_audio.m_nBytesPerSample;
    if (offset >= m_audio.m_dwDataSize)
        return 0;
    m_audio.m_whdr.lpData = reinterpret_cast<char*>(m_audio.Samples() + offset);
    // The length is capped at the bytes left after the offset. With 4000 bytes of memory, frames
    // 100 to 1000 at 4 bytes each ask for 3600 bytes, but from offset 402 only 3598 remain.
    m_audio.m_whdr.dwBufferLength = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t(end - start) * width, m_audio.m_dwDataSize - offset));
    // A video whose own sound is audible plays that sound over the range instead of the samples,
    // at the track's own rate and channels when the output device takes them.
    m_audio.BuildWaveFormat();
    WAVEFORMATEX format = m_audio.m_wfx;
    // Kept because PrepareVideoSoundtrack, when it succeeds, points the header at the decoded
    // track instead.
    char* const rangeData = m_audio.m_whdr.lpData;
    const uint32_t rangeBytes = m_audio.m_whdr.dwBufferLength;
    const bool soundtrack = PrepareVideoSoundtrack(start, end, true, format);
    m_bRangeRecording = false;
    // dwBytesRecorded holds the valid length of the sound, from which CloseWaveDevices derives
    // m_nValidFrames. It is saved here, put back after Write and again on closing, so playing does
    // not change the length.
    m_dwPlayBytesRecorded = m_audio.m_whdr.dwBytesRecorded;
    m_audio.m_whdr.dwUser = 0;
    m_audio.m_whdr.dwFlags = 0;
    m_audio.m_whdr.dwLoops = 0;
    m_audio.m_nDevice = 0;
    // Noted for MemoryUnchanged, which the loops use to notice that the samples have moved.
    m_lockedBase = m_audio.Samples();
    m_lockedSize = m_audio.m_dwDataSize;

    uint32_t code = 0;
    QString text;
    // Cleared before the device is opened, so a done report left from an earlier playback cannot
    // end this one at its first poll.
    m_outputDone.store(0);
    m_out = qv::WaveOutDevice::Open(m_audio.m_nOutputDevice, format, &CPlaybackEngine::OutputCallback,
                                    reinterpret_cast<uintptr_t>(this), &code, &text);
    // A device that refuses the soundtrack's own format plays it in the sound's format (the
    // range's samples when it cannot be decoded so).
    if (!m_out && soundtrack && std::memcmp(&format, &m_audio.m_wfx, sizeof(WAVEFORMATEX)) != 0) {
        format = m_audio.m_wfx;
        if (!PrepareVideoSoundtrack(start, end, false, format)) {
            // The first call left the header on decoded data that the second call has cleared even
            // though it failed, so the header must go back to the range before the device is
            // opened again.
            m_audio.m_whdr.lpData = rangeData;
            m_audio.m_whdr.dwBufferLength = rangeBytes;
        }
        m_out = qv::WaveOutDevice::Open(m_audio.m_nOutputDevice, format, &CPlaybackEngine::OutputCallback,
                                        reinterpret_cast<uintptr_t>(this), &code, &text);
    }
    // The header points at the whole sample memory again after a failure.
    const auto failed = [this] {
        m_videoSoundtrack.clear();
        m_nSoundtrackRate = 0;
        m_audio.m_whdr.lpData = reinterpret_cast<char*>(m_audio.Samples());
        m_audio.m_whdr.dwBufferLength = m_audio.m_dwDataSize;
        return 0;
    };
    if (!m_out) {
        SetError(code, text);
        return failed();
    }
    code = m_out->Write(&m_audio.m_whdr);
    if (code != qv::MMSYSERR_NOERROR) {
        SetError(code, QString());
        m_out.reset();
        return failed();
    }
    m_audio.m_whdr.dwBytesRecorded = m_dwPlayBytesRecorded;
    m_audio.m_nPlayState = PLAYSTATE_PLAYING;
    SetButton(ID_TOOLBAR_PLAY, TOOLBAR_PRESSED);
    return 1;
}

// On success m_videoSoundtrack holds the decoded bytes, the header points into them, and format is
// what the device must be opened with. On failure the header and format stay as they were. The
// vector must not change while a device plays from it; CloseWaveDevices empties it after the
// output is closed.
bool CPlaybackEngine::PrepareVideoSoundtrack(uint32_t start, uint32_t end, bool preferOwn, WAVEFORMATEX& format)
{
    m_videoSoundtrack.clear();
    m_nSoundtrackRate = 0;
    IPlaybackNotify::SoundtrackFormat own;
    if (!m_notify->VideoSoundtrackFormat(own))
        return false;
    // The sound's own format, what the device is known to play.
    const IPlaybackNotify::SoundtrackFormat sound{m_audio.m_nSampleRate, m_audio.m_nChannels,
                                                  m_audio.m_nBytesPerSample * 8u};
    IPlaybackNotify::SoundtrackFormat chosen = sound;
    WAVEFORMATEX wfx = m_audio.m_wfx;
    // Only one or two channels at 8, 16, 24 or 32 bits are offered to the device in the track's
    // own format. Otherwise, or when the device does not support it, the track is requested in the
    // sound's format.
    if (preferOwn && own.rate != 0 && (own.channels == 1 || own.channels == 2) &&
        (own.bits == 8 || own.bits == 16 || own.bits == 24 || own.bits == 32)) {
        WAVEFORMATEX ownWfx{};
        ownWfx.wFormatTag = WAVE_FORMAT_PCM;
        ownWfx.nChannels = uint16_t(own.channels);
        ownWfx.nSamplesPerSec = own.rate;
        ownWfx.wBitsPerSample = uint16_t(own.bits);
        // Bytes in one frame: 2 channels of 16 bits give 4, and at 48000 Hz that makes 192000
        // bytes a second.
        ownWfx.nBlockAlign = uint16_t(own.channels * own.bits / 8);
        ownWfx.nAvgBytesPerSec = own.rate * ownWfx.nBlockAlign;
        if (qv::IsOutputFormatSupported(m_audio.m_nOutputDevice, ownWfx)) {
            chosen = own;
            wfx = ownWfx;
        }
    }
    const uint32_t width = chosen.channels * chosen.bits / 8;
    // A track shorter than one frame counts as none. The last test divides instead of multiplying,
    // so it cannot overflow itself while keeping the byte count within the header's 32-bit length.
    if (width == 0 || !m_notify->VideoSoundtrack(start, end, chosen, m_videoSoundtrack) ||
        m_videoSoundtrack.size() < width || m_videoSoundtrack.size() / width > UINT32_MAX / width) {
        m_videoSoundtrack.clear();
        return false;
    }
    // The soundtrack over the range's time, in whole frames.
    m_audio.m_whdr.lpData = reinterpret_cast<char*>(m_videoSoundtrack.data());
    // Dividing and multiplying drops a partial last frame: 4003 bytes at 4 bytes a frame become
    // 4000.
    m_audio.m_whdr.dwBufferLength = static_cast<uint32_t>(m_videoSoundtrack.size() / width * width);
    // The rate is kept only when it differs from the sound's; 0 tells GetDevicePosition to leave
    // the count as it is.
    if (chosen.rate != m_audio.m_nSampleRate)
        m_nSoundtrackRate = chosen.rate;
    format = wfx;
    return true;
}

void CPlaybackEngine::ResumePausedPlayback()
{
    // Only a paused playback resumes; a paused recording keeps its input device.
    if (m_audio.m_nPlayState != PLAYSTATE_PAUSED || m_audio.m_nResumePlayState != PLAYSTATE_PLAYING)
        return;
    if (m_out)
        m_out->Restart();
    // Cleared on resuming, since it names what was paused and has a meaning only during a pause.
    m_audio.m_nResumePlayState = PLAYSTATE_IDLE;
    m_audio.m_nPlayState = PLAYSTATE_PLAYING;
    SetButton(ID_TOOLBAR_PLAY, TOOLBAR_PRESSED);
    SetButton(ID_TOOLBAR_PAUSE, TOOLBAR_RELEASED);
}

// The common entry to range playback. When it returns true the busy flag is set and the operation
// has started, so the caller must clear the flag if the device then fails to open. The caller owns
// the operation, which keeps it alive for the whole playback loop.
bool CPlaybackEngine::BeginRangePlayback(uint32_t start, uint32_t end,
                                         std::optional<qv::LongOperation>& operation)
{
    m_bPlayedToEnd = false;
    if (!m_audio.Samples() || m_audio.m_nFrames == 0)
        return false;
    EndSoundOnlyOutput();
    if (s_busy.load()) {
        // Play pressed while a playback is paused resumes it.
        if (m_audio.m_nPlayState == PLAYSTATE_PAUSED)
            ResumePausedPlayback();
        return false;
    }
    if (start >= end)
        return false;
    // Created only after the simple refusals above, so a press that merely resumes a pause or
    // names an empty range starts no operation.
    operation.emplace();
    if (!operation->Started())
        return false;
    s_busy.store(true);
    return true;
}

void CPlaybackEngine::PlayRange(uint32_t start, uint32_t end)
{
    std::optional<qv::LongOperation> operation;
    if (!BeginRangePlayback(start, end, operation))
        return;
    // OpenPlayback returns 1 without opening anything while this is 0, and the loop would then
    // follow a playback that does not exist.
    g_StopSound = 1;
    if (!OpenPlayback(start, end)) {
        s_busy.store(false);
        return;
    }
    // The end is limited to the sound's length just as OpenPlayback limits its own copy, so the
    // loop can reach the end it waits for.
    FollowRangePlayback(*operation, start, std::min(end, m_audio.m_nFrames), 100);
}

void CPlaybackEngine::PlayRangeAtSpeed(uint32_t start, uint32_t end, int speedPercent)
{
    const int speed = std::clamp(speedPercent, kMinPlaySpeed, kMaxPlaySpeed);
    const uint32_t bps = m_audio.m_nBytesPerSample;
    // Samples wider than two bytes, or of width 0, go to PlayRange at normal speed whatever speed
    // was asked for.
    if (PlaysAtNormalSpeed(speed) || bps == 0 || bps > 2) {
        PlayRange(start, end);
        return;
    }
    // Slowed or sped up through the resynthesis engine (speed only, the parameter segments left
    // aside) by the method the Align page chooses; it reads the sound frame by frame, whatever its
    // channels, and plays 16-bit mono.
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedPercent = speed;
    // A method number outside the range is moved to the nearest one, so the engine gets a valid
    // choice whatever the notify object returns.
    settings.m_nSpeedMethod = std::clamp(m_notify->ResynthesisMethod(), int(RESYNTH_PSOLA), int(RESYNTH_PHASE));
    settings.m_bIgnoreParameterSegments = true;
    PlayResynthesized(start, end, {}, settings);
}

// Plays any block of memory in the sound's own format, without changing the play state. The memory
// must stay in place until the output is closed. The caller saves dwBytesRecorded in
// m_dwPlayBytesRecorded first, since closing an output writes that value back. A failure goes
// through CloseWaveDevices, which also clears the busy flag.
bool CPlaybackEngine::OpenOutputOn(char* data, uint32_t bytes)
{
    m_nSoundtrackRate = 0;
    m_audio.m_whdr.lpData = data;
    m_audio.m_whdr.dwBufferLength = bytes;
    m_audio.m_whdr.dwUser = 0;
    m_audio.m_whdr.dwFlags = 0;
    m_audio.m_whdr.dwLoops = 0;
    m_audio.BuildWaveFormat();
    uint32_t code = 0;
    QString text;
    m_outputDone.store(0);
    m_out = qv::WaveOutDevice::Open(m_audio.m_nOutputDevice, m_audio.m_wfx, &CPlaybackEngine::OutputCallback,
                                    reinterpret_cast<uintptr_t>(this), &code, &text);
    if (m_out)
        code = m_out->Write(&m_audio.m_whdr);
    if (!m_out || code != qv::MMSYSERR_NOERROR) {
        // The text comes from Open. When Write is what failed it does not apply, so an empty
        // string lets SetError look up the code.
        SetError(code, m_out ? QString() : text);
        CloseWaveDevices();
        return false;
    }
    return true;
}

// Runs until the range ends or is stopped, then closes the device and clears the busy flag, so the
// caller has nothing left to undo. At a speed other than 100 the device's frames are scaled back
// to frames of the sound.
void CPlaybackEngine::FollowRangePlayback(qv::LongOperation& operation, uint32_t start, uint32_t end,
                                          int speedPercent)
{
    // A playback of the sound's own memory ends when that memory moves; a stretched copy is the
    // engine's own.
    const bool ownMemory = speedPercent == 100;
    // Set to 0 only now that the device is open, because OpenPlayback refuses to open while it is
    // 0.
    g_StopSound = 0;
    m_notify->ClearStepCursor();
    // A cursor position of -1 stands for no cursor: here there is no old one to erase, and after
    // the loop no new one to draw.
    m_notify->MovePlayCursors(-1, start);
    uint32_t p = start;
    // Whether the range was heard to its end, not cut short by Escape, Stop or a failure.
    bool reachedEnd = false, interrupted = false;
    while (g_StopSound == 0) {
        if (operation.Pump()) {
            g_StopSound = 1;
            interrupted = true;
            break;
        }
        // A Stop handled while the events were pumped.
        if (g_StopSound != 0)
            interrupted = true;
        // Must come after the test above. A stop already set at that point came from a handled
        // event, while one that appears only through this call is the device's report that it has
        // finished.
        PollDeviceFlags();
        if (g_StopSound != 0 && !interrupted)
            reachedEnd = true;
        uint32_t n = 0;
        // A device closed by StopDevicesUsingMemory during the pumping ends up here as well, since
        // the position cannot be read with no device open.
        if ((ownMemory && !MemoryUnchanged()) || !GetDevicePosition(n)) {
            g_StopSound = 1;
            interrupted = true;
            break;
        }
        // From start 1000 at 50 percent, 4000 frames played give 1000 + 4000 * 50 / 100 = 3000.
        // The sum is made in 64 bits and then limited to end.
        const uint32_t x =
            uint32_t(std::min<uint64_t>(start + uint64_t(n) * uint64_t(speedPercent) / 100, end));
        m_notify->ShowCursorTime(x);
        m_notify->MovePlayCursors(p, x);
        p = x;
        // The device's done report ends the loop once the last sample has been heard; a device
        // whose position reaches the end first ends it too.
        if (p >= end) {
            g_StopSound = 1;
            reachedEnd = true;
        }
        m_notify->MarkHighlightDuringPlayback(x);
        if (g_StopSound == 0)
            SleepMs(m_audio.m_nPollSleepMs);
    }
    m_notify->MovePlayCursors(p, -1);
    // An interruption outweighs the end when both fall in the same pass.
    m_bPlayedToEnd = reachedEnd && !interrupted;

    // A twentieth of a second, 2205 frames at 44100 Hz. A stop closer to the end than this counts
    // as finished, so the resume position goes back to the start rather than to a barely audible
    // rest.
    const uint32_t early = m_audio.m_nSampleRate / 20;
    if (m_notify->IsCursorOverLabelDlg() && uint64_t(p) + early < end) {
        m_nResumePosition = p;
        m_notify->SetLabelDlgPlaying(true);
        m_bResume = true;
    } else {
        m_nResumePosition = start;
        m_notify->SetLabelDlgPlaying(false);
        m_bResume = false;
    }
    CloseWaveDevices();
    // Set again after closing so that the next open is accepted.
    g_StopSound = 1;
    s_busy.store(false);
}

// Plays from the first sample shown in the lower pane to the end of the valid sound, turning the
// pane one width at a time as the position passes its edge.
void CPlaybackEngine::PlayFromScreenStart()
{
    if (s_busy.load() || !m_audio.Samples() || m_audio.m_nFrames == 0)
        return;
    qv::LongOperation operation;
    if (!operation.Started())
        return;
    s_busy.store(true);
    m_notify->ClearStepCursor();
    m_notify->KillLowerPaneTimer();
    m_bPaging = true;

    const uint32_t c = m_notify->LowerPaneFirstSample();
    const uint32_t e = m_audio.m_nValidFrames;
    g_StopSound = 1;
    if (!OpenPlayback(c, e)) {
        m_bPaging = false;
        s_busy.store(false);
        return;
    }
    g_StopSound = 0;
    // The device is held while the first cursor is drawn, so the drawing does not use up the
    // beginning of the sound.
    m_out->Pause();
    m_notify->MovePlayCursors(-1, c);
    m_out->Restart();
    uint32_t page = 1;
    uint32_t first = c;
    m_notify->EndSelectionInversion();
    uint32_t p = c;
    while (g_StopSound == 0) {
        if (operation.Pump()) {
            g_StopSound = 1;
            break;
        }
        PollDeviceFlags();
        SleepMs(m_audio.m_nPollSleepMs);
        uint32_t n = 0;
        if (!MemoryUnchanged()) {
            g_StopSound = 1;
            break;
        }
        GetDevicePosition(n);
        const uint32_t x = c + n;
        if (x >= e)
            g_StopSound = 1;
        const uint32_t w = m_notify->LowerPaneWidth();
        // Pages are counted from the first sample played. With c = 1000, w = 500 and page = 1,
        // positions up to 1499 only move the cursor. A width of 0 never turns a page.
        if (w == 0 || uint64_t(x) < uint64_t(c) + uint64_t(page) * w) {
            m_notify->ShowCursorTime(x);
            m_notify->MovePlayCursors(p, x);
            p = x;
        } else {
            // Turn to the page the position has reached, before the cursor is drawn past the shown
            // one: a late poll (the end of the sound included) never leaves the pane a page behind.
            // On the last page the range is pulled back to end at the sound's end.
            while (uint64_t(x) >= uint64_t(c) + uint64_t(page) * w) {
                // Moves over as many pages as the position has passed. With c = 1000 and w = 500,
                // a position of 2100 found on page 1 steps first to 1500 and then 2000, and page
                // to 3.
                first += w;
                ++page;
            }
            // With e = 2300, a page from 2000 of width 500 would run past the end, so it starts at
            // 1800 instead. A sound no longer than one page starts at 0.
            if (uint64_t(first) + w > e)
                first = e > w ? e - w : 0;
            if (m_notify->ScrollLowerPaneTo(first)) {
                m_notify->MovePlayCursors(p, x);
                p = x;
            }
            if (m_notify->LowerPaneRefresh()) {
                m_notify->RefreshPanesAfterPageTurn();
                m_notify->MovePlayCursors(p, -1);
            }
        }
        m_notify->MarkHighlightDuringPlayback(x);
    }
    m_notify->MovePlayCursors(p, -1);
    CloseWaveDevices();
    g_StopSound = 1;
    m_bPaging = false;
    s_busy.store(false);
}

// An end at or before the beginning gives a length of 0 and a negative curve width gives 0, so the
// unsigned subtraction cannot wrap.
ColumnSpan UpperPanePages::Span() const
{
    return {pane.begin, pane.end > pane.begin ? pane.end - pane.begin : 0, std::max(pane.curveWidth, 0)};
}

int UpperPanePages::Column(uint64_t position) const
{
    return Span().ColumnOf(position);
}

uint32_t UpperPanePages::FirstVisible() const
{
    // In a right-to-left pane the scroll offset is measured from the other end: with a maximum of
    // 800 and an offset of 200, the first visible column is 600.
    const int column =
        pane.rightToLeft ? std::max(0, pane.maxScrollOffset - pane.scrollOffset) : std::max(pane.scrollOffset, 0);
    if (pane.curveWidth <= 0)
        return pane.begin;
    // The first sample of the first visible column, not one of the column before it.
    return Span().FirstFrame(column);
}

// Begins at the page the pane shows. A start before it sends the offset back to 0, because Follow
// only steps forward and could not reach it.
void UpperPanePages::Start(uint32_t start)
{
    offset = pane.rightToLeft ? std::max(0, pane.maxScrollOffset - pane.scrollOffset) : pane.scrollOffset;
    if (start < pane.begin || Column(start) < offset)
        offset = 0;
    Follow(start);
}

// Positions outside the pane's range leave the page as it is.
void UpperPanePages::Follow(uint64_t position)
{
    if (position < pane.begin || position >= pane.end)
        return;
    FollowColumn(Column(position));
}

// Steps by whole visible widths and only forward: from offset 0 with 300 columns visible, column
// 650 gives offset 600. A visible width of 0 must be refused here, as the loop would never end.
void UpperPanePages::FollowColumn(int column)
{
    if (column < 0 || column >= pane.curveWidth || pane.visibleWidth <= 0)
        return;
    while (column >= offset + pane.visibleWidth)
        offset += pane.visibleWidth;
}

void UpperPanePages::FollowTake(uint64_t drawn, uint32_t start)
{
    if (pane.end <= pane.begin || pane.curveWidth <= 0)
        return;
    const int first = Column(std::max<uint64_t>(start, pane.begin));
    // The column that holds the drawn position is not counted yet, only the one before it. With
    // 300 columns visible, a position in column 300 keeps the first page and one in column 301
    // turns it. The result is then held between the start's column and the last column.
    const int newest = Column(std::max<uint64_t>(drawn, pane.begin)) - 1;
    FollowColumn(std::min(std::max(newest, first), pane.curveWidth - 1));
}

// Turns the column offset back into a scroll position. The right-to-left formula is the same in
// both directions: with a maximum of 800, column 600 gives 200.
int UpperPanePages::PaneOffset() const
{
    return pane.rightToLeft ? std::max(0, pane.maxScrollOffset - offset) : offset;
}

// Plays from the first visible sample of the upper pane to the end of its range, scrolls the pane
// by pages to follow, and puts the original scroll position back afterwards.
void CPlaybackEngine::PlayScrolling()
{
    if (s_busy.load() || !m_audio.Samples() || m_audio.m_nFrames == 0)
        return;
    IPlaybackNotify::UpperPaneGeometry g;
    if (!m_notify->GetUpperPaneGeometry(g)) {
        // Without a pane to ask, the range is the whole valid sound.
        g.begin = 0;
        g.end = m_audio.m_nValidFrames;
    }
    if (g.begin >= g.end)
        return;
    qv::LongOperation operation;
    if (!operation.Started())
        return;
    s_busy.store(true);
    m_notify->ClearStepCursor();

    UpperPanePages pages{g};
    const uint32_t a = pages.FirstVisible();
    pages.Start(a);
    // The last scroll position given to the pane, so that it is scrolled only when the page really
    // changes.
    int shown = g.scrollOffset;

    g_StopSound = 1;
    if (a >= g.end || !OpenPlayback(a, g.end)) {
        s_busy.store(false);
        return;
    }
    m_notify->MovePlayCursors(-1, a);
    g_StopSound = 0;
    m_out->Pause();
    m_out->Restart();
    uint32_t p = a;
    while (g_StopSound == 0) {
        if (operation.Pump()) {
            g_StopSound = 1;
            break;
        }
        PollDeviceFlags();
        SleepMs(m_audio.m_nPollSleepMs);
        if (!MemoryUnchanged()) {
            g_StopSound = 1;
            break;
        }
        uint32_t n = 0;
        GetDevicePosition(n);
        const uint32_t x = a + n;
        m_notify->ShowCursorTime(x);
        m_notify->MovePlayCursors(p, x);
        p = x;
        pages.Follow(p);
        if (const int offset = pages.PaneOffset(); offset != shown)
            m_notify->SetUpperPaneScroll(shown = offset);
        if (p >= g.end)
            g_StopSound = 1;
        m_notify->MarkHighlightDuringPlayback(x);
    }
    m_notify->MovePlayCursors(p, -1);
    if (shown != g.scrollOffset)
        m_notify->SetUpperPaneScroll(g.scrollOffset);
    m_notify->InvalidateWaveStrip();
    CloseWaveDevices();
    g_StopSound = 1;
    s_busy.store(false);
}

// Plays a stored block, not the buffer's own samples. The origin only shifts the cursors and the
// time shown, so that the block appears at that place in the sound.
void CPlaybackEngine::PlayBlock(int n, uint32_t origin)
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (s_busy.load() || !edits || !CMainFrameEdits::IsBlockIndex(n))
        return;
    const uint32_t width = m_audio.FrameWidth();
    char* data = nullptr;
    size_t count = 0;
    const void* arrayData = nullptr;
    // The table keeps one set of arrays for each frame width, and an element is a whole frame. A
    // 16-bit stereo sound has 4-byte frames and takes m_blockDwords, so count is a number of
    // frames and count * width a number of bytes.
    if (width == 1 && size_t(n) < edits->m_blockBytes.size()) {
        data = reinterpret_cast<char*>(edits->m_blockBytes[n].data());
        count = edits->m_blockBytes[n].size();
    } else if (width == 2 && size_t(n) < edits->m_blockWords.size()) {
        data = reinterpret_cast<char*>(edits->m_blockWords[n].data());
        count = edits->m_blockWords[n].size();
    } else if (width == 4 && size_t(n) < edits->m_blockDwords.size()) {
        data = reinterpret_cast<char*>(edits->m_blockDwords[n].data());
        count = edits->m_blockDwords[n].size();
    }
    // Only the frame widths the block table holds play; an empty block plays nothing.
    if (!data || count == 0 || uint64_t(count) * width > UINT32_MAX)
        return;
    arrayData = data;
    qv::LongOperation operation;
    if (!operation.Started())
        return;
    s_busy.store(true);

    // OpenOutputOn does not save this itself, and CloseWaveDevices writes it back when the output
    // closes; without it the sound would take on a stale length.
    m_dwPlayBytesRecorded = m_audio.m_whdr.dwBytesRecorded;
    if (!OpenOutputOn(data, static_cast<uint32_t>(count * width))) {
        s_busy.store(false);
        return;
    }
    // OpenOutputOn leaves the state alone. Without this line TogglePause would see an idle engine
    // and refuse to pause the block.
    m_audio.m_nPlayState = PLAYSTATE_PLAYING;
    g_StopSound = 0;
    const bool showLabel = m_notify->IsPlayPageActive();
    m_out->Pause();
    m_notify->StartPlayTimer(100);
    m_out->Restart();
    m_notify->MovePlayCursors(-1, origin);
    uint32_t p = origin;
    // A block rewritten while it plays (a dispatched block command) ends the playback.
    const std::vector<uint8_t>* bytes = width == 1 ? &edits->m_blockBytes[n] : nullptr;
    // Reads the address from the block table anew on each pass; the pointer taken before the loop
    // would not show that the array has moved.
    auto blockData = [&]() -> const void* {
        if (bytes)
            return bytes->data();
        return width == 2 ? static_cast<const void*>(edits->m_blockWords[n].data())
                          : static_cast<const void*>(edits->m_blockDwords[n].data());
    };
    while (g_StopSound == 0) {
        if (operation.Pump()) {
            g_StopSound = 1;
            break;
        }
        PollDeviceFlags();
        if (g_StopSound != 0 || blockData() != arrayData)
            break;
        SleepMs(m_audio.m_nPollSleepMs);
        uint32_t played = 0;
        if (!GetDevicePosition(played))
            continue;
        if (showLabel)
            m_notify->ShowCursorTime(origin + played);
        m_notify->MovePlayCursors(p, origin + played);
        p = origin + played;
    }
    m_notify->MovePlayCursors(p, -1);
    CloseWaveDevices();
    g_StopSound = 1;
    s_busy.store(false);
}

// Raises the flags and releases the buttons but does not call CloseWaveDevices for a running loop.
// The loop sees g_StopSound at its next test and closes the device itself, so no device disappears
// in the middle of a pass.
void CPlaybackEngine::StopPlayRecord()
{
    EndSoundOnlyOutput();
    g_StopSound = 1;
    m_bRecordStop = true;
    SetButton(ID_TOOLBAR_RECORD, TOOLBAR_RELEASED);
    SetButton(ID_TOOLBAR_PLAY, TOOLBAR_RELEASED);
    SetButton(ID_TOOLBAR_SYNTHESIZE, TOOLBAR_RELEASED);
    m_notify->StopVideo();
    m_notify->EnableSlowControls();
}

// Returns 1 when something was playing, recording or paused, and 0 when idle. m_nResumePlayState
// remembers which of the two was paused. g_StopSound is left alone, so a play loop goes on pumping
// events during a pause and can still be stopped.
int CPlaybackEngine::TogglePause()
{
    switch (m_audio.m_nPlayState) {
    case PLAYSTATE_PLAYING:
        if (m_out)
            m_out->Pause();
        m_audio.m_nResumePlayState = PLAYSTATE_PLAYING;
        m_audio.m_nPlayState = PLAYSTATE_PAUSED;
        SetButton(ID_TOOLBAR_PAUSE, TOOLBAR_PRESSED);
        return 1;
    case PLAYSTATE_RECORDING:
        // A recording is paused through this flag alone; the input device is not paused here.
        g_RecordPaused = 1;
        m_audio.m_nResumePlayState = PLAYSTATE_RECORDING;
        m_audio.m_nPlayState = PLAYSTATE_PAUSED;
        SetButton(ID_TOOLBAR_PAUSE, TOOLBAR_PRESSED);
        return 1;
    case PLAYSTATE_PAUSED:
        if (m_audio.m_nResumePlayState == PLAYSTATE_PLAYING) {
            ResumePausedPlayback();
        } else if (m_audio.m_nResumePlayState == PLAYSTATE_RECORDING) {
            g_RecordPaused = 0;
            m_audio.m_nResumePlayState = PLAYSTATE_IDLE;
            m_audio.m_nPlayState = PLAYSTATE_RECORDING;
            SetButton(ID_TOOLBAR_RECORD, TOOLBAR_PRESSED);
            SetButton(ID_TOOLBAR_PAUSE, TOOLBAR_RELEASED);
        }
        return 1;
    default:
        return 0;
    }
}

// The common way back to idle, also after a failed open. It may run when no device is open, in
// which case it only resets the state. An output or input is reset before the header is changed or
// the object destroyed, so the device has finished with the memory by then.
void CPlaybackEngine::CloseWaveDevices()
{
    m_notify->EnableSlowControls();
    m_notify->StopVideo();

    // Whatever device is open is closed, whichever state the machine is in (a paused playback or
    // recording included).
    if (m_in) {
        if (m_bRangeRecording) {
            m_in->Reset();
            m_audio.m_whdr.lpData = reinterpret_cast<char*>(m_audio.Samples());
            // A recording into a range replaces samples inside the sound, so the length saved by
            // OpenRecording returns and the count of the range alone does not become the length of
            // the sound.
            m_audio.m_whdr.dwBufferLength = m_audio.m_dwSavedValidBytes;
            m_audio.m_whdr.dwBytesRecorded = m_audio.m_dwSavedValidBytes;
            m_in.reset();
            m_notify->ShowWholeSound();
        } else {
            // Here dwBytesRecorded keeps the value the device left in it, and m_nValidFrames is
            // derived from that below.
            m_in->Reset();
            m_in.reset();
        }
        g_RecordPaused = 0;
        SetButton(ID_TOOLBAR_RECORD, TOOLBAR_RELEASED);
    }
    m_bSoundOnlyPlaying = false;
    if (m_out) {
        m_out->Reset();
        m_out.reset();
        m_audio.m_whdr.dwBytesRecorded = m_dwPlayBytesRecorded;
        SetButton(ID_TOOLBAR_PLAY, TOOLBAR_RELEASED);
        SetButton(ID_TOOLBAR_SYNTHESIZE, TOOLBAR_RELEASED);
    }

    const uint32_t width = m_audio.FrameWidth();
    // The count is limited to the memory's size, then rounded down to whole frames: 4002 bytes at
    // 4 bytes a frame give 1000 frames. A frame width of 0 gives no valid frames instead of a
    // division by zero.
    m_audio.m_whdr.dwBytesRecorded = std::min(m_audio.m_whdr.dwBytesRecorded, m_audio.m_dwDataSize);
    m_audio.m_nValidFrames = width ? m_audio.m_whdr.dwBytesRecorded / width : 0;
    m_bRangeRecording = false;
    s_busy.store(false);
    m_audio.m_nResumePlayState = PLAYSTATE_IDLE;
    m_audio.m_nPlayState = PLAYSTATE_IDLE;
    // Only after the output is closed, as the device may have been reading from this vector.
    // clear() alone would keep the memory allocated, hence the shrink.
    m_videoSoundtrack.clear();
    m_videoSoundtrack.shrink_to_fit();
    m_nSoundtrackRate = 0;
    // The header points at the whole sample memory again between operations.
    m_audio.m_whdr.lpData = reinterpret_cast<char*>(m_audio.Samples());
    m_audio.m_whdr.dwBufferLength = m_audio.m_dwDataSize;
    // Drops reports that arrived while the devices were closing, so they do not reach the next
    // operation.
    m_outputDone.store(0);
    m_inputFull.store(0);
    SetButton(ID_TOOLBAR_PAUSE, TOOLBAR_RELEASED);
}

// Returns 0 on failure and 1 when recording starts, or when a device is already in use. Unlike
// OpenPlayback it does not resume a pause. Equal start and end mean recording from that position
// to the end of the memory.
int CPlaybackEngine::OpenRecording(uint32_t start, uint32_t end)
{
    const uint32_t state = m_audio.m_nPlayState;
    if (g_StopSound == 0 || state == PLAYSTATE_RECORDING || state == PLAYSTATE_PLAYING ||
        state == PLAYSTATE_PAUSED)
        return 1;
    EndSoundOnlyOutput();
    // The positions are kept as they were asked for, before being limited to the sound's length.
    m_nRecordStart = start;
    m_nRecordEnd = end;
    m_audio.BuildWaveFormat();
    const uint32_t width = m_audio.FrameWidth();
    if (!m_audio.Samples() || width == 0) {
        SetError(qv::MMSYSERR_NOMEM, QString());
        return 0;
    }

    uint32_t code = 0;
    QString text;
    m_inputFull.store(0);
    // An opener set through SetInputDeviceOpener takes the place of the real device. It gets the
    // device number, the format and the error outputs, but not the callback and engine pointer.
    m_in = InputOpener() ? InputOpener()(m_audio.m_nDevice, m_audio.m_wfx, &code, &text)
                         : qv::WaveInDevice::Open(m_audio.m_nDevice, m_audio.m_wfx, &CPlaybackEngine::InputCallback,
                                                  reinterpret_cast<uintptr_t>(this), &code, &text);
    if (!m_in) {
        SetError(code, text);
        return 0;
    }
    start = std::min(start, m_audio.m_nFrames);
    end = std::min(end, m_audio.m_nFrames);
    const uint64_t offset =
        (uint64_t(start) * m_audio.m_nChannels + m_nChannelOffset) * m_audio.m_nBytesPerSample;
    // An offset at or beyond the end leaves no room, and the address below is limited to the end
    // of the memory in the same way.
    const uint64_t room = offset < m_audio.m_dwDataSize ? m_audio.m_dwDataSize - offset : 0;
    m_audio.m_whdr.lpData =
        reinterpret_cast<char*>(m_audio.Samples() + std::min<uint64_t>(offset, m_audio.m_dwDataSize));
    // Saved before the count is set to 0 below. The failure path and the closing of a range
    // recording restore the length from it.
    m_audio.m_dwSavedValidBytes = m_audio.m_whdr.dwBytesRecorded;
    if (start == end) {
        // The whole memory from the start position, never past its end.
        m_audio.m_whdr.dwBufferLength = static_cast<uint32_t>(room);
        m_bRangeRecording = false;
    } else {
        // Exactly the range: the device stops at its end, so the sound after it keeps its samples.
        m_audio.m_whdr.dwBufferLength =
            static_cast<uint32_t>(std::min<uint64_t>(uint64_t(end - start) * width, room));
        m_bRangeRecording = true;
    }
    m_audio.m_whdr.dwBytesRecorded = 0;
    m_audio.m_whdr.dwUser = 0;
    m_audio.m_whdr.dwFlags = 0;
    m_audio.m_whdr.dwLoops = 0;
    m_lockedBase = m_audio.Samples();
    m_lockedSize = m_audio.m_dwDataSize;

    // The buffer is queued before the device starts, so the first samples have somewhere to go.
    code = m_in->AddBuffer(&m_audio.m_whdr);
    if (code == qv::MMSYSERR_NOERROR)
        code = m_in->Start();
    if (code != qv::MMSYSERR_NOERROR) {
        // The device opened above is closed again, and the sound keeps its length.
        SetError(code, QString());
        m_in.reset();
        m_audio.m_whdr.lpData = reinterpret_cast<char*>(m_audio.Samples());
        m_audio.m_whdr.dwBufferLength = m_audio.m_dwDataSize;
        m_audio.m_whdr.dwBytesRecorded = m_audio.m_dwSavedValidBytes;
        m_bRangeRecording = false;
        return 0;
    }
    // Set only after the device has started, so a failed open leaves the state idle.
    m_audio.m_nPlayState = PLAYSTATE_RECORDING;
    SetButton(ID_TOOLBAR_RECORD, TOOLBAR_PRESSED);
    return 1;
}
