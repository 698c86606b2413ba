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
// With a selected mark (its index; -1 none) only the pairs that include it are taken.
std::vector<TimeCurveStep> TimeCurveSteps(const std::vector<uint32_t>& marks, const PaneGeometry& g,
                                          const ValueAxes& axes, uint32_t begin, uint32_t end,
                                          uint32_t sampleRate, int selectedMark = -1);

// The smoothed Time curve: one knot per step at the middle of its columns, the chain broken where an
// interval lasts longer than `pauseMs` (that interval itself is not drawn).
struct CurvePoint {
    int x = 0, y = 0;
    bool operator==(const CurvePoint&) const = default;
};
std::vector<std::vector<CurvePoint>> TimeCurveKnotChains(const std::vector<TimeCurveStep>& steps,
                                                         int pauseMs);

// A smooth curve through knots K0..Kn as a chain of cubic Bezier pieces whose first and second
// derivatives agree at the inner knots (first controls from a tridiagonal system, natural ends).
// Two knots give one piece whose first control lies a third of the way from K0 to K1. Fewer than
// two knots give nothing.
struct BezierPiece {
    CurvePoint from, control1, control2, to;
};
std::vector<BezierPiece> SmoothCurvePieces(const std::vector<CurvePoint>& knots);
