// The voice report against the voice: synthetic vowels with known period and amplitude perturbation
// (bench/voice_vowels.h), each measured as the Period page's "Buffer" scope measures a sound, and by
// Praat on the same file in the same run (To PointProcess (periodic, cc) -> Get jitter (local), Get
// shimmer (local); To Harmonicity (cc) -> Get mean). Two sets: BM_VoiceReport, the pulse-train
// vowels (2 s at 22,050 Hz, 120 Hz, clean, jittered, shimmering, in noise at 20 and 10 dB), and
// BM_VoiceReportOtherVoices, other voices (Rosenberg flow pulses, other vowels, 16 to 44.1 kHz, Fo
// from 80 to 400 Hz, clean, perturbed, in noise at 20 and 10 dB); BM_VoiceReportTuning and
// BM_VoiceReportJudging, the vowels the marks were tuned on and those never tuned on. Each row times our analysis of one
// vowel; its counters give the true local jitter and shimmer of the pulse train, ours, Praat's, the
// voice breaks, and whether the report holds: jitter within 25 % of Praat's (or 0.15 percentage
// points), shimmer within 25 % (or 0.5 points), HNR within 3 dB (a noiseless vowel: both above
// 40 dB), no voice break on these steady vowels (jitter_ok, shimmer_ok, hnr_ok, breaks_ok; true_jitter_ok holds jitter to the pulses' own).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QStringList>
#include <cmath>
#include <map>

#include "analysis/voice_report.h"
#include "bench/praat_voice.h"
#include "bench/tool_sound.h"
#include "bench/voice_vowels.h"

namespace {

QString VowelDir()
{
    const QString dir = QDir::tempPath() + "/quavelon_bench_voice";
    QDir().mkpath(dir);
    return dir;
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
    const voicekit::PraatVoiceReport praat = voicekit::RunPraatVoiceReport(VowelDir(), path);
    if (praat.ok) {
        state.counters["praat_jitter_pct"] = praat.jitterPercent;
        state.counters["praat_shimmer_pct"] = praat.shimmerPercent;
        state.counters["praat_hnr_db"] = praat.hnrDb;
        state.counters["hnr_minus_praat_db"] = ours.hnrDb - praat.hnrDb;
        state.counters["jitter_ok"] = near(ours.jitterLocal, praat.jitterPercent / 100.0, 0.15);
        state.counters["shimmer_ok"] = near(ours.shimmerLocal, praat.shimmerPercent / 100.0, 0.5);
        // A noiseless vowel (no perturbation, no noise, band-limited pulses) has no noise to
        // measure: both ratios are limited by the programs' arithmetic, and both must call it clean.
        const bool noiseless = spec.jitter == 0.0 && spec.shimmer == 0.0 && spec.snrDb == 0.0 &&
                               (spec.source == voicekit::GlottalSource::Impulse || spec.oversample > 1);
        state.counters["hnr_ok"] = (noiseless ? ours.hnrDb > 40.0 && praat.hnrDb > 40.0
                                              : std::abs(ours.hnrDb - praat.hnrDb) <= 3.0)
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

// The vowels the marks were tuned on and those never tuned on (voice_vowels.h TuningVowels,
// JudgingVowels).
void BM_VoiceReportTuning(benchmark::State& state)
{
    MeasureVowel(state, voicekit::TuningVowels().at(size_t(state.range(0))));
}
BENCHMARK(BM_VoiceReportTuning)
    ->DenseRange(0, int(voicekit::TuningVowels().size()) - 1)
    ->Unit(benchmark::kMillisecond);

void BM_VoiceReportJudging(benchmark::State& state)
{
    MeasureVowel(state, voicekit::JudgingVowels().at(size_t(state.range(0))));
}
BENCHMARK(BM_VoiceReportJudging)
    ->DenseRange(0, int(voicekit::JudgingVowels().size()) - 1)
    ->Unit(benchmark::kMillisecond);

} // namespace
