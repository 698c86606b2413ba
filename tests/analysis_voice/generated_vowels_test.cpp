// The voice report on vowels whose perturbation is known (bench/voice_vowels.h): a pulse train with
// chosen period and amplitude perturbation through formant resonators, once with both kinds of
// perturbation and once in noise at 10 dB. The period marks must land on the cycles: the local
// jitter within a quarter of the pulse train's own (or 0.15 percentage points), the HNR within 3 dB
// of Praat's on the same files (To Harmonicity (cc): 0.01, 75, 0.1, 1.0 -> Get mean: 19.06 dB and
// 9.59 dB; bench/bench_voice_report runs Praat on every vowel of the set).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/voice_report.h"
#include "app/audio_buffer.h"
#include "bench/voice_vowels.h"
#include "tests/common/signal_kit.h"

namespace {

struct Case {
    const char* name;
    double praatHnrDb;
};

TEST(GeneratedVowels, JitterFollowsThePulsesAndHnrAgreesWithPraat)
{
    const Case cases[] = {{"jitter_1_shimmer_5", 19.06}, {"noise_10db", 9.59}};
    for (const Case& c : cases) {
        const auto specs = voicekit::StandardVowels();
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const voicekit::VowelSpec& s) { return std::string(s.name) == c.name; });
        ASSERT_NE(spec, specs.end()) << c.name;
        const voicekit::Vowel vowel = voicekit::MakeVowel(*spec);
        CAudioBuffer b;
        testkit::FillBuffer(b, vowel.samples, spec->rate);
        // The settings a sound opened in the program gets at 22050 Hz.
        b.ResetFrameEngineForRate(b.m_nSampleRate);
        TRACKINGSELECTION r;
        b.GetAnalysisParams(r);
        r.LogNbPointProcess = 10;
        r.ProcessMultFactor = 18;
        b.SetAnalysisParams(r, 0);
        b.ComputePeakLevel(0, b.m_nValidFrames);

        const VoiceReport report = AnalyzeVoiceRange(b, 0, b.ValidSampleFrames());
        // One mark per pulse: no cycle skipped or split.
        EXPECT_NEAR(double(b.m_periodMarks.size()), double(vowel.pulses), 3.0) << c.name;
        const double truth = vowel.trueJitter * 100.0, ours = report.jitterLocal * 100.0;
        EXPECT_NEAR(ours, truth, std::max(0.15, 0.25 * truth)) << c.name;
        ASSERT_TRUE(report.hnrValid) << c.name;
        EXPECT_NEAR(report.hnrDb, c.praatHnrDb, 3.0) << c.name;
    }
}

} // namespace
