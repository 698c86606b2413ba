#pragma once
// The intensity curve of a curve set from the column cache: 80 dB over the curve's height above its
// baseline, as vertical bars when filled, else as a line.
#include "display/screen_columns.h"
#include "app/ui/pane_paint_context.h"

class QPainter;

void DrawIntensityCurve(QPainter& painter, const PanePaintContext& context, const CScreenColumns& columns,
                        int set, int x0);
