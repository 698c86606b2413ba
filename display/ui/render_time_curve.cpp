#include "display/ui/render_time_curve.h"

#include <QLine>
#include <QPainter>

#include "display/time_curve.h"

void DrawTimeCurve(QPainter& painter, const PanePaintContext& c, const std::vector<uint32_t>& marks, int set,
                   int x0)
{
    const CAnalysisPaneSettings& s = *c.settings;
    const std::vector<TimeCurveStep> steps =
        TimeCurveSteps(marks, *c.geometry, c.Axes(set), c.begin, c.end, c.sampleRate);
    if (steps.empty())
        return;
    std::vector<QLine> lines;
    lines.reserve(steps.size());
    for (const TimeCurveStep& step : steps)
        lines.emplace_back(x0 + step.x1, step.y, x0 + step.x2, step.y);
    const COLORREF colour = set == 1 ? s.Time2Color : s.TimeColor;
    painter.setPen(QPen(ColorRefToQColor(colour), set == 1 ? s.Time2Width : s.TimeWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(lines.data(), int(lines.size()));
}
