// The voice analysis of the Period page and of bench/voice_report: local jitter and shimmer against
// Praat's on the same file, the harmonics-to-noise ratio of a clean vowel and of noise, and the
// measures of marks placed by hand.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/voice_report.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "tests/common/signal_kit.h"
#include "tests/common/test_paths.h"

namespace {

PcmChannelView ViewOf(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}

// The settings a sound opened in the program gets at 22050 Hz (frame size 1024, comb contrast 18).
void OpenedSettings(CAudioBuffer& b)
{
    b.ResetFrameEngineForRate(b.m_nSampleRate);
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    b.SetAnalysisParams(r, 0);
    b.ComputePeakLevel(0, b.m_nValidFrames);
}

// A periodic wave with the marks on its most negative sample of each period.
struct MarkedWave {
    std::vector<int16_t> samples;
    std::vector<int32_t> marks;
};

MarkedWave PeriodicPulses(int period, int count, const std::vector<double>& amplitudes = {})
{
    MarkedWave w;
    w.samples.assign(size_t(period) * (count + 1), 0);
    for (int k = 0; k < count; ++k) {
        const double a = amplitudes.empty() ? 1.0 : amplitudes[size_t(k) % amplitudes.size()];
        const int at = 20 + k * period;
        for (int i = 0; i < period; ++i) {
            const double d = double(i);
            const double g = (d / 6.0) * std::exp(1.0 - d / 6.0) + 0.3 * std::exp(-d / 40.0) * std::sin(0.3 * d);
            if (at + i < int(w.samples.size()))
                w.samples[size_t(at + i)] += int16_t(-12000.0 * a * g);
        }
        w.marks.push_back(at + 6); // the pulse's lowest point
    }
    return w;
}

// Pulses of the same shape at the given distances, the first at sample 20; marks on their lowest points.
MarkedWave PulsesAtDistances(const std::vector<int>& distances)
{
    MarkedWave w;
    int at = 20;
    std::vector<int> starts{at};
    for (const int d : distances)
        starts.push_back(at += d);
    w.samples.assign(size_t(at + 400), 0);
    for (const int start : starts) {
        for (int i = 0; i < 130 && start + i < int(w.samples.size()); ++i) {
            const double d = double(i);
            const double g = (d / 6.0) * std::exp(1.0 - d / 6.0) + 0.3 * std::exp(-d / 40.0) * std::sin(0.3 * d);
            w.samples[size_t(start + i)] += int16_t(-12000.0 * g);
        }
        w.marks.push_back(start + 6);
    }
    return w;
}

} // namespace

// tests/data/voice_jitter_pulses.wav: 1.5 s at 22050 Hz of pulses at 120 Hz whose periods vary by up
// to +-2 % and amplitudes by up to +-6 % at random (made by a small Python script: gamma-shaped
// pulses with a damped 700 Hz ring, sampled from their continuous form). Praat 6 on the same file:
//   To PointProcess (periodic, cc): 75, 600
//   Get jitter (local): 0, 0, 0.0001, 0.02, 1.3               -> 1.2243 %
//   (Sound + PointProcess) Get shimmer (local): 0, 0, 0.0001, 0.02, 1.3, 1.6 -> 4.0732 %
// The program's marks come from its own detection (comb Fo, most negative sample per period).
TEST(VoiceReport, JitterAndShimmerAgreeWithPraatWithinTenPercent)
{
    CAudioBuffer b;
    CWave wave;
    wave.SetShowMessages(false);
    ASSERT_TRUE(wave.Load(QString::fromStdString(testkit::DataFile("voice_jitter_pulses.wav")), b));
    OpenedSettings(b);
    const VoiceReport r = AnalyzeVoiceRange(b, 0, b.ValidSampleFrames());
    constexpr double kPraatJitterPercent = 1.2243;
    constexpr double kPraatShimmerPercent = 4.0732;
    EXPECT_GT(r.periods, 150);
    EXPECT_NEAR(r.jitterLocal * 100.0, kPraatJitterPercent, 0.1 * kPraatJitterPercent);
    EXPECT_NEAR(r.shimmerLocal * 100.0, kPraatShimmerPercent, 0.1 * kPraatShimmerPercent);
    EXPECT_EQ(r.voiceBreaks, 0);
}

TEST(VoiceReport, CleanVowelHasHighHnrAndNoiseLow)
{
    const int rate = 22050;
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        bool voiced;
    };
    const Case cases[] = {
        {"vowel", testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate), true},
        {"noise", testkit::Noise(1.0, rate, 8000.0, 7), false},
    };
    for (const Case& c : cases) {
        CAudioBuffer b;
        testkit::FillBuffer(b, c.samples, rate);
        OpenedSettings(b);
        const VoiceReport r = AnalyzeVoiceRange(b, 0, b.ValidSampleFrames());
        if (c.voiced) {
            ASSERT_TRUE(r.hnrValid) << c.name;
            EXPECT_GT(r.hnrDb, 20.0) << c.name;
            EXPECT_LT(r.jitterLocal, 0.005) << c.name;
        } else {
            // Noise either yields no comparable periods at all or periods that do not resemble
            // each other.
            EXPECT_TRUE(!r.hnrValid || r.hnrDb < 5.0) << c.name << " " << r.hnrDb;
        }
    }
    // Marks forced on noise, as a wrong Fo would place them: the periods do not correlate.
    const std::vector<int16_t> noise = testkit::Noise(1.0, rate, 8000.0, 3);
    std::vector<int32_t> marks;
    for (int32_t m = 100; m < rate - 200; m += rate / 120)
        marks.push_back(m);
    const VoiceReport forced = MeasureVoice(ViewOf(noise), rate, marks, 0, rate);
    ASSERT_TRUE(forced.hnrValid);
    EXPECT_LT(forced.hnrDb, 5.0);
}

// Marks placed by hand: a perfectly periodic stretch has no jitter and no shimmer; alternating
// amplitudes of 1 and 0.9 give a shimmer of 0.1 / 0.95; marks outside the range or given out of
// order count as they would sorted; fewer than three marks give nothing.
TEST(VoiceReport, MeasuresOfGivenMarks)
{
    const int rate = 16000;
    const MarkedWave even = PeriodicPulses(133, 40);
    VoiceReport r = MeasureVoice(ViewOf(even.samples), rate, even.marks, 0, int64_t(even.samples.size()));
    EXPECT_EQ(r.periods, 39);
    EXPECT_NEAR(r.jitterLocal, 0.0, 1e-9);
    EXPECT_NEAR(r.shimmerLocal, 0.0, 0.002);
    EXPECT_GT(r.hnrDb, 40.0);

    const MarkedWave alternating = PeriodicPulses(133, 40, {1.0, 0.9});
    r = MeasureVoice(ViewOf(alternating.samples), rate, alternating.marks, 0,
                     int64_t(alternating.samples.size()));
    EXPECT_NEAR(r.shimmerLocal, 0.1 / 0.95, 0.01);

    std::vector<int32_t> shuffled(even.marks.rbegin(), even.marks.rend());
    const VoiceReport sorted = MeasureVoice(ViewOf(even.samples), rate, shuffled, 0, int64_t(even.samples.size()));
    EXPECT_EQ(sorted.periods, 39);
    EXPECT_NEAR(sorted.jitterLocal, 0.0, 1e-9);

    // Only marks strictly inside the range enter.
    const VoiceReport part = MeasureVoice(ViewOf(even.samples), rate, even.marks, even.marks[10], even.marks[20]);
    EXPECT_EQ(part.periods, 8);

    const std::vector<int32_t> two(even.marks.begin(), even.marks.begin() + 2);
    const VoiceReport few = MeasureVoice(ViewOf(even.samples), rate, two, 0, int64_t(even.samples.size()));
    EXPECT_EQ(few.pairs, 0);
    EXPECT_EQ(few.jitterLocal, 0.0);
    EXPECT_FALSE(few.hnrValid);

    // A mark missing in the middle: the long period is a voice break for a frame Fo of 120 Hz and is
    // left out of the jitter (its neighbours differ by more than the period factor).
    std::vector<int32_t> gap = even.marks;
    gap.erase(gap.begin() + 20);
    const VoiceReport broken = MeasureVoice(ViewOf(even.samples), rate, gap, 0, int64_t(even.samples.size()),
                                            [](int64_t) { return 120; });
    EXPECT_EQ(broken.voiceBreaks, 1);
    // The periods are measured to a fraction of a sample (the correlation's peak between lags), so
    // a periodic stretch read across the gap keeps only rounding: far below 0.0001 %.
    EXPECT_NEAR(broken.jitterLocal, 0.0, 1e-6);
}

// Empty input and degenerate ranges measure nothing and never divide by zero.
TEST(VoiceReport, EmptyInputsMeasureNothing)
{
    const std::vector<int16_t> silence(4000, 0);
    std::vector<int32_t> marks;
    for (int32_t m = 10; m < 4000; m += 100)
        marks.push_back(m);
    const VoiceReport quiet = MeasureVoice(ViewOf(silence), 16000, marks, 0, 4000);
    EXPECT_EQ(quiet.shimmerLocal, 0.0);
    EXPECT_FALSE(quiet.hnrValid);
    EXPECT_TRUE(std::isfinite(quiet.jitterLocal));
    EXPECT_EQ(MeasureVoice(ViewOf(silence), 0, marks, 0, 4000).periods, 0);
    EXPECT_EQ(MeasureVoice(ViewOf(silence), 16000, marks, 3000, 1000).periods, 0);
    CAudioBuffer empty;
    EXPECT_EQ(AnalyzeVoiceRange(empty, 0, 1000).periods, 0);
}

// The jitter's mean period leaves out a period that differs by more than the factor 1.3 from both its
// neighbours, as the pairs do: periods alternating 130 and 136 samples with one isolated period of 266
// in the middle give a mean absolute difference of 6 samples over a mean period of 133, 6 / 133; with
// the 266 in the mean it would be 6 / ((40 x 133 + 266) / 41) = 6 / 136.24. A period of 266 whose
// neighbour is also 266 (a run of two) is confirmed and stays in the mean.
TEST(VoiceReport, MeanPeriodLeavesOutIsolatedOddPeriod)
{
    const int rate = 16000;
    std::vector<int> isolated;
    for (int k = 0; k < 20; ++k)
        isolated.push_back(k % 2 ? 136 : 130);
    isolated.push_back(266);
    for (int k = 0; k < 20; ++k)
        isolated.push_back(k % 2 ? 136 : 130);
    const MarkedWave w = PulsesAtDistances(isolated);
    const VoiceReport r = MeasureVoice(ViewOf(w.samples), rate, w.marks, 0, int64_t(w.samples.size()));
    EXPECT_EQ(r.pairs, 38);
    EXPECT_NEAR(r.jitterLocal, 6.0 / 133.0, 0.0003);

    // Two long periods side by side confirm each other: both enter the mean,
    // (40 x 133 + 2 x 266) / 42 = 136.17 samples.
    std::vector<int> paired = isolated;
    paired.insert(paired.begin() + 21, 266);
    const MarkedWave w2 = PulsesAtDistances(paired);
    const VoiceReport r2 = MeasureVoice(ViewOf(w2.samples), rate, w2.marks, 0, int64_t(w2.samples.size()));
    EXPECT_EQ(r2.pairs, 39);
    // 38 pairs differ by 6, the pair of 266s by 0.
    EXPECT_NEAR(r2.jitterLocal, (38.0 * 6.0 / 39.0) / ((40.0 * 133.0 + 2.0 * 266.0) / 42.0), 0.0003);
}

// Odd input for the voice analysis of the Period page ("Update" with the "Buffer" scope): a vowel at
// 8000 Hz and at 96000 Hz gets one mark per cycle of its 150 Hz voice (the periods over one second,
// within 2 %) and the jitter of its pulses; a stereo sound whose channels are equal reads as its first channel;
// silence gets no mark and measures nothing; a range of one sample measures nothing.
TEST(VoiceReport, OddInputs)
{
    for (const int rate : {8000, 96000}) {
        CAudioBuffer b;
        testkit::FillBuffer(b, testkit::Vowel(150.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate), rate);
        b.ResetFrameEngineForRate(b.m_nSampleRate);
        b.ComputePeakLevel(0, b.m_nValidFrames);
        const VoiceReport r = AnalyzeVoiceRange(b, 0, b.ValidSampleFrames());
        EXPECT_NEAR(r.periods, 150, 3) << rate;
        // The vowel's pulses lie on whole samples (rate / 150 rounded down from each pulse's exact
        // time): 53, 53, 54 samples at 8000 Hz, a jitter of (2 / 3) / (8000 / 150), 1.25 %; 640 samples
        // each at 96000 Hz, none.
        std::vector<double> pulses;
        for (double t = 0; t < rate; t += rate / 150.0)
            pulses.push_back(std::floor(t));
        double diffs = 0.0;
        for (size_t k = 2; k < pulses.size(); ++k)
            diffs += std::abs((pulses[k] - pulses[k - 1]) - (pulses[k - 1] - pulses[k - 2]));
        const double trueJitter = diffs / double(pulses.size() - 2) / (double(rate) / 150.0);
        EXPECT_NEAR(r.jitterLocal, trueJitter, std::max(0.0015, 0.25 * trueJitter)) << rate;
        EXPECT_EQ(r.voiceBreaks, 0) << rate;
    }
    const int rate = 22050;
    const std::vector<int16_t> mono = testkit::Vowel(150.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate);
    std::vector<int16_t> stereo;
    for (const int16_t s : mono) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    CAudioBuffer m, s;
    testkit::FillBuffer(m, mono, rate);
    testkit::FillBuffer(s, stereo, rate, 2);
    OpenedSettings(m);
    OpenedSettings(s);
    const VoiceReport rm = AnalyzeVoiceRange(m, 0, m.ValidSampleFrames());
    const VoiceReport rs = AnalyzeVoiceRange(s, 0, s.ValidSampleFrames());
    EXPECT_EQ(s.ValidSampleFrames(), m.ValidSampleFrames());
    EXPECT_EQ(s.m_periodMarks, m.m_periodMarks);
    EXPECT_EQ(rs.periods, rm.periods);
    EXPECT_NEAR(rs.jitterLocal, rm.jitterLocal, 1e-9);

    CAudioBuffer quiet;
    testkit::FillBuffer(quiet, std::vector<int16_t>(size_t(rate), 0), rate);
    OpenedSettings(quiet);
    const VoiceReport rq = AnalyzeVoiceRange(quiet, 0, quiet.ValidSampleFrames());
    EXPECT_TRUE(quiet.m_periodMarks.empty());
    EXPECT_EQ(rq.periods, 0);
    EXPECT_EQ(rq.jitterLocal, 0.0);
    EXPECT_FALSE(rq.hnrValid);

    const VoiceReport one = AnalyzeVoiceRange(m, 1000, 1001);
    EXPECT_EQ(one.periods, 0);
    EXPECT_EQ(one.pairs, 0);
    EXPECT_EQ(one.jitterLocal, 0.0);
}
