#include "app/ui/render_time_scale.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/ui/render_grid.h"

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
    // A label is centred under its tick, but slides inward where the curve area ends so that a tick
    // at either end (the range's first sample, the last one in a mirrored display) keeps its whole
    // label instead of half of it.
    const int low = std::max(0, x0);
    const int high = std::min(imageWidth, x0 + std::max(0, g.CurveWidth));
    const QFontMetrics metrics = painter.fontMetrics();
    for (const ScaleTick& t : ticks) {
        const int x = x0 + t.pos;
        painter.drawLine(x, g.CurveBottom(), x, g.CurveBottom() + 3);
        const int w = metrics.horizontalAdvance(t.label) + 2;
        const int left = std::clamp(x - w / 2, low, std::max(low, high - w));
        const QRect box(left, bottom - 3 * g.BottomBand / 4, w, g.BottomBand / 2 + 2);
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, t.label);
    }
}
