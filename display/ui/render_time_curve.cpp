/*
 * Draws the durations between marks in one of two shapes, both built from the same TimeCurveSteps
 * result. Style 1 groups the steps into knot chains and strokes them together as one Bezier path;
 * any other style draws each step as a separate horizontal line. The x positions of the steps are
 * relative to x0, which is added here.
 */
#include "display/ui/render_time_curve.h"

#include <QLine>
#include <QPainter>
#include <QPainterPath>

#include "display/time_curve.h"

void DrawTimeCurve(QPainter& painter, const PanePaintContext& c, const std::vector<uint32_t>& marks, int set,
                   int x0, int selectedMark)
{
    const CAnalysisPaneSettings& s = *c.settings;
    const std::vector<TimeCurveStep> steps =
        TimeCurveSteps(marks, *c.geometry, c.Axes(set), c.begin, c.end, c.sampleRate,
                       s.TimeCurveStyle == 1 ? -1 : selectedMark);
    if (steps.empty())
        return;
    const COLORREF colour = set == 1 ? s.Time2Color : s.TimeColor;
    const int width = set == 1 ? s.Time2Width : s.TimeWidth;
    if (s.TimeCurveStyle == 1) {
        QPainterPath path;
        for (const std::vector<CurvePoint>& chain : TimeCurveKnotChains(steps, s.TimePauseDuration)) {
            const std::vector<BezierPiece> pieces = SmoothCurvePieces(chain);
            if (pieces.empty())
                continue;
            // Each chain begins with its own moveTo, so no line joins it to the chain before,
            // although one stroke paints them all. Only the first piece's start is read; later
            // pieces continue from where the path stands.
            path.moveTo(x0 + pieces[0].from.x, pieces[0].from.y);
            for (const BezierPiece& p : pieces)
                path.cubicTo(x0 + p.control1.x, p.control1.y, x0 + p.control2.x, p.control2.y, x0 + p.to.x,
                             p.to.y);
        }
        painter.strokePath(path, QPen(c.CurvePen(colour), width, Qt::SolidLine, Qt::RoundCap));
        return;
    }
    std::vector<QLine> lines;
    lines.reserve(steps.size());
    for (const TimeCurveStep& step : steps)
        lines.emplace_back(x0 + step.x1, step.y, x0 + step.x2, step.y);
    painter.setPen(QPen(c.CurvePen(colour), width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(lines.data(), int(lines.size()));
}
