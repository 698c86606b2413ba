#pragma once
// The time band below the curve area: its face, a label per tick of the time scale and the vertical
// grid lines of the curve area.
#include <vector>

#include "display/scale_steps.h"
#include "app/ui/pane_paint_context.h"

class QPainter;

// Paints into the curve image (x = column + x0); nothing without Grid or with HideScales.
void DrawPaneTimeScale(QPainter& painter, const PanePaintContext& context,
                       const std::vector<ScaleTick>& ticks, int x0, int imageWidth);
