#pragma once
// Wave devices: output and input streams of interleaved PCM frames, shaped like the wave-out and
// wave-in calls the sound code makes (open with a format and a callback, write or queue one header,
// pause, restart, reset, read the position in samples, close).
//
// Three kinds of device stand behind one interface:
//  - a sound card, through PortAudio;
//  - the null device: no sound card, nothing is heard or captured, but the position advances with
//    the clock in real time, so play cursors still move and recordings fill with silence;
//  - the file device: what would be played is appended to a WAVE file, what would be recorded is
//    read from a WAVE file, both at the real-time pace of the format's rate.
//
// Device 0 is the selected device (see SelectOutputDevice/SelectInputDevice and the environment
// variables QUAVELON_AUDIO_DEVICE and QUAVELON_AUDIO_INPUT_DEVICE: "default", "null",
// "file:/path/name.wav" or "pa:<device name>"); when the selection names a sound card and none
// exists, device 0 is the null device and HasSoundOutput() says so. Devices 1.. are the entries of
// ListOutputDevices()/ListInputDevices() after the first.
//
// Threads: the device's callback runs on the audio thread (PortAudio's, or the clock thread of the
// null and file devices). It receives MM_WOM_DONE when the written header has been played to its end
// and MM_WIM_DATA when the queued input header is full; it must only store into atomics. Every
// other call is made from one thread, the one that opened the device. Nothing opens a stream or
// loads the sound system until a device is listed or opened.
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/wave_format.h"

namespace qv {

// Result codes of the device calls.
enum : uint32_t {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_NOTENABLED = 3,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_INVALPARAM = 11,
    WAVERR_BADFORMAT = 32,
    WAVERR_STILLPLAYING = 33,
};

// Header flags. On an input header, both loop flags together make the buffer a capture ring: the
// device wraps to the buffer's start when it reaches the end and goes on capturing until Reset,
// never reporting MM_WIM_DATA; GetPosition counts every frame captured since Start, so the caller
// finds the newest frames at (position mod frames in the buffer). On an output header they make an
// output ring: the device plays the buffer round and round until Reset, never reporting MM_WOM_DONE,
// and GetPosition counts every frame taken, so the caller refills the part the device has left.
// An output ring whose caller knows where the sound ends is given that end with EndRingAt: the
// device then plays no frame past it, however late the caller looks at the position again.
constexpr uint32_t WHDR_DONE = 1;
constexpr uint32_t WHDR_BEGINLOOP = 4;
constexpr uint32_t WHDR_ENDLOOP = 8;

enum class WaveDeviceKind { Null, File, SoundCard };

struct WaveDeviceInfo {
    QString name;
    WaveDeviceKind kind = WaveDeviceKind::Null;
    QString filePath;         // the file device's WAVE file
    int maxChannels = 2;      // channels the device offers in this direction
    double defaultRate = 0.0; // the card's preferred rate; 0 for our own devices
    int systemIndex = -1;     // the sound system's index of a card
};

// Called on the audio thread: device, message (MM_WOM_DONE or MM_WIM_DATA), the caller's instance.
using WaveDeviceCallback = void (*)(void* device, unsigned message, uintptr_t instance);

// Device selections: "default" (the default sound card, or the null device when there is none),
// "null", "file:<path>", "pa:<name>" (the sound card whose name starts with <name>). An empty or
// unknown text reads as "default". The output selection also serves input unless an input
// selection was given.
void SelectOutputDevice(const QString& selection);
void SelectInputDevice(const QString& selection);
QString OutputDeviceSelection();
QString InputDeviceSelection();

// The devices by index; entry 0 is the selected device as resolved now.
std::vector<WaveDeviceInfo> ListOutputDevices();
std::vector<WaveDeviceInfo> ListInputDevices();

// False when output device 0 is the null device (chosen, or the fallback because no sound card
// exists): playback runs silently. The interface tells the user there is no sound output.
bool HasSoundOutput();

// Whether a device accepts a format (PCM, 1 or 2 channels, 8, 16, 24 or 32 bits). The file input
// device accepts only the format of its file.
bool IsOutputFormatSupported(uint32_t device, const WAVEFORMATEX& format);
bool IsInputFormatSupported(uint32_t device, const WAVEFORMATEX& format);

// What output and input devices have in common.
class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    // Stops at once; the position returns to 0 and the header is released (an input header with
    // the bytes recorded so far).
    virtual uint32_t Reset() = 0;
    // Frames played since the header was written (output), or captured into headers since Start
    // (input).
    virtual uint32_t GetPosition(uint32_t& samples) = 0;
    virtual WaveDeviceKind Kind() const = 0;
    virtual QString Name() const = 0;
};

class WaveOutDevice : public WaveDevice {
public:
    // Opens output device `device` for `format`; null on failure with the code and text filled in.
    static std::unique_ptr<WaveOutDevice> Open(uint32_t device, const WAVEFORMATEX& format,
                                               WaveDeviceCallback callback, uintptr_t instance,
                                               uint32_t* result, QString* errorText);

    // Starts playing the header's dwBufferLength bytes from lpData (whole frames); the memory must
    // stay valid until Reset or Close. One header at a time.
    virtual uint32_t Write(WAVEHDR* header) = 0;
    virtual uint32_t Pause() = 0;
    virtual uint32_t Restart() = 0;
    // Ends the output ring being played once `frames` frames have been taken in all (as GetPosition
    // counts them): the device plays nothing past that count, stops there and reports MM_WOM_DONE,
    // as a header played once does at its end. A count already reached ends the ring at once.
    // Ignored when no ring plays.
    virtual uint32_t EndRingAt(uint64_t frames) = 0;
};

class WaveInDevice : public WaveDevice {
public:
    // Opens input device `device` for `format`; null on failure with the code and text filled in.
    static std::unique_ptr<WaveInDevice> Open(uint32_t device, const WAVEFORMATEX& format,
                                              WaveDeviceCallback callback, uintptr_t instance,
                                              uint32_t* result, QString* errorText);

    // Queues the header to be filled from lpData over dwBufferLength bytes (whole frames). One
    // header at a time; its dwBytesRecorded is brought up to date by GetPosition, Stop and Reset.
    virtual uint32_t AddBuffer(WAVEHDR* header) = 0;
    virtual uint32_t Start() = 0;
    // Pauses capture; the header stays queued.
    virtual uint32_t Stop() = 0;
};

// The output volume, shaped like the wave-out volume value: the left channel's level in the low word,
// the right channel's in the high word, each 0 (silent) .. 0xFFFF (full). It is process-wide and
// applies at once to every output device, to a sound already playing too; full by default.
void SetOutputVolume(uint32_t volume);
uint32_t GetOutputVolume();
constexpr uint32_t kFullOutputVolume = 0xFFFFFFFFu;

// The input volume, in the same form: the gain every input device applies to what it captures
// before the frames reach the recording's memory (this system's stand-in for the mixer's line
// volume). Process-wide, applied from the next captured frames on; full by default.
void SetInputVolume(uint32_t volume);
uint32_t GetInputVolume();

// Copies `frames` interleaved PCM frames of `format` (8-bit unsigned, 16, 24 or 32-bit signed)
// from `in` to `out`, each sample scaled by its channel's level of `volume` (a mono sound by the
// larger of the two levels), rounded toward the format's silence and kept inside the sample range.
// `in` and `out` may be the same memory.
void ScaleFrames(const uint8_t* in, uint8_t* out, size_t frames, const WAVEFORMATEX& format, uint32_t volume);

// The text for a result code, as the error-text calls give it.
QString WaveErrorText(uint32_t result);

} // namespace qv
