#include "display/ui/render_waveform.h"

#include <QLine>
#include <QPainter>
#include <vector>

#include "display/wave_minmax.h"

void DrawWaveform(QPainter& painter, const PanePaintContext& c, const IWaveMinMaxSource& source,
                  uint32_t channel, int stereoChannel, int x0)
{
    const PaneGeometry& g = *c.geometry;
    const CAnalysisPaneSettings& s = *c.settings;
    const int y0 = (stereoChannel == 1 ? s.Wave2Position : s.WavePosition) * g.CurveHeight / 100;
    const int A = g.CurveHeight * s.WaveSize / 100;
    const COLORREF colour =
        stereoChannel < 0 ? s.WaveColor : (stereoChannel == 0 ? s.Wave1Color : s.Wave2Color);
    const std::vector<WaveColumn> columns = ComputeWaveColumns(source, channel, c.begin, c.end, g.CurveWidth);
    std::vector<QLine> lines;
    lines.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int x = x0 + (g.RightToLeft ? g.CurveWidth - 1 - int(i) : int(i));
        const int top = y0 - columns[i].maximum * A / 12800;
        const int bottom = y0 - columns[i].minimum * A / 12800;
        lines.emplace_back(x, top, x, bottom);
    }
    painter.setPen(QPen(c.CurvePen(colour), 1));
    painter.drawLines(lines.data(), int(lines.size()));
}
