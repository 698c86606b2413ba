/*
 * Draws the time band and its grid lines from the ticks that TimeBandTicks computes for the shown
 * start, duration and width, restoring the painter's state at the end.
 */
#include "layers/ui/time_scale_unit.h"

#include <QPainter>

#include "app/time_format.h"
#include "layers/layer_pane_model.h"

int DrawTimeScaleBand(QPainter& painter, const TIMESCALEINPUT& in)
{
    painter.save();
    painter.fillRect(in.band, in.fill);
    const int L = in.strip.left();
    const int P = in.strip.width();
    const std::vector<TIMEBANDTICK> ticks =
        TimeBandTicks(in.startMs, in.durationMs, P, in.minuteDisplay, in.offsetMode);
    const int middle = in.strip.top() + in.strip.height() / 2;
    for (const TIMEBANDTICK& tick : ticks) {
        // Ticks are offsets from the strip's left edge, mirrored for right-to-left: with L = 40, P
        // = 800 and an offset of 100, x is 140 or 740.
        const int x = in.rightToLeft ? L + P - tick.x : L + tick.x;
        painter.setPen(Qt::black);
        if (tick.labelled) {
            const QString label =
                CQuavelonDocFormats::FormatAxisTime(static_cast<int32_t>(tick.labelMs), in.minuteDisplay);
            painter.drawText(QRect(x - 100, in.band.top(), 200, in.band.height()), Qt::AlignCenter, label);
        }
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(x, in.band.top(), x, in.band.top() + 3);
        if (tick.grid && x >= L && x < L + P) {
            // With two channels the line leaves a gap around the middle, where the two waveforms
            // meet.
            if (in.stereo) {
                painter.drawLine(x, in.strip.top(), x, middle - 3);
                painter.drawLine(x, middle + 3, x, in.strip.bottom());
            } else {
                painter.drawLine(x, in.strip.top(), x, in.strip.bottom());
            }
        }
    }
    painter.restore();
    return static_cast<int>(ticks.size());
}
