// The comb sieve on hand-made peak lists, with scores worked out by hand from the voting rules.
// Settings of every case unless it says otherwise: tooth half width 2 (teeth 40, 60, 40 Hz at
// k = -1, 0, 1), rank penalty 6, search range 50..1000 Hz, every peak frequency admitted, the spacing
// pass off.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/comb_fo.h"

namespace {

CFoSettings HandSettings()
{
    CFoSettings s;
    s.ToothHalfWidth = 2;
    s.HarmonicRankPenalty = 6;
    s.FZeroMin = 50;
    s.FZeroMax = 1000;
    s.MinHarmon = 0;
    s.MaxHarmon = 5000;
    s.MaxNbDent = 1;
    s.MaxNbPeak = 15;
    s.DiffMinHarmon = 0;
    s.DiffMaxHarmon = 5000;
    s.DiffMaxNbDent = 1;
    s.DiffMaxNbPeak = 0;
    s.TauxHarm = 33;
    s.VoisSeuil = 100;
    s.IntensSeuil = 18;
    s.DynamicNbValue = 2;
    return s;
}

struct SieveCase {
    const char* name;
    std::vector<HARMONIC> peaks;
    std::function<void(CFoSettings&)> settings;
    std::vector<std::pair<int, int>> cells; // (Hz, score)
    int fo;
};

void PrintTo(const SieveCase& c, std::ostream* os)
{
    *os << c.name;
}

class CombSieveByHand : public ::testing::TestWithParam<SieveCase> {};

TEST_P(CombSieveByHand, ScoresAndFo)
{
    const SieveCase& c = GetParam();
    CFoSettings s = HandSettings();
    if (c.settings)
        c.settings(s);
    CCombState state;
    const int fo = CombSieve(c.peaks.data(), static_cast<uint32_t>(c.peaks.size()), 100.0, 0, 0, s, state);
    for (const auto& [hz, score] : c.cells)
        EXPECT_EQ(state.CombScoreCurve[hz], score) << "cell " << hz;
    EXPECT_EQ(fo, c.fo);
    EXPECT_EQ(state.ExportedCandidates[0], c.fo);
}

INSTANTIATE_TEST_SUITE_P(
    HandMadePeakLists, CombSieveByHand,
    ::testing::Values(
        // One peak, one rank: 40 x 10, 60 x 10, 40 x 10 around 200 Hz.
        SieveCase{"OneToothAroundThePeak",
                  {{200, 10}},
                  nullptr,
                  {{198, 0}, {199, 400}, {200, 600}, {201, 400}, {202, 0}},
                  200},
        // Rank 2 votes for 400 / 2 = 200 with teeth lowered by 6 x (2 - 1): 34 x 10 and 54 x 10.
        SieveCase{"RankPenalty",
                  {{400, 10}},
                  [](CFoSettings& s) { s.MaxNbDent = 2; },
                  {{399, 400}, {400, 600}, {401, 400}, {199, 340}, {200, 540}, {201, 340}},
                  400},
        // Three votes in all: rank 1 spends two (300 and 600), rank 2 one (300 / 2 = 150); the
        // 600 Hz peak has no vote left for 300 Hz at rank 2, so cell 300 keeps 60 x 10.
        SieveCase{"OneVoteCounterAcrossRanks",
                  {{300, 10}, {600, 5}},
                  [](CFoSettings& s) {
                      s.MaxNbDent = 2;
                      s.MaxNbPeak = 3;
                  },
                  {{300, 600}, {600, 300}, {150, 540}, {299, 400}},
                  300},
        // A candidate must lie below FZeroMax - 64 = 936 Hz.
        SieveCase{"LastCandidateBelowTheMargin", {{935, 10}}, nullptr, {{935, 600}, {934, 400}}, 935},
        SieveCase{"CandidateAtTheMarginCastsNoVote", {{936, 10}}, nullptr, {{935, 0}, {936, 0}, {937, 0}}, 0},
        // Spacing pass alone: 500 - 200 = 300 Hz; the centre cell takes the truncated mean level
        // (11 + 20) / 2 = 15, the other cells the lower peak's level 11.
        SieveCase{"SpacingCentreToothTakesTheMeanLevel",
                  {{200, 11}, {500, 20}},
                  [](CFoSettings& s) {
                      s.MaxNbPeak = 0;
                      s.DiffMaxNbPeak = 25;
                  },
                  {{300, 900}, {299, 440}, {301, 440}, {200, 0}, {500, 0}},
                  300},
        // Fo 200 (1200 against 600) has harmonics 200 and 400 among the three peaks (600 is 50 Hz
        // from 650): 2 hits. 67 % of 3 peaks needs 2 hits (voiced), 100 % needs 3 (unvoiced).
        SieveCase{"HitsEqualToTheRateKeepTheFo",
                  {{200, 20}, {400, 10}, {650, 10}},
                  [](CFoSettings& s) { s.TauxHarm = 67; },
                  {{200, 1200}, {400, 600}, {650, 600}},
                  200},
        SieveCase{"HitsBelowTheRateUnvoice",
                  {{200, 20}, {400, 10}, {650, 10}},
                  [](CFoSettings& s) { s.TauxHarm = 100; },
                  {{200, 1200}},
                  0}),
    [](const ::testing::TestParamInfo<SieveCase>& i) { return std::string(i.param.name); });

} // namespace
