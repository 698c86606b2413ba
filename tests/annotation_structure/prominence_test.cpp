// Prominence detection over sampled steps: nuclei on intensity peaks, their scores, the window
// ranking, the classes and the highlights.
#include <gtest/gtest.h>

#include "annotation/prominence.h"
#include "annotation/prominence_sound.h"
#include "app/audio_buffer.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr uint32_t kRate = 16000;
constexpr int kStep = 256; // 16 ms; F = 3 steps (48 ms), Q = 1, G = 9

struct Bump {
    int centre;
    int peak;          // dB above the 40 dB floor
    bool wide = false; // shoulders within 6 dB: a longer syllable
};

// Steps of a sound at 40 dB with sharp intensity peaks (or wide ones, rising more slowly than they
// fall), voiced at 150 Hz plus the peak within three steps of each.
std::vector<SHIFTVALUE> Pulses(int count, const std::vector<Bump>& bumps)
{
    std::vector<SHIFTVALUE> steps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        steps[size_t(i)].position = i * kStep;
        steps[size_t(i)].rate = int(kRate);
        steps[size_t(i)].intensity = 40;
    }
    for (const Bump& b : bumps) {
        const int top = 40 + b.peak;
        for (int d = -3; d <= 3; ++d)
            steps[size_t(b.centre + d)].fo = steps[size_t(b.centre + d)].foSmoothed = 150 + b.peak;
        steps[size_t(b.centre)].intensity = top;
        if (b.wide) {
            const int shoulder[7] = {top - 6, top - 5, top - 4, top, top - 1, top - 2, top - 3};
            for (int d = -3; d <= 3; ++d)
                steps[size_t(b.centre + d)].intensity = shoulder[d + 3];
        }
    }
    return steps;
}

PROMINENCEWEIGHTS Weights(int duration, int diffDur, int intensity, int fo, int diffFo)
{
    return {duration, diffDur, intensity, fo, diffFo};
}

} // namespace

TEST(Prominence, NucleiOnPulsesAndTheStrongestInTheTopClass)
{
    // Nine pulses 20 steps (320 ms) apart; the fifth is the longest and loudest.
    std::vector<Bump> bumps;
    for (int k = 0; k < 9; ++k)
        bumps.push_back({10 + 20 * k, k == 4 ? 30 : 12, k == 4});
    std::vector<SHIFTVALUE> steps = Pulses(200, bumps);
    const ProminenceResult r = DetectProminentSyllables(steps, kStep, kRate, Weights(1, 0, 0, 0, 0));
    ASSERT_EQ(r.syllables.size(), 9u);
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(r.syllables[k].v.position, bumps[k].centre * kStep) << k;
    // Its syllable runs from two steps before to three after its peak.
    EXPECT_EQ(r.syllables[4].syllableStart, uint32_t((bumps[4].centre - 2) * kStep));
    EXPECT_EQ(r.syllables[4].syllableEnd, uint32_t((bumps[4].centre + 3) * kStep));
    EXPECT_EQ(r.syllables[4].v.rank, 100);
    EXPECT_EQ(ProminenceClassOf(r.syllables[4].v.rank), PROMINENCE_RED);
    int red = 0;
    for (const ProminenceSyllable& s : r.syllables)
        red += ProminenceClassOf(s.v.rank) == PROMINENCE_RED;
    EXPECT_EQ(r.classCounts[PROMINENCE_RED], red);
    // With every weight: the first nucleus has no earlier one, so its jump scores are 0; the
    // distance score measures the way to the next nucleus, 0 for the last.
    std::vector<SHIFTVALUE> again = Pulses(200, bumps);
    const ProminenceResult all = DetectProminentSyllables(again, kStep, kRate, Weights(1, 1, 1, 1, 1));
    ASSERT_EQ(all.syllables.size(), 9u);
    EXPECT_EQ(all.syllables[0].v.intensityScore, 0);
    EXPECT_EQ(all.syllables[0].v.diffFoScore, 0);
    EXPECT_EQ(all.syllables[0].v.diffDurScore, 20);
    EXPECT_EQ(all.syllables[5].v.intensityScore, (30 - 12) * 2);
    EXPECT_EQ(all.syllables.back().v.diffDurScore, 0);
}

TEST(Prominence, PeaksCloserThanFiftyMillisecondsMakeOneNucleus)
{
    const struct {
        int gap; // steps between two peaks
        size_t nuclei;
    } cases[] = {{2, 1}, {3, 1}, {4, 2}, {10, 2}};
    for (const auto& c : cases) {
        std::vector<SHIFTVALUE> steps = Pulses(80, {});
        // Two sharp peaks; the first is the higher so it is found first.
        for (int at : {30, 30 + c.gap}) {
            steps[size_t(at)].intensity = at == 30 ? 70 : 65;
            steps[size_t(at)].fo = steps[size_t(at)].foSmoothed = 160;
        }
        const ProminenceResult r = DetectProminentSyllables(steps, kStep, kRate, Weights(1, 1, 1, 1, 1));
        EXPECT_EQ(r.syllables.size(), c.nuclei) << c.gap;
    }
}

TEST(Prominence, EdgeCasesAndRepeatedRuns)
{
    std::vector<SHIFTVALUE> none;
    EXPECT_TRUE(DetectProminentSyllables(none, kStep, kRate, Weights(1, 1, 1, 1, 1)).syllables.empty());
    std::vector<SHIFTVALUE> flat = Pulses(50, {});
    EXPECT_TRUE(DetectProminentSyllables(flat, kStep, kRate, Weights(1, 1, 1, 1, 1)).syllables.empty());
    // An unvoiced peak is no nucleus.
    std::vector<SHIFTVALUE> unvoiced = Pulses(50, {{25, 20}});
    for (SHIFTVALUE& s : unvoiced)
        s.fo = 0;
    EXPECT_TRUE(DetectProminentSyllables(unvoiced, kStep, kRate, Weights(1, 1, 1, 1, 1)).syllables.empty());

    // A second run over the document's highlights replaces the first run's instead of adding to them.
    const std::vector<Bump> bumps{{10, 10}, {30, 20}, {50, 15}};
    std::vector<HIGHLIGHT> document(1);
    document[0].Name = QStringLiteral("mine");
    for (int run = 0; run < 2; ++run) {
        std::vector<SHIFTVALUE> steps = Pulses(70, bumps);
        const ProminenceResult r = DetectProminentSyllables(steps, kStep, kRate, Weights(1, 1, 1, 1, 1));
        ClearProminenceHighlights(document);
        for (const HIGHLIGHT& h : ProminenceHighlights(r, false, false, kRate))
            document.push_back(h);
    }
    ASSERT_EQ(document.size(), 4u);
    EXPECT_EQ(document[0].Name, u"mine");
    EXPECT_EQ(document[1].Name, u"Syllabe");
}

TEST(Prominence, RankingWindowsAndClasses)
{
    const struct {
        int percent;
        int cls;
    } classes[] = {{100, PROMINENCE_RED}, {81, PROMINENCE_RED},    {80, PROMINENCE_BLUE}, {61, PROMINENCE_BLUE},
                   {60, PROMINENCE_TURQ}, {41, PROMINENCE_TURQ},   {40, PROMINENCE_GREEN}, {21, PROMINENCE_GREEN},
                   {20, PROMINENCE_GREY}, {0, PROMINENCE_GREY}};
    for (const auto& c : classes)
        EXPECT_EQ(ProminenceClassOf(c.percent), c.cls) << c.percent;
    EXPECT_EQ(ProminenceClassColour(PROMINENCE_RED), 0x0000FFu);
    EXPECT_EQ(ProminenceClassColour(PROMINENCE_GREY), 0xC0C0C0u);

    // Fewer than seven syllables: the percentages follow the scores.
    std::vector<ProminenceSyllable> few(3);
    few[0].v.score = 50;
    few[1].v.score = 100;
    few[2].v.score = 25;
    RankSyllables(few, false);
    EXPECT_EQ(few[0].v.rank, 50);
    EXPECT_EQ(few[1].v.rank, 100);
    EXPECT_EQ(few[2].v.rank, 25);
    // Unranked syllables all scoring 0: every one 0, no division by zero.
    std::vector<ProminenceSyllable> zero(6);
    RankSyllables(zero, false);
    for (const ProminenceSyllable& s : zero)
        EXPECT_EQ(s.v.rank, 0);
    // Seven or more: the highest-scoring syllable of the windows gets 100.
    std::vector<ProminenceSyllable> seven(9);
    for (size_t k = 0; k < seven.size(); ++k)
        seven[k].v.score = k == 5 ? 900 : int(10 + k);
    RankSyllables(seven, false);
    EXPECT_EQ(seven[5].v.rank, 100);
}

TEST(Prominence, MarkedSyllables)
{
    // Syllables between marks; the longest with the largest Fo movement is the most prominent.
    std::vector<uint32_t> marks;
    for (int k = 0; k <= 8; ++k)
        marks.push_back(uint32_t(k * 3200 + (k > 4 ? 3200 : 0)));
    auto measure = [](uint32_t sample, int& fo, int& intensity) {
        fo = 120 + int(sample / 1600);
        intensity = 60;
    };
    const ProminenceResult r = ScoreMarkedSyllables(marks, kRate, Weights(1, 0, 0, 1, 0), measure);
    ASSERT_EQ(r.syllables.size(), 8u);
    EXPECT_EQ(r.syllables[4].v.rank, 100);
    EXPECT_EQ(r.syllables[4].v.position, int(marks[4] + marks[5]) / 2);
    const std::vector<HIGHLIGHT> h = ProminenceHighlights(r, true, true, kRate);
    ASSERT_EQ(h.size(), 8u);
    EXPECT_EQ(h[4].Name, u"Syllabe");
    EXPECT_EQ(h[4].EndIndex - h[4].StartIndex, int32_t(2 * kRate * 10 / 1000));
    EXPECT_EQ(h[4].BackgroundColor, ProminenceClassColour(PROMINENCE_RED));
    // Fewer than seven marked syllables are not ranked: all grey.
    const ProminenceResult few = ScoreMarkedSyllables({0, 3200, 6400}, kRate, Weights(1, 0, 0, 1, 0), measure);
    ASSERT_EQ(few.syllables.size(), 2u);
    EXPECT_EQ(few.classCounts, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(ProminenceOnSound, NineSyllablesTheLongestLoudestOnTop)
{
    // Nine voiced syllables at 150 Hz, 150 ms each, 250 ms of silence between; the fifth is four
    // times louder and twice as long.
    constexpr int rate = 22050;
    std::vector<int16_t> samples = testkit::Silence(0.3, rate);
    std::vector<uint32_t> onsets;
    for (int k = 0; k < 9; ++k) {
        onsets.push_back(uint32_t(samples.size()));
        const std::vector<int16_t> tone =
            testkit::HarmonicComplex(150, k == 4 ? 0.3 : 0.15, rate, 1, 8, k == 4 ? 16000.0 : 4000.0);
        samples.insert(samples.end(), tone.begin(), tone.end());
        const std::vector<int16_t> gap = testkit::Silence(0.25, rate);
        samples.insert(samples.end(), gap.begin(), gap.end());
    }
    CAudioBuffer b;
    testkit::FillBuffer(b, samples, rate);
    b.m_nFrameSize = 1024;
    b.m_nFrameSizeLog2 = 10;
    b.ProcessMultFactor = 18;
    b.ResetFrameEngineForRate(b.m_nSampleRate);
    b.ComputePeakLevel(0, b.m_nValidFrames);

    PROMINENCEWEIGHTS w{1, 1, 1, 1, 1};
    std::vector<HIGHLIGHT> document;
    std::vector<HIGHLIGHT> first;
    for (int run = 0; run < 2; ++run) {
        ProminenceResult r;
        ASSERT_EQ(DetectSoundProminences(b, w, {}, false, r), ProminenceRun::Done);
        ASSERT_EQ(r.syllables.size(), 9u);
        int strongest = 0;
        for (size_t k = 0; k < r.syllables.size(); ++k) {
            // Each nucleus lies inside its syllable.
            EXPECT_GE(uint32_t(r.syllables[k].v.position) + 1024, onsets[k]) << k;
            EXPECT_LT(uint32_t(r.syllables[k].v.position), onsets[k] + uint32_t(rate * (k == 4 ? 0.3 : 0.15))) << k;
            if (r.syllables[k].v.rank > r.syllables[size_t(strongest)].v.rank)
                strongest = int(k);
        }
        EXPECT_EQ(strongest, 4);
        EXPECT_EQ(ProminenceClassOf(r.syllables[4].v.rank), PROMINENCE_RED);
        ClearProminenceHighlights(document);
        for (const HIGHLIGHT& h : ProminenceHighlights(r, false, false, rate))
            document.push_back(h);
        if (run == 0)
            first = document;
    }
    EXPECT_EQ(document, first) << "a second run gives the same highlights, not twice as many";
    // The nuclei for the Synthesis page, inside the range asked for.
    const std::vector<uint32_t> nuclei = DetectSyllableNuclei(b, onsets[2], onsets[6]);
    EXPECT_EQ(nuclei.size(), 4u);
}
