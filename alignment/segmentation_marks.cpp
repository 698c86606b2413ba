/*
 * Edits a caller's vector of segmentation marks in place and answers questions about it. Adding
 * finds its place by binary search and dragging is bounded by the two neighbours, so both need the
 * marks sorted beforehand and leave them sorted. The clearing functions only take marks out, so
 * the order survives them. The last two functions touch no marks: one works out evenly spaced
 * sample positions, the other measures how much of a window is pause.
 */
#include "alignment/segmentation_marks.h"

#include <algorithm>
#include <iterator>

namespace {
// Positions are stored signed; a sample index above INT32_MAX is held as a negative number and
// this cast brings it back, so order and distance must be taken from here.
uint32_t PositionOf(const SEGMENTATION& m)
{
    return static_cast<uint32_t>(m.position);
}
} // namespace

int AddSegmentationMark(std::vector<SEGMENTATION>& marks, const SEGMENTATION& mark)
{
    const auto at = std::upper_bound(marks.begin(), marks.end(), PositionOf(mark),
                                     [](uint32_t p, const SEGMENTATION& m) { return p < PositionOf(m); });
    // The index comes from the iterator that insert returns, since inserting may move the storage
    // and leave the earlier one dangling.
    const auto added = marks.insert(at, mark);
    return static_cast<int>(added - marks.begin());
}

bool DeleteFreeSegmentationMark(std::vector<SEGMENTATION>& marks, int index)
{
    if (index < 0 || size_t(index) >= marks.size() || marks[size_t(index)].layer != -1)
        return false;
    marks.erase(marks.begin() + index);
    return true;
}

int64_t DragSegmentationMark(std::vector<SEGMENTATION>& marks, int index, uint32_t position, uint32_t limit)
{
    if (index < 0 || size_t(index) >= marks.size())
        return -1;
    const size_t i = size_t(index);
    int64_t low = 0;
    // Bounds are signed 64-bit, so a next mark at sample 0 gives -1 here instead of wrapping
    // round.
    int64_t high = limit > 0 ? int64_t(limit) - 1 : 0;
    if (i > 0)
        low = int64_t(PositionOf(marks[i - 1])) + 1;
    if (i + 1 < marks.size())
        high = int64_t(PositionOf(marks[i + 1])) - 1;
    // With neighbours at 100 and 200, a request for 250 ends at 199 and one for 40 at 101.
    int64_t p = position;
    // Neighbours closer than two samples leave no room: the mark stays where it is.
    if (low > high)
        p = PositionOf(marks[i]);
    else
        p = std::clamp(p, low, high);
    marks[i].position = static_cast<int32_t>(static_cast<uint32_t>(p));
    return p;
}

bool MarkIntervalAround(const std::vector<SEGMENTATION>& marks, uint32_t sample, uint32_t shownBegin,
                        uint32_t shownEnd, uint32_t& begin, uint32_t& end)
{
    begin = end = 0;
    if (marks.empty())
        return false;
    // For marks 100, 200, 200, 300, sample 200 gives 100 to 200 and sample 201 gives 200 to 300;
    // two equal marks can't enclose a sample.
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const uint32_t a = PositionOf(marks[i]), b = PositionOf(marks[i + 1]);
        if (a < sample && sample <= b) {
            begin = a;
            end = b;
            return begin < end;
        }
    }
    // Reached when no pair matched, which includes the case of a single mark.
    const uint32_t first = PositionOf(marks.front()), last = PositionOf(marks.back());
    if (shownBegin < sample && sample <= first) {
        begin = shownBegin;
        end = first;
    } else if (last < sample && sample <= shownEnd) {
        begin = last;
        end = shownEnd;
    }
    return begin < end;
}

size_t ClearSegmentationMarks(std::vector<SEGMENTATION>& marks, bool keepFree)
{
    const size_t before = marks.size();
    if (!keepFree) {
        marks.clear();
        marks.shrink_to_fit();
        return before;
    }
    // A free mark is one whose layer is -1; the rest are dropped.
    std::vector<SEGMENTATION> kept;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(kept),
                 [](const SEGMENTATION& m) { return m.layer == -1; });
    marks.swap(kept);
    return before - marks.size();
}

size_t ClearSegmentationMarksInRange(std::vector<SEGMENTATION>& marks, uint32_t first, uint32_t last)
{
    const size_t before = marks.size();
    std::erase_if(marks, [first, last](const SEGMENTATION& m) {
        const uint32_t p = PositionOf(m);
        return first < p && p <= last;
    });
    return before - marks.size();
}

size_t ClearFreeSegmentationMarks(std::vector<SEGMENTATION>& marks)
{
    return size_t(std::erase_if(marks, [](const SEGMENTATION& m) { return m.layer == -1; }));
}

int MarkNear(const std::vector<SEGMENTATION>& marks, uint32_t position)
{
    for (size_t i = 0; i < marks.size(); ++i) {
        const int64_t d = int64_t(PositionOf(marks[i])) - int64_t(position);
        if (d > -10 && d < 10)
            return int(i);
    }
    return -1;
}

bool RegularMarkerPositions(uint64_t frames, uint32_t rate, int stepMs, std::vector<int64_t>& positions)
{
    positions.clear();
    if (rate == 0 || stepMs < kMinMarkerStepMs || stepMs > kMaxMarkerStepMs)
        return false;
    // At least 5 after the checks, so the division below is never by zero.
    const uint64_t perStep = uint64_t(rate) * uint64_t(stepMs);
    const uint64_t count = frames * 1000 / perStep;
    // One second at 44100 with 100 ms steps gives count 10, hence nine positions from 4412 to
    // 39692. A sound shorter than two steps gives none, yet the result is still true.
    for (uint64_t i = 1; i < count; ++i)
        positions.push_back(int64_t(2 + i * perStep / 1000));
    return true;
}

int PauseFramePercentage(const std::vector<int32_t>& frameTypes, int64_t first, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t size = int64_t(frameTypes.size());
    const int64_t begin = std::clamp<int64_t>(first, 0, size);
    // Clipping also covers a window starting before frame 0: first -5 and count 10 examines frames
    // 0 to 4, still divided by 10.
    const int64_t end = std::clamp<int64_t>(first + count, begin, size);
    int64_t pauses = 0;
    for (int64_t i = begin; i < end; ++i)
        if (frameTypes[size_t(i)] == 0)
            ++pauses;
    // The share is of the window asked for: frames past the end count as not pause.
    return int(pauses * 100 / count);
}
