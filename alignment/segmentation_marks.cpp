#include "alignment/segmentation_marks.h"

#include <algorithm>

namespace {
uint32_t PositionOf(const SEGMENTATION& m)
{
    return static_cast<uint32_t>(m.position);
}
} // namespace

int AddSegmentationMark(std::vector<SEGMENTATION>& marks, const SEGMENTATION& mark)
{
    const auto at = std::upper_bound(marks.begin(), marks.end(), PositionOf(mark),
                                     [](uint32_t p, const SEGMENTATION& m) { return p < PositionOf(m); });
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
    int64_t high = limit > 0 ? int64_t(limit) - 1 : 0;
    if (i > 0)
        low = int64_t(PositionOf(marks[i - 1])) + 1;
    if (i + 1 < marks.size())
        high = int64_t(PositionOf(marks[i + 1])) - 1;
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
    begin = shownBegin;
    end = shownEnd;
    for (const SEGMENTATION& m : marks) {
        const uint32_t p = PositionOf(m);
        if (p <= sample && p > begin)
            begin = p;
        if (p > sample && p < end)
            end = p;
    }
    return begin < end;
}
