// Sound cards through PortAudio. The stream callback copies frames between the header's memory and
// the card and stores atomics; the header's fields are set before the stream starts and read back
// on the opening thread only.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include <portaudio.h>

#include "platform/wave_device_impl.h"

namespace qv::detail {
namespace {

// PortAudio is initialised on first use and terminated at exit.
class PortAudioLibrary {
public:
    // The static object is built on the first call, once even when threads race for it. A failed
    // start is remembered, and later calls return false without trying again.
    static bool Ready()
    {
        static PortAudioLibrary library;
        return library.m_ok;
    }
    ~PortAudioLibrary()
    {
        // Pa_Terminate belongs to a successful Pa_Initialize and must not be called after a failed
        // one.
        if (m_ok)
            Pa_Terminate();
    }

private:
    // The sound system's own probing writes a line to the standard error for every interface it
    // does not find (no card, no sound server); those lines are kept off the terminal unless
    // QUAVELON_AUDIO_DEBUG is set.
    PortAudioLibrary()
    {
        // A variable that is set but empty counts as not set, so it needs some value to let the
        // lines through.
        const bool quiet = qEnvironmentVariableIsEmpty("QUAVELON_AUDIO_DEBUG");
        int saved = -1;
        if (quiet) {
            // Text already buffered is written out first, or it would end up in /dev/null.
            std::fflush(stderr);
            // The descriptor itself is redirected, which also catches libraries that write to it
            // directly. It holds for the whole process, so other threads' error output is dropped
            // during the probing too.
            saved = ::dup(STDERR_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            // Redirects only when the old descriptor could be saved, because otherwise there would
            // be no way back.
            if (saved >= 0 && null >= 0)
                ::dup2(null, STDERR_FILENO);
            if (null >= 0)
                ::close(null);
        }
        m_ok = Pa_Initialize() == paNoError;
        // The flush comes before the switch back, so that lines buffered during the probing go to
        // /dev/null as well. If nothing was redirected, this just puts the same target back.
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    }
    bool m_ok = false;
};

// Samples of 8 bits are unsigned, which is why silence is 0x80 for them elsewhere. Any width other
// than 8, 16 or 24 is taken as 32-bit integers, so the format has to be checked before it gets
// here.
PaSampleFormat SampleFormat(const WAVEFORMATEX& f)
{
    switch (f.wBitsPerSample) {
    case 8:
        return paUInt8;
    case 16:
        return paInt16;
    case 24:
        return paInt24;
    default:
        return paInt32;
    }
}

PaStreamParameters Parameters(int index, bool output, const WAVEFORMATEX& f)
{
    PaStreamParameters p{};
    p.device = index;
    p.channelCount = f.nChannels;
    p.sampleFormat = SampleFormat(f);
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    // Asks for the device's own low latency, in seconds, and falls back to 50 ms when PortAudio
    // has no entry for the index.
    p.suggestedLatency =
        info ? (output ? info->defaultLowOutputLatency : info->defaultLowInputLatency) : 0.05;
    p.hostApiSpecificStreamInfo = nullptr;
    return p;
}

QString PaText(PaError e)
{
    return QString::fromUtf8(Pa_GetErrorText(e));
}

// Turns PortAudio's errors into the wave codes that callers know: a missing or busy device, an
// unusable format and lack of memory keep their own codes, and the rest become the general error.
uint32_t PaResult(PaError e)
{
    switch (e) {
    case paInvalidDevice:
    case paDeviceUnavailable:
        return MMSYSERR_BADDEVICEID;
    case paSampleFormatNotSupported:
    case paInvalidSampleRate:
    case paInvalidChannelCount:
        return WAVERR_BADFORMAT;
    case paInsufficientMemory:
        return MMSYSERR_NOMEM;
    default:
        return MMSYSERR_ERROR;
    }
}

// The stream, the target and the caller's callback common to the card's output and input devices
// (Interface is WaveOutDevice or WaveInDevice). The subclass gives the stream callback.
template <class Interface> class CardStream : public Interface {
public:
    CardStream(const WaveDeviceTarget& target, const WAVEFORMATEX& format, WaveDeviceCallback callback,
               uintptr_t instance)
        : m_target(target), m_format(format), m_frameBytes(format.nBlockAlign), m_callback(callback),
          m_instance(instance)
    {
    }
    ~CardStream() override
    {
        // A failed OpenStream leaves m_stream null, and then there is nothing to close. Aborting
        // drops the buffers still queued instead of waiting for them to play.
        if (m_stream) {
            Pa_AbortStream(m_stream);
            Pa_CloseStream(m_stream);
        }
    }
    WaveDeviceKind Kind() const override { return WaveDeviceKind::SoundCard; }
    QString Name() const override { return m_target.name; }

protected:
    // Opens the card's stream in one direction with `streamCallback` receiving `user`.
    bool OpenStream(bool output, PaStreamCallback* streamCallback, void* user, uint32_t* result,
                    QString* errorText)
    {
        // The stream is opened for one direction, with a null pointer for the other. It does not
        // run yet: Write starts an output stream and Start an input stream.
        const PaStreamParameters p = Parameters(m_target.systemIndex, output, m_format);
        // The block size is left to PortAudio, so the callback must cope with a frame count that
        // changes from call to call.
        const PaError e =
            Pa_OpenStream(&m_stream, output ? nullptr : &p, output ? &p : nullptr, m_format.nSamplesPerSec,
                          paFramesPerBufferUnspecified, paClipOff, streamCallback, user);
        if (e != paNoError) {
            // Set back to null so that the destructor does not touch a stream that was not opened.
            m_stream = nullptr;
            SetFailure(result, errorText, PaResult(e), PaText(e));
            return false;
        }
        return true;
    }
    // Tells the caller that the header is done, passing this device as its interface.
    void Notify(unsigned message)
    {
        if (m_callback)
            m_callback(static_cast<Interface*>(this), message, m_instance);
    }

    WaveDeviceTarget m_target;
    WAVEFORMATEX m_format;
    uint32_t m_frameBytes;
    WaveDeviceCallback m_callback;
    uintptr_t m_instance;
    PaStream* m_stream = nullptr;
};

class CardOut final : public CardStream<WaveOutDevice> {
public:
    using CardStream::CardStream;
    bool OpenStream(uint32_t* result, QString* errorText)
    {
        return CardStream::OpenStream(true, &CardOut::Callback, this, result, errorText);
    }

    // Plays one header at a time from the caller's memory, which must stay valid until the done
    // message or Reset. A pause stays in force: a header written while paused gives silence until
    // Restart.
    uint32_t Write(WAVEHDR* header) override
    {
        if (!header || (!header->lpData && header->dwBufferLength))
            return MMSYSERR_INVALPARAM;
        if (m_active.load() && !m_done.load())
            return WAVERR_STILLPLAYING;
        // The stream goes on running after a header is done, as the callback returns paContinue.
        // It has to be stopped before m_data and m_total change, as these are not atomic, and
        // before it can be started again.
        if (Pa_IsStreamActive(m_stream) == 1)
            Pa_AbortStream(m_stream);
        m_data = reinterpret_cast<const uint8_t*>(header->lpData);
        m_total = header->dwBufferLength / m_frameBytes;
        // An empty buffer is not treated as a ring, since the callback takes the cursor modulo
        // m_total.
        m_loop.store(m_total > 0 &&
                     (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP));
        m_ringEnd.store(UINT64_MAX);
        m_cursor.store(0);
        m_done.store(false);
        m_active.store(true);
        const PaError e = Pa_StartStream(m_stream);
        if (e != paNoError) {
            // Without this the next Write would be refused as still playing, although nothing
            // plays.
            m_active.store(false);
            return PaResult(e);
        }
        return MMSYSERR_NOERROR;
    }
    uint32_t Pause() override
    {
        // The stream is not stopped: from its next call the callback gives silence and leaves the
        // cursor where it is, so Restart goes on with the following frame.
        m_paused.store(true);
        return MMSYSERR_NOERROR;
    }
    uint32_t Restart() override
    {
        m_paused.store(false);
        return MMSYSERR_NOERROR;
    }
    uint32_t EndRingAt(uint64_t frames) override
    {
        // The callback stops at the end it reads; one already passed ends the ring at its next call.
        if (m_loop.load())
            m_ringEnd.store(frames);
        return MMSYSERR_NOERROR;
    }
    // Ends playing without a done message and clears a pause. m_done may keep its old value, as
    // Write looks at it only while m_active is set.
    uint32_t Reset() override
    {
        // The callback must have stopped before the data pointer and the frame count are cleared
        // below.
        if (Pa_IsStreamActive(m_stream) == 1 || Pa_IsStreamStopped(m_stream) == 0)
            Pa_AbortStream(m_stream);
        m_active.store(false);
        m_paused.store(false);
        m_loop.store(false);
        m_ringEnd.store(UINT64_MAX);
        m_cursor.store(0);
        m_data = nullptr;
        m_total = 0;
        return MMSYSERR_NOERROR;
    }
    uint32_t GetPosition(uint32_t& samples) override
    {
        samples = m_cursor.load();
        return MMSYSERR_NOERROR;
    }

private:
    // Called by PortAudio whenever the card needs frames. It works on atomics and memory copies
    // without taking a lock, and whatever it does not fill with sound it fills with silence.
    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* user)
    {
        auto* self = static_cast<CardOut*>(user);
        auto* out = static_cast<uint8_t*>(output);
        const uint8_t silence = self->m_format.wBitsPerSample == 8 ? 0x80 : 0;
        unsigned long n = 0;
        if (self->m_active.load() && !self->m_paused.load() && self->m_loop.load()) {
            // An output ring: the frames wrap at the buffer's end and the cursor counts them all, up
            // to the ring's end once the caller has given it.
            uint32_t cursor = self->m_cursor.load();
            const uint64_t end = self->m_ringEnd.load();
            // With the cursor at 2500, an end of 2600 and 256 frames asked for, 100 are played and
            // 156 are silence. An end already passed gives 0, not a negative count.
            const unsigned long wanted =
                static_cast<unsigned long>(std::min<uint64_t>(frames, end > cursor ? end - cursor : 0));
            while (n < wanted) {
                // A block may cross the buffer's end, even more than once for a short ring, so it
                // is copied in pieces that stop there.
                const uint32_t at = cursor % self->m_total;
                const unsigned long take =
                    static_cast<unsigned long>(std::min<uint64_t>(wanted - n, self->m_total - at));
                std::memcpy(out + n * self->m_frameBytes, self->m_data + uint64_t(at) * self->m_frameBytes,
                            take * self->m_frameBytes);
                n += take;
                cursor += static_cast<uint32_t>(take);
            }
            // The volume is applied to the card's copy. The header's memory stays unscaled, which
            // a ring needs because it plays the same samples again.
            if (const uint32_t volume = GetOutputVolume(); volume != kFullOutputVolume)
                ScaleFrames(out, out, n, self->m_format, volume);
            self->m_cursor.store(cursor);
            // The exchange lets the message out once, although later calls find the cursor at the
            // end again.
            if (cursor >= end && !self->m_done.exchange(true))
                self->Notify(MM_WOM_DONE);
        } else if (self->m_active.load() && !self->m_paused.load()) {
            const uint32_t cursor = self->m_cursor.load();
            // At frame 900 of 1000, a block of 256 takes the last 100 frames and the rest becomes
            // silence. At the end the count is 0 from then on.
            n = static_cast<unsigned long>(std::min<uint64_t>(frames, self->m_total - cursor));
            std::memcpy(out, self->m_data + uint64_t(cursor) * self->m_frameBytes, n * self->m_frameBytes);
            if (const uint32_t volume = GetOutputVolume(); volume != kFullOutputVolume)
                ScaleFrames(out, out, n, self->m_format, volume);
            self->m_cursor.store(cursor + static_cast<uint32_t>(n));
            // An empty header meets this condition on the first call and is reported done without
            // having played a frame.
            if (cursor + n >= self->m_total && !self->m_done.exchange(true))
                self->Notify(MM_WOM_DONE);
        }
        // Covers the end of a last block, and the whole block when the device is paused or has no
        // header.
        std::memset(out + n * self->m_frameBytes, silence, (frames - n) * self->m_frameBytes);
        // The stream is kept running after the end of a header; Write and Reset are what stop it.
        return paContinue;
    }

    const uint8_t* m_data = nullptr;
    uint32_t m_total = 0;
    std::atomic<uint32_t> m_cursor{0};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_loop{false};             // an output ring, played round until Reset
    std::atomic<uint64_t> m_ringEnd{UINT64_MAX}; // the ring's last frame + 1, given by EndRingAt
};

class CardIn final : public CardStream<WaveInDevice> {
public:
    using CardStream::CardStream;
    bool OpenStream(uint32_t* result, QString* errorText)
    {
        return CardStream::OpenStream(false, &CardIn::Callback, this, result, errorText);
    }

    // Takes one buffer at a time. A ring is not marked done, so it has to be reset before another
    // buffer is accepted.
    uint32_t AddBuffer(WAVEHDR* header) override
    {
        if (!header || !header->lpData || header->dwBufferLength < m_frameBytes)
            return MMSYSERR_INVALPARAM;
        if (m_active.load() && !m_done.load())
            return WAVERR_STILLPLAYING;
        // The stream is stopped while the buffer is exchanged, because the callback uses m_data
        // and m_total without a lock. It is started again only if it ran before, so a buffer added
        // ahead of Start waits.
        const bool running = Pa_IsStreamActive(m_stream) == 1;
        if (running)
            Pa_StopStream(m_stream);
        // Adds the previous buffer's frames, so that the position runs on over several buffers:
        // 1000 frames before and 200 in this one give 1200.
        m_framesBefore += m_cursor.load();
        m_header = header;
        header->dwBytesRecorded = 0;
        m_data = reinterpret_cast<uint8_t*>(header->lpData);
        m_total = header->dwBufferLength / m_frameBytes;
        m_loop.store((header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP));
        m_cursor.store(0);
        m_done.store(false);
        m_active.store(true);
        if (running)
            Pa_StartStream(m_stream);
        return MMSYSERR_NOERROR;
    }
    uint32_t Start() override
    {
        // A second Start is accepted quietly, whereas PortAudio would report an error for a stream
        // that already runs.
        if (Pa_IsStreamActive(m_stream) == 1)
            return MMSYSERR_NOERROR;
        const PaError e = Pa_StartStream(m_stream);
        return e == paNoError ? MMSYSERR_NOERROR : PaResult(e);
    }
    uint32_t Stop() override
    {
        // Pa_StopStream waits for pending buffers, so the byte count that follows includes them.
        // The header and cursor are kept, and Start goes on filling the same buffer.
        if (Pa_IsStreamActive(m_stream) == 1)
            Pa_StopStream(m_stream);
        Sync();
        return MMSYSERR_NOERROR;
    }
    uint32_t Reset() override
    {
        if (Pa_IsStreamStopped(m_stream) == 0)
            Pa_AbortStream(m_stream);
        // Must come before the header and the cursor are cleared, as the byte count is taken from
        // them.
        Sync();
        if (m_header)
            m_header->dwFlags |= 1u; // WHDR_DONE
        m_header = nullptr;
        m_active.store(false);
        m_cursor.store(0);
        m_framesBefore = 0;
        m_data = nullptr;
        m_total = 0;
        return MMSYSERR_NOERROR;
    }
    // Also refreshes the header's byte count. It reads m_header and m_framesBefore, which are not
    // atomic, so it belongs on the thread that adds and resets buffers.
    uint32_t GetPosition(uint32_t& samples) override
    {
        Sync();
        samples = static_cast<uint32_t>(m_framesBefore + m_cursor.load());
        return MMSYSERR_NOERROR;
    }

private:
    // Copies captured frames into the header's memory at the input volume.
    void Capture(uint8_t* to, const uint8_t* from, uint64_t frames)
    {
        // The samples are copied first and scaled in the header's memory, because the card's input
        // block is read-only.
        std::memcpy(to, from, size_t(frames) * m_frameBytes);
        if (const uint32_t volume = GetInputVolume(); volume != kFullOutputVolume)
            ScaleFrames(to, to, size_t(frames), m_format, volume);
    }
    // A ring's cursor counts past the buffer, so the recorded size is limited to the whole buffer.
    void Sync()
    {
        if (m_header)
            m_header->dwBytesRecorded =
                static_cast<uint32_t>(std::min<uint64_t>(m_cursor.load(), m_total) * m_frameBytes);
    }
    static int Callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* user)
    {
        auto* self = static_cast<CardIn*>(user);
        // Frames that arrive with no buffer, or after the buffer is full, are dropped until
        // AddBuffer supplies a new one.
        if (!input || !self->m_active.load() || self->m_done.load())
            return paContinue;
        if (self->m_loop.load()) {
            // A capture ring: the frames wrap at the buffer's end and the cursor counts them all.
            const auto* in = static_cast<const uint8_t*>(input);
            uint64_t cursor = self->m_cursor.load();
            uint64_t left = frames;
            while (left > 0) {
                // At frame 900 of a 1000-frame ring, a block of 256 puts 100 frames at the end and
                // 156 at the start. No done message is sent; the caller follows the ring by its
                // position.
                const uint64_t at = cursor % self->m_total;
                const uint64_t n = std::min<uint64_t>(left, self->m_total - at);
                self->Capture(self->m_data + at * self->m_frameBytes, in, n);
                in += n * self->m_frameBytes;
                cursor += n;
                left -= n;
            }
            // The cursor is stored after the copy, so a reader that sees the new position also
            // finds the frames in memory.
            self->m_cursor.store(cursor);
            return paContinue;
        }
        const uint64_t cursor = self->m_cursor.load();
        // Takes what still fits: with 100 frames of room, a block of 256 fills the buffer, the
        // other 156 are dropped and the caller is told.
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(frames, self->m_total - cursor));
        self->Capture(self->m_data + cursor * self->m_frameBytes, static_cast<const uint8_t*>(input), n);
        self->m_cursor.store(cursor + n);
        if (cursor + n >= self->m_total && !self->m_done.exchange(true))
            self->Notify(MM_WIM_DATA);
        return paContinue;
    }

    WAVEHDR* m_header = nullptr;
    uint8_t* m_data = nullptr;
    uint32_t m_total = 0;
    uint64_t m_framesBefore = 0;
    std::atomic<uint64_t> m_cursor{0};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_loop{false};
};

} // namespace

// Lists the devices that have channels in the wanted direction. The list is empty when PortAudio
// did not start, and also when the count is a negative error code, as the loop then does not run.
std::vector<WaveDeviceInfo> ListSoundCards(bool output)
{
    std::vector<WaveDeviceInfo> cards;
    if (!PortAudioLibrary::Ready())
        return cards;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info)
            continue;
        const int channels = output ? info->maxOutputChannels : info->maxInputChannels;
        if (channels <= 0)
            continue;
        WaveDeviceInfo card;
        card.name = QString::fromUtf8(info->name);
        card.kind = WaveDeviceKind::SoundCard;
        card.maxChannels = channels;
        card.defaultRate = info->defaultSampleRate;
        // PortAudio's own index is kept, not the place in this list. If device 0 has inputs only,
        // the first output card listed has index 1.
        card.systemIndex = i;
        cards.push_back(card);
    }
    return cards;
}

int DefaultSoundCard(bool output)
{
    if (!PortAudioLibrary::Ready())
        return -1;
    const PaDeviceIndex i = output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
    return i == paNoDevice ? -1 : i;
}

bool IsSoundCardFormatSupported(int systemIndex, bool output, const WAVEFORMATEX& format)
{
    // The index is checked against the current count, which also refuses everything when PortAudio
    // returns an error instead of a count.
    if (!PortAudioLibrary::Ready() || systemIndex < 0 || systemIndex >= Pa_GetDeviceCount())
        return false;
    const PaStreamParameters p = Parameters(systemIndex, output, format);
    return Pa_IsFormatSupported(output ? nullptr : &p, output ? &p : nullptr, format.nSamplesPerSec) ==
           paFormatIsSupported;
}

// Makes sure the library is up before the device is built, then opens the stream. On failure the
// reason is already stored through SetFailure, and the half-made device is destroyed.
template <class Device>
static std::unique_ptr<Device> OpenSoundCard(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                             WaveDeviceCallback callback, uintptr_t instance,
                                             uint32_t* result, QString* errorText)
{
    if (!PortAudioLibrary::Ready()) {
        SetFailure(result, errorText, MMSYSERR_NODRIVER, WaveErrorText(MMSYSERR_NODRIVER));
        return nullptr;
    }
    auto device = std::make_unique<Device>(target, format, callback, instance);
    if (!device->OpenStream(result, errorText))
        return nullptr;
    return device;
}

std::unique_ptr<WaveOutDevice> OpenSoundCardOut(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                                WaveDeviceCallback callback, uintptr_t instance,
                                                uint32_t* result, QString* errorText)
{
    return OpenSoundCard<CardOut>(target, format, callback, instance, result, errorText);
}

std::unique_ptr<WaveInDevice> OpenSoundCardIn(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                              WaveDeviceCallback callback, uintptr_t instance,
                                              uint32_t* result, QString* errorText)
{
    return OpenSoundCard<CardIn>(target, format, callback, instance, result, errorText);
}

} // namespace qv::detail
