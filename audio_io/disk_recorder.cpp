#include "audio_io/disk_recorder.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/wave_file.h"
#include "platform/long_operation.h"

namespace {
constexpr int kNotifications = 16;
// The data chunk's size field is 32 bits; the headers of the file take the rest.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 4096;
// Seconds of captured parts the display queue keeps while the interface thread is held up.
constexpr uint32_t kShownSeconds = 12;
} // namespace

CDiskRecorder::CDiskRecorder() = default;

CDiskRecorder::~CDiskRecorder()
{
    Stop();
}

uint32_t CDiskRecorder::NotificationSize(const WAVEFORMATEX& format)
{
    const uint32_t eighth = format.nAvgBytesPerSec / 8;
    uint32_t size = eighth > 8191 ? eighth : 1024;
    const uint32_t align = std::max<uint32_t>(format.nBlockAlign, 1);
    size -= size % align;
    return std::max(size, align);
}

int CDiskRecorder::Fail(int code, const QString& text)
{
    m_szError = text;
    return code;
}

int CDiskRecorder::Start(uint32_t device, const WAVEFORMATEX& format, const QString& path, uint64_t maxFrames,
                         IDiskRecordNotify* notify)
{
    if (m_device)
        return Fail(E_FAIL, QStringLiteral("A disk recording runs already."));
    m_szError.clear();
    m_bStopRequested = false;
    m_notify = notify;
    m_format = format;
    m_path = path;
    m_nFrameBytes = format.nBlockAlign;
    if (m_nFrameBytes == 0 || format.nSamplesPerSec == 0)
        return Fail(E_INVALIDARG, QStringLiteral("Format not supported!"));
    const uint64_t fileLimit = kMaxDataBytes / m_nFrameBytes;
    m_nMaxFrames = maxFrames ? std::min(maxFrames, fileLimit) : fileLimit;
    m_nFramesWritten = 0;
    m_nLastPosition = 0;

    const uint32_t notification = NotificationSize(format);
    m_ring.assign(size_t(notification) * kNotifications, 0);
    m_nRingFrames = uint32_t(m_ring.size() / m_nFrameBytes);
    m_header = WAVEHDR{};
    m_header.lpData = reinterpret_cast<char*>(m_ring.data());
    m_header.dwBufferLength = m_nRingFrames * m_nFrameBytes;
    m_header.dwFlags = qv::WHDR_BEGINLOOP | qv::WHDR_ENDLOOP;

    uint32_t code = 0;
    QString text;
    m_device = m_opener ? m_opener(device, format, &code, &text)
                        : qv::WaveInDevice::Open(device, format, nullptr, 0, &code, &text);
    if (m_device) {
        code = m_device->AddBuffer(&m_header);
        if (code == qv::MMSYSERR_NOERROR)
            code = m_device->Start();
        if (code != qv::MMSYSERR_NOERROR)
            text = qv::WaveErrorText(code);
    }
    if (!m_device || code != qv::MMSYSERR_NOERROR) {
        // Nothing of a failed start stays: the device closes and no file was begun.
        if (m_device)
            m_device->Reset();
        m_device.reset();
        m_ring.clear();
        return Fail(E_FAIL, text.isEmpty() ? qv::WaveErrorText(code) : text);
    }
    // The writer opens once the device runs; the frames captured meanwhile wait in the ring. Its
    // temporary file replaces `path` only when the take is finished.
    m_writer = std::make_unique<CWaveFileMmio>();
    if (m_writer->Open(path, &format, CWaveFileMmio::WAVEFILE_WRITE) < 0) {
        m_writer.reset();
        m_device->Reset();
        m_device.reset();
        m_ring.clear();
        return Fail(E_FAIL, QStringLiteral("The file %1 cannot be written.").arg(path));
    }
    // The display keeps a few screens' worth of parts while the interface thread is held up; the
    // file gets every frame regardless.
    m_nShownLimit = std::max<size_t>(m_ring.size(), size_t(kShownSeconds) * format.nAvgBytesPerSec);
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = false;
        m_nDrainResult = 0;
        m_szDrainError.clear();
        m_shown.clear();
        m_nShownBytes = 0;
    }
    m_drain = std::thread([this] { DrainLoop(); });
    return S_OK;
}

int CDiskRecorder::DrainDevice()
{
    uint32_t position = 0;
    if (m_device->GetPosition(position) != qv::MMSYSERR_NOERROR) {
        std::lock_guard lock(m_mutex);
        m_szDrainError = QStringLiteral("GetCurrentPosition");
        return E_FAIL;
    }
    uint64_t ready = uint32_t(position - m_nLastPosition);
    if (ready == 0)
        return m_nFramesWritten.load() >= m_nMaxFrames ? 1 : 0;
    if (ready > m_nRingFrames) {
        // The ring was overwritten before it was read: the take would have a hole. What the file
        // holds so far is kept.
        std::lock_guard lock(m_mutex);
        m_szDrainError = QStringLiteral("Error handling DirectSound notifications.");
        return E_FAIL;
    }
    ready = std::min<uint64_t>(ready, m_nMaxFrames - m_nFramesWritten.load());
    uint64_t at = m_nLastPosition % m_nRingFrames;
    uint64_t left = ready;
    while (left > 0) {
        const uint64_t n = std::min<uint64_t>(left, m_nRingFrames - at);
        const uint8_t* data = m_ring.data() + at * m_nFrameBytes;
        const uint32_t bytes = uint32_t(n * m_nFrameBytes);
        uint32_t wrote = 0;
        if (m_writer->Write(bytes, data, &wrote) < 0 || wrote != bytes) {
            std::lock_guard lock(m_mutex);
            m_szDrainError = QStringLiteral("Write");
            return E_FAIL;
        }
        const uint64_t total = m_nFramesWritten.fetch_add(n) + n;
        if (m_notify) {
            std::lock_guard lock(m_mutex);
            m_shown.push_back(Shown{std::vector<uint8_t>(data, data + bytes), total});
            m_nShownBytes += bytes;
            while (m_nShownBytes > m_nShownLimit && m_shown.size() > 1) {
                m_nShownBytes -= m_shown.front().data.size();
                m_shown.pop_front();
            }
        }
        at = (at + n) % m_nRingFrames;
        left -= n;
    }
    m_nLastPosition += uint32_t(ready);
    return m_nFramesWritten.load() >= m_nMaxFrames ? 1 : 0;
}

void CDiskRecorder::DrainLoop()
{
    // A pass every few milliseconds keeps far ahead of the ring's sixteen notification sizes.
    const auto interval = std::chrono::milliseconds(std::clamp<uint32_t>(PollSleepMs, 1, 10));
    int result = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, interval, [this] { return m_bQuit; }))
                break;
        }
        result = DrainDevice();
        if (result != 0)
            break; // the maximum time or a failure: nothing more goes to the file
    }
    if (result == 0) {
        // Stopped: the frames captured until the device stops are the take's last.
        m_device->Stop();
        result = DrainDevice();
        if (result > 0)
            result = 0;
    }
    std::lock_guard lock(m_mutex);
    m_nDrainResult = result;
}

void CDiskRecorder::StopDrain()
{
    if (!m_drain.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_wake.notify_all();
    m_drain.join();
}

int CDiskRecorder::RecordCapturedData()
{
    if (!m_device || !m_writer)
        return 1;
    std::deque<Shown> parts;
    int drain = 0;
    QString error;
    {
        std::lock_guard lock(m_mutex);
        parts.swap(m_shown);
        m_nShownBytes = 0;
        drain = m_nDrainResult;
        error = m_szDrainError;
    }
    if (m_notify)
        for (const Shown& part : parts)
            m_notify->ShowCapturedChunk(part.data.data(), uint32_t(part.data.size()), part.totalFrames);
    if (drain < 0)
        return Fail(drain, error);
    return drain > 0 ? 1 : 0;
}

int CDiskRecorder::Stop()
{
    if (!m_device && !m_writer)
        return S_OK;
    int result = S_OK;
    // The drain thread writes the last frames and ends; then the device and the file are ours.
    StopDrain();
    if (m_device) {
        const QString before = m_szError;
        if (RecordCapturedData() < 0 && before.isEmpty())
            result = E_FAIL;
        else if (!before.isEmpty())
            m_szError = before;
        m_device->Stop();
        m_device->Reset();
        m_device.reset();
    }
    if (m_writer) {
        if (m_writer->Close() < 0) {
            result = E_FAIL;
            if (m_szError.isEmpty())
                m_szError = QStringLiteral("The file %1 could not be finished.").arg(m_path);
        }
        m_writer.reset();
    }
    m_ring.clear();
    {
        std::lock_guard lock(m_mutex);
        m_shown.clear();
        m_nShownBytes = 0;
    }
    return result;
}

int CDiskRecorder::Run()
{
    if (!m_device)
        return E_FAIL;
    qv::LongOperation operation;
    int result = S_OK;
    while (!m_bStopRequested) {
        if (operation.Pump())
            break;
        if (m_bStopRequested)
            break;
        const int r = RecordCapturedData();
        if (r < 0) {
            result = r;
            break;
        }
        if (r == 1)
            break; // the maximum time: the capture stops
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(PollSleepMs, 1)));
    }
    const int stopped = Stop();
    return result < 0 ? result : stopped;
}

bool MoveFinishedTake(const QString& from, const QString& target, QString* error)
{
    namespace fs = std::filesystem;
    const fs::path source(QFile::encodeName(from).toStdString());
    const fs::path destination(QFile::encodeName(target).toStdString());
    std::error_code ec;
    fs::rename(source, destination, ec);
    if (!ec)
        return true;
    // Another file system: a copy beside the target replaces it only when complete.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("The recording could not be copied to %1.").arg(target);
        return false;
    }
    fs::rename(fs::path(QFile::encodeName(part).toStdString()), destination, ec);
    if (ec) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("The recording could not be moved to %1.").arg(target);
        return false;
    }
    QFile::remove(from);
    return true;
}
