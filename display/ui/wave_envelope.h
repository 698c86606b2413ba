#pragma once
// Small drawing units shared by the two panes: the waveform envelope of a sample range (minimum
// and maximum per pixel column) and a time scale whose tick step follows the shown duration.
#include <QColor>
#include <QRect>
#include <cstdint>

class QPainter;
class CAudioBufferCore;

// Draws channel `channel` of frames [begin, end) into rect as one vertical min-max line per column.
void DrawWaveEnvelope(QPainter& painter, const QRect& rect, const CAudioBufferCore& buffer, uint32_t begin,
                      uint32_t end, uint32_t channel, const QColor& colour);
// A tick step in seconds (1, 2 or 5 times a power of ten) giving ticks at least minPixels apart.
double TimeTickStep(double seconds, int pixels, int minPixels = 70);
// Draws a time scale along the top edge of rect for the range [beginSeconds, endSeconds].
void DrawTimeScale(QPainter& painter, const QRect& rect, double beginSeconds, double endSeconds,
                   const QColor& colour);
