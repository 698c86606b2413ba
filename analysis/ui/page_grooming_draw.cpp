/*
 * Turns the comb panel's geometry into frequencies, spectrum bins and columns, and paints the
 * spectrum, the marker and the window preview from them. The column formulas share one divisor,
 * which keeps edges and bins in step across the panel. CGroomingPanel keeps a paint function and
 * runs it on each paint event with a painter opened on itself.
 */
#include "analysis/ui/page_grooming_draw.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/transforms.h"

namespace {
// The shared divisor, 200 x width. A width of 0 counts as 1, so the column formulas never divide
// by zero.
int64_t PanelSpan(const CombPanelGeometry& g)
{
    return int64_t(200) * std::max(g.width, 1);
}
} // namespace

int CombColumnLowHz(const CombPanelGeometry& g, int column)
{
    // Taken in 64 bits: 48000 Hz x zoom 100 x column 1000 is 4.8e9, past the range of int.
    return int(int64_t(g.rate) * g.zoom * column / PanelSpan(g));
}

int CombColumnHighHz(const CombPanelGeometry& g, int column)
{
    return CombColumnLowHz(g, column + 1);
}

int CombColumnBin(const CombPanelGeometry& g, int column)
{
    return int(int64_t(column) * g.zoom * g.frameSize / PanelSpan(g));
}

int CombPanelTopHz(const CombPanelGeometry& g)
{
    return int(int64_t(g.rate) * g.zoom / 200);
}

int CombFrequencyColumn(const CombPanelGeometry& g, int hz)
{
    // At 44100 Hz, zoom 10 and 500 columns the top is 2205 Hz: 441 Hz falls in column 100, while
    // 2205 Hz itself is already outside.
    const int top = CombPanelTopHz(g);
    if (hz < 0 || top <= 0 || hz >= top)
        return -1;
    return int(int64_t(hz) * g.width / top);
}

void PaintCombSpectrum(QPainter& painter, const CombPanelGeometry& g, const CombWorkbenchFrame& frame,
                       int genMin, int genMax, QRgb colour)
{
    painter.fillRect(QRect(0, 0, g.width, g.height), Qt::black);
    if (!frame.measured || g.width <= 0 || g.height <= 0)
        return;
    const QColor inside = QColor::fromRgb(colour);
    const QColor outside = QColor::fromRgb(colour >> 1); // the colour value shifted by one bit
    const auto bar = [&](int x, int value, const QColor& c) {
        // A value above the panel's height fills the column; zero or less draws nothing.
        const int h = std::clamp(value, 0, g.height);
        if (h > 0) {
            painter.setPen(c);
            painter.drawLine(x, g.height - 1, x, g.height - h);
        }
    };
    // Runs through the harmonics once for the whole panel, which relies on their being in
    // ascending frequency.
    size_t next = 0;
    for (int j = 0; j < g.width; ++j) {
        const int low = CombColumnLowHz(g, j), high = CombColumnHighHz(g, j);
        const int bin = CombColumnBin(g, j);
        if (bin >= 0 && size_t(bin) < frame.spectrum.size())
            bar(j, frame.spectrum[size_t(bin)], low >= genMin && low <= genMax ? inside : outside);
        // Every harmonic up to the column's upper edge is either drawn here or lies below the panel's
        // columns already passed, so none blocks the ones after it.
        for (; next < frame.harmonics.size() && frame.harmonics[next].frequency <= high; ++next)
            if (frame.harmonics[next].frequency > low)
                bar(j, frame.harmonics[next].level, Qt::white);
    }
}

void PaintCombMarker(QPainter& painter, const CombPanelGeometry& g, int hz)
{
    const int x = CombFrequencyColumn(g, hz);
    if (x < 0)
        return;
    painter.fillRect(QRect(x, 0, 2, g.height), Qt::white);
}

void PaintWindowPreview(QPainter& painter, const QSize& size, int windowType, int frameSize, uint32_t rate)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    const int points = size.width() - 10;
    if (points < 2 || rate == 0)
        return;
    // Starts as ones and is then used as a factor on the sine, 5 pixels being left free at each
    // side.
    std::vector<double> window(size_t(points), 1.0);
    ApplyAnalysisWindow(std::clamp(windowType, 0, 7), window.data(), points);
    const double centre = size.height() / 2.0, half = size.height() / 2.0;
    QPolygonF curve;
    for (int i = 0; i < points; ++i) {
        const double s = std::sin(double(i) * frameSize * 5.0 / rate);
        curve << QPointF(5 + i, centre - 0.9 * s * window[size_t(i)] * half);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::cyan, 1));
    painter.drawPolyline(curve);
}

CGroomingPanel::CGroomingPanel(const QString& objectName, Painter painter, QWidget* parent)
    : QFrame(parent), m_painter(std::move(painter))
{
    setObjectName(objectName);
    setFrameShape(QFrame::Box);
}

void CGroomingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Calling an empty std::function would throw.
    if (m_painter)
        m_painter(painter, size());
}
