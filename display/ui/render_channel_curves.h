#pragma once
// The curves of the extra signal channels from the column cache: each drawn channel as a line
// around its own baseline, in its own colour and pen width.
#include "display/screen_columns.h"
#include "app/ui/pane_paint_context.h"

class QPainter;

void DrawChannelCurves(QPainter& painter, const PanePaintContext& context, const CScreenColumns& columns,
                       int x0);
