#pragma once
// The synthesis curves of the last resynthesis, over the Fo display: the target Fo on the Fo scale,
// the target intensity on the intensity scale, the local rate (percent of the normal speed) on the
// rows of the Fo scale, which the Time curve shares, and the pauses as a band along the bottom of the
// curve area. Each is drawn in the colour of its kind of parameter segment.
#include <QPolygon>
#include <QRect>
#include <array>
#include <vector>

#include "app/ui/pane_paint_context.h"
#include "synthesis/synthesis_curves.h"
#include "synthesis/synthesis_segments.h"

class QPainter;

// Client points of the curves over the shown range: one polyline per run of frames with a value,
// broken where a frame has none (an unvoiced target Fo) or lies outside the shown columns.
struct SynthesisCurveLines {
    std::vector<QPolygon> fo;
    std::vector<QPolygon> intensity;
    std::vector<QPolygon> rate; // empty when the rate is the normal speed throughout
    std::vector<QRect> pauses;
};
SynthesisCurveLines SynthesisCurveGeometry(const PanePaintContext& context, const SYNTHESISCURVES& curves);

void DrawSynthesisCurves(QPainter& painter, const PanePaintContext& context, const SYNTHESISCURVES& curves,
                         const std::array<COLORREF, kSynthesisSegmentTypes>& colours);
