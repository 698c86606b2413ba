// The voice report against the voice: synthetic vowels with known period and amplitude perturbation
// (bench/voice_vowels.h), each measured as the Period page's "Buffer" scope measures a sound, and by
// Praat on the same file in the same run (To PointProcess (periodic, cc) -> Get jitter (local), Get
// shimmer (local); To Harmonicity (cc) -> Get mean). Two sets: BM_VoiceReport, the pulse-train
// vowels (2 s at 22,050 Hz, 120 Hz, clean, jittered, shimmering, in noise at 20 and 10 dB), and
// BM_VoiceReportOtherVoices, other voices (Rosenberg flow pulses, other vowels, 16 to 44.1 kHz, Fo
// from 80 to 400 Hz, clean, perturbed, in noise at 20 and 10 dB). Each row times our analysis of one
// vowel; its counters give the true local jitter and shimmer of the pulse train, ours, Praat's, the
// voice breaks, and whether the report holds: jitter within 25 % of Praat's (or 0.15 percentage
// points), shimmer within 25 % (or 0.5 points), HNR within 3 dB (a noiseless vowel: both above
// 40 dB), no voice break on these steady vowels (jitter_ok, shimmer_ok, hnr_ok, breaks_ok; true_jitter_ok holds jitter to the pulses' own).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <map>

#include "analysis/voice_report.h"
#include "bench/tool_sound.h"
#include "bench/voice_vowels.h"

namespace {

QString VowelDir()
{
    const QString dir = QDir::tempPath() + "/quavelon_bench_voice";
    QDir().mkpath(dir);
    return dir;
}

struct PraatVoice {
    bool ok = false;
    double jitter = 0.0, shimmer = 0.0, hnr = 0.0; // fractions, dB
};

// Praat's voice report of a file with its standard settings.
PraatVoice RunPraat(const QString& wave)
{
    PraatVoice out;
    const QString praat = QStandardPaths::findExecutable("praat");
    if (praat.isEmpty())
        return out;
    const QString script = VowelDir() + "/voice.praat";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out;
    f.write("form Voice\n  sentence File\nendform\n"
            "s = Read from file: file$\n"
            "pp = To PointProcess (periodic, cc): 75, 600\n"
            "j = Get jitter (local): 0, 0, 0.0001, 0.02, 1.3\n"
            "selectObject: s, pp\n"
            "sh = Get shimmer (local): 0, 0, 0.0001, 0.02, 1.3, 1.6\n"
            "selectObject: s\n"
            "h = To Harmonicity (cc): 0.01, 75, 0.1, 1.0\n"
            "hnr = Get mean: 0, 0\n"
            "writeInfoLine: fixed$ (j, 6), \" \", fixed$ (sh, 6), \" \", fixed$ (hnr, 3)\n");
    f.close();
    QProcess p;
    p.start(praat, {"--run", script, wave});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out;
    const QStringList values = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    if (values.size() != 3)
        return out;
    out.jitter = values[0].toDouble(&out.ok);
    out.shimmer = values[1].toDouble();
    out.hnr = values[2].toDouble();
    return out;
}

void MeasureVowel(benchmark::State& state, const voicekit::VowelSpec& spec)
{
    state.SetLabel(spec.name);
    const voicekit::Vowel vowel = voicekit::MakeVowel(spec);
    const QString path = VowelDir() + "/" + spec.name + ".wav";
    if (!voicekit::WriteWave(path.toStdString(), vowel.samples, spec.rate)) {
        state.SkipWithError("cannot write the vowel");
        return;
    }
    CAudioBuffer buffer;
    TRACKINGSELECTION record;
    if (!LoadToolSound("bench_voice_report", path.toLocal8Bit().constData(), buffer, record)) {
        state.SkipWithError("cannot read the vowel back");
        return;
    }
    buffer.SetAnalysisParams(record, 0);
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);
    VoiceReport ours;
    for (auto _ : state) {
        ours = AnalyzeVoiceRange(buffer, 0, buffer.ValidSampleFrames());
        benchmark::DoNotOptimize(ours);
    }
    state.counters["true_jitter_pct"] = vowel.trueJitter * 100.0;
    state.counters["true_shimmer_pct"] = vowel.trueShimmer * 100.0;
    state.counters["jitter_pct"] = ours.jitterLocal * 100.0;
    state.counters["shimmer_pct"] = ours.shimmerLocal * 100.0;
    state.counters["hnr_db"] = ours.hnrDb;
    state.counters["periods"] = ours.periods;
    state.counters["voice_breaks"] = ours.voiceBreaks;
    state.counters["breaks_ok"] = ours.voiceBreaks == 0 ? 1 : 0;
    // Within 25 % of the reference, or the given number of percentage points.
    const auto near = [](double ours, double reference, double points) {
        return std::abs(ours - reference) * 100.0 <= std::max(points, 25.0 * reference) ? 1 : 0;
    };
    state.counters["true_jitter_ok"] = near(ours.jitterLocal, vowel.trueJitter, 0.15);
    const PraatVoice praat = RunPraat(path);
    if (praat.ok) {
        state.counters["praat_jitter_pct"] = praat.jitter * 100.0;
        state.counters["praat_shimmer_pct"] = praat.shimmer * 100.0;
        state.counters["praat_hnr_db"] = praat.hnr;
        state.counters["hnr_minus_praat_db"] = ours.hnrDb - praat.hnr;
        state.counters["jitter_ok"] = near(ours.jitterLocal, praat.jitter, 0.15);
        state.counters["shimmer_ok"] = near(ours.shimmerLocal, praat.shimmer, 0.5);
        // A noiseless vowel (no perturbation, no noise, band-limited pulses) has no noise to
        // measure: both ratios are limited by the programs' arithmetic, and both must call it clean.
        const bool noiseless = spec.jitter == 0.0 && spec.shimmer == 0.0 && spec.snrDb == 0.0 &&
                               (spec.source == voicekit::GlottalSource::Impulse || spec.oversample > 1);
        state.counters["hnr_ok"] = (noiseless ? ours.hnrDb > 40.0 && praat.hnr > 40.0
                                              : std::abs(ours.hnrDb - praat.hnr) <= 3.0)
                                       ? 1
                                       : 0;
    }
}

void BM_VoiceReport(benchmark::State& state)
{
    MeasureVowel(state, voicekit::StandardVowels().at(size_t(state.range(0))));
}
BENCHMARK(BM_VoiceReport)->DenseRange(0, int(voicekit::StandardVowels().size()) - 1)->Unit(benchmark::kMillisecond);

void BM_VoiceReportOtherVoices(benchmark::State& state)
{
    MeasureVowel(state, voicekit::OtherVoices().at(size_t(state.range(0))));
}
BENCHMARK(BM_VoiceReportOtherVoices)
    ->DenseRange(0, int(voicekit::OtherVoices().size()) - 1)
    ->Unit(benchmark::kMillisecond);

} // namespace
