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
// The stretch [begin, end) around `sample` (the marks sorted): between the first pair of neighbouring
// marks m[i] < sample <= m[i + 1]; else from shownBegin to the first mark when shownBegin < sample
// <= m[0]; else from the last mark to shownEnd when m[last] < sample <= shownEnd. A sample exactly on
// a mark belongs to the stretch that ends there. False (nothing to play) otherwise, and when there
// are no marks.
bool MarkIntervalAround(const std::vector<SEGMENTATION>& marks, uint32_t sample, uint32_t shownBegin,
                        uint32_t shownEnd, uint32_t& begin, uint32_t& end);

// Clearing: all marks bound to a layer go; the free ones stay unless keepFree is false. The kept
// marks keep their order. Returns the number removed.
size_t ClearSegmentationMarks(std::vector<SEGMENTATION>& marks, bool keepFree);
// Removes every mark, free or bound, with first < position <= last (a shown range). Returns the
// number removed.
size_t ClearSegmentationMarksInRange(std::vector<SEGMENTATION>& marks, uint32_t first, uint32_t last);
// Removes the free marks only. Returns the number removed.
size_t ClearFreeSegmentationMarks(std::vector<SEGMENTATION>& marks);
// The index of the first mark (in position order) closer than 10 samples to position, or -1.
int MarkNear(const std::vector<SEGMENTATION>& marks, uint32_t position);

// The boundaries of a regular segmentation of a sound of `frames` sample frames at `rate` every
// `stepMs` milliseconds: 2 + i * rate * stepMs / 1000 for i = 1 .. count - 1, count = frames * 1000
// / (rate * stepMs), so none at the start or at the end. Sample positions are computed in 64 bits,
// so long sounds do not overflow. A step outside kMinMarkerStepMs..kMaxMarkerStepMs or a zero rate
// gives nothing and false.
constexpr int kMinMarkerStepMs = 5;
constexpr int kMaxMarkerStepMs = 1000;
bool RegularMarkerPositions(uint64_t frames, uint32_t rate, int stepMs, std::vector<int64_t>& positions);

// The pause share of frames first .. first + count - 1 of a frame classification (one class per
// analysis step, 0 meaning pause): 100 * pauses / count in whole percent. The window is clipped to
// the frames that exist; an empty or negative window gives 0.
int PauseFramePercentage(const std::vector<int32_t>& frameTypes, int64_t first, int64_t count);
