#include "display/ui/render_fo_curve.h"

#include <QLine>
#include <QPainter>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "display/annotation_overlays.h"

void DrawFZeroCurve(QPainter& painter, const PanePaintContext& c, const CScreenColumns& columns, int set,
                    int x0)
{
    const PaneGeometry& g = *c.geometry;
    const CAnalysisPaneSettings& s = *c.settings;
    const ValueAxes axes = c.Axes(set);
    const int B = axes.FZeroBaseline();
    const int width = std::min<int>(g.CurveWidth, int(columns.size()) - 1);
    const bool spectroComb = s.SpectroMode == 1;
    COLORREF base = set == 1 ? s.FZero2Color : s.FZeroColor;
    if (spectroComb) {
        // Over a grey spectrogram the print colour is drawn as its inverse, whether or not the other
        // pens are inverted.
        const COLORREF print = set == 1 ? s.FZero2PrintSpectroCombColor : s.FZeroPrintSpectroCombColor;
        base = c.printing ? (c.invertPens ? print : ~print & 0xFFFFFFu)
                          : (set == 1 ? s.FZero2SpectroCombColor : s.FZeroSpectroCombColor);
    }
    const int penWidth = (set == 1 ? s.FZero2Width : s.FZeroWidth) + (spectroComb && !c.printing ? 1 : 0);
    const bool dotted = set == 1 ? s.DisplayDot2 : s.DisplayDot;

    // One batch of lines per pen, so pens are made once per draw.
    std::map<std::pair<COLORREF, int>, std::vector<QLine>> batches;
    int previous = 0;
    for (int i = 1; i < width; ++i) {
        const int index = g.RightToLeft ? width - i : i;
        const SCREENCOLUMN& col = columns[size_t(index)];
        const int fo = set == 1 ? col.ColumnFZero2 : col.ColumnFZero;
        const int d = FZeroHeight(axes, fo);
        const int x = x0 + index;
        const int dx = g.RightToLeft ? 1 : -1;
        // A highlight over the column may bring its own pen and its own dotting.
        const HIGHLIGHT* h = HighlightAt(c.highlights, uint32_t(col.ColumnSample), set, c.stereo);
        const bool ownPen = h && h->FZeroOn;
        const int columnPen = ownPen ? std::max(1, h->FZeroWidth) : penWidth;
        const bool dots = h ? HighlightDotsSet(*h, set) : dotted;
        const int spacing = h ? std::max(1, h->FZeroWidth - 1) : std::max(1, penWidth);
        if (!dots || i % spacing == 0) {
            // In black and white every method draws black, whatever colour its table row holds.
            const COLORREF colour = ownPen            ? h->FZeroColor
                                    : s.BlackAndWhite ? COLORREF(0)
                                    : col.ColumnMethod == 0
                                        ? base
                                        : FZeroMethodColor(s, set, col.ColumnMethod, base);
            const bool joins = d != 0 && std::abs(d - previous) * 100 / d < 10;
            if (fo > 0)
                batches[{colour, columnPen}].emplace_back(x + dx, B - (joins ? previous : d), x, B - d);
        }
        previous = d;
    }
    for (auto& [pen, lines] : batches) {
        painter.setPen(QPen(c.CurvePen(pen.first), pen.second, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(lines.data(), int(lines.size()));
    }
}
