#pragma once
// The Fo curve of a curve set from the column cache, on the scale drawn beside it: each column's
// pen is the colour of the method that produced its value; a column within 10 % of its neighbour
// continues the line, a larger jump starts a new step.
#include "display/screen_columns.h"
#include "app/ui/pane_paint_context.h"

class QPainter;

void DrawFZeroCurve(QPainter& painter, const PanePaintContext& context, const CScreenColumns& columns,
                    int set, int x0);
