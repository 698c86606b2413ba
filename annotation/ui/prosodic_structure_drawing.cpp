/*
 * Draws ready-made line segments with a single pen inside the curve area, then restores the
 * painter's state.
 */
#include "annotation/ui/prosodic_structure_drawing.h"

#include <QPainter>

void DrawProsodicStructure(QPainter& painter, const std::vector<StructureLine>& lines, COLORREF colour, int width,
                           const QRect& curveArea)
{
    if (lines.empty())
        return;
    painter.save();
    painter.setClipRect(curveArea);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // COLORREF keeps red in the lowest byte, so 0x0000FF becomes (255, 0, 0).
    const QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    painter.setPen(QPen(c, std::max(1, width), Qt::SolidLine, Qt::RoundCap));
    for (const StructureLine& l : lines)
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    painter.restore();
}
