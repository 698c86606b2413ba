#pragma once
// Disk recording: the input device captures into a ring of sixteen notification sizes (an eighth
// of a second each, at least 1024 bytes), and every captured part is appended to a WAVE file while
// the sample memory keeps only what the live display needs.
//
// Threads: the capture runs on the audio thread and only fills the ring. A drain thread of the
// recorder's own empties the ring every few milliseconds: it appends the frames to the file and
// queues a copy for the display. The interface thread (Run's loop, which also processes events so
// that Stop works) only shows the queued parts, so a modal dialog, a page switch or a long repaint
// there never lets the ring overflow: the file receives every frame, and the display skips what is
// older than its last screens.
//
// The file is always a complete WAVE file when the take ends: on Stop, on Escape, at the maximum
// time, and after a device failure (with what was captured until then). It is written through a
// temporary file beside it that replaces it only when complete.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

#include "platform/wave_device.h"
#include "platform/wave_format.h"

class CWaveFileMmio;

// What the take shows while it runs; every call comes on the interface thread.
class IDiskRecordNotify {
public:
    virtual ~IDiskRecordNotify() = default;
    // A captured part (whole frames), after it was written to the file; totalFrames counts every
    // frame captured up to the part's end. Parts come in order; when the interface thread was held
    // up for longer than the display keeps, the oldest parts are skipped (totalFrames then jumps).
    virtual void ShowCapturedChunk(const uint8_t* data, uint32_t bytes, uint64_t totalFrames) {}
};

class CDiskRecorder {
public:
    CDiskRecorder();
    ~CDiskRecorder();
    CDiskRecorder(const CDiskRecorder&) = delete;
    CDiskRecorder& operator=(const CDiskRecorder&) = delete;

    // Notification size in bytes: average bytes per second / 8 when that is above 8191, else 1024,
    // rounded down to whole frames.
    static uint32_t NotificationSize(const WAVEFORMATEX& format);

    // Opens the WAVE writer on `path` and the input device `device` with its capture ring, and
    // starts the capture. 0 on success; a negative code with ErrorText() otherwise, and then nothing
    // stays open and no file is left at `path`. maxFrames bounds the take (0: as long as a WAVE
    // file can hold).
    int Start(uint32_t device, const WAVEFORMATEX& format, const QString& path, uint64_t maxFrames,
              IDiskRecordNotify* notify = nullptr);
    // Shows the parts the drain thread wrote since the last call. 0 while the take goes on, 1 when
    // the maximum time is reached, negative when the drain failed (ErrorText()); the frames written
    // before a failure stay in the file.
    int RecordCapturedData();
    // Stops the capture, writes the last data and finishes the file; 0, or negative when the last
    // data or the file's completion failed. Harmless when nothing runs.
    int Stop();
    // A whole take after Start: polls until RequestStop, Escape or a cancel request, the maximum
    // time or a failure, then stops. 0 when the take ended without failure.
    int Run();
    // Asks Run's loop to end (the Stop command dispatched inside it).
    void RequestStop() { m_bStopRequested = true; }

    bool IsRunning() const { return m_device != nullptr; }
    uint64_t FramesWritten() const { return m_nFramesWritten.load(); }
    const QString& ErrorText() const { return m_szError; }
    uint32_t PollSleepMs = 10;

    // Opens the input device instead of qv::WaveInDevice::Open (a device of the tests' own).
    using DeviceOpener = std::function<std::unique_ptr<qv::WaveInDevice>(
        uint32_t device, const WAVEFORMATEX& format, uint32_t* code, QString* text)>;
    void SetDeviceOpener(DeviceOpener opener) { m_opener = std::move(opener); }

private:
    int Fail(int code, const QString& text);
    // The drain thread's loop, and one pass of it: the frames the device captured since the last
    // pass go to the file and the display queue. 0, 1 at the maximum time, negative on failure.
    void DrainLoop();
    int DrainDevice();
    void StopDrain();

    struct Shown {
        std::vector<uint8_t> data;
        uint64_t totalFrames = 0;
    };

    std::unique_ptr<qv::WaveInDevice> m_device;
    std::unique_ptr<CWaveFileMmio> m_writer;
    std::vector<uint8_t> m_ring;
    WAVEHDR m_header;
    WAVEFORMATEX m_format;
    IDiskRecordNotify* m_notify = nullptr;
    QString m_path;
    uint32_t m_nFrameBytes = 0;
    uint32_t m_nRingFrames = 0;
    uint32_t m_nLastPosition = 0; // device position (frames) read last (drain thread)
    std::atomic<uint64_t> m_nFramesWritten{0};
    uint64_t m_nMaxFrames = 0;
    bool m_bStopRequested = false;
    QString m_szError;
    DeviceOpener m_opener;

    // Shared with the drain thread, under m_mutex.
    std::thread m_drain;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bQuit = false;
    int m_nDrainResult = 0; // the drain's end: 1 maximum time, negative failure
    QString m_szDrainError;
    std::deque<Shown> m_shown;
    size_t m_nShownBytes = 0;
    size_t m_nShownLimit = 0; // bytes the display queue keeps at most
};

// Moves a finished take over `target`: renamed when both lie on one file system, else copied beside
// the target and renamed over it, so that a failure never leaves part of a file at `target`. The
// source is removed once the target holds the take.
bool MoveFinishedTake(const QString& from, const QString& target, QString* error = nullptr);
