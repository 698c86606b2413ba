#pragma once
// The annotation objects of the analysis pane: highlight bands under the curves (into the curve
// image), and over the finished picture the segment items, the text items and the band-pass limit
// lines. Placement comes from display/annotation_overlays.h; these units only paint.
#include <QColor>
#include <QRect>
#include <vector>

#include "app/ui/pane_paint_context.h"
#include "display/annotation_overlays.h"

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
    // The colour of bookmark symbols, the items that read exactly "¶" (the Bookmark page's).
    COLORREF symbolColor = 0x00FFFF;
    // Items whose sample is at or after this one are drawn grey (0xC8C8C8); -1: none.
    int64_t greyFrom = -1;
};
// The colour a text item is drawn in: its own, black in black and white, the symbol colour for a
// bookmark symbol, magenta over a mode-1 spectrogram unless it is selected; grey while playback has
// not reached it yet.
QColor TextItemColour(const TEXTITEM& item, const TextItemStyle& style);
// The text items shown over the range, on the window, each item's Rect updated to its measured
// text size. A selected item is drawn on an opaque white background.
void DrawTextItems(QPainter& painter, const PanePaintContext& context, std::vector<TEXTITEM>& items,
                   const TextItemStyle& style);

// A text item's rectangle on the window: its stored extent (as the last draw measured it) at its
// anchor; an empty rectangle when the shown range is empty.
QRect TextItemClientRect(const PaneGeometry& g, const CAnalysisPaneSettings& settings, uint32_t first,
                         uint32_t last, const TEXTITEM& item);

struct SCREENCOLUMN;
// Mean Fo (Hz, truncated) of the pixel columns under a label textWidth pixels wide centred on the
// column of its sample: the positive Fo values of columns max(0, c - d) up to, not including,
// min(c + d, CurveWidth), d = textWidth / 2, of the `count` cached columns; 0 when none is positive.
int MeanFZeroUnderLabel(const PaneGeometry& g, uint32_t first, uint32_t last, const TEXTITEM& item,
                        int textWidth, const SCREENCOLUMN* columns, size_t count);

class CQuavelonView;
// The pane's text item rectangle (TextItemClientRect over the pane's shown range).
QRect GetTextItemRect(CQuavelonView& view, const TEXTITEM& item);
// The pane's mean Fo under a label: the text measured with the pane's font, over its column cache.
int GetMeanFZeroUnderLabel(CQuavelonView& view, const TEXTITEM& item);
