#pragma once
// Placing, moving and removing the segmentation marks that the analysis pane shows as lines, and
// the stretch of sound between the two marks around a sample. The marks are kept sorted by
// position (compared as unsigned sample indexes).
#include <cstdint>
#include <vector>

#include "layers/boundary_marks.h"

// Adds `mark` among `marks`, keeping them sorted; a mark already at the same position stays before
// it. Returns the index of the added mark.
int AddSegmentationMark(std::vector<SEGMENTATION>& marks, const SEGMENTATION& mark);
// Removes mark `index` when it is a free mark (layer -1); a mark bound to a layer, or an index
// outside the array, stays. True when a mark was removed.
bool DeleteFreeSegmentationMark(std::vector<SEGMENTATION>& marks, int index);
// Moves mark `index` to `position`, kept strictly between its neighbours so that the order of the
// marks never changes (the first mark may go down to 0, the last up to `limit` - 1). Returns the
// mark's new position, or -1 for an index outside the array.
int64_t DragSegmentationMark(std::vector<SEGMENTATION>& marks, int index, uint32_t position, uint32_t limit);
// The stretch [begin, end) between the nearest mark at or before `sample` and the nearest mark
// after it, the shown range [shownBegin, shownEnd) giving the outer limits; false when it is empty.
bool MarkIntervalAround(const std::vector<SEGMENTATION>& marks, uint32_t sample, uint32_t shownBegin,
                        uint32_t shownEnd, uint32_t& begin, uint32_t& end);
