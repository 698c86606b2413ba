/*
 * Paints the light marks that lie over the pane's picture and maps samples to client columns for
 * them. Each drawing function keeps to the area between the left margin and the right strip,
 * starting at the scroll band. SampleToClientX and FeatureCurvePoints share one column formula,
 * but the first refuses samples off the shown range while the second extends past it and leaves
 * the cutting to DrawFeatureCurve's clip.
 */
#include "display/ui/render_overlays.h"

#include <QPainter>
#include <cmath>

void DrawSelectionOverlay(QPainter& painter, const PaneGeometry& g, const QRect& selection)
{
    // A rectangle one column wide counts as no selection. A reversed one passes this test and is
    // dropped by the right < left test below.
    if (selection.width() <= 1 && selection.left() == selection.right())
        return;
    const int left = std::max(selection.left(), g.LeftMargin);
    const int right = std::min(selection.right(), g.ClientWidth - kRightStrip);
    if (right < left)
        return;
    const QRect area(QPoint(left, kScrollBand), QPoint(right, g.CurveBottom() - 1));
    painter.fillRect(area, QColor(40, 90, 200, 60));
    painter.setPen(QPen(QColor(40, 90, 200, 160), 1));
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.drawLine(area.topRight(), area.bottomRight());
}

void DrawCursorLine(QPainter& painter, const PaneGeometry& g, int x, const QColor& colour, int width)
{
    if (x <= g.LeftMargin || x >= g.ClientWidth - kRightStrip)
        return;
    painter.setPen(QPen(colour, width));
    painter.drawLine(x, kScrollBand, x, g.CurveBottom());
}

void DrawThinCursor(QPainter& painter, const PanePaintContext& c, const QPoint& p)
{
    const PaneGeometry& g = *c.geometry;
    if (!c.settings->ThinCursor)
        return;
    const int right = g.ClientWidth - kRightStrip;
    QColor colour = ColorRefToQColor(c.settings->ThinCursorColor);
    // A pale colour (lightness above 200) is replaced by a dark teal, so the crosshair does not
    // vanish on a light picture.
    colour = colour.lightness() > 200 ? QColor(0, 150, 170) : colour;
    painter.setPen(QPen(colour, 1));
    // Each line is tested on its own coordinate, so one can show while the other is out of the
    // area.
    if (p.y() > kScrollBand && p.y() < g.CurveBottom())
        painter.drawLine(g.LeftMargin, p.y(), right, p.y());
    if (p.x() > g.LeftMargin && p.x() < right)
        painter.drawLine(p.x(), kScrollBand, p.x(), g.CurveBottom());
}

int SampleToClientX(const PaneGeometry& g, uint32_t sample)
{
    if (g.ShownEnd <= g.ShownBegin || sample < g.ShownBegin || sample > g.ShownEnd)
        return -1;
    // With CurveWidth 800 and the range 1000 to 9000, sample 3000 gives column 800 * 2000 / 8000 =
    // 200, or 600 from the left when RightToLeft is set.
    const int column = static_cast<int>(double(g.CurveWidth) * (double(sample) - g.ShownBegin) /
                                        (double(g.ShownEnd) - g.ShownBegin));
    const int x = g.LeftMargin + (g.RightToLeft ? g.CurveWidth - column : column) - g.ScrollOffset;
    return x;
}

// Uses floor because a cast would round negative columns towards zero: -0.5 must become -1, not
// the range's first column.
QPolygonF FeatureCurvePoints(const PaneGeometry& g, const std::vector<SPECTROARRAY>& items)
{
    QPolygonF points;
    if (items.size() < 2 || g.ShownEnd <= g.ShownBegin || g.CurveWidth <= 0)
        return points;
    const double span = double(g.ShownEnd) - double(g.ShownBegin);
    points.reserve(qsizetype(items.size()));
    for (const SPECTROARRAY& item : items) {
        // The column of the sample counted from the range's start, extended past both ends so
        // that a line to a point off the range leaves the area in the right direction.
        const double column = std::floor(double(g.CurveWidth) * (double(item.Sample) - g.ShownBegin) / span);
        const double x = g.LeftMargin + (g.RightToLeft ? g.CurveWidth - column : column) - g.ScrollOffset;
        points.append(QPointF(x, double(g.ClientHeight) - item.Value));
    }
    return points;
}

void DrawFeatureCurve(QPainter& painter, const PaneGeometry& g, const std::vector<SPECTROARRAY>& items)
{
    const QPolygonF points = FeatureCurvePoints(g, items);
    if (points.isEmpty())
        return;
    painter.save();
    // The clip reaches down to the client bottom, not just CurveBottom(), because the heights are
    // counted from there.
    painter.setClipRect(QRect(g.LeftMargin, kScrollBand, std::max(0, g.ClientWidth - kRightStrip - g.LeftMargin),
                              std::max(0, g.ClientHeight - kScrollBand)));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.drawPolyline(points);
    painter.restore();
}
