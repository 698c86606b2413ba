// The voice report on vowels whose perturbation is known (bench/voice_vowels.h), set against Praat's
// voice report of the same file in the same run (To PointProcess (periodic, cc): 75, 600; Get jitter
// (local) and Get shimmer (local) with 0.0001, 0.02, 1.3, 1.6; To Harmonicity (cc): 0.01, 75, 0.1,
// 1.0 -> Get mean). Three sets: the pulse-train vowels at 120 Hz, other voices (Rosenberg flow
// pulses of other shapes, other vowels and rates, Fo from 80 to 400 Hz, clean, perturbed and in noise
// at 20 and 10 dB), and jittered voices from 150 to 220 Hz, some in noise at 20 dB. On each: one mark
// per pulse and no voice break (the vowels are steady), jitter within a quarter of Praat's (or 0.15
// percentage points), shimmer within a quarter (or 0.5 points), HNR within 3 dB (a noiseless vowel:
// both above 40 dB); and jitter and shimmer no further from the pulse train's own than Praat's are,
// give or take the same quarter of Praat's figure (or 0.15 and 0.5 points). On the tuning and the
// judging vowels (bench/voice_vowels.h), jitter and shimmer within Praat's own agreement with the
// pulse train's: |ours - truth| <= |Praat - truth| + a tenth of Praat's figure (or 0.1 point) for
// jitter, a quarter (or 1 point) for shimmer.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/voice_report.h"
#include "app/audio_buffer.h"
#include "bench/praat_voice.h"
#include "bench/tool_sound.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"
#include "tests/common/voice_vowels_kit.h"

namespace {

// The vowel written as a WAVE file and opened as the program opens a sound (the frame size of its
// rate, the comb contrast), then measured as the Period page's "Buffer" scope measures it.
VoiceReport MeasureFile(const QString& wav, CAudioBuffer& b)
{
    TRACKINGSELECTION record;
    if (!LoadToolSound("generated_vowels_test", wav.toLocal8Bit().constData(), b, record))
        return {};
    b.SetAnalysisParams(record, 0);
    b.ComputePeakLevel(0, b.m_nValidFrames);
    return AnalyzeVoiceRange(b, 0, b.ValidSampleFrames());
}

// Each vowel of the set measured by us (the "Buffer" scope's analysis of a sound opened in the
// program) and by Praat, which reports on the whole set in one run.
void CheckAgainstPraat(const std::vector<voicekit::VowelSpec>& specs)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    std::vector<voicekit::Vowel> vowels;
    QStringList waves;
    for (const voicekit::VowelSpec& spec : specs) {
        vowels.push_back(testkit::MakeVoiceVowel(spec));
        waves << dir + u'/' + QString::fromLatin1(spec.name) + QStringLiteral(".wav");
        ASSERT_TRUE(voicekit::WriteWave(waves.back().toStdString(), vowels.back().samples, spec.rate)) << spec.name;
    }
    const std::vector<voicekit::PraatVoiceReport> reports = voicekit::RunPraatVoiceReports(dir, waves);
    for (size_t k = 0; k < specs.size(); ++k) {
        const voicekit::VowelSpec& spec = specs[k];
        const voicekit::Vowel& vowel = vowels[k];
        const QString& wav = waves[qsizetype(k)];
        SCOPED_TRACE(spec.name);
        const voicekit::PraatVoiceReport& praat = reports[k];
        ASSERT_TRUE(praat.ok);

        CAudioBuffer b;
        const VoiceReport ours = MeasureFile(wav, b);

        // One mark per pulse: no cycle skipped or split, and so no voice break.
        EXPECT_NEAR(double(b.m_periodMarks.size()), double(vowel.pulses), 3.0);
        EXPECT_EQ(ours.voiceBreaks, 0);
        const double jitter = ours.jitterLocal * 100.0, shimmer = ours.shimmerLocal * 100.0;
        EXPECT_NEAR(jitter, praat.jitterPercent, std::max(0.15, 0.25 * praat.jitterPercent));
        EXPECT_NEAR(shimmer, praat.shimmerPercent, std::max(0.5, 0.25 * praat.shimmerPercent));
        // Within Praat's own agreement with the truth: the pulse train's perturbation is what both
        // programs measure, and neither reads it exactly (noise and the formants' overlap of
        // jittered cycles change the cycles' amplitudes).
        const double trueJitter = vowel.trueJitter * 100.0, trueShimmer = vowel.trueShimmer * 100.0;
        EXPECT_LE(std::abs(jitter - trueJitter),
                  std::abs(praat.jitterPercent - trueJitter) + std::max(0.15, 0.25 * praat.jitterPercent))
            << "truth " << trueJitter << ", Praat " << praat.jitterPercent << ", ours " << jitter;
        EXPECT_LE(std::abs(shimmer - trueShimmer),
                  std::abs(praat.shimmerPercent - trueShimmer) + std::max(0.5, 0.25 * praat.shimmerPercent))
            << "truth " << trueShimmer << ", Praat " << praat.shimmerPercent << ", ours " << shimmer;
        ASSERT_TRUE(ours.hnrValid);
        // A vowel with neither perturbation nor noise whose pulses are band-limited repeats its
        // cycles to the last bit of its samples: it has no noise to measure, and both programs'
        // ratios are limited by their arithmetic, not by the sound (ours near 90 dB; Praat's, which
        // reflects an interpolated correlation above 1 below it, from 44 to 117 dB on this set).
        // There both must call it clean.
        const bool noiseless = spec.jitter == 0.0 && spec.shimmer == 0.0 && spec.snrDb == 0.0 &&
                               (spec.source == voicekit::GlottalSource::Impulse || spec.oversample > 1);
        if (noiseless) {
            EXPECT_GT(ours.hnrDb, 40.0);
            EXPECT_GT(praat.hnrDb, 40.0);
        } else {
            EXPECT_NEAR(ours.hnrDb, praat.hnrDb, 3.0);
        }
    }
}

// Each vowel's jitter and shimmer no further from the pulse train's own than Praat's are, give or
// take a tenth of Praat's jitter (or 0.1 point) and a quarter of its shimmer (or 1 point): where the
// formants' overlap of jittered cycles changes the cycles' amplitudes, both programs read a shimmer
// the pulses do not have, and there ours must not read much more than Praat's (at 200 Hz with 3 %
// jitter in noise, where Praat misses a sixth of the cycles, ours reads about 1 point more).
void CheckWithinPraatsAgreement(const std::vector<voicekit::VowelSpec>& specs)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    std::vector<voicekit::Vowel> vowels;
    QStringList waves;
    for (const voicekit::VowelSpec& spec : specs) {
        vowels.push_back(testkit::MakeVoiceVowel(spec));
        waves << dir + u'/' + QString::fromLatin1(spec.name) + QStringLiteral("_truth.wav");
        ASSERT_TRUE(voicekit::WriteWave(waves.back().toStdString(), vowels.back().samples, spec.rate)) << spec.name;
    }
    const std::vector<voicekit::PraatVoiceReport> reports = voicekit::RunPraatVoiceReports(dir, waves);
    for (size_t k = 0; k < specs.size(); ++k) {
        SCOPED_TRACE(specs[k].name);
        const voicekit::PraatVoiceReport& praat = reports[k];
        ASSERT_TRUE(praat.ok);
        CAudioBuffer b;
        const VoiceReport ours = MeasureFile(waves[qsizetype(k)], b);
        const double jitter = ours.jitterLocal * 100.0, shimmer = ours.shimmerLocal * 100.0;
        const double trueJitter = vowels[k].trueJitter * 100.0, trueShimmer = vowels[k].trueShimmer * 100.0;
        EXPECT_LE(std::abs(jitter - trueJitter),
                  std::abs(praat.jitterPercent - trueJitter) + std::max(0.1, 0.1 * praat.jitterPercent))
            << "truth " << trueJitter << ", Praat " << praat.jitterPercent << ", ours " << jitter;
        EXPECT_LE(std::abs(shimmer - trueShimmer),
                  std::abs(praat.shimmerPercent - trueShimmer) + std::max(1.0, 0.25 * praat.shimmerPercent))
            << "truth " << trueShimmer << ", Praat " << praat.shimmerPercent << ", ours " << shimmer;
    }
}

TEST(GeneratedVowels, TuningVowelsWithinPraatsAgreementWithTheTruth)
{
    QV_REQUIRE_TOOL("praat");
    CheckWithinPraatsAgreement(voicekit::TuningVowels());
}

TEST(GeneratedVowels, JudgingVowelsWithinPraatsAgreementWithTheTruth)
{
    QV_REQUIRE_TOOL("praat");
    CheckWithinPraatsAgreement(voicekit::JudgingVowels());
}

TEST(GeneratedVowels, PulseTrainVowelsAgreeWithPraat)
{
    QV_REQUIRE_TOOL("praat");
    CheckAgainstPraat(voicekit::StandardVowels());
}

TEST(GeneratedVowels, OtherVoicesFrom80To400HzAgreeWithPraat)
{
    QV_REQUIRE_TOOL("praat");
    CheckAgainstPraat(voicekit::OtherVoices());
}

TEST(GeneratedVowels, JitteredVoicesFrom150To220HzAgreeWithPraat)
{
    QV_REQUIRE_TOOL("praat");
    CheckAgainstPraat(voicekit::JitteredVowels());
}

// The measure against the pulse train itself: on the pulse-train vowels (each pulse a band-limited
// impulse, so the pulses' times are the cycles'), jitter within a quarter of the generated pulses'
// own (or 0.15 percentage points), in noise too.
TEST(GeneratedVowels, JitterFollowsThePulses)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    for (const voicekit::VowelSpec& spec : voicekit::StandardVowels()) {
        SCOPED_TRACE(spec.name);
        const voicekit::Vowel vowel = testkit::MakeVoiceVowel(spec);
        const QString wav = dir + u'/' + QString::fromLatin1(spec.name) + QStringLiteral(".wav");
        ASSERT_TRUE(voicekit::WriteWave(wav.toStdString(), vowel.samples, spec.rate));
        CAudioBuffer b;
        const VoiceReport ours = MeasureFile(wav, b);
        const double truth = vowel.trueJitter * 100.0;
        EXPECT_NEAR(ours.jitterLocal * 100.0, truth, std::max(0.15, 0.25 * truth));
    }
}

} // namespace
