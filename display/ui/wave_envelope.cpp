/*
 * Draws a sound buffer as a vertical minimum-to-maximum line per pixel column, and a labelled time
 * axis to go with it. DrawWaveEnvelope checks the buffer and clamps the range first, because
 * SampleValue reads the raw bytes without bounds checks of its own. DrawTimeScale gets its tick
 * spacing from TimeTickStep and derives the number of label decimals from it.
 */
#include "display/ui/wave_envelope.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/audio_buffer_core.h"

namespace {

// One sample as a value in -1..1 (8-bit samples are unsigned, 16-bit signed, 32-bit float-free
// integers are not used by the sound buffer).
double SampleValue(const CAudioBufferCore& buffer, uint32_t frame, uint32_t channel)
{
    const uint8_t* base = buffer.Samples();
    const uint32_t width = buffer.FrameWidth();
    const uint32_t offset = frame * width + channel * buffer.m_nBytesPerSample;
    // An 8-bit sample rests at 128, so 0 becomes -1 and 255 about 0.992. A 16-bit sample is put
    // together low byte first.
    if (buffer.m_nBytesPerSample == 1)
        return (static_cast<int>(base[offset]) - 128) / 128.0;
    const int16_t v = static_cast<int16_t>(base[offset] | (base[offset + 1] << 8));
    return v / 32768.0;
}

} // namespace

void DrawWaveEnvelope(QPainter& painter, const QRect& rect, const CAudioBufferCore& buffer, uint32_t begin,
                      uint32_t end, uint32_t channel, const QColor& colour)
{
    const uint32_t valid = std::min<uint32_t>(buffer.m_nValidFrames, buffer.m_nFrames);
    if (rect.width() <= 0 || rect.height() <= 2 || !buffer.Samples() || buffer.FrameWidth() == 0)
        return;
    // The frame counts alone do not prove that the bytes are there, so the storage is measured as
    // well, in size_t to avoid 32-bit overflow.
    if (buffer.m_samples.size() < size_t(valid) * buffer.FrameWidth())
        return;
    end = std::min(end, valid);
    if (begin >= end)
        return;
    if (channel >= buffer.m_nChannels)
        channel = 0;
    const double mid = rect.top() + rect.height() / 2.0;
    const double half = rect.height() / 2.0 - 1;
    painter.setPen(QPen(colour, 1));
    const double perColumn = double(end - begin) / rect.width();
    for (int x = 0; x < rect.width(); ++x) {
        const uint32_t a = begin + static_cast<uint32_t>(x * perColumn);
        uint32_t b = begin + static_cast<uint32_t>((x + 1) * perColumn);
        // Each column gets at least one frame, even when there are fewer frames than pixels. 1000
        // frames over 400 columns make 2.5 per column, so column 0 takes frames 0 and 1, and
        // column 1 takes 2 to 4; 100 frames over 400 columns repeat each frame four times.
        b = std::min(std::max(b, a + 1), end);
        if (a >= end)
            break;
        // The limits start reversed so that the first sample sets both.
        double lo = 1, hi = -1;
        // Long columns are sampled in at most 64 steps, enough for an envelope.
        const uint32_t step = std::max<uint32_t>(1, (b - a) / 64);
        for (uint32_t f = a; f < b; f += step) {
            const double v = SampleValue(buffer, f, channel);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        painter.drawLine(QPointF(rect.left() + x + 0.5, mid - hi * half),
                         QPointF(rect.left() + x + 0.5, mid - lo * half));
    }
}

double TimeTickStep(double seconds, int pixels, int minPixels)
{
    if (seconds <= 0 || pixels <= 0)
        return 1.0;
    // The smallest of 1, 2, 5 or 10 times a power of ten that keeps ticks minPixels apart is
    // chosen. For 3 seconds over 600 pixels and a minimum of 80, raw is 0.4 and power 0.1, so the
    // step is 0.5.
    const double raw = seconds * minPixels / pixels;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

void DrawTimeScale(QPainter& painter, const QRect& rect, double beginSeconds, double endSeconds,
                   const QColor& colour)
{
    const double span = endSeconds - beginSeconds;
    if (span <= 0 || rect.width() <= 0)
        return;
    const double step = TimeTickStep(span, rect.width());
    // A step of 0.5 needs one decimal and 0.05 two. The small subtraction stops rounding in log10
    // from giving 0.1 a second decimal.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    painter.setPen(colour);
    QFont font = painter.font();
    // A font sized in pixels reports a point size of -1, which the floor of 7 also catches.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    painter.setFont(font);
    painter.drawLine(rect.topLeft(), rect.topRight());
    // Ticks fall on multiples of the step: from 1.3 seconds with a step of 0.5, the first is at
    // 1.5. The tolerance keeps a last tick that the repeated addition has pushed just past the
    // end.
    for (double t = std::ceil(beginSeconds / step) * step; t <= endSeconds + 1e-9; t += step) {
        const int x = rect.left() + static_cast<int>((t - beginSeconds) / span * rect.width());
        painter.drawLine(x, rect.top(), x, rect.top() + 4);
        const QString label = QString::number(t, 'f', decimals) + QStringLiteral(" s");
        // Labels at the ends stay inside the scale instead of being cut by the pane's edge.
        QRect box(x - 40, rect.top() + 5, 80, rect.height() - 5);
        Qt::Alignment align = Qt::AlignHCenter;
        if (box.right() > rect.right() + 8) {
            box.moveRight(rect.right() + 8);
            align = Qt::AlignRight;
        }
        painter.drawText(box, align | Qt::AlignTop, label);
    }
}
