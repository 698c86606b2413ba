// Morphing a take toward the model: the anchors follow the alignment, the time segments give each
// stretch of the take the model's duration, the Fo segments the model's Fo where it is voiced.
#include <gtest/gtest.h>

#include "app/audio_buffer.h"
#include "lessons/take_morph.h"
#include "synthesis/target_curves.h"
#include "tests/common/signal_kit.h"

namespace {

// An alignment of model frames [0, nS) with take frames: frame f of the model lands on map[f].
DTWALIGNMENT Alignment(uint32_t modelEnd, uint32_t takeEnd, uint32_t step, std::vector<int32_t> map)
{
    DTWALIGNMENT a;
    a.source.rate = a.target.rate = 8000;
    a.source.end = modelEnd;
    a.target.end = takeEnd;
    a.sourceStep = a.targetStep = step;
    a.nS = int(map.size());
    a.nT = int(takeEnd / step);
    a.frameMap = std::move(map);
    a.ratio = double(takeEnd) / modelEnd;
    return a;
}

std::vector<const SEGMENTITEM*> OfType(const TAKEMORPH& m, int type)
{
    std::vector<const SEGMENTITEM*> out;
    for (const SEGMENTITEM& s : m.segments)
        if (s.Type == type)
            out.push_back(&s);
    return out;
}

} // namespace

TEST(TakeMorph, ATakeTwiceAsSlowIsPlayedAtTheModelsDurationsAndFo)
{
    // Model 1000 samples, take 2000: model frame f (100 samples) lands on take frame 2f.
    std::vector<int32_t> map;
    for (int f = 0; f < 10; ++f)
        map.push_back(2 * f);
    const DTWALIGNMENT a = Alignment(1000, 2000, 100, map);
    FOTRACK fo;
    fo.hop = 100;
    fo.fo = {100, 110, 120, 130, 0, 0, 160, 170, 180, 190};
    TAKEMORPH m;
    BuildTakeMorphFromAlignment(a, fo, 100, true, true, m);

    ASSERT_EQ(m.modelMarks.size(), 11u);
    ASSERT_EQ(m.takeMarks.size(), 11u);
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(m.modelMarks[k].position, int32_t(k * 100));
        EXPECT_EQ(m.takeMarks[k].position, int32_t(k * 200));
        EXPECT_EQ(m.takeMarks[k].layer, -1);
    }
    const auto time = OfType(m, SEGMENT_TIME);
    ASSERT_EQ(time.size(), 10u);
    for (const SEGMENTITEM* s : time) {
        EXPECT_EQ(s->StartValue, -50); // half the take's duration: the model's
        EXPECT_EQ(s->EndSampleIndex - s->StartSampleIndex, 200);
    }
    // Fo from anchor to anchor where the model is voiced at both ends: not across frames 4 and 5.
    const auto fzero = OfType(m, SEGMENT_FZERO);
    ASSERT_EQ(fzero.size(), 7u);
    EXPECT_EQ(fzero[0]->StartSampleIndex, 0);
    EXPECT_EQ(fzero[0]->StartValue, 100);
    EXPECT_EQ(fzero[0]->EndValue, 110);
    EXPECT_EQ(fzero[0]->Start, 1);
    EXPECT_EQ(fzero[1]->Start, 0);
    EXPECT_EQ(fzero[3]->StartSampleIndex, 1200);
    EXPECT_EQ(fzero[3]->StartValue, 160);
    EXPECT_EQ(fzero[3]->Start, 1); // a new group after the unvoiced gap

    // The resynthesis reads them back: the model's Fo and a 50 % duration in the middle of the take.
    SYNTHESISTARGETS t;
    GetSynthesisTargets(m.segments, 100, 1, false, t);
    EXPECT_EQ(t.fo, 105);
    EXPECT_EQ(t.relativeDuration, 50);
    GetSynthesisTargets(m.segments, 900, 1, false, t);
    EXPECT_EQ(t.fo, -1); // unvoiced model: the take keeps its own Fo
}

TEST(TakeMorph, ChoicesAndStretchesTheTakeDoesNotAdvance)
{
    // Model frames 2..5 all land on take frame 2: their model time goes to the next stretch, and the
    // stretch is bounded to four times the take's duration.
    const DTWALIGNMENT a = Alignment(1000, 1000, 100, {0, 1, 2, 2, 2, 2, 6, 7, 8, 9});
    FOTRACK fo;
    fo.hop = 100;
    fo.fo.assign(10, 150);
    TAKEMORPH timeOnly;
    BuildTakeMorphFromAlignment(a, fo, 100, false, true, timeOnly);
    EXPECT_TRUE(OfType(timeOnly, SEGMENT_FZERO).empty());
    const auto time = OfType(timeOnly, SEGMENT_TIME);
    ASSERT_EQ(time.size(), 7u);
    // Take 200..600 carries model 200..600 (four stretches merged onto one).
    EXPECT_EQ(time[2]->StartSampleIndex, 200);
    EXPECT_EQ(time[2]->EndSampleIndex, 600);
    EXPECT_EQ(time[2]->StartValue, 0);

    TAKEMORPH foOnly;
    BuildTakeMorphFromAlignment(a, fo, 100, true, false, foOnly);
    EXPECT_TRUE(OfType(foOnly, SEGMENT_TIME).empty());
    EXPECT_EQ(OfType(foOnly, SEGMENT_FZERO).size(), 7u);

    // A take much shorter than the model asks for no more than the bound.
    const DTWALIGNMENT shortTake = Alignment(1000, 100, 100, std::vector<int32_t>(10, 0));
    TAKEMORPH bounded;
    BuildTakeMorphFromAlignment(shortTake, fo, 100, false, true, bounded);
    ASSERT_EQ(bounded.segments.size(), 1u);
    EXPECT_EQ(bounded.segments[0].StartValue, kMorphMaxDurationPercent - 100);
}

TEST(TakeMorph, AnIdenticalTakeKeepsItsDurationsAndTheStepFollowsTheSamplingPeriod)
{
    constexpr int kRate = 8000;
    std::vector<int16_t> samples = testkit::HarmonicComplex(150.0, 0.4, kRate);
    const std::vector<int16_t> second = testkit::HarmonicComplex(220.0, 0.4, kRate);
    samples.insert(samples.end(), second.begin(), second.end());
    PcmChannelView view{reinterpret_cast<const uint8_t*>(samples.data()), uint32_t(samples.size()), 1, 2, 0};
    const DTWSOUND sound{view, kRate, 0, uint32_t(samples.size())};
    FOTRACK fo;
    fo.hop = 80;
    fo.fo.assign(samples.size() / 80 + 1, 180);
    TAKEMORPH m;
    QString error;
    ASSERT_TRUE(BuildTakeMorph(sound, sound, fo, MorphMarkStep(20, kRate), true, true, m, &error))
        << error.toStdString();
    EXPECT_EQ(MorphMarkStep(20, kRate), 200u);
    ASSERT_FALSE(m.segments.empty());
    for (const SEGMENTITEM& s : m.segments)
        if (s.Type == SEGMENT_TIME)
            EXPECT_EQ(s.StartValue, 0) << s.StartSampleIndex;
    for (size_t k = 0; k < m.modelMarks.size(); ++k)
        EXPECT_NEAR(m.takeMarks[k].position, m.modelMarks[k].position, 200) << k;

    // Nothing to align: the alignment's message.
    const DTWSOUND empty{view, kRate, 0, 0};
    EXPECT_FALSE(BuildTakeMorph(sound, empty, fo, 200, true, true, m, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TakeMorph, FoTrackOfATone)
{
    constexpr int kRate = 22050;
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::HarmonicComplex(200.0, 1.0, kRate, 1, 10), kRate);
    TRACKINGSELECTION r;
    buffer.GetAnalysisParams(r);
    r.LogNbPointProcess = 11;
    buffer.SetAnalysisParams(r, 0);
    for (int method : {0, 3}) {
        FOTRACK track = ComputeFoTrack(buffer, method, 0, uint32_t(kRate));
        ASSERT_FALSE(track.fo.empty()) << method;
        EXPECT_NEAR(track.At(kRate / 2), 200, 10) << "method " << method;
        EXPECT_EQ(track.At(-1), 0);
        EXPECT_EQ(track.At(10 * kRate), 0);
    }
    CAudioBuffer silent;
    EXPECT_TRUE(ComputeFoTrack(silent, 0, 0, 1000).fo.empty());
}
