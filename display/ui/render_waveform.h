#pragma once
// The waveform trace: per column a vertical line from the column's minimum to its maximum (joined
// to the neighbouring columns), around the wave baseline.
#include <cstdint>

#include "app/ui/pane_paint_context.h"

class QPainter;
class IWaveMinMaxSource;

// Draws channel `channel` of [first, last) over the curve width with origin x0. stereoChannel is -1
// for a mono sound, else the channel shown (chooses the colour and baseline).
void DrawWaveform(QPainter& painter, const PanePaintContext& context, const IWaveMinMaxSource& source,
                  uint32_t channel, int stereoChannel, int x0);
