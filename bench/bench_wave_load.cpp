// Loading a one-hour 16-bit mono 22,050 Hz WAVE file (158.76 MB of samples) into a sound buffer,
// against reading the same bytes with plain fread loops. The load's counter "peak_rss_x" is the
// growth of the process's peak resident memory over its resident memory before the first load,
// relative to the sample bytes (the buffer's earlier sound is freed before each load, as a document
// does before it opens a file).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "app/audio_buffer_core.h"
#include "app/wave_file.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kSeconds = 3600;
constexpr uint32_t kSampleBytes = kRate * kSeconds * 2;

long CurrentRssKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The test file, written once per run in pieces so that making it costs no memory.
const QString& HourFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/hour.wav");
        WAVEFORMATEX fmt;
        fmt.wFormatTag = WAVE_FORMAT_PCM;
        fmt.nChannels = 1;
        fmt.nSamplesPerSec = kRate;
        fmt.nAvgBytesPerSec = kRate * 2;
        fmt.nBlockAlign = 2;
        fmt.wBitsPerSample = 16;
        HWAVEFILE h = nullptr;
        MMCKINFO ck, riff;
        MMIOINFO info;
        if (WaveFileCreate(p, &h, &fmt, &ck, &riff) || WaveFileStartWrite(h, &ck, &info))
            std::abort();
        std::vector<int16_t> second(kRate);
        for (uint32_t s = 0; s < kSeconds; ++s) {
            for (uint32_t i = 0; i < kRate; ++i)
                second[i] = int16_t((i * 37 + s * 11) % 20000 - 10000);
            uint32_t written = 0;
            if (WaveFileWrite(h, kRate * 2, reinterpret_cast<const uint8_t*>(second.data()), &ck, &written,
                              &info))
                std::abort();
        }
        if (WaveFileCloseWrite(&h, &ck, &riff, &info, kSampleBytes / 2))
            std::abort();
        return p;
    }();
    return path;
}

void BM_LoadWave(benchmark::State& state)
{
    const QString& path = HourFile();
    CAudioBufferCore buffer;
    CWave wave;
    buffer.FreeSampleBuffers();
    const long rssBefore = CurrentRssKb();
    for (auto _ : state) {
        if (wave.Load(path, buffer) != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buffer.Samples());
        state.PauseTiming();
        buffer.FreeSampleBuffers();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
    state.counters["peak_rss_x"] = double(PeakRssKb() - rssBefore) * 1024.0 / kSampleBytes;
}

// Reading the file through a 64 KB buffer: the cost of the bytes alone.
void BM_FreadLoop(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(HourFile());
    std::vector<char> chunk(64 * 1024);
    for (auto _ : state) {
        FILE* f = std::fopen(path.constData(), "rb");
        size_t total = 0, n;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
            total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

// Reading the file into one fresh buffer of its size with an fread loop: what any loader that keeps
// the samples must at least do.
void BM_FreadIntoBuffer(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(HourFile());
    const size_t size = size_t(QFileInfo(HourFile()).size());
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[size]);
        FILE* f = std::fopen(path.constData(), "rb");
        size_t total = 0, n;
        while (total < size &&
               (n = std::fread(buffer.get() + total, 1, std::min<size_t>(1 << 20, size - total), f)) > 0)
            total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.get());
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

} // namespace

// The load runs first, so that its peak memory is not hidden by the other runs' buffers.
BENCHMARK(BM_LoadWave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreadLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreadIntoBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
