#pragma once
// The time-scale band under the strip: ticks at the step the shown duration calls for, each labelled
// with its time in the document's axis format, and grey grid lines across the strip.
#include <QColor>
#include <QRect>
#include <cstdint>

class QPainter;

struct TIMESCALEINPUT {
    QRect band;  // the band: (L - 20, top, right edge, top + TimeBandHeight)
    QRect strip; // the waveform strip the grid lines cross
    int64_t startMs = 0;
    int64_t durationMs = 0;
    bool minuteDisplay = false; // the document's "Minute" setting: clock-time labels and steps
    bool rightToLeft = false;
    bool stereo = false;
    bool offsetMode = false; // the scrolling recording display (see TimeBandTicks)
    QColor fill = QColor(212, 208, 200);
};

// Draws the band and its grid lines; returns the number of ticks drawn.
int DrawTimeScaleBand(QPainter& painter, const TIMESCALEINPUT& input);
