/*
 * Turns one display row of a layer table into pixel boxes and paints the result. LayoutLayerRow
 * reads the model's geometry and the table and fills a ROWLAYOUT without a painter; DrawLayerRow
 * takes that layout with a ROWSTYLE and no longer needs the table. What links the two is the table
 * index kept in each box, which the drawing compares with the current segment. A layout therefore
 * fits the table only as long as the table is unchanged.
 */
#include "layers/ui/row_layout.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "corpus/text_conversions.h"
#include "layers/layer_pane_model.h"
#include "layers/table_item.h"
#include "layers/ui/label_fitting.h"

namespace {
constexpr int kMinLabelledBoxWidth = 7;

// The lowest byte is red: 0x000000FF gives pure red and 0x00FF0000 pure blue; bits above 23 are
// dropped.
QColor FromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A raised edge along one side of a rectangle: light on the top and left, dark on the bottom and right.
void RaisedEdges(QPainter& painter, const QRect& r, bool horizontal, bool vertical)
{
    const QColor light(255, 255, 255), dark(128, 128, 128);
    if (horizontal) {
        painter.setPen(light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.setPen(dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (vertical) {
        painter.setPen(light);
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}
} // namespace

ROWLAYOUT LayoutLayerRow(const CLayerPaneModel& model, int row, const CLayerTable& table, int64_t rangeBegin,
                         int64_t rangeEnd)
{
    ROWLAYOUT out;
    out.row = row;
    out.layer = model.LayerOfRow(row);
    out.rect = model.m_geometry.LayerRow(row);
    // A negative layer means that the row shows none. The layout goes back with no boxes, and
    // DrawLayerRow tests the same field and paints nothing.
    if (out.layer < 0)
        return out;
    const double rate = model.Rate();
    const bool tags = model.IsTagLayer(out.layer);
    const int L = model.m_geometry.L();
    const int count = table.GetSize();
    out.boxes.reserve(static_cast<size_t>(count));
    int end = -1;
    for (int i = 0; i < count; ++i) {
        const TABLEITEM& item = table.GetAt(i);
        const double start = ReadTimeText(item.start);
        const double stop = ReadTimeText(item.end);
        const int64_t s0 = static_cast<int64_t>(start * rate);
        const int64_t s1 = static_cast<int64_t>(stop * rate);
        if (s0 < rangeEnd && rangeBegin < s1) {
            if (out.firstVisible < 0)
                out.firstVisible = i;
            int x0 = 0, x1 = 0;
            if (model.SegmentToPixels(start, stop, rangeBegin, rangeEnd, x0, x1)) {
                SEGMENTBOX box;
                box.segment = i;
                // A QRect made from two corners includes both, so x0 = 10 and x1 = 17 give a box 8
                // pixels wide. The 3 pixels above and below keep the box clear of the row's raised
                // edges.
                box.box = QRect(QPoint(L + x0, out.rect.top() + 3), QPoint(L + x1, out.rect.bottom() - 3));
                // Boxes too narrow to show a letter carry no label.
                if (x1 - x0 >= kMinLabelledBoxWidth)
                    box.label = CapLabelLength(
                        CTextConversions::RepairImportedText(tags ? item.tag : item.text), &box.truncated);
                out.boxes.push_back(std::move(box));
            }
        }
        end = std::min(end + 1, count);
    }
    out.visibleEnd = std::max(end, 0);
    // With no visible segment, or fewer than four entries from the first visible one to the end,
    // the range becomes the whole table: 5 to 7 spans two entries and turns into 0 to count.
    if (out.firstVisible < 0 || out.visibleEnd - out.firstVisible < 4) {
        out.firstVisible = 0;
        out.visibleEnd = count;
    }
    return out;
}

void DrawLayerRow(QPainter& painter, const CLayerPaneModel& model, const ROWLAYOUT& layout,
                  const ROWSTYLE& style)
{
    if (layout.layer < 0)
        return;
    const LAYERPROPERTIES& layer = model.Layer(layout.layer);
    painter.save();
    const QColor fill = style.blackAndWhite ? QColor(Qt::white) : FromColorRef(layer.Color);
    painter.fillRect(layout.rect, fill);
    RaisedEdges(painter, layout.rect, true, false);
    QFont font(layer.FontFace);
    // The inner max keeps the upper bound at 8 or more, since std::clamp needs bounds in order. A
    // row 30 high with FontHeight 20 gives clamp(20, 8, 14), so 14 pixels.
    font.setPixelSize(std::clamp(layout.rect.height() - 10, 8, std::max(8, layer.FontHeight - 6)));
    ApplyFontWidth(font, layer.FontWidth);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // All box edges in two batches (light left sides, dark right sides): thousands of narrow boxes of
    // a long range cost two calls, not thousands of pen changes.
    std::vector<QLine> light, dark;
    light.reserve(layout.boxes.size());
    dark.reserve(layout.boxes.size());
    for (const SEGMENTBOX& box : layout.boxes) {
        // In a box of a few pixels the light side would be covered by the next box's dark side anyway.
        if (box.box.width() > 3)
            light.emplace_back(box.box.topLeft(), box.box.bottomLeft());
        dark.emplace_back(box.box.topRight(), box.box.bottomRight());
    }
    painter.setPen(QColor(255, 255, 255));
    painter.drawLines(light.data(), static_cast<int>(light.size()));
    painter.setPen(QColor(128, 128, 128));
    painter.drawLines(dark.data(), static_cast<int>(dark.size()));
    painter.setPen(FromColorRef(layer.ColorText));
    painter.setLayoutDirection(style.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    for (const SEGMENTBOX& box : layout.boxes) {
        // The label keeps clear of the box edges: a box 8 wide leaves 4 pixels for the text.
        const QRect inner = box.box.adjusted(2, 1, -2, -1);
        if (inner.width() > 2 && !box.label.isEmpty()) {
            const QString shown = FitLabel(box.label, metrics, inner.width());
            if (!shown.isEmpty())
                painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
        }
        if (layout.layer == style.currentLayer && box.segment == style.currentSegment) {
            // Difference with white turns each colour into its complement. It comes after the
            // label so that the text is inverted with its box, and the normal mode must return
            // before the next box's label is drawn.
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            painter.fillRect(box.box, Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    painter.restore();
}
