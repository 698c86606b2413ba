#include "display/ui/render_waveform.h"

#include <QLine>
#include <QPainter>
#include <utility>
#include <vector>

#include "display/annotation_overlays.h"
#include "display/wave_minmax.h"

void DrawWaveform(QPainter& painter, const PanePaintContext& c, const IWaveMinMaxSource& source,
                  uint32_t channel, int stereoChannel, int x0)
{
    const PaneGeometry& g = *c.geometry;
    const CAnalysisPaneSettings& s = *c.settings;
    const int y0 = (stereoChannel == 1 ? s.Wave2Position : s.WavePosition) * g.CurveHeight / 100;
    // The second channel of a stereo sound has a height of its own, like its baseline.
    const int A = g.CurveHeight * (stereoChannel == 1 ? s.Wave2Size : s.WaveSize) / 100;
    const COLORREF colour =
        stereoChannel < 0 ? s.WaveColor : (stereoChannel == 0 ? s.Wave1Color : s.Wave2Color);
    const std::vector<WaveColumn> columns = ComputeWaveColumns(source, channel, c.begin, c.end, g.CurveWidth);
    std::vector<QLine> lines;
    lines.reserve(columns.size());
    // Columns under a highlight with a waveform pen of its own (the highlight's side of a stereo
    // sound, any side of a mono one), drawn in its colour.
    std::vector<std::pair<COLORREF, QLine>> ownPen;
    const uint64_t span = c.end > c.begin ? uint64_t(c.end) - c.begin : 0;
    const int side = stereoChannel < 0 ? 0 : stereoChannel;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int x = x0 + (g.RightToLeft ? g.CurveWidth - 1 - int(i) : int(i));
        const int top = y0 - columns[i].maximum * A / 12800;
        const int bottom = y0 - columns[i].minimum * A / 12800;
        const QLine line(x, top, x, bottom);
        const HIGHLIGHT* h = nullptr;
        // A column that is a single pixel keeps the waveform's own colour: the pen is for lines.
        if (c.highlights && top != bottom && g.CurveWidth > 0) {
            const uint64_t sample = c.begin + span * i / uint64_t(g.CurveWidth);
            h = HighlightAt(c.highlights, uint32_t(sample), side, c.stereo);
        }
        if (h && h->WaveOn)
            ownPen.emplace_back(h->WaveColor, line);
        else
            lines.push_back(line);
    }
    painter.setPen(QPen(c.CurvePen(colour), 1));
    painter.drawLines(lines.data(), int(lines.size()));
    for (const auto& [penColour, line] : ownPen) {
        painter.setPen(QPen(c.CurvePen(penColour), 1));
        painter.drawLine(line);
    }
}
