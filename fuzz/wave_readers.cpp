/*
 * Passes one path in turn to the buffer loader, the read routines and the mmio class, and checks
 * what each reports. The loader's result is held against a separate header read and against a
 * sound buffer that outlives the call, so a load starts from whatever earlier loads left there.
 * The other two readers work on local handles and close them before returning.
 */
#include "wave_readers.h"

#include <vector>

#include "app/audio_buffer_core.h"
#include "app/wave_file.h"
#include "app/wave_file_compare.h"
#include "harness_env.h"

namespace qvfuzz {

namespace {

// One buffer for the whole run: constructing it reads the profile and lists the speech voices.
CAudioBufferCore& Buffer()
{
    // Allocated once and never deleted, so its destructor does not run at exit.
    static CAudioBufferCore* buffer = new CAudioBufferCore;
    return *buffer;
}

bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    // cbSize is left out, so two headers that differ only in the length of their extra bytes count
    // as the same.
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
           a.nSamplesPerSec == b.nSamplesPerSec && a.nAvgBytesPerSec == b.nAvgBytesPerSec &&
           a.nBlockAlign == b.nBlockAlign && a.wBitsPerSample == b.wBitsPerSample;
}

void LoadIntoBuffer(const QString& path)
{
    CAudioBufferCore& buffer = Buffer();
    // Taken before the load because the buffer is shared: the failure branch needs the state left
    // by earlier loads, not an empty one.
    const uint8_t* samplesBefore = buffer.Samples();
    const uint32_t bytesBefore = buffer.m_dwDataSize;
    const uint32_t rateBefore = buffer.m_nSampleRate;
    const uint32_t channelsBefore = buffer.m_nChannels;

    CWave wave;
    const int loaded = wave.Load(path, buffer);
    const WAVEFILEHEADER header = wave.ReadHeader(path);
    if (loaded) {
        QVFUZZ_CHECK(wave.LastStatus() == WaveLoadStatus::Loaded);
        QVFUZZ_CHECK(header.valid && header.pcm);
        QVFUZZ_CHECK(SameFormat(header.format, wave.m_header.format));
        QVFUZZ_CHECK(buffer.m_nSampleRate == header.format.nSamplesPerSec);
        QVFUZZ_CHECK(buffer.m_nChannels == header.format.nChannels);
        QVFUZZ_CHECK(buffer.Samples() != nullptr && buffer.Samples() == wave.m_pSamples);
        QVFUZZ_CHECK(wave.m_nBytesRead > 0 && buffer.m_dwDataSize == wave.m_nBytesRead);
        QVFUZZ_CHECK(wave.m_nBytesRead % buffer.FrameWidth() == 0);
        // The file holds exactly what was loaded from it: a save would leave it alone.
        QVFUZZ_CHECK(WaveFileHoldsSamples(path, buffer.m_nSampleRate, buffer.m_nChannels,
                                          buffer.m_nBytesPerSample * 8, buffer.Samples(), buffer.m_dwDataSize));
        // Touch every byte, so that a buffer shorter than its count shows under AddressSanitizer.
        unsigned sum = 0;
        for (uint32_t i = 0; i < buffer.m_dwDataSize; ++i)
            sum += buffer.Samples()[i];
        (void)sum;
    } else {
        // The comparison reads a file that cannot be loaded without harm.
        (void)WaveFileHoldsSamples(path, buffer.m_nSampleRate, buffer.m_nChannels, buffer.m_nBytesPerSample * 8,
                                   buffer.Samples(), buffer.m_dwDataSize);
        // A failed load leaves the sound as it was.
        QVFUZZ_CHECK(wave.LastStatus() != WaveLoadStatus::Loaded);
        // Compares the pointer, not the contents: a failed load may not even swap in another block
        // of the same size.
        QVFUZZ_CHECK(buffer.Samples() == samplesBefore && buffer.m_dwDataSize == bytesBefore);
        QVFUZZ_CHECK(buffer.m_nSampleRate == rateBefore && buffer.m_nChannels == channelsBefore);
    }
}

void ReadWithRoutines(const QString& path, bool loadSamples)
{
    HWAVEFILE file = nullptr;
    WAVEFORMATEX format;
    MMCKINFO riff;
    std::vector<uint8_t> extra;
    if (WaveFileOpenRead(path, &file, &format, &riff, &extra) != 0) {
        // The early return skips the close call, so a failed open must not hand back a handle.
        QVFUZZ_CHECK(file == nullptr);
        return;
    }
    QVFUZZ_CHECK(file != nullptr);
    QVFUZZ_CHECK(extra.size() == format.cbSize);
    MMCKINFO data;
    if (WaveFileStartRead(file, &data, &riff) == 0) {
        std::vector<uint8_t> block(4096);
        uint64_t total = 0;
        // 1 MiB, or 256 full blocks of 4096, when samples are loaded; otherwise 4096, which one
        // full read reaches.
        const uint64_t limit = loadSamples ? (uint64_t(1) << 20) : block.size();
        while (total < limit) {
            uint32_t got = 0;
            // A successful read of zero bytes must also end the loop, since total would stop
            // growing and never reach the limit.
            if (WaveFileRead(file, uint32_t(block.size()), block.data(), &data, &got) != 0 || got == 0)
                break;
            QVFUZZ_CHECK(got <= block.size());
            total += got;
        }
    }
    // Reached even when the data chunk was not found, because the file is open by then.
    WaveFileCloseRead(&file);
    QVFUZZ_CHECK(file == nullptr);
}

void ReadWithMmio(const QString& path)
{
    CWaveFileMmio mmio;
    if (mmio.Open(path, nullptr, CWaveFileMmio::WAVEFILE_READ) == S_OK) {
        const WAVEFORMATEX* format = mmio.GetFormat();
        QVFUZZ_CHECK(format != nullptr);
        (void)mmio.GetSize();
    }
    // Called after a failed Open too, so Close has to cope with an object that opened nothing.
    mmio.Close();
}

} // namespace

void ReadWaveEveryWay(const QString& path, bool loadSamples)
{
    // The header is read on its own only here, as LoadIntoBuffer already calls ReadHeader.
    if (loadSamples)
        LoadIntoBuffer(path);
    else
        (void)CWave().ReadHeader(path);
    ReadWithRoutines(path, loadSamples);
    ReadWithMmio(path);
}

} // namespace qvfuzz
