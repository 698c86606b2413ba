/*
 * Turns scale ticks into dotted one-pixel grid lines, gathered first so that one call draws the
 * whole set.
 */
#include "app/ui/render_grid.h"

#include <QLine>
#include <QPainter>

#include "app/ui/pane_paint_context.h"

void DrawHorizontalGrid(QPainter& painter, const std::vector<ScaleTick>& rows, int x0, int x1)
{
    std::vector<QLine> lines;
    lines.reserve(rows.size());
    for (const ScaleTick& t : rows)
        lines.emplace_back(x0, t.pos, x1, t.pos);
    // The pen is not restored, so a caller that draws afterwards sets its own.
    painter.setPen(QPen(ScaleLineColor(), 1, Qt::DotLine));
    painter.drawLines(lines.data(), int(lines.size()));
}

void DrawVerticalGrid(QPainter& painter, const std::vector<ScaleTick>& columns, int originX, int top,
                      int bottom)
{
    std::vector<QLine> lines;
    lines.reserve(columns.size());
    // Positions count from originX: a tick at 10 with origin 40 is drawn at x 50.
    for (const ScaleTick& t : columns)
        lines.emplace_back(originX + t.pos, top, originX + t.pos, bottom);
    painter.setPen(QPen(ScaleLineColor(), 1, Qt::DotLine));
    painter.drawLines(lines.data(), int(lines.size()));
}
