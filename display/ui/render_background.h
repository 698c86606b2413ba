#pragma once
// The curve area's background: the background colour, white while printing.
#include <QRect>

#include "app/ui/pane_paint_context.h"

class QPainter;

void FillCurveBackground(QPainter& painter, const PanePaintContext& context, const QRect& rect);
