#pragma once
// What is painted over the pane's finished picture on every repaint: the selection, the cursor
// line, the play cursor and the thin-cursor crosshair. They are state, painted on top of the
// backing image, so moving them never needs the curves again.
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <cstdint>
#include <vector>

#include "app/ui/pane_paint_context.h"
#include "lessons/feature_arrays.h"

class QPainter;

// The selection's columns, tinted across the curve area.
void DrawSelectionOverlay(QPainter& painter, const PaneGeometry& geometry, const QRect& selection);
// A vertical line at a client x inside the curve area (play cursor, cursor sample).
void DrawCursorLine(QPainter& painter, const PaneGeometry& geometry, int x, const QColor& colour, int width);
// The thin-cursor crosshair through a client point, in ThinCursorColor.
void DrawThinCursor(QPainter& painter, const PanePaintContext& context, const QPoint& point);
// Client x of a sample over the shown range, or -1 when it is outside the visible curve area.
int SampleToClientX(const PaneGeometry& geometry, uint32_t sample);
// The comparison feature curve: item k at the client x of its sample and `Value` pixels above the
// client bottom, in the order of the items; a sample outside the shown range lies beyond the
// curve area's edge on its side. Empty with fewer than two items or an empty shown range.
QPolygonF FeatureCurvePoints(const PaneGeometry& geometry, const std::vector<SPECTROARRAY>& items);
// The curve through those points in red, one pixel wide, clipped to the columns of the curve
// area below the scroll band (heights are counted from the client bottom).
void DrawFeatureCurve(QPainter& painter, const PaneGeometry& geometry, const std::vector<SPECTROARRAY>& items);
