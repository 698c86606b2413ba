// What the benchmarks analyse: ten minutes of espeak-ng speech, made once (resampled to 22050 Hz
// 16-bit mono by sox, repeated to ten minutes) and kept in the temporary folder so that Praat can be run
// on the same file; and a speech-like synthetic signal for the pane benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/audio_buffer.h"
#include "app/wave_file.h"

namespace bench {

// Times Fo every half frame through the dispatcher (the frame measurement included), as bench/fo_track
// does, with the frames and voiced frames of the last pass as counters.
inline void TimeFoEveryHalfFrame(benchmark::State& state, CAudioBuffer& b, TRACKINGSELECTION& r)
{
    const uint32_t n = b.m_nFrameSize, lead = b.m_nSampleRate / 70;
    int64_t frames = 0, voiced = 0;
    for (auto _ : state) {
        frames = voiced = 0;
        for (uint64_t start = 0; start + n + lead < b.m_nValidFrames; start += n / 2) {
            int intensity = 0, zeroCrossings = 0, used = 0;
            const int fo = b.ComputeFZeroAtPosition(int(start + lead), intensity, zeroCrossings, r, used);
            ++frames;
            voiced += fo > 0;
        }
        b.ReleaseAnalysisWindows();
    }
    state.counters["frames"] = double(frames);
    state.counters["voiced"] = double(voiced);
}
inline constexpr int kSpeechRate = 22050;
inline constexpr int kSpeechSeconds = 600;

inline bool RunTool(const QString& program, const QStringList& args, int timeoutMs = 600000)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QString WorkDir()
{
    const QString dir = QDir::tempPath() + "/quavelon_bench_speech";
    QDir().mkpath(dir);
    return dir;
}

// The ten-minute file, made on first use. Empty when espeak-ng or sox is missing.
inline QString SpeechFile()
{
    static QString path = [] {
        const QString dir = WorkDir();
        const QString out = dir + "/speech10min.wav";
        if (QFile::exists(out))
            return out;
        const QString raw = dir + "/raw.wav", wav = dir + "/speech.wav";
        const QString text =
            "Every analysis pass builds the window tables it needs at its start and releases them at its "
            "end. Speech melody rises and falls, and the listener hears stress and intonation in the voice. "
            "The quick brown fox jumps over the lazy dog while phoneticians measure the fundamental "
            "frequency.";
        if (!RunTool(QStandardPaths::findExecutable("espeak-ng"), {"-w", raw, text}) ||
            !RunTool(QStandardPaths::findExecutable("sox"), {raw, "-r", "22050", "-b", "16", "-c", "1", wav}))
            return QString();
        CAudioBuffer b;
        CWave wave;
        wave.SetShowMessages(false);
        if (!wave.Load(wav, b) || b.m_nValidFrames == 0)
            return QString();
        const uint32_t once = b.m_nValidFrames;
        std::vector<uint8_t> all(size_t(kSpeechRate) * kSpeechSeconds * 2);
        for (size_t at = 0; at < all.size(); at += size_t(once) * 2)
            std::memcpy(all.data() + at, b.Samples(), std::min(all.size() - at, size_t(once) * 2));
        if (WriteWaveFile(out, b.GetWaveFormat(), all.data(), static_cast<uint32_t>(all.size())) != 0)
            return QString();
        return out;
    }();
    return path;
}

// A sound buffer of its own holding the ten minutes, ready for analysis as a freshly opened sound
// (frame engine for the rate, the peak level of the whole sound). Null when the file cannot be made.
inline std::unique_ptr<CAudioBuffer> LoadSpeechBuffer()
{
    const QString file = SpeechFile();
    if (file.isEmpty())
        return nullptr;
    auto b = std::make_unique<CAudioBuffer>();
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(file, *b))
        return nullptr;
    b->ResetFrameEngineForRate(b->m_nSampleRate);
    b->ComputePeakLevel(0, b->m_nValidFrames);
    return b;
}

// The ten minutes, loaded once per program and shared by its benchmarks.
inline CAudioBuffer* LoadedSpeech()
{
    static CAudioBuffer* buffer = LoadSpeechBuffer().release();
    return buffer;
}

// Voiced frames the record's method finds every half frame in the first `seconds` of the sound: run
// before a method is timed, so that a row never times a method that gives no Fo at all.
inline int64_t VoicedFramesAtStart(CAudioBuffer& b, const TRACKINGSELECTION& r, double seconds)
{
    const uint32_t n = b.m_nFrameSize, lead = b.m_nSampleRate / 70;
    const uint64_t end = std::min<uint64_t>(b.m_nValidFrames, uint64_t(seconds * b.m_nSampleRate));
    int64_t voiced = 0;
    for (uint64_t start = 0; start + n + lead < end; start += n / 2) {
        int intensity = 0, zeroCrossings = 0, used = 0;
        voiced += b.ComputeFZeroAtPosition(int(start + lead), intensity, zeroCrossings, r, used) > 0;
    }
    b.ReleaseAnalysisWindows();
    return voiced;
}

// Praat, run as a program on the speech file. Every run pays Praat's start-up and its reading of
// the file, which the in-process rows do not; the Praat rows therefore time the same script twice,
// once with the analysis and once reading the file only, and report the analysis alone as the row's
// time (manual time) with both whole runs as counters.
inline QString PraatScript(const QString& name, const QString& body)
{
    const QString script = WorkDir() + "/" + name;
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream(&f) << "form args\n  sentence in\nendform\ns = Read from file: in$\n" << body;
    return script;
}

// CPU seconds (user and system) of the children this process has waited for so far.
inline double ChildCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs a script on the speech file; seconds of wall time, or a negative value when Praat fails.
// `printed` receives what the script wrote, `cpu` the CPU seconds of the run (all of Praat's threads).
inline double RunPraatScript(const QString& praat, const QString& script, QString* printed = nullptr,
                             double* cpu = nullptr)
{
    QProcess p;
    QElapsedTimer clock;
    const double cpuBefore = ChildCpuSeconds();
    clock.start();
    p.start(praat, {"--run", script, SpeechFile()});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1.0;
    const double seconds = double(clock.nsecsElapsed()) * 1e-9;
    if (cpu)
        *cpu = ChildCpuSeconds() - cpuBefore;
    if (printed)
        *printed = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return seconds;
}

// A Praat row: `body` runs after the file is read and prints the number of frames it analysed. The
// row needs ->UseManualTime(). Its time is the analysis alone (the whole run less a run that only
// reads the file); the CPU time of Praat's process, likewise the analysis alone, is the counter
// analysis_cpu_ms (the row's own CPU column is this process's, which only waits).
inline void TimePraatAnalysis(benchmark::State& state, const QString& name, const QString& body)
{
    const QString praat = QStandardPaths::findExecutable("praat");
    if (praat.isEmpty() || SpeechFile().isEmpty()) {
        state.SkipWithError("praat, espeak-ng or sox missing");
        return;
    }
    const QString readOnly = PraatScript("read_only.praat", "writeInfoLine: 0\n");
    const QString analysis = PraatScript(name, body);
    double whole = 0, reading = 0, wholeCpu = 0, readingCpu = 0;
    QString frames;
    for (auto _ : state) {
        whole = RunPraatScript(praat, analysis, &frames, &wholeCpu);
        reading = RunPraatScript(praat, readOnly, nullptr, &readingCpu);
        if (whole < 0 || reading < 0) {
            state.SkipWithError("praat failed");
            return;
        }
        state.SetIterationTime(std::max(whole - reading, 0.0));
    }
    state.counters["whole_run_ms"] = whole * 1e3;
    state.counters["startup_read_ms"] = reading * 1e3;
    state.counters["analysis_cpu_ms"] = std::max(wholeCpu - readingCpu, 0.0) * 1e3;
    state.counters["frames"] = frames.toDouble();
}

// Praat's To Pitch (ac) with its standard settings (time step 0: 0.75 / pitch floor).
inline const char* kPraatPitchAc = "p = To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600\n"
                                   "writeInfoLine: do (\"Get number of frames\")\n";

// Our side of the whole run: reading the ten-minute file into a sound buffer ready for analysis, as
// Praat's run reads it.
inline void TimeSpeechLoad(benchmark::State& state)
{
    if (SpeechFile().isEmpty()) {
        state.SkipWithError("espeak-ng or sox missing");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<CAudioBuffer> b = LoadSpeechBuffer();
        if (!b) {
            state.SkipWithError("the speech file does not load");
            return;
        }
        benchmark::DoNotOptimize(b->m_nValidFrames);
    }
}

// Voiced stretches with a gliding Fo through three formant resonators, separated by short pauses.
inline std::vector<int16_t> SpeechLike(double seconds, int rate)
{
    std::vector<int16_t> out(size_t(seconds * rate), 0);
    const double formants[3][2] = {{650, 80}, {1100, 90}, {2500, 120}};
    double phase = 0;
    double y[3][2] = {};
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / rate;
        const double cycle = std::fmod(t, 0.8);
        const bool voiced = cycle < 0.6;
        const double fo = 100 + 60 * std::sin(2 * M_PI * t / 1.7) + 30 * cycle;
        phase += fo / rate;
        double x = 0;
        if (voiced && phase >= 1.0) {
            phase -= 1.0;
            x = 3000;
        }
        for (int k = 0; k < 3; ++k) {
            const double r = std::exp(-M_PI * formants[k][1] / rate);
            const double c = 2 * r * std::cos(2 * M_PI * formants[k][0] / rate);
            const double v = x + c * y[k][0] - r * r * y[k][1];
            y[k][1] = y[k][0];
            y[k][0] = v;
            x = v * (1 - r);
        }
        out[n] = int16_t(std::clamp(x * 40, -30000.0, 30000.0));
    }
    return out;
}

} // namespace bench
