// The period marks of a whole sound, detected as the Period page's "Redo" detects them, on vowels
// whose pulses are known (bench/voice_vowels.h): one mark per glottal cycle. The mark count stays
// within 1 % of the pulses (at least one mark either way), and no interval between two consecutive
// marks is shorter than 0.6 or longer than 1.6 times the true period where it lies (no half or double
// period). The jittered voices from 150 to 220 Hz, with and without noise at 20 dB, are where marks
// placed one lag after the previous one lost the cycles; the other sets keep what they had. The
// tuning and the judging vowels (voices starting at full amplitude on their first sample or after a
// ramp, period and amplitude perturbation together, noise from 10 to 30 dB, three glottal pulse
// shapes) hold the intervals to 0.7 to 1.4 true periods, onsets included.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/voice_report.h"
#include "app/audio_buffer.h"
#include "bench/tool_sound.h"
#include "tests/common/signal_kit.h"
#include "tests/common/voice_vowels_kit.h"

namespace {

struct CycleCheck {
    size_t marks = 0;
    int pulses = 0;
    int outside = 0;         // intervals outside [lowest, highest] of the true period
    double lowest = 0.0;     // the shortest interval over its true period
    double highest = 0.0;    // the longest
    std::string firstOutside; // where the first such interval lies
};

// Each interval of consecutive marks set against the true period of the pulses around its middle.
CycleCheck CheckCycles(const std::vector<int32_t>& marks, const voicekit::Vowel& vowel, int rate, double shortest,
                       double longest)
{
    CycleCheck c;
    c.marks = marks.size();
    c.pulses = vowel.pulses;
    c.lowest = 1e9;
    const std::vector<double>& p = vowel.pulseTimes;
    for (size_t i = 1; i < marks.size(); ++i) {
        const double middle = 0.5 * (double(marks[i - 1]) + double(marks[i]));
        auto next = std::upper_bound(p.begin(), p.end(), middle);
        // Before the first pulse or after the last, the period of the nearest pair.
        if (next == p.begin())
            ++next;
        if (next == p.end())
            --next;
        const double period = *next - *(next - 1);
        const double ratio = double(marks[i] - marks[i - 1]) / period;
        c.lowest = std::min(c.lowest, ratio);
        c.highest = std::max(c.highest, ratio);
        if (ratio < shortest || ratio > longest) {
            if (c.outside == 0) {
                char where[96];
                std::snprintf(where, sizeof where, "%.4f s: %.2f periods", marks[i - 1] / double(rate), ratio);
                c.firstOutside = where;
            }
            ++c.outside;
        }
    }
    return c;
}

void ExpectOneMarkPerCycle(const std::vector<voicekit::VowelSpec>& specs, double shortest = 0.6,
                           double longest = 1.6)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    for (const voicekit::VowelSpec& spec : specs) {
        SCOPED_TRACE(spec.name);
        const voicekit::Vowel vowel = testkit::MakeVoiceVowel(spec);
        ASSERT_EQ(int(vowel.pulseTimes.size()), vowel.pulses);
        const QString wav = dir + u'/' + QString::fromLatin1(spec.name) + QStringLiteral("_marks.wav");
        ASSERT_TRUE(voicekit::WriteWave(wav.toStdString(), vowel.samples, spec.rate));
        // Opened as the program opens a sound, the marks detected as "Redo" detects them.
        CAudioBuffer b;
        TRACKINGSELECTION record;
        ASSERT_TRUE(LoadToolSound("period_mark_cycles_test", wav.toLocal8Bit().constData(), b, record));
        b.SetAnalysisParams(record, 0);
        b.ComputePeakLevel(0, b.m_nValidFrames);
        b.DetectAllPeriodMarks(0, int(b.ValidSampleFrames()));
        b.ReleaseAnalysisWindows();
        const CycleCheck c = CheckCycles(b.m_periodMarks, vowel, spec.rate, shortest, longest);
        EXPECT_LE(std::abs(double(c.marks) - c.pulses), std::max(1.0, 0.01 * c.pulses))
            << c.marks << " marks for " << c.pulses << " pulses";
        EXPECT_EQ(c.outside, 0) << "first at " << c.firstOutside;
        EXPECT_GE(c.lowest, shortest);
        EXPECT_LE(c.highest, longest);
    }
}

TEST(PeriodMarkCycles, JitteredVoicesFrom150To220HzHaveOneMarkPerCycle)
{
    ExpectOneMarkPerCycle(voicekit::JitteredVowels());
}

TEST(PeriodMarkCycles, PulseTrainVowelsHaveOneMarkPerCycle)
{
    ExpectOneMarkPerCycle(voicekit::StandardVowels());
}

TEST(PeriodMarkCycles, OtherVoicesHaveOneMarkPerCycle)
{
    ExpectOneMarkPerCycle(voicekit::OtherVoices());
}

// Voices that start at full amplitude (110 Hz with 5 % amplitude perturbation, 120 Hz clean and with
// 1 % period perturbation: their first cycles once got marks a third or a half of a period apart),
// jittered voices in noise whose cycles were missed (165 and 200 Hz, 3 % in noise at 20 dB; 180 Hz,
// 3 %), 220 Hz with 2 and 3 %, 140 Hz with 3 % amplitude perturbation in noise.
TEST(PeriodMarkCycles, TuningVowelsHaveOneMarkPerCycleOnsetsIncluded)
{
    ExpectOneMarkPerCycle(voicekit::TuningVowels(), 0.7, 1.4);
}

// Vowels of other seeds, glottal pulses, formants and Fo (90 to 300 Hz), both perturbations
// together, noise from 10 to 30 dB, abrupt and ramped onsets.
TEST(PeriodMarkCycles, JudgingVowelsHaveOneMarkPerCycleOnsetsIncluded)
{
    ExpectOneMarkPerCycle(voicekit::JudgingVowels(), 0.7, 1.4);
}

// The line bench/voice_report prints: the measures, then the marks' count and their shortest and
// longest interval in milliseconds.
TEST(PeriodMarkCycles, ReportLineGivesTheMarksCountAndExtremeIntervals)
{
    VoiceReport r;
    r.jitterLocal = 0.0123;
    r.shimmerLocal = 0.0456;
    r.hnrDb = 21.5;
    r.voiceBreaks = 2;
    const std::vector<int32_t> marks = {100, 320, 551, 761, 1202};
    EXPECT_EQ(VoiceReportLine(r, marks, 22050),
              "jitter_local_percent=1.230 shimmer_local_percent=4.560 hnr_db=21.50 voice_breaks=2 periods=5 "
              "min_period_ms=9.524 max_period_ms=20.000");
    const MarkIntervals m = MeasureMarkIntervals(marks);
    EXPECT_EQ(m.count, 5u);
    EXPECT_EQ(m.shortest, 210);
    EXPECT_EQ(m.longest, 441);
    EXPECT_EQ(VoiceReportLine({}, std::vector<int32_t>{7}, 16000),
              "jitter_local_percent=0.000 shimmer_local_percent=0.000 hnr_db=0.00 voice_breaks=0 periods=1 "
              "min_period_ms=0.000 max_period_ms=0.000");
}

} // namespace

// A recording whose samples sit on a constant offset (a recorder's DC) has its silences at that
// offset, not at 0: a stretch of constant samples matches itself one lag later perfectly, and is no
// cycle. A vowel that fades in and out (a 50 ms ramp, the last 60 ms faded) between 0.4 s silences,
// all raised by 800 (a twentieth of its peak), gets no mark in the silences and keeps one mark per
// cycle (a few of the faintest may go), as it does without the offset.
TEST(PeriodMarkCycles, SilenceOnAnOffsetGetsNoMarks)
{
    voicekit::VowelSpec spec = voicekit::StandardVowels()[1]; // 120 Hz, 1 % period perturbation
    spec.onsetRamp = 0.05;
    voicekit::Vowel vowel = testkit::MakeVoiceVowel(spec);
    const size_t fade = size_t(0.06 * spec.rate);
    for (size_t k = 0; k < fade; ++k) {
        int16_t& s = vowel.samples[vowel.samples.size() - fade + k];
        s = int16_t(std::lround(s * (0.5 + 0.5 * std::cos(M_PI * double(k + 1) / double(fade)))));
    }
    const int pad = int(0.4 * spec.rate);
    for (const int offset : {0, 800}) {
        SCOPED_TRACE(offset);
        std::vector<int16_t> samples(static_cast<size_t>(pad), static_cast<int16_t>(offset));
        for (const int16_t s : vowel.samples)
            samples.push_back(int16_t(std::clamp(int(s) + offset, -32768, 32767)));
        samples.insert(samples.end(), size_t(pad), int16_t(offset));
        const QString wav = QString::fromStdString(testkit::TempDir()) + QStringLiteral("/offset_%1.wav").arg(offset);
        ASSERT_TRUE(voicekit::WriteWave(wav.toStdString(), samples, spec.rate));
        CAudioBuffer b;
        TRACKINGSELECTION record;
        ASSERT_TRUE(LoadToolSound("period_mark_cycles_test", wav.toLocal8Bit().constData(), b, record));
        b.SetAnalysisParams(record, 0);
        b.ComputePeakLevel(0, b.m_nValidFrames);
        b.DetectAllPeriodMarks(0, int(b.ValidSampleFrames()));
        b.ReleaseAnalysisWindows();
        // The pulses' excitations lie inside the vowel; a mark is one of theirs within a period of them.
        const double period = spec.rate / spec.fo;
        const double from = pad + vowel.pulseTimes.front() - period, to = pad + vowel.pulseTimes.back() + period;
        const auto inSilence = std::count_if(b.m_periodMarks.begin(), b.m_periodMarks.end(),
                                             [&](int32_t m) { return m < from || m > to; });
        EXPECT_EQ(inSilence, 0);
        EXPECT_LE(double(b.m_periodMarks.size()), vowel.pulses + 1.0);
        EXPECT_GE(double(b.m_periodMarks.size()), 0.95 * vowel.pulses);
    }
}
