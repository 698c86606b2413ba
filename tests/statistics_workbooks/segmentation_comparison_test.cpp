// Comparison of the segmentations of two layers: counts, boundary statistics and histogram.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>

#include "statistics/segmentation_comparison.h"

namespace {

constexpr int kRate = 22050;

using Bounds = std::vector<std::pair<const char*, const char*>>;

CLayerTable Layer(const Bounds& bounds)
{
    CLayerTable t;
    int rank = 1;
    for (const auto& [start, end] : bounds) {
        TABLEITEM s;
        s.rank = rank++;
        s.text = QStringLiteral("s");
        s.start = QString::fromLatin1(start);
        s.end = QString::fromLatin1(end);
        t.Add(s);
    }
    return t;
}

// NbSegment, NbInsertion, NbDeletion, average, deviation, identical, < 10, < 20, < 50, < 100, < 200,
// < 500, > 500.
using Figures = std::array<unsigned, 13>;

Figures FiguresOf(const SegmentationComparison& r)
{
    return {r.nbSegment, r.nbInsertion, r.nbDeletion, r.averageMs, r.deviationMs, r.identical, r.below10,
            r.below20,   r.below50,     r.below100,   r.below200,  r.below500,    r.above500};
}

} // namespace

TEST(SegmentationComparison, CountsStatisticsAndHistogram)
{
    const Bounds three = {{"0.000", "0.500"}, {"0.500", "1.000"}, {"1.000", "1.500"}};
    const struct {
        const char* what;
        Bounds a;
        Bounds b;
        bool all;
        double d0, d1; // displayed range in seconds
        Figures expected;
    } cases[] = {
        {"identical layers", three, three, true, 0, 0, {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
        // Every A segment split in two: the halves' far boundaries are half a segment away.
        {"split in two",
         {{"0.000", "1.000"}, {"1.000", "2.000"}},
         {{"0.000", "0.500"}, {"0.500", "1.000"}, {"1.000", "1.500"}, {"1.500", "2.000"}},
         true,
         0,
         0,
         {2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Differences 110, 330, 330 and 0 samples: mean 192 (8 ms), deviation 142 (6 ms).
        {"shifted boundaries",
         {{"0.000", "1.000"}, {"1.000", "2.000"}},
         {{"0.005", "1.015"}, {"1.015", "2.000"}},
         true,
         0,
         0,
         {2, 0, 0, 8, 6, 0, 0, 1, 0, 0, 0, 0, 0}},
        // Differences of 13,230 and 11,025 samples (600 and exactly 500 ms) both count above 500 ms;
        // the second A segment has no partner.
        {"far boundaries and a deletion",
         {{"0.000", "4.000"}, {"4.000", "5.000"}},
         {{"0.600", "3.500"}},
         true,
         0,
         0,
         {2, 0, 1, 549, 49, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"empty B layer", three, {}, true, 0, 0, {3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Without "All": from the first segment starting at the displayed start, up to the one whose
        // end reaches the displayed end, which is left out.
        {"displayed range", three, three, false, 0.5, 1.5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        // No segment of either layer starts inside the display: nothing is compared.
        {"nothing after the displayed start",
         three,
         three,
         false,
         2.0,
         3.0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"B starts before the display only",
         three,
         {{"0.000", "0.400"}},
         false,
         0.5,
         1.5,
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty layers in the display", {}, {}, false, 0.0, 1.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const CLayerTable a = Layer(c.a), b = Layer(c.b);
        const auto result =
            CompareLayerSegmentations(a, b, kRate, c.all, int64_t(c.d0 * kRate), int64_t(c.d1 * kRate));
        EXPECT_EQ(FiguresOf(result), c.expected) << c.what;
        EXPECT_EQ(result.differences.size() % 2, 0u) << c.what;
    }
}

// The result edits get their figures in decimal under their own control ids.
TEST(SegmentationComparison, EditTextsByControlId)
{
    const CLayerTable a = Layer({{"0.000", "1.000"}, {"1.000", "2.000"}});
    const CLayerTable b = Layer({{"0.005", "1.015"}, {"1.015", "2.000"}, {"2.000", "2.500"}});
    const auto texts = ComparisonEditTexts(CompareLayerSegmentations(a, b, kRate, true, 0, 0));
    const std::map<int, QString> byId(texts.begin(), texts.end());
    ASSERT_EQ(byId.size(), 13u);
    const std::map<int, QString> expected{{1259, "2"}, {1251, "1"}, {1252, "0"}, {1253, "8"}, {1254, "6"},
                                          {1258, "0"}, {1255, "0"}, {1256, "1"}, {1257, "0"}, {1262, "0"},
                                          {1260, "0"}, {1261, "0"}, {1263, "0"}};
    EXPECT_EQ(byId, expected);
}
