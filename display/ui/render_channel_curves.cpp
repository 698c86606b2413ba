/*
 * Turns the cached column values into one polyline for each channel that Drawn accepts, refilling
 * a single point buffer between channels.
 */
#include "display/ui/render_channel_curves.h"

#include <QPainter>
#include <QPoint>
#include <vector>

void DrawChannelCurves(QPainter& painter, const PanePaintContext& c, const CScreenColumns& columns, int x0)
{
    if (!c.channels)
        return;
    const PaneGeometry& g = *c.geometry;
    const CAnalysisPaneSettings& s = *c.settings;
    // Bounded by the cache too: 500 cached columns under an 800 pixel curve give points for
    // columns 1 to 499.
    const int width = std::min<int>(g.CurveWidth, int(columns.size()));
    std::vector<QPoint> points;
    points.reserve(size_t(std::max(0, width)));
    for (int n = 0; n < ExtraChannelSet::kChannels; ++n) {
        if (!c.channels->Drawn(s, n))
            continue;
        const int baseline = ExtraChannelBaseline(s, n, g.CurveHeight);
        points.clear();
        for (int i = 1; i < width; ++i) {
            const int value = columns[size_t(i)].ColumnChannels[n];
            // Window y grows downwards, so a height of 40 over baseline 300 lands at 260.
            points.emplace_back(x0 + i, baseline - ExtraChannelHeight(s, n, g.CurveHeight, value));
        }
        painter.setPen(QPen(c.CurvePen(s.SubglottalColor[n]), std::max(1, s.SubglottalWidth[n])));
        painter.drawPolyline(points.data(), int(points.size()));
    }
}
