#pragma once
// Grid lines of the scales: horizontal lines at value rows across the curve image, vertical lines at
// time columns down the curve area.
#include <vector>

#include "display/scale_steps.h"

class QPainter;

void DrawHorizontalGrid(QPainter& painter, const std::vector<ScaleTick>& rows, int x0, int x1);
void DrawVerticalGrid(QPainter& painter, const std::vector<ScaleTick>& columns, int originX, int top,
                      int bottom);
