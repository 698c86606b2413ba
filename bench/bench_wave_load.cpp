// Loading a one-hour 16-bit mono 22,050 Hz WAVE file (158.76 MB of samples) into a sound buffer,
// against reading the same bytes into buffers had in three ways, by stdio pieces or by one read call
// (the row with the loader's allocation and one read call is the like-for-like one). The load's counter "peak_rss_x" is the
// growth of the process's peak resident memory over its resident memory before the first load,
// relative to the sample bytes (the buffer's earlier sound is freed before each load, as a document
// does before it opens a file).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "app/audio_buffer_core.h"
#include "app/wave_file.h"
#include "platform/zeroed_memory.h"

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

// Reading the file into a buffer of its size with an fread loop: what any loader that keeps the
// samples must at least do. How the buffer is had weighs as much as the reading (a fresh block
// costs a page fault per page it is written into), so each way is a row of its own:
//   0: a fresh heap block per load (new[]: ordinary pages);
//   1: a fresh block per load taken as the loader takes its sample memory (a mapping of its own,
//      huge pages asked for): the row to set BM_LoadWave against;
//   2: one block written once before timing and reused: the reading and copying alone.
// and read either through stdio in 1 MiB pieces (oneRead 0) or, as the loader reads, with one read
// call for the whole size (oneRead 1). allocation 1 with oneRead 1 is the loader's own strategy.
void BM_FreadIntoBuffer(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(HourFile());
    const size_t size = size_t(QFileInfo(HourFile()).size());
    const int allocation = static_cast<int>(state.range(0));
    const bool oneRead = state.range(1) != 0;
    qv::ZeroedMemory reused;
    if (allocation == 2) {
        reused = qv::AllocateZeroed(size);
        if (!reused.data) {
            state.SkipWithError("no memory");
            return;
        }
        std::memset(reused.data, 1, size);
    }
    for (auto _ : state) {
        std::unique_ptr<char[]> heap;
        qv::ZeroedMemory fresh;
        char* buffer = nullptr;
        switch (allocation) {
        case 0:
            heap.reset(new char[size]);
            buffer = heap.get();
            break;
        case 1:
            fresh = qv::AllocateZeroed(size);
            buffer = static_cast<char*>(fresh.data);
            break;
        default:
            buffer = static_cast<char*>(reused.data);
            break;
        }
        if (!buffer) {
            state.SkipWithError("no memory");
            return;
        }
        size_t total = 0;
        if (oneRead) {
            // As the loader reads: one read call for the whole size (the kernel copies straight in).
            const int fd = ::open(path.constData(), O_RDONLY);
            ssize_t n = 0;
            while (fd >= 0 && total < size && (n = ::read(fd, buffer + total, size - total)) > 0)
                total += size_t(n);
            if (fd >= 0)
                ::close(fd);
        } else {
            FILE* f = std::fopen(path.constData(), "rb");
            size_t n;
            while (total < size &&
                   (n = std::fread(buffer + total, 1, std::min<size_t>(1 << 20, size - total), f)) > 0)
                total += n;
            std::fclose(f);
        }
        benchmark::DoNotOptimize(buffer);
        state.PauseTiming();
        heap.reset();
        qv::FreeZeroed(fresh, size);
        state.ResumeTiming();
    }
    qv::FreeZeroed(reused, size);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

// Chunk walks. A file whose fmt and data chunks lie behind a million small chunks (ten bytes each),
// and a file whose header is followed by 256 MiB of zeros inside the RIFF's size (made sparse, so it
// costs no disk): the readers walk the first chunk by chunk and stop early in the zeros.
void PutChunk(QByteArray& out, const char* id, const QByteArray& body)
{
    out.append(id, 4);
    const uint32_t size = uint32_t(body.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    out.append(body);
    if (body.size() & 1)
        out.append('\0');
}

QByteArray PcmFormatBody()
{
    const uint16_t tag = 1, channels = 1, align = 2, bits = 16;
    const uint32_t rate = 8000, bytes = 16000;
    QByteArray b;
    b.append(reinterpret_cast<const char*>(&tag), 2).append(reinterpret_cast<const char*>(&channels), 2);
    b.append(reinterpret_cast<const char*>(&rate), 4).append(reinterpret_cast<const char*>(&bytes), 4);
    b.append(reinterpret_cast<const char*>(&align), 2).append(reinterpret_cast<const char*>(&bits), 2);
    return b;
}

const QString& WalkFile(bool zeros)
{
    static QTemporaryDir dir;
    static QString paths[2];
    QString& path = paths[zeros ? 1 : 0];
    if (!path.isEmpty())
        return path;
    path = dir.path() + (zeros ? QStringLiteral("/zeros.wav") : QStringLiteral("/chunks.wav"));
    QByteArray body("WAVE", 4);
    if (zeros) {
        PutChunk(body, "fmt ", PcmFormatBody());
    } else {
        for (int i = 0; i < 1000000; ++i)
            PutChunk(body, "JUNK", QByteArray("ab", 2));
        PutChunk(body, "fmt ", PcmFormatBody());
        PutChunk(body, "data", QByteArray(160, '\1'));
    }
    const qint64 length = 8 + body.size() + (zeros ? (qint64(256) << 20) : 0);
    const uint32_t riffSize = uint32_t(length - 8);
    QByteArray file("RIFF", 4);
    file.append(reinterpret_cast<const char*>(&riffSize), 4).append(body);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size() || !f.resize(length))
        std::abort();
    return path;
}

void BM_WalkChunks(benchmark::State& state)
{
    const QString& path = WalkFile(state.range(0) != 0);
    for (auto _ : state) {
        CWave wave;
        benchmark::DoNotOptimize(wave.ReadHeader(path));
        HWAVEFILE h = nullptr;
        WAVEFORMATEX format;
        MMCKINFO riff, data;
        if (WaveFileOpenRead(path, &h, &format, &riff) == 0)
            benchmark::DoNotOptimize(WaveFileStartRead(h, &data, &riff));
        WaveFileCloseRead(&h);
    }
}

} // namespace

// The load runs first, so that its peak memory is not hidden by the other runs' buffers.
BENCHMARK(BM_LoadWave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreadLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Arguments: how the buffer is had (0 fresh heap block, 1 fresh block as the loader has it, 2 reused),
// and how it is read (0 stdio pieces, 1 one read call).
BENCHMARK(BM_FreadIntoBuffer)
    ->ArgNames({"allocation", "oneRead"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// Argument 0: a million small chunks before the fmt chunk; 1: 256 MiB of zeros after it.
BENCHMARK(BM_WalkChunks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
