#pragma once
// The Time curve of the analysis pane: the duration between consecutive segmentation marks,
// plotted on the Fo scale (a duration of D ms stands where D Hz would be), as one horizontal step
// per pair of marks from the first mark's column to the second's.
#include <cstdint>
#include <vector>

#include "display/pane_geometry.h"

struct TimeCurveStep {
    int x1 = 0, x2 = 0; // columns of the two marks (mirrored when RightToLeft), x1 <= x2
    int y = 0;          // row of the duration on the Fo scale
    int ms = 0;         // the duration
};

// Steps for the marks (sample positions, sorted) over the shown range [begin, end] at the pane's
// geometry: a pair is drawn when either mark lies strictly inside the range; columns are clamped to
// the curve width. The list ends at the first duration whose row falls below the curve area.
std::vector<TimeCurveStep> TimeCurveSteps(const std::vector<uint32_t>& marks, const PaneGeometry& g,
                                          const ValueAxes& axes, uint32_t begin, uint32_t end,
                                          uint32_t sampleRate);
