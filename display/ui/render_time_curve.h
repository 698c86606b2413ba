#pragma once
// The Time curve: the durations between consecutive segmentation marks as horizontal steps on the
// Fo scale, in the Time colour of the set.
#include <cstdint>
#include <vector>

#include "app/ui/pane_paint_context.h"

class QPainter;

// marks: sample positions, sorted. set 1 (the second channel of a stereo sound) takes the Time2
// pen and the set-2 Fo scale. With a selected mark (index, -1 none) the staircase holds only the
// two steps that mark bounds; the smoothed curve is always whole.
void DrawTimeCurve(QPainter& painter, const PanePaintContext& context, const std::vector<uint32_t>& marks,
                   int set, int x0, int selectedMark = -1);
