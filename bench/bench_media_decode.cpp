// Decoding one hour of 44.1 kHz stereo MP3 into a sound buffer at 22,050 Hz mono, beside ffmpeg's
// own command line decoding the same file to the same format ("ffmpeg -i x.mp3 -ar 22050 -ac 1
// -f s16le -"), in the same run. The MP3 is made once by ffmpeg from a lavfi tone (needs ffmpeg on
// PATH) and kept in the temporary folder between runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/audio_buffer_core.h"
#include "app/media_loading.h"

namespace {

QString HourMp3()
{
    const QString path = QDir::temp().filePath(QStringLiteral("quavelon_bench_hour.mp3"));
    if (QFileInfo(path).size() > 0)
        return path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=220:sample_rate=44100:duration=3600", "-f", "lavfi", "-i",
             "sine=frequency=330:sample_rate=44100:duration=3600", "-filter_complex", "[0][1]amerge=inputs=2",
             "-c:a", "libmp3lame", "-b:a", "128k", path + ".part.mp3"});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    QFile::rename(path + ".part.mp3", path);
    return path;
}

void BM_LoaderHourMp3To22kMono(benchmark::State& state)
{
    const QString mp3 = HourMp3();
    if (mp3.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    CMediaLoader loader;
    loader.m_bLockFormat = true;
    loader.m_output = {22050, 1, 16};
    loader.m_monoMix = qv::MonoMix::Both;
    CAudioBufferCore buffer;
    for (auto _ : state) {
        if (!loader.OpenAndLoad(mp3, buffer, false)) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.Samples());
    }
    state.counters["seconds_of_sound"] = double(buffer.m_nValidFrames) / 22050.0;
}
BENCHMARK(BM_LoaderHourMp3To22kMono)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_FfmpegCommandLineHourMp3To22kMono(benchmark::State& state)
{
    const QString mp3 = HourMp3();
    if (mp3.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/null"));
        p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", mp3, "-ar", "22050",
                                           "-ac", "1", "-f", "s16le", "-"});
        p.waitForFinished(-1);
    }
}
BENCHMARK(BM_FfmpegCommandLineHourMp3To22kMono)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace
