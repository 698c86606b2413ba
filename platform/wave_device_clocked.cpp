// The null and file devices: a clock thread moves frames at the format's rate, so that positions,
// pauses and completion behave as on a sound card. The null device moves nothing (output is
// dropped, input is silence); the file device appends output to a WAVE file and reads input from
// one (silence once the file's data are used up).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include <QFile>

#include "platform/le_io.h"
#include "platform/wave_device_impl.h"

namespace qv::detail {
namespace {

using Clock = std::chrono::steady_clock;

// The path goes through QFile::encodeName so that fopen reaches the same file that QFile sees
// under that name. The result is null when the file cannot be opened, and the caller has to close
// it.
std::FILE* OpenFile(const QString& path, const char* mode)
{
    return std::fopen(QFile::encodeName(path).constData(), mode);
}

// The clock shared by both directions: frames become due at the format's rate while running.
class FrameClock {
public:
    explicit FrameClock(uint32_t rate) : m_rate(rate) {}
    // Takes the frame that counts as due at this moment; later counts are measured from here.
    // Resuming with the cursor as `fromFrame` therefore leaves out the time spent stopped.
    void Start(uint64_t fromFrame)
    {
        m_base = fromFrame;
        m_t0 = Clock::now();
        m_running = true;
    }
    // Stopping drops the time since Start: Due falls back to the start frame, not to the frame
    // reached. A caller that wants the frames up to now has to catch up first.
    void Stop() { m_running = false; }
    bool Running() const { return m_running; }
    uint64_t Due() const
    {
        if (!m_running)
            return m_base;
        // The count is worked out afresh from the start time on each call, so rounding does not
        // add up over many short steps. With a base of 1000 at 44100 Hz, 10 ms later gives 1000 +
        // 10000 * 44100 / 1000000 = 1441.
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_t0);
        return m_base + static_cast<uint64_t>(elapsed.count()) * m_rate / 1000000u;
    }

private:
    uint32_t m_rate;
    uint64_t m_base = 0;
    Clock::time_point m_t0;
    bool m_running = false;
};

// The thread, the target and the header bookkeeping common to the clocked output and input devices
// (Interface is WaveOutDevice or WaveInDevice). The subclass moves frames [from, to) of the header
// in MoveFrames, on the clock thread.
template <class Interface> class ClockedStream : public Interface {
public:
    // The format's nBlockAlign must not be zero, since the buffer lengths are later divided by
    // m_frameBytes. The thread is not started here, because it calls virtual methods of the
    // subclass, which is not yet constructed.
    ClockedStream(const WaveDeviceTarget& target, const WAVEFORMATEX& format, WaveDeviceCallback callback,
                  uintptr_t instance)
        : m_target(target), m_format(format), m_frameBytes(format.nBlockAlign),
          m_clock(format.nSamplesPerSec), m_callback(callback), m_instance(instance)
    {
    }

    WaveDeviceKind Kind() const override { return m_target.kind; }
    QString Name() const override { return m_target.name; }

protected:
    // Starts the clock thread; the callback receives this device as its interface.
    void StartThread()
    {
        // The pointer is converted to Interface before it becomes a void pointer, so the callback
        // must cast it back to that same type. It is set before the thread exists, so Run can read
        // it without further care.
        m_device = static_cast<Interface*>(this);
        m_thread = std::thread([this] { Run(); });
    }
    // Has to be called from the subclass destructor: Run calls MoveFrames and HeaderDone, which
    // must still exist until the thread has ended. It must not run on the clock thread, which
    // would then join itself.
    void StopThread()
    {
        {
            // The flag is set under the lock so that the wake cannot slip in between Run's test
            // and its wait. The lock is given up before the join, because Run needs it to leave
            // the wait.
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        // The thread is not joinable when OpenTarget failed before StartThread.
        if (m_thread.joinable())
            m_thread.join();
    }

    // Moves frames [from, to) of the current header; called with the lock held.
    virtual void MoveFrames(uint8_t* data, uint64_t from, uint64_t to) = 0;
    // The header reached its end; called with the lock held, before the callback.
    virtual void HeaderDone() {}

    // Moves the frames that have become due since the last call and advances the cursor; the
    // caller holds the lock. It does not report completion, which is left to Run.
    void Catch_up_locked()
    {
        if (!m_header || m_done)
            return;
        // A plain header stops at its last frame, a ring at m_ringEnd, which is no limit until
        // EndRingAt sets one. With 1000 frames, the cursor at 900 and 1100 due, a plain header
        // moves 900 to 1000 and a ring 900 to 1100.
        const uint64_t due = std::min<uint64_t>(m_clock.Due(), m_loop ? m_ringEnd : m_totalFrames);
        const uint64_t from = m_cursor.load();
        // With the clock stopped, Due gives its start frame, which is not beyond the cursor, so
        // nothing is moved twice.
        if (due > from) {
            MoveFrames(m_data, from, due);
            m_cursor.store(due);
        }
    }

    WaveDeviceTarget m_target;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    WAVEFORMATEX m_format;
    uint32_t m_frameBytes;
    FrameClock m_clock;
    // The header and its data belong to the caller and must stay valid until the header is done or
    // Reset lets go of them.
    WAVEHDR* m_header = nullptr;
    uint8_t* m_data = nullptr;
    uint64_t m_totalFrames = 0;
    // Atomic because the output's GetPosition reads it without the lock; it is written with the
    // lock held.
    std::atomic<uint64_t> m_cursor{0};
    // Set once the end has been reported. The header stays in place after that, so the position
    // can still be read, while the next header is accepted.
    bool m_done = false;
    bool m_loop = false; // a capture or output ring: the cursor runs on past the buffer's end
    uint64_t m_ringEnd = UINT64_MAX; // an output ring stops when the cursor reaches it (EndRingAt)

private:
    // The loop of the clock thread. It holds the lock except while waiting, so the public methods
    // that lock get their turn during the wait.
    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (m_clock.Running() && m_header && !m_done) {
                Catch_up_locked();
                // A header without a single whole frame passes this test on the first round and is
                // reported done at once. A capture ring keeps m_ringEnd at its maximum and so runs
                // until it is stopped or reset.
                if (m_cursor.load() >= (m_loop ? m_ringEnd : m_totalFrames)) {
                    // The state is settled before the callback, and m_done keeps the same header
                    // from being reported twice.
                    m_done = true;
                    m_clock.Stop();
                    HeaderDone();
                    // The callback runs on the clock thread with the lock held. The mutex is not
                    // recursive, so calling a method that locks, such as Write, AddBuffer or
                    // Reset, from inside it would block for good.
                    if (m_callback)
                        m_callback(m_device, kDoneMessage, m_instance);
                }
            }
            // The 2 ms set the step of the movement, about 88 frames at 44100 Hz. A late or early
            // wake does no harm, because the amount to move comes from the clock and not from the
            // number of rounds.
            m_wake.wait_for(lock, std::chrono::milliseconds(2));
        }
    }

    WaveDeviceCallback m_callback;
    uintptr_t m_instance;
    // An output header is done when played, an input header when full.
    static constexpr unsigned kDoneMessage =
        std::is_same_v<Interface, WaveOutDevice> ? MM_WOM_DONE : MM_WIM_DATA;
    void* m_device = nullptr;
    std::thread m_thread;
    bool m_quit = false;
};

// ---- output ----

class ClockedOut final : public ClockedStream<WaveOutDevice> {
public:
    using ClockedStream::ClockedStream;
    ~ClockedOut() override
    {
        // The thread must end first, since it writes to the file that CloseFile closes.
        StopThread();
        CloseFile();
    }

    // The file device appends to its file: an existing WAVE file of the same format grows, a missing
    // or empty file is created; a file of another kind or format is refused and left untouched.
    bool OpenTarget(uint32_t* result, QString* errorText)
    {
        // The null device skips all of this: m_file stays null and the thread starts straight
        // away.
        if (m_target.kind == WaveDeviceKind::File) {
            WaveFileLayout layout;
            QFile probe(m_target.path);
            const bool exists = probe.exists() && probe.size() > 0;
            if (exists) {
                // The data chunk has to be the last one, because appended sound would overwrite
                // whatever follows it.
                if (!ReadWaveLayout(m_target.path, layout) || !layout.dataIsLast) {
                    SetFailure(
                        result, errorText, WAVERR_BADFORMAT,
                        QStringLiteral("The output file %1 is not a WAVE file that sound can be added to.")
                            .arg(m_target.path));
                    return false;
                }
                const WAVEFORMATEX& f = layout.format;
                if (!SamePcmFormat(f, m_format)) {
                    SetFailure(
                        result, errorText, WAVERR_BADFORMAT,
                        QStringLiteral("The output file %1 holds sound of another format (%2 Hz, %3 bits, "
                                       "%4 channels).")
                            .arg(m_target.path)
                            .arg(f.nSamplesPerSec)
                            .arg(f.wBitsPerSample)
                            .arg(f.nChannels));
                    return false;
                }
                // This mode keeps the contents and allows writing in the middle, which the size
                // fields need. The "w+b" of the other branch empties the file and is reached only
                // when there is nothing in it.
                m_file = OpenFile(m_target.path, "r+b");
                m_dataOffset = layout.dataOffset;
                m_dataBytes = layout.dataBytes;
            } else {
                m_file = OpenFile(m_target.path, "w+b");
                if (m_file) {
                    // The length is given because the text holds zero bytes, which would otherwise
                    // end it after "RIFF". Both size fields start as zero and are filled in by
                    // UpdateFileHeader.
                    std::string head("RIFF\0\0\0\0WAVEfmt ", 16);
                    le::Append32(head, 16);
                    le::Append16(head, WAVE_FORMAT_PCM);
                    le::Append16(head, m_format.nChannels);
                    le::Append32(head, m_format.nSamplesPerSec);
                    le::Append32(head, m_format.nSamplesPerSec * m_format.nBlockAlign);
                    le::Append16(head, m_format.nBlockAlign);
                    le::Append16(head, m_format.wBitsPerSample);
                    head.append("data\0\0\0\0", 8);
                    // A header written in part counts as a file that cannot be written: m_file
                    // goes back to null and the test below reports it.
                    if (std::fwrite(head.data(), 1, head.size(), m_file) != head.size()) {
                        std::fclose(m_file);
                        m_file = nullptr;
                    }
                    // The header built here is 44 bytes long: 16 for the opening, 20 for the
                    // format's length and fields, 8 for the data chunk's head.
                    m_dataOffset = head.size();
                    m_dataBytes = 0;
                }
            }
            if (!m_file) {
                SetFailure(result, errorText, MMSYSERR_ERROR,
                           QStringLiteral("The output file %1 cannot be written.").arg(m_target.path));
                return false;
            }
            UpdateFileHeader();
        }
        // Started last, so a refused target leaves no thread behind and the thread finds the file
        // fields complete.
        StartThread();
        return true;
    }

    // Takes one header at a time and returns at once; the clock thread finds it on its next round.
    // The position starts again at zero with each accepted header.
    uint32_t Write(WAVEHDR* header) override
    {
        if (!header || (!header->lpData && header->dwBufferLength))
            return MMSYSERR_INVALPARAM;
        std::lock_guard lock(m_mutex);
        if (m_header && !m_done)
            return WAVERR_STILLPLAYING;
        m_header = header;
        m_data = reinterpret_cast<uint8_t*>(header->lpData);
        // Bytes beyond the last whole frame are ignored: 1002 bytes at 4 bytes a frame make 250
        // frames.
        m_totalFrames = header->dwBufferLength / m_frameBytes;
        // A ring needs both loop flags on the header. An empty buffer is not taken as a ring,
        // because MoveFrames divides by the frame count.
        m_loop = m_totalFrames > 0 &&
                 (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
        m_ringEnd = UINT64_MAX;
        m_cursor.store(0);
        m_done = false;
        // While paused the header just waits with its cursor at zero, and Restart sets the clock
        // going.
        if (!m_paused)
            m_clock.Start(0);
        return MMSYSERR_NOERROR;
    }
    // Has an effect on a ring that is still playing; otherwise it reports success and changes
    // nothing. On a paused ring the end is noticed after Restart, since Run looks at a header
    // while the clock runs.
    uint32_t EndRingAt(uint64_t frames) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_header || !m_loop || m_done)
                return MMSYSERR_NOERROR;
            // The frames due so far are written first: a count already passed ends the ring where
            // it is, without taking back what was played.
            if (m_clock.Running())
                Catch_up_locked();
            // With the cursor at 2500, an end of 3000 plays 500 more frames, while an end of 2000
            // becomes 2500 and completes on the next round.
            m_ringEnd = std::max<uint64_t>(frames, m_cursor.load());
        }
        m_wake.notify_all();
        return MMSYSERR_NOERROR;
    }
    uint32_t Pause() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_paused) {
            // Catching up comes before the stop, or the frames due since the thread's last round
            // would be lost.
            Catch_up_locked();
            m_clock.Stop();
            m_paused = true;
        }
        return MMSYSERR_NOERROR;
    }
    uint32_t Restart() override
    {
        std::lock_guard lock(m_mutex);
        if (m_paused) {
            m_paused = false;
            // The clock goes on from the cursor, so a pause of any length leaves no gap in the
            // frames.
            if (m_header && !m_done)
                m_clock.Start(m_cursor.load());
        }
        return MMSYSERR_NOERROR;
    }
    // Drops the header without calling the callback and ends a pause, so the next Write plays at
    // once. Sound already in the file stays there, and later headers are added after it.
    uint32_t Reset() override
    {
        std::lock_guard lock(m_mutex);
        m_clock.Stop();
        if (m_header)
            m_header->dwFlags |= 1u; // WHDR_DONE
        m_header = nullptr;
        m_data = nullptr;
        m_totalFrames = 0;
        m_loop = false;
        m_ringEnd = UINT64_MAX;
        m_cursor.store(0);
        m_done = false;
        m_paused = false;
        UpdateFileHeader();
        return MMSYSERR_NOERROR;
    }
    uint32_t GetPosition(uint32_t& samples) override
    {
        // Read without the lock, so this can also be called from the callback. The value is as
        // fresh as the last catch-up.
        samples = static_cast<uint32_t>(m_cursor.load());
        return MMSYSERR_NOERROR;
    }

private:
    void MoveFrames(uint8_t* data, uint64_t from, uint64_t to) override
    {
        // The null device returns here, yet time still passes for it, because Catch_up_locked
        // advances the cursor itself.
        if (!m_file)
            return;
        // An output ring: the frames wrap at the buffer's end.
        if (m_loop) {
            while (from < to) {
                // Splits the range at the buffer's end: in a ring of 1000 frames, 900 to 1100
                // becomes 900 to 1000 and then 0 to 100.
                const uint64_t at = from % m_totalFrames;
                const uint64_t n = std::min<uint64_t>(to - from, m_totalFrames - at);
                WriteFrames(data, at, at + n);
                from += n;
            }
            return;
        }
        WriteFrames(data, from, to);
    }
    void WriteFrames(uint8_t* data, uint64_t from, uint64_t to)
    {
        const size_t bytes = static_cast<size_t>((to - from) * m_frameBytes);
        // The sum is formed in 64 bits so that it cannot wrap before the comparison. After the
        // first failure no more sound is written, but the cursor keeps moving and headers still
        // complete.
        if (m_writeFailed || uint64_t(m_dataBytes) + bytes > 0xFFFFFFF0u) {
            m_writeFailed = true;
            return;
        }
        // What is written is what a card would sound: the samples at the output volume.
        const uint8_t* source = data + from * m_frameBytes;
        if (const uint32_t volume = GetOutputVolume(); volume != kFullOutputVolume) {
            // Scaling goes to a separate buffer, because the caller's samples must stay as they
            // are: a ring reads them again on each turn and would scale them again.
            m_scaled.resize(bytes);
            ScaleFrames(source, m_scaled.data(), size_t(to - from), m_format, volume);
            source = m_scaled.data();
        }
        // The seek is needed for each write, since UpdateFileHeader leaves the file position
        // elsewhere. It also puts new sound over an earlier pad byte, which m_dataBytes does not
        // count.
        std::fseek(m_file, static_cast<long>(m_dataOffset + m_dataBytes), SEEK_SET);
        if (std::fwrite(source, 1, bytes, m_file) != bytes)
            m_writeFailed = true;
        else
            m_dataBytes += static_cast<uint32_t>(bytes);
    }
    void HeaderDone() override { UpdateFileHeader(); }

    // Brings the RIFF and data sizes up to date (and the pad byte of an odd data size), so the file is
    // a valid WAVE file whenever no header plays.
    void UpdateFileHeader()
    {
        if (!m_file)
            return;
        const uint32_t pad = m_dataBytes & 1u;
        if (pad) {
            std::fseek(m_file, static_cast<long>(m_dataOffset + m_dataBytes), SEEK_SET);
            std::fputc(0, m_file);
        }
        uint8_t field[4];
        le::Write32(field, static_cast<uint32_t>(m_dataOffset + m_dataBytes + pad - 8));
        std::fseek(m_file, 4, SEEK_SET);
        std::fwrite(field, 1, 4, m_file);
        le::Write32(field, m_dataBytes);
        // The data chunk's size field is the four bytes just before its payload.
        std::fseek(m_file, static_cast<long>(m_dataOffset - 4), SEEK_SET);
        std::fwrite(field, 1, 4, m_file);
        std::fflush(m_file);
    }
    void CloseFile()
    {
        if (m_file) {
            UpdateFileHeader();
            std::fclose(m_file);
            m_file = nullptr;
        }
    }

    std::FILE* m_file = nullptr;
    uint64_t m_dataOffset = 0;
    uint32_t m_dataBytes = 0;
    bool m_writeFailed = false;
    bool m_paused = false;
    std::vector<uint8_t> m_scaled; // the frames being written, at the output volume
};

// ---- input ----

class ClockedIn final : public ClockedStream<WaveInDevice> {
public:
    using ClockedStream::ClockedStream;
    ~ClockedIn() override
    {
        // The thread reads from the file, so it has to end before the file is closed.
        StopThread();
        if (m_file)
            std::fclose(m_file);
    }

    bool OpenTarget(uint32_t* result, QString* errorText)
    {
        if (m_target.kind == WaveDeviceKind::File) {
            WaveFileLayout layout;
            if (!ReadWaveLayout(m_target.path, layout)) {
                SetFailure(
                    result, errorText, MMSYSERR_ERROR,
                    QStringLiteral("The input file %1 is not a readable WAVE file.").arg(m_target.path));
                return false;
            }
            const WAVEFORMATEX& f = layout.format;
            if (!SamePcmFormat(f, m_format)) {
                SetFailure(
                    result, errorText, WAVERR_BADFORMAT,
                    QStringLiteral("The input file %1 holds %2 Hz, %3 bits, %4 channels; the recording "
                                   "asks for %5 Hz, %6 bits, %7 channels.")
                        .arg(m_target.path)
                        .arg(f.nSamplesPerSec)
                        .arg(f.wBitsPerSample)
                        .arg(f.nChannels)
                        .arg(m_format.nSamplesPerSec)
                        .arg(m_format.wBitsPerSample)
                        .arg(m_format.nChannels));
                return false;
            }
            m_file = OpenFile(m_target.path, "rb");
            // The file is placed at its first sample once; later reads simply go on from there,
            // across buffers and also after a Reset. If the seek fails, the destructor closes the
            // file.
            if (!m_file || std::fseek(m_file, static_cast<long>(layout.dataOffset), SEEK_SET) != 0) {
                SetFailure(result, errorText, MMSYSERR_ERROR,
                           QStringLiteral("The input file %1 cannot be read.").arg(m_target.path));
                return false;
            }
            // An incomplete frame at the end of the data is left out: 1003 bytes at 4 bytes a
            // frame give 1000.
            m_sourceLeft = layout.dataBytes - layout.dataBytes % m_frameBytes;
        }
        StartThread();
        return true;
    }

    // Takes one buffer at a time, of at least one whole frame. An unfinished buffer, and so also a
    // running ring, has to be reset before another is accepted.
    uint32_t AddBuffer(WAVEHDR* header) override
    {
        if (!header || !header->lpData || header->dwBufferLength < m_frameBytes)
            return MMSYSERR_INVALPARAM;
        std::lock_guard lock(m_mutex);
        if (m_header && !m_done)
            return WAVERR_STILLPLAYING;
        // The frames of the previous buffer are kept, so that the position runs on: after a full
        // buffer of 1000 frames and 200 frames of the next, GetPosition gives 1200.
        m_framesBefore += m_cursor.load();
        m_header = header;
        m_header->dwBytesRecorded = 0;
        m_data = reinterpret_cast<uint8_t*>(header->lpData);
        m_totalFrames = header->dwBufferLength / m_frameBytes;
        m_loop = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
        m_cursor.store(0);
        m_done = false;
        // Before Start the buffer only waits. If recording is already on, the clock begins at zero
        // now, so the time since the last buffer filled is not recorded.
        if (m_started)
            m_clock.Start(0);
        return MMSYSERR_NOERROR;
    }
    uint32_t Start() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_started) {
            m_started = true;
            // Continues in a buffer that Stop left part full. Without a usable buffer the clock
            // stays still until AddBuffer starts it.
            if (m_header && !m_done)
                m_clock.Start(m_cursor.load());
        }
        return MMSYSERR_NOERROR;
    }
    uint32_t Stop() override
    {
        std::lock_guard lock(m_mutex);
        // The frames up to this moment are taken in before the clock stops, and only then is the
        // byte count written.
        Catch_up_locked();
        m_clock.Stop();
        m_started = false;
        SyncHeader();
        return MMSYSERR_NOERROR;
    }
    uint32_t Reset() override
    {
        std::lock_guard lock(m_mutex);
        Catch_up_locked();
        m_clock.Stop();
        m_started = false;
        // The byte count must be written before the header is let go and the cursor cleared, as it
        // is worked out from both.
        SyncHeader();
        if (m_header)
            m_header->dwFlags |= 1u; // WHDR_DONE
        m_header = nullptr;
        m_data = nullptr;
        m_totalFrames = 0;
        m_cursor.store(0);
        m_framesBefore = 0;
        m_done = false;
        return MMSYSERR_NOERROR;
    }
    uint32_t GetPosition(uint32_t& samples) override
    {
        // The lock keeps the sum consistent, since AddBuffer moves frames from m_cursor to
        // m_framesBefore. For that reason this must not be called from the callback.
        std::lock_guard lock(m_mutex);
        SyncHeader();
        samples = static_cast<uint32_t>(m_framesBefore + m_cursor.load());
        return MMSYSERR_NOERROR;
    }

private:
    // The cursor of a ring runs past the buffer, so the count is held to the buffer's size: at
    // frame 2500 of a 1000-frame ring with 4-byte frames it is 4000.
    void SyncHeader()
    {
        if (m_header)
            m_header->dwBytesRecorded =
                static_cast<uint32_t>(std::min<uint64_t>(m_cursor.load(), m_totalFrames) * m_frameBytes);
    }
    void MoveFrames(uint8_t* data, uint64_t from, uint64_t to) override
    {
        if (!m_loop) {
            FillFrames(data + from * m_frameBytes, to - from);
            return;
        }
        // A capture ring: the frames wrap at the buffer's end.
        while (from < to) {
            const uint64_t at = from % m_totalFrames;
            const uint64_t n = std::min<uint64_t>(to - from, m_totalFrames - at);
            FillFrames(data + at * m_frameBytes, n);
            from += n;
        }
    }
    // Fills from the file first and makes up the rest with silence. If 400 bytes are wanted and
    // 100 are left, 100 come from the file and 300 are silence.
    void FillFrames(uint8_t* out, uint64_t frames)
    {
        size_t bytes = static_cast<size_t>(frames * m_frameBytes);
        if (m_file && m_sourceLeft > 0) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(bytes, m_sourceLeft));
            const size_t got = std::fread(out, 1, take, m_file);
            // A short read ends the source for good; from then on the device gives silence instead
            // of trying again.
            m_sourceLeft = got == take ? m_sourceLeft - take : 0;
            // What a card would capture: the samples at the input volume.
            if (const uint32_t volume = GetInputVolume(); volume != kFullOutputVolume)
                ScaleFrames(out, out, got / m_frameBytes, m_format, volume);
            out += got;
            bytes -= got;
        }
        // Silence: the middle value for 8-bit unsigned samples, zero otherwise.
        std::memset(out, m_format.wBitsPerSample == 8 ? 0x80 : 0, bytes);
    }

    std::FILE* m_file = nullptr;
    uint64_t m_sourceLeft = 0;
    uint64_t m_framesBefore = 0;
    bool m_started = false;
};

} // namespace

// The device is built first and opened second, as opening can fail and starts the thread. On
// failure the unique_ptr destroys the device, which closes a file it may have opened.
template <class Device>
static std::unique_ptr<Device> OpenClocked(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                           WaveDeviceCallback callback, uintptr_t instance, uint32_t* result,
                                           QString* errorText)
{
    auto device = std::make_unique<Device>(target, format, callback, instance);
    if (!device->OpenTarget(result, errorText))
        return nullptr;
    return device;
}

std::unique_ptr<WaveOutDevice> OpenClockedOut(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                              WaveDeviceCallback callback, uintptr_t instance,
                                              uint32_t* result, QString* errorText)
{
    return OpenClocked<ClockedOut>(target, format, callback, instance, result, errorText);
}

std::unique_ptr<WaveInDevice> OpenClockedIn(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                            WaveDeviceCallback callback, uintptr_t instance, uint32_t* result,
                                            QString* errorText)
{
    return OpenClocked<ClockedIn>(target, format, callback, instance, result, errorText);
}

// Walks the chunks until it meets the data chunk, skipping kinds it does not know. On a false
// result the layout may be partly filled and must not be used.
bool ReadWaveLayout(const QString& path, WaveFileLayout& layout)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    char head[12];
    if (file.read(head, 12) != 12 || !le::FourCC(head, "RIFF") || !le::FourCC(head + 8, "WAVE"))
        return false;
    bool haveFormat = false;
    qint64 pos = 12;
    while (pos + 8 <= size) {
        char chunk[8];
        // The seek is needed because a format chunk may be longer than the 16 bytes read from it.
        if (!file.seek(pos) || file.read(chunk, 8) != 8)
            return false;
        const uint32_t length = le::Read32(chunk + 4);
        if (le::FourCC(chunk, "fmt ")) {
            char fmt[16];
            if (length < 16 || file.read(fmt, 16) != 16)
                return false;
            layout.format.wFormatTag = le::Read16(fmt);
            layout.format.nChannels = le::Read16(fmt + 2);
            layout.format.nSamplesPerSec = le::Read32(fmt + 4);
            layout.format.nAvgBytesPerSec = le::Read32(fmt + 8);
            layout.format.nBlockAlign = le::Read16(fmt + 12);
            layout.format.wBitsPerSample = le::Read16(fmt + 14);
            haveFormat = true;
        } else if (le::FourCC(chunk, "data")) {
            // The format has to come before the data, and a zero frame size is refused because it
            // cannot divide the data into frames.
            if (!haveFormat || layout.format.nBlockAlign == 0)
                return false;
            layout.dataOffset = static_cast<uint64_t>(pos + 8);
            // A data size running past the end of the file (a recording cut short) counts what is there.
            layout.dataBytes = static_cast<uint32_t>(std::min<qint64>(length, size - (pos + 8)));
            // The pad byte may be missing at the end of the file: 1001 bytes at offset 44 give an
            // end of 1046, and a file of 1045 bytes still passes. Data cut short do not count as
            // last, so such a file can be read but not appended to.
            const qint64 end = pos + 8 + layout.dataBytes + (layout.dataBytes & 1);
            layout.dataIsLast = end >= size && layout.dataBytes == length;
            return true;
        }
        // A chunk of odd length is followed by a pad byte, so a length of 5 moves on by 14. The
        // 64-bit sum keeps a huge length from wrapping back into the file.
        pos += 8 + qint64(length) + (length & 1);
    }
    return false;
}

} // namespace qv::detail
