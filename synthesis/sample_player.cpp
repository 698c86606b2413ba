/*
 * Plays 16-bit mono samples on an output device, either a finished buffer or the ring of a
 * resynthesis stream. Both players hold a long operation for their whole run, open the device,
 * hand it one buffer and then poll its position about every 10 ms on the calling thread. The
 * device's callback shares only an atomic flag with that loop. The loop ends on a cancel, the
 * flag, a position error or the end of the output, and the device is then reset.
 */
#include "synthesis/sample_player.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/long_operation.h"
#include "platform/pcm16_format.h"
#include "platform/wave_device.h"
#include "synthesis/resynthesis.h"

namespace {

// `instance` is the address of the player's `done` flag. It is atomic because the device may call
// from another thread.
void OnDeviceDone(void*, unsigned, uintptr_t instance)
{
    reinterpret_cast<std::atomic<int>*>(instance)->store(1);
}

// Hands the buffer to an opened output; false with the reason (the device's own text when it gave
// one) when the device did not open or refused the buffer.
bool StartOutput(qv::WaveOutDevice* out, WAVEHDR& header, uint32_t code, const QString& text, QString* error)
{
    // A successful open still has to accept the buffer, so the code of the write replaces that of
    // the open.
    if (out)
        code = out->Write(&header);
    if (out && code == qv::MMSYSERR_NOERROR)
        return true;
    if (error)
        *error = text.isEmpty() ? QStringLiteral("The sound output could not be opened.") : text;
    if (out)
        out->Reset();
    return false;
}

} // namespace

bool PlaySamples(uint32_t device, const std::vector<int16_t>& samples, uint32_t rate,
                 const std::function<void(uint64_t heard)>& progress, QString* error)
{
    if (samples.empty() || rate == 0)
        return false;
    qv::LongOperation operation;
    if (!operation.Started()) {
        if (error)
            *error = QStringLiteral("A playback is already running.");
        return false;
    }
    const WAVEFORMATEX format = Pcm16MonoFormat(rate);
    // Declared before `out`, so the device is destroyed first and its callback never finds the
    // flag gone.
    std::atomic<int> done{0};
    uint32_t code = 0;
    QString text;
    std::unique_ptr<qv::WaveOutDevice> out =
        qv::WaveOutDevice::Open(device, format, &OnDeviceDone, reinterpret_cast<uintptr_t>(&done), &code, &text);
    WAVEHDR header{};
    header.lpData = const_cast<char*>(reinterpret_cast<const char*>(samples.data()));
    // The length is in bytes and must fit 32 bits: at most 2147483647 samples, or 4294967294
    // bytes, are played.
    header.dwBufferLength = uint32_t(std::min<size_t>(samples.size(), UINT32_MAX / 2) * 2);
    if (!StartOutput(out.get(), header, code, text, error))
        return false;
    const uint64_t total = header.dwBufferLength / 2;
    uint64_t heard = 0;
    while (!operation.Pump() && done.load() == 0) {
        uint32_t position = 0;
        if (out->GetPosition(position) != qv::MMSYSERR_NOERROR)
            break;
        heard = std::min<uint64_t>(position, total);
        if (progress)
            progress(heard);
        if (heard >= total)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out->Reset();
    // The flag can end the loop before the position is read again, so the full length is reported
    // here.
    if (progress && done.load() != 0)
        progress(total);
    return true;
}

bool PlayStream(uint32_t device, CResynthesisStream& stream, uint32_t rate,
                const std::function<void(uint32_t inputFrame)>& progress, QString* error)
{
    if (rate == 0)
        return false;
    qv::LongOperation operation;
    if (!operation.Started()) {
        if (error)
            *error = QStringLiteral("A playback is already running.");
        return false;
    }
    std::atomic<int> done{0};
    uint32_t code = 0;
    QString text;
    std::unique_ptr<qv::WaveOutDevice> out = qv::WaveOutDevice::Open(
        device, Pcm16MonoFormat(rate), &OnDeviceDone, reinterpret_cast<uintptr_t>(&done), &code, &text);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(stream.RingData());
    const CResynthesisEngine& engine = stream.Engine();
    // The one-shot case needs the engine finished before playback starts; at least one sample is
    // handed over even when the output is empty.
    if (engine.Finished() && engine.OutputEnd() <= stream.RingSamples()) {
        // The whole output fits the ring: it plays once and ends by itself.
        header.dwBufferLength = uint32_t(std::max<uint64_t>(engine.OutputEnd(), 1)) * 2;
    } else {
        header.dwBufferLength = stream.RingSamples() * 2;
        header.dwFlags = qv::WHDR_BEGINLOOP | qv::WHDR_ENDLOOP;
    }
    if (!StartOutput(out.get(), header, code, text, error))
        return false;
    uint64_t played = 0;
    uint32_t last = 0;
    const bool looping = header.dwFlags != 0;
    bool ringEndGiven = false;
    while (!operation.Pump() && done.load() == 0) {
        uint32_t position = 0;
        if (out->GetPosition(position) != qv::MMSYSERR_NOERROR)
            break;
        // Unsigned subtraction keeps the 64-bit total right when the 32-bit position wraps: from
        // 4294967290 to 10 adds 16.
        played += uint32_t(position - last);
        last = position;
        if (stream.Done(played) || !stream.FeedAhead(played))
            break;
        // Once the output's length is known the ring ends there by itself, however late this
        // loop looks at the position again.
        if (looping && !ringEndGiven && stream.Engine().Finished()) {
            // Checked after feeding, since computing the last block is what makes the output's
            // length known.
            out->EndRingAt(stream.Engine().OutputEnd());
            ringEndGiven = true;
        }
        if (progress)
            progress(stream.SourceAt(played));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out->Reset();
    return true;
}
