#pragma once
// Disk recording: the input device captures into a ring of sixteen notification sizes (an eighth
// of a second each, at least 1024 bytes), and every captured part is appended to a WAVE file while
// the sample memory keeps only what the live display needs. The capture runs on the audio thread
// and only fills the ring; reading the ring, writing the file and drawing happen on the interface
// thread in Run's loop, which also processes events so that Stop works.
//
// The file is always a complete WAVE file when the take ends: on Stop, on Escape, at the maximum
// time, and after a device or write failure (with what was captured until then). It is written
// through a temporary file beside it that replaces it only when complete.
#include <cstdint>
#include <memory>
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
    // frame written so far, this part included.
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
    // Moves the frames captured since the last call into the file and the display. 0 when done, 1
    // when the maximum time is reached, negative on failure (ErrorText()).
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
    uint64_t FramesWritten() const { return m_nFramesWritten; }
    const QString& ErrorText() const { return m_szError; }
    uint32_t PollSleepMs = 10;

private:
    int Fail(int code, const QString& text);
    void Release();

    std::unique_ptr<qv::WaveInDevice> m_device;
    std::unique_ptr<CWaveFileMmio> m_writer;
    std::vector<uint8_t> m_ring;
    WAVEHDR m_header;
    WAVEFORMATEX m_format;
    IDiskRecordNotify* m_notify = nullptr;
    QString m_path;
    uint32_t m_nFrameBytes = 0;
    uint32_t m_nRingFrames = 0;
    uint32_t m_nLastPosition = 0; // device position (frames) read last
    uint64_t m_nFramesWritten = 0;
    uint64_t m_nMaxFrames = 0;
    bool m_bStopRequested = false;
    QString m_szError;
};

// Moves a finished take over `target`: renamed when both lie on one file system, else copied beside
// the target and renamed over it, so that a failure never leaves part of a file at `target`. The
// source is removed once the target holds the take.
bool MoveFinishedTake(const QString& from, const QString& target, QString* error = nullptr);
