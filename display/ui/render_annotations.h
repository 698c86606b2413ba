#pragma once
// The annotation objects of the analysis pane: highlight bands under the curves (into the curve
// image), and over the finished picture the segment items, the text items and the band-pass limit
// lines. Placement comes from display/annotation_overlays.h; these units only paint.
#include <vector>

#include "display/annotation_overlays.h"
#include "app/ui/pane_paint_context.h"

class QPainter;

// The coloured background bands of the highlights, into the curve image (x = column).
void DrawHighlightBands(QPainter& painter, const PanePaintContext& context,
                        const std::vector<HIGHLIGHT>& highlights);

// Client x of a curve column on the window (left margin, scroll offset).
inline int ColumnToClientX(const PaneGeometry& g, int column)
{
    return column + g.LeftMargin - g.ScrollOffset;
}

// The segment items shown over the range, on the window; a selected item is drawn inverted. Each
// drawn item's client end points are appended to `placed` when given (hit tests read them).
void DrawSegmentItems(QPainter& painter, const PanePaintContext& context,
                      const std::vector<SEGMENTITEM>& items, bool synthesisActive,
                      std::vector<PlacedSegmentItem>* placed = nullptr);

// What the text items need of the pane besides the geometry.
struct TextItemStyle {
    int shownChannel = 0;
    int channels = 1;
    bool blackAndWhite = false;
    int spectroMode = 0;
};
// The text items shown over the range, on the window, each item's Rect updated to its measured
// text size. A selected item is drawn on an opaque white background.
void DrawTextItems(QPainter& painter, const PanePaintContext& context, std::vector<TEXTITEM>& items,
                   const TextItemStyle& style);

