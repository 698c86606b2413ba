/*
 * Draws one curve set's intensity either as vertical bars from the baseline or as a line joining
 * neighbouring columns. Segments are first sorted into the ordinary pen's list and a list for
 * highlights that bring their own pen, then painted in that order, so highlighted segments lie on
 * top.
 */
#include "display/ui/render_intensity_curve.h"

#include <QLine>
#include <QPainter>
#include <vector>

#include "display/annotation_overlays.h"

void DrawIntensityCurve(QPainter& painter, const PanePaintContext& c, const CScreenColumns& columns, int set,
                        int x0)
{
    const PaneGeometry& g = *c.geometry;
    const CAnalysisPaneSettings& s = *c.settings;
    const ValueAxes axes = c.Axes(set);
    const int baseline = (set == 1 ? s.Intensity2Position : s.IntensityPosition) * g.CurveHeight / 100;
    const bool full = set == 1 ? s.Intensity2Full : s.IntensityFull;
    const int width = std::min<int>(g.CurveWidth, int(columns.size()) - 1);
    std::vector<QLine> lines;
    lines.reserve(size_t(std::max(0, width)));
    // Columns under a highlight with its own intensity pen, by pen.
    std::vector<std::pair<const HIGHLIGHT*, QLine>> ownPen;
    int previous = 0;
    for (int i = 1; i < width; ++i) {
        // Right to left the walk starts at the right edge: with a width of 800, i = 1 reads column
        // 799 and i = 799 reads column 1.
        const int index = g.RightToLeft ? width - i : i;
        const SCREENCOLUMN& col = columns[size_t(index)];
        const int y = IntensityHeight(axes, set == 1 ? col.ColumnIntensity2 : col.ColumnIntensity);
        const int x = x0 + index;
        const HIGHLIGHT* h = HighlightAt(c.highlights, uint32_t(col.ColumnSample), set, c.stereo);
        // Bars need a positive height; the line skips the first column, which has no previous
        // value to join.
        if (full ? y > 0 : i > 1) {
            const QLine line =
                full ? QLine(x, baseline, x, baseline - y)
                     : QLine(x + (g.RightToLeft ? 1 : -1), baseline - previous, x, baseline - y);
            if (h && h->IntensityOn)
                ownPen.emplace_back(h, line);
            else
                lines.push_back(line);
        }
        // Updated even when nothing was drawn, so the next segment starts at its true neighbour.
        previous = y;
    }
    QColor colour = c.CurvePen(set == 1 ? s.Intensity2Color : s.IntensityColor);
    painter.setPen(QPen(colour, full ? 1 : (set == 1 ? s.Intensity2Width : s.IntensityWidth)));
    painter.drawLines(lines.data(), int(lines.size()));
    for (const auto& [h, line] : ownPen) {
        painter.setPen(QPen(c.CurvePen(h->IntensityColor), full ? 1 : std::max(1, h->FZeroWidth)));
        painter.drawLine(line);
    }
}
