#pragma once
// Layout of the layer rows: for each shown row, the boxes of the segments that overlap the drawn
// range, each with the label it shows; and the drawing of those rows. The layout is geometry only,
// tested without pixels.
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class CLayerPaneModel;
class CLayerTable;

struct SEGMENTBOX {
    int segment = -1; // index in the layer's table
    QRect box;        // the segment's box inside the row (edges included)
    QString label;    // tag or text, repaired and capped; empty for a box too narrow for a letter
    bool truncated = false;
};

struct ROWLAYOUT {
    int row = -1;
    int layer = -1;
    QRect rect;
    std::vector<SEGMENTBOX> boxes;
    int firstVisible = -1; // first segment drawn
    int visibleEnd = -1;   // end of the hit-test range
};

// Lays out display row `row` (showing model.LayerOfRow(row)) against the sample range
// [rangeBegin, rangeEnd): a segment is drawn when it strictly overlaps the range.
ROWLAYOUT LayoutLayerRow(const CLayerPaneModel& model, int row, const CLayerTable& table, int64_t rangeBegin,
                         int64_t rangeEnd);

struct ROWSTYLE {
    bool blackAndWhite = false; // LayerBlackAndWhite: every row white
    bool rightToLeft = false;
    int currentLayer = -1;
    int currentSegment = -1;
};

// Draws one laid-out row: fill, raised top and bottom edges, raised box edges, labels in the layer's
// font and colour, the current segment inverted.
void DrawLayerRow(QPainter& painter, const CLayerPaneModel& model, const ROWLAYOUT& layout,
                  const ROWSTYLE& style);
