/*
 * Paints the band below the curves as a time axis, with the vertical grid, a short stroke and a
 * centred label for each tick, and does nothing when the grid is off or the scales are hidden.
 */
#include "display/ui/render_time_scale.h"

#include <QPainter>

#include "display/ui/render_grid.h"

void DrawPaneTimeScale(QPainter& painter, const PanePaintContext& c, const std::vector<ScaleTick>& ticks,
                       int x0, int imageWidth)
{
    const PaneGeometry& g = *c.geometry;
    if (!c.settings->Grid || c.settings->HideScales)
        return;
    const int bottom = g.ClientHeight;
    painter.fillRect(QRect(0, g.CurveBottom(), imageWidth, g.BottomBand), MarginFaceColor());
    DrawVerticalGrid(painter, ticks, x0, kScrollBand, g.CurveBottom());
    painter.setPen(Qt::black);
    for (const ScaleTick& t : ticks) {
        const int x = x0 + t.pos;
        painter.drawLine(x, g.CurveBottom(), x, g.CurveBottom() + 3);
        // With a band of 20 pixels the box starts 15 above the client bottom and is 12 high.
        const QRect box(x - 50, bottom - 3 * g.BottomBand / 4, 100, g.BottomBand / 2 + 2);
        painter.drawText(box, Qt::AlignCenter, t.label);
    }
}
