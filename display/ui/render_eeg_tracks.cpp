/*
 * Draws each track that has values as a polyline around its row, then its label in the same pen.
 * EegTrackLayout fixes the spacing once, and EegTrackIndex maps each column to a value of the
 * track. The first track also writes its value and label into the column cache, which is why
 * `columns` is not const.
 */
#include "display/ui/render_eeg_tracks.h"

#include <QPainter>
#include <QPoint>

void DrawEegTracks(QPainter& painter, const PanePaintContext& c, const EegTrackSet& set,
                   const EegTrackColours& colours, CScreenColumns& columns, int x0)
{
    const PaneGeometry& g = *c.geometry;
    const int width = std::min<int>(g.CurveWidth, int(columns.size()));
    if (set.tracks.empty() || width < 2)
        return;
    const EegTrackSpacing spacing = EegTrackLayout(g.CurveHeight, set.trials, set.singleTrial);
    std::vector<QPoint> points;
    points.reserve(size_t(width));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (size_t k = 0; k < set.tracks.size(); ++k) {
        const EegTrack& track = set.tracks[k];
        // The row comes from k, so a track without values leaves its row empty and the others stay
        // in place.
        if (!track.values)
            continue;
        const int y = EegTrackRow(spacing, int(k));
        points.clear();
        for (int i = 1; i < width; ++i) {
            const int index =
                EegTrackIndex(c.begin, c.end, i, width, set.rate, c.sampleRate, track.values->size());
            // The line ends here; for the first track, the later column records keep what they
            // held.
            if (index < 0)
                break;
            const double v = (*track.values)[size_t(index)];
            if (k == 0) {
                SCREENCOLUMN& column = columns[size_t(i)];
                column.ColumnChannelValue = v;
                // At most 127 UTF-16 units are copied, leaving index 127 for the terminator.
                const qsizetype n = std::min<qsizetype>(track.label.size(), 127);
                std::copy_n(track.label.utf16(), n, column.ColumnChannelText);
                column.ColumnChannelText[n] = 0;
            }
            // A value of 25 rises by one spacing.unit above the row.
            points.emplace_back(x0 + i, y - int(v * spacing.unit / 25));
        }
        const QColor colour = c.CurvePen(colours.pen[std::clamp(track.pen, 0, 5)]);
        painter.setPen(QPen(colour, 1));
        painter.drawPolyline(points.data(), int(points.size()));
        painter.drawText(QRect(x0, y - 24, int(track.label.size()) * (set.trials ? 27 : 18), 24),
                         Qt::AlignLeft | Qt::AlignTop, track.label);
    }
}
