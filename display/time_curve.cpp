/*
 * Turns segmentation marks into duration steps, steps into chains of knots, and a chain of knots
 * into cubic Bezier pieces. Each stage is a pure function whose result can feed the next, with
 * SmoothCurvePieces taking one chain at a time. An empty or unusable input gives an empty result
 * at every stage.
 */
#include "display/time_curve.h"

#include <algorithm>

std::vector<TimeCurveStep> TimeCurveSteps(const std::vector<uint32_t>& marks, const PaneGeometry& g,
                                          const ValueAxes& axes, uint32_t begin, uint32_t end,
                                          uint32_t sampleRate, int selectedMark)
{
    std::vector<TimeCurveStep> steps;
    if (end <= begin || sampleRate == 0 || g.CurveWidth <= 0)
        return steps;
    const int64_t span = int64_t(end) - begin;
    // Marks before the range give a negative offset in 64 bits, which the clamp moves to the edge.
    // With a range of 1000 to 5000 and width 800, sample 2000 falls in column 200, or 600 when
    // mirrored.
    auto column = [&](uint32_t sample) {
        const int64_t c = (int64_t(sample) - begin) * g.CurveWidth / span;
        const int x = int(std::clamp<int64_t>(c, 0, g.CurveWidth));
        return g.RightToLeft ? g.CurveWidth - x : x;
    };
    auto inside = [&](uint32_t s) { return s > begin && s < end; };
    for (size_t j = 0; j + 1 < marks.size(); ++j) {
        if (selectedMark >= 0 && size_t(selectedMark) != j && size_t(selectedMark) != j + 1)
            continue;
        const uint32_t a = marks[j], b = marks[j + 1];
        // A mark exactly on either end counts as outside, and a pair enclosing the whole range is
        // skipped too.
        if (!inside(a) && !inside(b))
            continue;
        TimeCurveStep step;
        step.ms = int((int64_t(b) - a) * 1000 / sampleRate);
        step.y = FZeroToY(axes, step.ms);
        // Ends the whole list, not just this pair; steps already collected are kept.
        if (step.y >= axes.CurveHeight)
            break;
        // Mirroring reverses the order of the two columns, so they are sorted again.
        step.x1 = std::min(column(a), column(b));
        step.x2 = std::max(column(a), column(b));
        steps.push_back(step);
    }
    return steps;
}

std::vector<std::vector<CurvePoint>> TimeCurveKnotChains(const std::vector<TimeCurveStep>& steps, int pauseMs)
{
    // Starting with one empty chain keeps back() valid.
    std::vector<std::vector<CurvePoint>> chains(1);
    for (const TimeCurveStep& step : steps) {
        if (step.ms > pauseMs) {
            // Consecutive pauses, or one at the start, must not leave empty chains behind.
            if (!chains.back().empty())
                chains.emplace_back();
            continue;
        }
        chains.back().push_back({(step.x1 + step.x2) / 2, step.y});
    }
    if (chains.back().empty())
        chains.pop_back();
    return chains;
}

std::vector<BezierPiece> SmoothCurvePieces(const std::vector<CurvePoint>& k)
{
    std::vector<BezierPiece> pieces;
    const int n = int(k.size()) - 1;
    if (n < 1)
        return pieces;
    // The system below has distinct first and last rows, so it needs at least two pieces. Here
    // knots at x = 0 and 90 give controls at 30 and 60.
    if (n == 1) {
        const CurvePoint c1{(2 * k[0].x + k[1].x) / 3, (2 * k[0].y + k[1].y) / 3};
        pieces.push_back({k[0], c1, {2 * c1.x - k[0].x, 2 * c1.y - k[0].y}, k[1]});
        return pieces;
    }
    // First control points, one coordinate at a time.
    auto solve = [&](auto coordinate) {
        std::vector<double> r(static_cast<size_t>(n), 0.0), x(r), t(r);
        r[0] = coordinate(k[0]) + 2.0 * coordinate(k[1]);
        for (int i = 1; i < n - 1; ++i)
            r[size_t(i)] = 4.0 * coordinate(k[size_t(i)]) + 2.0 * coordinate(k[size_t(i + 1)]);
        // The last row, 2 x[n-2] + 7 x[n-1] = 8 K[n-1] + K[n], is halved so that its off-diagonal
        // is 1 like the others; hence the 3.5 on the diagonal below.
        r[size_t(n - 1)] = (8.0 * coordinate(k[size_t(n - 1)]) + coordinate(k[size_t(n)])) / 2.0;
        double b = 2.0;
        x[0] = r[0] / b;
        // Forward elimination, with t keeping the factors that the backward pass uses to
        // substitute.
        for (int i = 1; i < n; ++i) {
            t[size_t(i)] = 1.0 / b;
            b = (i < n - 1 ? 4.0 : 3.5) - t[size_t(i)];
            x[size_t(i)] = (r[size_t(i)] - x[size_t(i - 1)]) / b;
        }
        for (int i = n - 2; i >= 0; --i)
            x[size_t(i)] -= t[size_t(i + 1)] * x[size_t(i + 1)];
        return x;
    };
    const std::vector<double> fx = solve([](const CurvePoint& p) { return double(p.x); });
    const std::vector<double> fy = solve([](const CurvePoint& p) { return double(p.y); });
    for (int i = 0; i < n; ++i) {
        const size_t u = size_t(i);
        const CurvePoint first{int(fx[u]), int(fy[u])};
        // Mirroring the next piece's first control about the shared knot makes the tangents agree;
        // the last piece uses a midpoint, which gives zero curvature at the end.
        const CurvePoint second =
            i < n - 1 ? CurvePoint{int(2.0 * k[u + 1].x - fx[u + 1]), int(2.0 * k[u + 1].y - fy[u + 1])}
                      : CurvePoint{int((k[u + 1].x + fx[u]) / 2.0), int((k[u + 1].y + fy[u]) / 2.0)};
        pieces.push_back({k[u], first, second, k[u + 1]});
    }
    return pieces;
}
