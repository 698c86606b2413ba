#pragma once
// The EEG tracks drawn in place of the curves: each track a polyline around its row with its label
// at its left, in the pen of its kind. The column records take the value of the first track and its
// label for the pointer readouts.
#include "display/eeg_tracks.h"
#include "display/screen_columns.h"
#include "display/ui/pane_paint_context.h"

class QPainter;

// The six pens, in EegTrackPen order.
struct EegTrackColours {
    COLORREF pen[6] = {0x0000FF, 0x0080FF, 0xFF0000, 0x00FF80, 0x0080B2, 0x12FF80};
};

void DrawEegTracks(QPainter& painter, const PanePaintContext& context, const EegTrackSet& set,
                   const EegTrackColours& colours, CScreenColumns& columns, int x0);
