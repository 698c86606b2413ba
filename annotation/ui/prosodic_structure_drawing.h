#pragma once
// Draws the lines of the prosodic structure with the structure's pen: solid, of the given width and
// colour, clipped to the curve area.
#include <QRect>
#include <vector>

#include "annotation/prosodic_structure.h"

class QPainter;

void DrawProsodicStructure(QPainter& painter, const std::vector<StructureLine>& lines, COLORREF colour, int width,
                           const QRect& curveArea);
