/*
 * Turns the results of a segmentation run into pixels in two coordinate systems. Curves, pauses
 * and check windows go through ImageColumn, which knows neither margin nor scrolling, and are
 * shifted by the caller's x0; marks go through SampleToClientX and limit lines through
 * BandFrequencyRow, both straight into client pixels. The functions that compute rows and lines
 * are separate from those that paint them, and everything is read through the pointers of a
 * SegmentationPaint, whose switches decide most of what appears.
 */
#include "display/ui/render_segmentation.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "analysis/audio_buffer_fo.h"
#include "display/annotation_overlays.h"
#include "display/spectrogram_rows.h"
#include "display/ui/render_overlays.h"

// The result only borrows: it points into the buffer and the switches, so both must outlive it.
// The initialisers follow the order of the struct's fields.
SegmentationPaint MakeSegmentationPaint(const CAudioBufferFo& buffer, const AnalysisViewSettings& switches,
                                        int currentLayer)
{
    return {&switches, &buffer.SegmentationMarks, &buffer.m_segmentation, currentLayer, buffer.m_nSampleRate};
}

std::vector<BandPassLimitLine> BandPassLimitLines(const PaneGeometry& g, const CAnalysisPaneSettings& band,
                                                  const SegmentationPaint& paint)
{
    std::vector<BandPassLimitLine> lines;
    if (!paint.switches || !paint.switches->BandPassOn || !paint.data || paint.rate < 2)
        return lines;
    // The lines need the same band geometry as the spectrogram, so the band's size and position
    // decide which rows are accepted below.
    const SpectroBand shown = ComputeSpectroBand(band.Size, band.Position, g.CurveHeight, g.CurveBottom(), false);
    if (shown.height <= 0 || band.SpectroFMax <= band.SpectroFMin)
        return lines;
    // The order is part of the result: minimum then maximum frequency of band 0, then the same for
    // band 1. Each line is tested alone, so one limit can show without its partner.
    for (int b = 0; b < 2; ++b)
        for (int f : {paint.data->intensity[b].minFreq, paint.data->intensity[b].maxFreq}) {
            const int y = BandFrequencyRow(g, band, paint.rate, f);
            if (y >= shown.top && y <= shown.bottom)
                lines.push_back({y, b});
        }
    return lines;
}

void DrawBandPassLimits(QPainter& painter, const PanePaintContext& c, const SegmentationPaint& paint)
{
    const PaneGeometry& g = *c.geometry;
    const std::vector<BandPassLimitLine> lines = BandPassLimitLines(g, *c.settings, paint);
    if (lines.empty())
        return;
    painter.save();
    for (const BandPassLimitLine& l : lines) {
        painter.setPen(QPen(l.band == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0), 2));
        painter.drawLine(g.LeftMargin, l.y, g.ClientWidth, l.y);
    }
    painter.restore();
}

std::vector<MarkLine> SegmentationMarkLines(const PaneGeometry& g, const SegmentationPaint& paint)
{
    std::vector<MarkLine> lines;
    if (!paint.switches || !paint.switches->SegmentationMarksShown || !paint.marks ||
        g.ShownEnd <= g.ShownBegin)
        return lines;
    for (const SEGMENTATION& m : *paint.marks) {
        const uint32_t position = static_cast<uint32_t>(m.position);
        // Marks exactly on either end of the range are left out, so a mark at ShownBegin draws no
        // line along the margin.
        if (position <= g.ShownBegin || position >= g.ShownEnd)
            continue;
        // Layer -1 means a free mark, which is kept whatever the current layer is.
        if (m.layer != -1 && m.layer != paint.currentLayer)
            continue;
        const int x = SampleToClientX(g, position);
        // SampleToClientX checks only the sample range, not the scroll offset, so a mark scrolled
        // under the left margin has to be dropped here. The right limit is the end of the curve,
        // moved by the same offset.
        if (x <= g.LeftMargin || x >= g.LeftMargin + g.CurveWidth - g.ScrollOffset)
            continue;
        lines.push_back({x, m.layer == -1});
    }
    return lines;
}

int ChannelValueToY(const PaneGeometry& g, double value)
{
    const int top = g.CurveTop();
    // At least 1, so that a collapsed curve area puts every value on its top row instead of giving
    // a negative scale.
    const int height = std::max(1, g.CurveBottom() - top);
    const double v = std::clamp(value, 0.0, 180.0);
    // With the top at 20 and the bottom at 201 the height is 181, so 0 falls on row 20, 90 on row
    // 110 and 180 on row 200, the last row inside the area.
    return top + static_cast<int>(v * (height - 1) / 180.0);
}

int ScaledValueToY(const PaneGeometry& g, double value, double peak)
{
    const int bottom = g.CurveBottom() - 1;
    const int height = std::max(1, g.CurveBottom() - g.CurveTop());
    // Written as a negation so that a NaN peak is caught as well as zero; the curve then lies flat
    // on the bottom row and nothing is divided by zero.
    if (!(peak > 0.0))
        return bottom;
    const double v = std::clamp(value / peak, 0.0, 1.0);
    // The peak reaches 60 % of the height. In an area 200 rows high, value 25 against peak 50
    // stands 0.5 * 0.6 * 200 = 60 rows above the bottom.
    return bottom - static_cast<int>(v * 0.6 * height);
}

namespace {

// Column of a sample of the shown range in the curve image, or -1 outside it.
int ImageColumn(const PaneGeometry& g, double sample)
{
    if (g.ShownEnd <= g.ShownBegin || sample < g.ShownBegin || sample > g.ShownEnd)
        return -1;
    const int column = static_cast<int>(double(g.CurveWidth) * (sample - g.ShownBegin) /
                                        (double(g.ShownEnd) - g.ShownBegin));
    // A sample at ShownEnd gives CurveWidth, one past the last column; with RightToLeft set,
    // ShownBegin does so instead.
    return g.RightToLeft ? g.CurveWidth - column : column;
}

// The points of a curve whose value k stands for sample begin + k x hop; the values counted in
// `used` (the ones a run fills) only.
template <typename ToY>
std::vector<QPoint> CurvePoints(const PaneGeometry& g, const std::vector<double>& values, size_t used,
                                double begin, double hop, int x0, ToY toY)
{
    std::vector<QPoint> points;
    if (!(hop > 0.0))
        return points;
    used = std::min(used, values.size());
    points.reserve(used);
    for (size_t k = 0; k < used; ++k) {
        const int column = ImageColumn(g, begin + double(k) * hop);
        // Samples rise with k, so the points that remain are one unbroken run and the polyline
        // never bridges a gap.
        if (column < 0)
            continue;
        points.emplace_back(x0 + column, toY(values[k]));
    }
    return points;
}

// Starts from 0, so an empty curve or one without positive values gives 0, which ScaledValueToY
// draws along the bottom. Infinite values are skipped because one of them as the peak would
// flatten the rest.
double Peak(const std::vector<double>& values, size_t used)
{
    double peak = 0.0;
    for (size_t k = 0; k < std::min(used, values.size()); ++k)
        if (std::isfinite(values[k]))
            peak = std::max(peak, values[k]);
    return peak;
}

void DrawPolyline(QPainter& painter, const std::vector<QPoint>& points, const QColor& colour, int width)
{
    if (points.size() < 2)
        return;
    painter.setPen(QPen(colour, width));
    painter.drawPolyline(points.data(), int(points.size()));
}

} // namespace

// The pauses depend on no switch, the sum and channel curves need SegmentationCurvesShown besides
// their own switch, and the differential curve needs only DiffIBP. Later curves cover earlier
// ones.
void DrawSegmentationCurves(QPainter& painter, const PanePaintContext& c, const SegmentationPaint& paint,
                            int x0)
{
    if (!paint.switches || !paint.data)
        return;
    const PaneGeometry& g = *c.geometry;
    const AnalysisViewSettings& s = *paint.switches;
    const CSegmentationData& d = *paint.data;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Pauses: a band along the bottom of the curve area over each pause.
    const int bandHeight = std::max(4, (g.CurveBottom() - g.CurveTop()) / 40);
    for (const SEGMENTPAUSE& p : d.pauses.pauses) {
        // Cut to the shown range first, because ImageColumn returns -1 for a sample outside it and
        // a pause that is partly visible would get a wrong edge.
        const double from = std::max<double>(p.start, g.ShownBegin);
        const double to = std::min<double>(p.end, g.ShownEnd);
        if (to <= from)
            continue;
        const int a = ImageColumn(g, from), b = ImageColumn(g, to);
        // With RightToLeft set the start of the pause has the larger column, so the edges are
        // sorted before the width is taken.
        const int left = std::min(a, b), right = std::max(a, b);
        painter.fillRect(
            QRect(x0 + left, g.CurveBottom() - bandHeight, std::max(1, right - left), bandHeight),
            QColor(0, 140, 160, 170));
    }

    const ScreenSegmentCurves& curves = d.curves;
    if (s.SegmentationCurvesShown && curves.hop > 0.0) {
        // The run fills one value fewer than it keeps (the last stays 0).
        if (s.Parabola && !curves.sum.empty()) {
            // The empty test above protects this subtraction, since an unsigned size of 0 would
            // wrap round to a huge count.
            const size_t used = curves.sum.size() - 1;
            // The peak is taken over the whole run and not just the shown part, so the curve keeps
            // its height scale when the range moves.
            const double peak = Peak(curves.sum, used);
            DrawPolyline(painter,
                         CurvePoints(g, curves.sum, used, curves.begin, curves.hop, x0,
                                     [&](double v) { return ScaledValueToY(g, v, peak); }),
                         QColor(200, 0, 120), 2);
        }
        if (s.Channel) {
            // DisplayedChannel counts from 1; it is clamped before being turned into an index, so
            // 0 or a number above kSegmentationChannels still selects an existing channel.
            const int channel =
                std::clamp(paint.data->settings.DisplayedChannel, 1, kSegmentationChannels) - 1;
            const std::vector<double>& curve = curves.channels[size_t(channel)];
            if (!curve.empty())
                DrawPolyline(painter,
                             CurvePoints(g, curve, curve.size() - 1, curves.begin, curves.hop, x0,
                                         [&](double v) { return ChannelValueToY(g, v); }),
                             QColor(230, 120, 0), 2);
        }
    }
    // This curve has its own start and step, independent of curves.hop, and all of its values are
    // used, the last included.
    if (s.DiffIBP && d.differentialStep > 0 && !d.differential.empty()) {
        const double peak = Peak(d.differential, d.differential.size());
        DrawPolyline(painter,
                     CurvePoints(g, d.differential, d.differential.size(), d.differentialBegin,
                                 d.differentialStep, x0,
                                 [&](double v) { return ScaledValueToY(g, v, peak); }),
                     QColor(0, 90, 220), 1);
    }
    painter.restore();
}

void DrawSegmentationMarkers(QPainter& painter, const PanePaintContext& c, const SegmentationPaint& paint)
{
    const PaneGeometry& g = *c.geometry;
    const std::vector<MarkLine> lines = SegmentationMarkLines(g, paint);
    if (lines.empty())
        return;
    painter.save();
    const int top = g.CurveTop();
    const int bottom = g.CurveBottom() - 1;
    for (const MarkLine& l : lines) {
        // The dark line is drawn first and 2 pixels wider, which leaves a 1 pixel edge on each
        // side: 4 under 2 for a free mark, 5 under 3 for a layer mark.
        const int width = l.free ? 2 : 3;
        painter.setPen(QPen(QColor(40, 40, 40), width + 2));
        painter.drawLine(l.x, top, l.x, bottom);
        painter.setPen(QPen(l.free ? QColor(252, 171, 163) : QColor(255, 255, 255), width));
        painter.drawLine(l.x, top, l.x, bottom);
    }
    painter.restore();
}

void DrawFoCheckMarks(QPainter& painter, const PanePaintContext& c, const std::vector<FoCheckMark>& marks,
                      int x0)
{
    const PaneGeometry& g = *c.geometry;
    if (marks.empty() || g.ShownEnd <= g.ShownBegin)
        return;
    const int top = g.CurveTop(), bottom = g.CurveBottom();
    for (const FoCheckMark& m : marks) {
        // The window is cut to the shown range before the columns are looked up, as for the
        // pauses; one that lies wholly outside is skipped.
        const double from = std::max<double>(double(m.first), g.ShownBegin);
        const double to = std::min<double>(double(m.end), g.ShownEnd);
        if (to <= from)
            continue;
        const int a = ImageColumn(g, from), b = ImageColumn(g, to);
        const int left = std::min(a, b), right = std::max(a, b);
        // At least one column wide, so a short window stays visible when zoomed out. The alpha of
        // 70 lets the picture show through, and where windows overlap their tints add up.
        painter.fillRect(QRect(x0 + left, top, std::max(1, right - left), bottom - top),
                         QColor(m.background.r, m.background.g, m.background.b, 70));
    }
}
