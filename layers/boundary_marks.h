#pragma once
// Boundary marks: the vertical marks the analysis pane draws over the signal and the alignment tools
// drag. A mark is either free (layer -1) or bound to a layer, whose segment boundaries it shows.
#include <cstdint>
#include <vector>

#include "layers/table_item.h"

// One boundary mark.
struct SEGMENTATION {
    int32_t position = 0; // sample index; compared and sorted as unsigned
    int32_t start = 0;    // 1 when the mark is a segment's start
    int32_t end = 0;      // 1 when the mark is a segment's end
    int32_t layer = -1;   // 0..95, or -1 for a free mark
    int32_t value1 = -1;  // two values the mark carries for the tools that made it
    int32_t value2 = 0;

    bool operator==(const SEGMENTATION&) const = default;
};

// Replaces the layer-bound marks of marks by the boundaries of table (layer `layer`): free marks
// survive, every other bound mark goes; each segment gives a start mark and an end mark at its times
// x rate (truncated), except at sample 0; the array is then sorted by position and a mark at the
// same position as the one before it is dropped, so touching segments share one mark. New marks carry
// the two values of the last mark of the old array (-1 and 0 when it was empty).
void RebuildLayerMarks(std::vector<SEGMENTATION>& marks, const CLayerTable& table, int layer, uint32_t rate);

// Removes the free marks (bound == false) or the layer-bound marks (bound == true); the others keep
// their order.
void RemoveMarks(std::vector<SEGMENTATION>& marks, bool bound);
