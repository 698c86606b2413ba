// Contour pattern scoring: scores from sampled rows, layer 2 segments, and the highlights of the
// best items of each pause-delimited stretch.
#include <gtest/gtest.h>

#include "layers/table_item.h"
#include "statistics/contour_pattern_scoring.h"

namespace {

STATVALUE Row(int sample, int fo, int intensity = 60, int duration = 100)
{
    STATVALUE v;
    v.sample = sample;
    v.fzero = fo;
    v.intensity = intensity;
    v.duration = duration;
    v.durationText = QStringLiteral("0.100");
    v.type = QStringLiteral("a");
    return v;
}

TABLEITEM Seg(const char* text, const char* start, const char* end)
{
    TABLEITEM s;
    s.text = QString::fromLatin1(text);
    s.start = QString::fromLatin1(start);
    s.end = QString::fromLatin1(end);
    return s;
}

} // namespace

// With 4 rows per item the Fo means use rows 0-1 and 2-3, values of 60 Hz or less left out; the
// curvature is 0 when a row is unvoiced; item 0 stays empty; weights multiply the squared terms.
TEST(PatternScoring, ScoresFromRows)
{
    std::vector<STATVALUE> rows;
    for (int k = 0; k < 4; ++k)
        rows.push_back(Row(k, 100)); // item 0
    rows.push_back(Row(100, 100, 60));
    rows.push_back(Row(101, 50, 60)); // left out of m1
    rows.push_back(Row(102, 110, 60));
    rows.push_back(Row(103, 130, 61)); // item 1: m1 100, m2 120
    rows.push_back(Row(200, 0));
    rows.push_back(Row(201, 0));
    rows.push_back(Row(202, 0));
    rows.push_back(Row(203, 0)); // item 2: no Fo at all
    PatternScoreWeights w;
    w.fzero = 1;
    const std::vector<FZEROPATTERN> p = ScoreContourPatterns(rows, 4, w);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].score, 0);
    EXPECT_EQ(p[0].name, QString());
    EXPECT_EQ(p[1].score, 2000); // |120 - 100| x 100
    EXPECT_EQ(p[1].firstSample, 100);
    EXPECT_EQ(p[1].lastSample, 103);
    EXPECT_EQ(p[2].score, 0);

    // Curvature of 100, 110, 130, 160: d2 = -10, -10, sum -20 -> 8000; intensity 60 -> 61 -> 20.
    std::vector<STATVALUE> curve{Row(0, 0),    Row(1, 0),    Row(2, 0),    Row(3, 0),
                                 Row(10, 100), Row(11, 110), Row(12, 130), Row(13, 160, 61)};
    PatternScoreWeights d;
    d.derivee = 1;
    EXPECT_EQ(ScoreContourPatterns(curve, 4, d)[1].score, 8000);
    PatternScoreWeights i;
    i.intensity = 1;
    EXPECT_EQ(ScoreContourPatterns(curve, 4, i)[1].score, int(std::sqrt(10.0 * 400)));
    // Weights that would overflow 32-bit products stay finite.
    PatternScoreWeights big{1000, 1000, 1000, 1000};
    EXPECT_GT(ScoreContourPatterns(curve, 4, big)[1].score, 0);
}

// Layer 2 takes one segment per pattern (not those on a pause of layer 1); each stretch of layer 1
// ending with "_" gets as many highlights as it holds "p" items, best scores first; a stretch
// without "p" gets none; syllables of layer 0 are counted.
TEST(PatternScoring, LayerAndHighlights)
{
    const uint32_t rate = 1000;
    std::vector<FZEROPATTERN> patterns(5);
    const int spans[5][3] = {{0, 0, 0}, {100, 200, 50}, {200, 300, 70}, {300, 400, 60}, {600, 700, 90}};
    for (int g = 0; g < 5; ++g) {
        patterns[size_t(g)].firstSample = spans[g][0];
        patterns[size_t(g)].lastSample = spans[g][1];
        patterns[size_t(g)].score = spans[g][2];
    }
    CLayerBank layers;
    layers[2].Add(Seg("old", "0.000", "1.000"));
    for (const auto& s : {Seg("_", "0.000", "0.000"), Seg("p", "0.100", "0.200"), Seg("a", "0.200", "0.300"),
                          Seg("P", "0.300", "0.400"), Seg("_", "0.400", "0.500"), Seg("b", "0.600", "0.700"),
                          Seg("_", "0.700", "0.800")})
        layers[1].Add(s);
    for (const auto& s : {Seg("ba", "0.100", "0.200"), Seg("_", "0.200", "0.300"), Seg("z", "0.3", "0.4"),
                          Seg("ti", "0.400", "0.500")})
        layers[0].Add(s);
    const PatternScoringResult r = ApplyPatternScores(patterns, layers, rate);
    // The first (empty) pattern lies on the "_" at 0: left out.
    EXPECT_EQ(r.segmentsWritten, 4);
    ASSERT_EQ(layers[2].GetSize(), 4);
    EXPECT_EQ(layers[2][0].text, QStringLiteral("50"));
    EXPECT_EQ(layers[2][0].start, QStringLiteral("0.100"));
    EXPECT_EQ(layers[2][0].channel, QStringLiteral("M"));
    // Stretch 0.100..0.500 holds two "p" items: the two best of 50, 70, 60 -> 70 and 60.
    ASSERT_EQ(r.highlights.size(), 2u);
    EXPECT_EQ(r.highlights[0].name, QStringLiteral("70"));
    EXPECT_EQ(r.highlights[0].start, 200);
    EXPECT_EQ(r.highlights[1].name, QStringLiteral("60"));
    EXPECT_EQ(r.syllables, 2);
}
