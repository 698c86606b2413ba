#pragma once
// Comparison of the segmentation of two layers: layer A is the reference, layer B the one compared
// with it. Segments of the two layers match when both their boundaries lie closer than half of
// either segment; the result counts the segments, the insertions or deletions of B, and describes
// the boundary differences of the matching pairs (mean, deviation and a histogram in ms).
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "layers/table_item.h"

// The segments of one layer taken into the comparison: indexes [first, end).
struct ComparedSegments {
    int first = 0;
    int end = 0;
    int Count() const { return end > first ? end - first : 0; }
};

// The segments of a layer inside the displayed range [d0, d1] (sample positions): from the first
// segment starting at or after d0 up to, not including, the first one from there whose end reaches
// d1. A layer none of whose segments starts at or after d0 gives an empty range.
ComparedSegments SegmentsInDisplay(const CLayerTable& layer, double rate, int64_t d0, int64_t d1);
// Every segment of the layer.
ComparedSegments AllSegments(const CLayerTable& layer);

// The figures shown by the comparison group of the statistics page.
struct SegmentationComparison {
    unsigned nbSegment = 0;   // segments of A compared
    unsigned nbInsertion = 0; // B segments beyond A's count
    unsigned nbDeletion = 0;  // A segments beyond B's count
    unsigned averageMs = 0;   // mean boundary difference
    unsigned deviationMs = 0; // its standard deviation
    // Halved counts of the differences (every matched pair gives two): equal to 0, then below 10,
    // 20, 50, 100, 200 and 500 ms, then 500 ms and above.
    unsigned identical = 0;
    unsigned below10 = 0;
    unsigned below20 = 0;
    unsigned below50 = 0;
    unsigned below100 = 0;
    unsigned below200 = 0;
    unsigned below500 = 0;
    unsigned above500 = 0;
    // The boundary differences in samples: start, then end difference of every matched pair.
    std::vector<int64_t> differences;
};

// Compares the segments `rangeA` of layer a with the segments `rangeB` of layer b. Boundaries are
// the time texts read as seconds times the rate, truncated to a sample.
SegmentationComparison CompareSegmentations(const CLayerTable& a, ComparedSegments rangeA,
                                            const CLayerTable& b, ComparedSegments rangeB, int rate);

// The comparison of two layers as the page runs it: all segments, or those of the displayed range.
SegmentationComparison CompareLayerSegmentations(const CLayerTable& a, const CLayerTable& b, int rate,
                                                 bool all, int64_t d0, int64_t d1);

// Control ids of the result edits.
enum ComparisonEditId : int {
    IDC_COMPARE_NBSEGMENT = 1259,
    IDC_COMPARE_NBINSERTION = 1251,
    IDC_COMPARE_NBDELETION = 1252,
    IDC_COMPARE_AVERAGE = 1253,
    IDC_COMPARE_STDDEV = 1254,
    IDC_COMPARE_IDENTICAL = 1258,
    IDC_COMPARE_BELOW10 = 1255,
    IDC_COMPARE_BELOW20 = 1256,
    IDC_COMPARE_BELOW50 = 1257,
    IDC_COMPARE_BELOW100 = 1262,
    IDC_COMPARE_BELOW200 = 1260,
    IDC_COMPARE_BELOW500 = 1261,
    IDC_COMPARE_ABOVE500 = 1263,
};

// The text of every result edit (id, decimal value), in the order the group lists them.
std::vector<std::pair<int, QString>> ComparisonEditTexts(const SegmentationComparison& result);
