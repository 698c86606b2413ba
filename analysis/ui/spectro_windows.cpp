/*
 * Paints two modeless dialogs with QPainter: a spectrum between two frequencies on a dB grid, and
 * the windowed samples it belongs to on a pixel scale. Both keep only a pointer to a
 * CrossSectionData that someone else fills, so it has to outlive them. The draw methods just
 * request a repaint; each paintEvent then copies the data and derives its whole geometry from that
 * copy and the current window size. A null pointer paints from a default-constructed
 * CrossSectionData.
 */
#include "analysis/ui/spectro_windows.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "display/spectrum_section.h"

namespace {
QColor FaceColor()
{
    return QColor(212, 208, 200);
}

// Splits milliseconds into seconds and a zero-padded remainder: 2005 becomes "2.005 s".
QString ClockTime(uint32_t ms)
{
    return QString::asprintf("%u.%03u s", ms / 1000, ms % 1000);
}
} // namespace

CSpectroWindow::CSpectroWindow(const CrossSectionData* data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("IDD_354"));
    setWindowTitle(QStringLiteral("Spectrogram cross section"));
    setModal(false);
    resize(600, 400);
}

// The argument is unused. update() only schedules the paint, so several calls may end in one
// repaint, which shows the data as it is by then.
void CSpectroWindow::DrawCrossSection(int)
{
    update();
}

void CSpectroWindow::closeEvent(QCloseEvent* event)
{
    // The callback is optional. It runs before the base handler, which still uses this object, so
    // it must not delete the window directly.
    if (onClosed)
        onClosed();
    QDialog::closeEvent(event);
}

void CSpectroWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int M = kMargin;
    const QRect client = rect();
    p.fillRect(client, FaceColor());
    const int bottom = client.bottom(), right = client.right();
    // At least one pixel each way, even when the window is smaller than its margins.
    const int Wp = std::max(1, client.width() - 2 * M), Hp = std::max(1, client.height() - 2 * M);
    const CrossSectionData d = m_data ? *m_data : CrossSectionData();
    // The limits are percentages of half the sampling rate, hence the 200: at 16000 Hz, 50 gives
    // 4000 Hz. The upper one is also capped at half the rate.
    const int fmin = int(int64_t(d.rate) * d.spectroFMin / 200);
    const int fmax = std::min(int(int64_t(d.rate) * d.spectroFMax / 200), int(d.rate / 2));
    // Never below 1, because it divides in the grid and marker positions.
    const int span = std::max(1, fmax - fmin);

    // Frequency grid and labels.
    const int step = CrossSectionFrequencyStep(span);
    p.setFont(QFont(font().family(), 8));
    // Lines are counted from fmin, not from round multiples of the step: with fmin 130 and a step
    // of 500 the labels read 130, 630 and so on.
    for (int k = 0; k <= span / step; ++k) {
        const int x = M + int(int64_t(k) * step * Wp / span);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.drawLine(x, bottom - M, x, M);
        p.setPen(Qt::black);
        p.drawText(QRect(x - 60, bottom - M + 12, 120, 24), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(fmin + k * step));
    }
    p.drawText(QRect(right - M + 4, bottom - M - 10, M - 4, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Hz"));
    // dB grid and labels.
    for (int k = 0; k <= 18; ++k) {
        const int y = M + Hp - 5 * k * Hp / kDbRange;
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.drawLine(M, y, right - M, y);
        p.setPen(Qt::black);
        p.drawText(QRect(22, y - 10, M - 26, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(kDbLowest + 5 * k));
    }
    p.drawText(QRect(22, 30, M - 26, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("dB"));
    // Axes.
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(M, bottom - M, right - M, bottom - M);
    p.drawLine(M, bottom - M, M, M);

    // The spectrum.
    const int F = CrossSectionBins(d.kind, d.fftSize, d.waveletBands, d.waveletTopPercent);
    // Without a spectrum the empty grid and axes stay. The rate check also protects the divisions
    // by it below.
    if (F <= 0 || d.rate == 0 || d.spectrum.empty())
        return;
    // The F bins span zero to half the rate. With F 256 at 16000 Hz, a range of 1000 to 4000 Hz
    // starts at bin 32 and takes 96 bins.
    const int i0 = int(int64_t(2) * F * fmin / d.rate);
    const int n = int(int64_t(2) * F * fmax / d.rate) - i0;
    if (n <= 0)
        return;
    p.setClipRect(QRect(M, M, Wp, Hp));
    QPolygon points;
    const double scale = double(Hp) / kDbRange;
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i0 + i);
        // Bins beyond the stored spectrum, and levels under the lowest label, are drawn on the
        // floor of the plot.
        int v = k < d.spectrum.size() ? d.spectrum[k] : kDbLowest;
        v = std::max(v, kDbLowest);
        const int x = M + int(int64_t(Wp) * i / n);
        // Rounding the floor's offset down keeps the difference from going negative, so a level of
        // kDbLowest lands exactly on the base line.
        const int y = M + Hp - int(scale * v - std::floor(scale * kDbLowest));
        points << QPoint(x, y);
    }
    const QColor curve = d.kind == 1 ? QColor(0, 0, 255) : d.kind == 2 ? QColor(0, 0, 0) : QColor(0, 128, 0);
    p.setPen(QPen(curve, 2));
    p.drawPolyline(points);
    p.setPen(QPen(Qt::black, 1));
    const int stem = CrossSectionStemStep(n);
    for (int i = 0; i < points.size(); i += stem)
        p.drawLine(points[i].x(), bottom - M, points[i].x(), points[i].y());
    if (d.kind == 0 && points.size() >= 4) {
        // A smooth chain through the points.
        QPainterPath path(points[0]);
        // Each segment takes three points, two as controls and the third as its end, so the curve
        // touches only every third point. One or two points may be left over at the end; the
        // polyline still covers them.
        for (int i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        p.setPen(QPen(Qt::black, 3));
        p.drawPath(path);
    }
    // A cursor frequency outside the shown range is marked at the nearer edge.
    const int x = std::clamp(M + int(int64_t(Wp) * (d.cursorFrequency - fmin) / span), M, M + Wp);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawLine(x, M, x, bottom - M);
    // The chosen formant: a line in its mark colour, named at the top of the plot.
    const int f = d.selectedFormantFrequency;
    if (d.selectedFormant >= 1 && d.selectedFormant <= 4 && f > fmin && f < fmax) {
        // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
        const QColor colour(int(d.selectedFormantColour & 0xFF), int((d.selectedFormantColour >> 8) & 0xFF),
                            int((d.selectedFormantColour >> 16) & 0xFF));
        const int xf = M + int(int64_t(Wp) * (f - fmin) / span);
        p.setPen(QPen(colour, 2, Qt::DashLine));
        p.drawLine(xf, M, xf, bottom - M);
        // The label sits above the plot, where the clip rectangle would cut it off.
        p.setClipping(false);
        p.setPen(colour);
        p.drawText(QRect(xf - 60, M - 22, 120, 20), Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("F%1 %2 Hz").arg(d.selectedFormant).arg(f));
    }
}

CWaveWindow::CWaveWindow(const CrossSectionData* data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("IDD_2167"));
    setWindowTitle(QStringLiteral("Windowed waveform "));
    setModal(false);
    resize(600, 200);
}

void CWaveWindow::DrawWindowedWave()
{
    update();
}

void CWaveWindow::closeEvent(QCloseEvent* event)
{
    if (onClosed)
        onClosed();
    QDialog::closeEvent(event);
}

void CWaveWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(client, FaceColor());
    const CrossSectionData d = m_data ? *m_data : CrossSectionData();
    const int width = client.width(), bottom = client.bottom(), middle = client.height() / 2;
    // Kind 1 has its own frame length; the others use the FFT size.
    const int K = d.kind == 1 ? d.lpcLength : d.fftSize;
    const int s = WindowedWaveReduction(K, width);
    // One pixel stands for s samples, centred in the window. With K 1024, s 2 and a width of 600
    // the frame runs from x 44 to 556.
    const int x0 = width / 2 - K / (2 * s), x1 = x0 + K / s;
    // The window's length: an arrow between two verticals.
    p.setPen(QPen(Qt::black, 1));
    const int ya = bottom - 12;
    p.drawLine(x0, ya, x1, ya);
    p.drawLine(x0, ya, x0 + 10, ya - 5);
    p.drawLine(x0, ya, x0 + 10, ya + 5);
    p.drawLine(x1, ya, x1 - 10, ya - 5);
    p.drawLine(x1, ya, x1 - 10, ya + 5);
    p.drawLine(x0, 0, x0, bottom);
    p.drawLine(x1, 0, x1, bottom);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawLine(width / 2, 0, width / 2, bottom);
    p.setPen(Qt::black);
    // Widened to 64 bits, since the product passes 32 bits after about 4.29 million samples. A
    // zero rate shows time zero.
    const uint32_t ms = d.rate ? uint32_t(uint64_t(d.cursorSample) * 1000 / d.rate) : 0;
    p.drawText(QRect(width - 80 - 100, 4, 200, 20), Qt::AlignCenter, QStringLiteral("Time ") + ClockTime(ms));
    const uint32_t windowMs = d.rate ? uint32_t(uint64_t(K) * 1000 / d.rate) : 0;
    p.drawText(QRect(x1 + 4, ya - 20, 200, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::asprintf(" Window duration %u ms ", windowMs));
    // The windowed samples.
    p.setPen(QPen(QColor(0, 0, 255), 2));
    QPolygon line;
    line << QPoint(0, middle) << QPoint(x0, middle);
    // Takes every s-th sample without averaging; positions past the stored frame count as zero.
    for (int i = 0; i < K / s; ++i) {
        const size_t k = size_t(i) * size_t(s);
        const double w = k < d.windowedFrame.size() ? d.windowedFrame[k] : 0.0;
        // The factor scales samples to pixels: a value of 10000 with a factor of 100 lies 50
        // pixels from the middle line.
        line << QPoint(x0 + i + 1, middle + int(int64_t(w) * d.amplitudeFactor / 20000));
    }
    line << QPoint(x1, middle) << QPoint(width, middle);
    p.drawPolyline(line);
}
