/*
 * Paints one channel region at a time from a shared sample range and scale. The background and the
 * stereo band go down first; then the range is drawn as joined samples when there are few per
 * pixel, or as vertical min/max lines from the buffer's summary when there are many. Both ways use
 * the same time mapping, so a mirrored strip needs no separate drawing code.
 */
#include "layers/ui/waveform_strip.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "layers/audio_buffer_layers.h"

QRect WaveChannelRegion(const QRect& strip, uint32_t channels, uint32_t channel)
{
    // QRect takes inclusive corner points: for a strip with top 0 and height 100, channel 0 gets
    // rows 0 to 47 and channel 1 rows 53 to 99.
    if (channels < 2)
        return strip;
    const int middle = strip.top() + strip.height() / 2;
    if (channel == 0)
        return QRect(QPoint(strip.left(), strip.top()), QPoint(strip.right(), middle - 3));
    return QRect(QPoint(strip.left(), middle + 3), QPoint(strip.right(), strip.bottom()));
}

void DrawWaveformStrip(QPainter& painter, const QRect& strip, const CAudioBufferLayers& buffer,
                       uint32_t first, uint32_t width, int gain, bool rightToLeft,
                       const WAVESTRIPSTYLE& style)
{
    painter.fillRect(strip, style.background);
    const uint32_t channels = std::max<uint32_t>(1, buffer.m_nChannels);
    if (channels == 2) {
        const int middle = strip.top() + strip.height() / 2;
        painter.fillRect(QRect(strip.left(), middle - 3, strip.width(), 6), style.band);
    }
    const CWaveformSummary& summary = buffer.GetWaveformSummary();
    const uint32_t n = summary.Frames();
    const int P = strip.width();
    // The background is already painted, so an empty sound still clears the strip. The width and P
    // checks also keep the divisions below from dividing by zero.
    if (n == 0 || width == 0 || P <= 0 || !buffer.Samples())
        return;
    const double divisor = buffer.m_nBytesPerSample == 1 ? 64.0 : 12800.0;
    const double scale = gain / divisor / (channels == 2 ? 2.0 : 1.0);
    // Whole frames per pixel, rounded down: with 800 pixels, 9599 frames give 11 and are joined,
    // 9600 give 12 and use the summary.
    const uint32_t k = width / static_cast<uint32_t>(P);
    PCMVIEW view;
    view.data = buffer.Samples();
    view.frames = n;
    view.channels = channels;
    view.bytesPerSample = buffer.m_nBytesPerSample == 1 ? 1 : 2;
    // Added in 64 bits so that a range near the top of uint32_t does not wrap before it is cut to
    // the sound's length.
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(first) + width, n));
    auto xOf = [&](double offset) {
        return rightToLeft ? strip.left() + P - 1 - offset : strip.left() + offset;
    };

    std::vector<WAVEMINMAX> columns;
    for (uint32_t c = 0; c < channels; ++c) {
        const QRect region = WaveChannelRegion(strip, channels, c);
        const double centre = region.top() + region.height() / 2.0;
        const QColor colour = channels == 2 ? (c == 0 ? style.wave1 : style.wave2) : style.wave0;
        painter.save();
        // Within any clip the caller set (a piece of the strip drawn alone).
        painter.setClipRect(region, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.setPen(QPen(style.axis, 1));
        painter.drawLine(QPointF(region.left(), centre), QPointF(region.right(), centre));
        painter.setPen(QPen(colour, 1));
        if (k < 12) {
            // Every sample of the range, joined: the true waveform.
            QPolygonF line;
            // When first lies past the sound's end this reserves one point instead of wrapping
            // below zero, and the loop adds none.
            line.reserve(static_cast<int>(end - std::min(end, first)) + 1);
            for (uint32_t f = first; f < end; ++f) {
                const double x = double(f - first) * P / width;
                line << QPointF(xOf(x), centre - view.Sample(f, c) * scale);
            }
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawPolyline(line);
        } else {
            summary.GetColumns(c, first, first + width, P, columns);
            std::vector<QLineF> lines;
            lines.reserve(columns.size());
            for (int i = 0; i < P; ++i) {
                const WAVEMINMAX& m = columns[size_t(i)];
                if (m.IsEmpty())
                    break; // past the sound's end
                // Including 0 ties each line to the axis: a column spanning 100 to 300 is drawn
                // from the centre up to 300.
                const double top = centre - std::max<int>(m.max, 0) * scale;
                const double bottom = centre - std::min<int>(m.min, 0) * scale;
                const double x = xOf(i) + 0.5;
                lines.emplace_back(QPointF(x, std::floor(top) + 0.5), QPointF(x, std::floor(bottom) + 0.5));
            }
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        // Undoes the clip, pen and antialiasing, so the next channel and the caller start from the
        // painter's earlier state.
        painter.restore();
    }
}
