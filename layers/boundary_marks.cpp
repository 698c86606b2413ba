/*
 * Rebuilds or filters the list of boundary marks. Free marks are set aside, a table's segment
 * times become new marks in front of them, and sorting then merges marks at equal positions.
 */
#include "layers/boundary_marks.h"

#include <algorithm>

void RebuildLayerMarks(std::vector<SEGMENTATION>& marks, const CLayerTable& table, int layer, uint32_t rate)
{
    std::vector<SEGMENTATION> freeMarks;
    int32_t value1 = -1;
    int32_t value2 = 0;
    for (const SEGMENTATION& mark : marks) {
        if (mark.layer == -1)
            freeMarks.push_back(mark);
        // Free marks count here too, so after the loop these hold the values of the last mark,
        // whatever its kind.
        value1 = mark.value1;
        value2 = mark.value2;
    }
    std::vector<SEGMENTATION>().swap(marks);
    for (const TABLEITEM& segment : table) {
        const uint32_t p0 = TimeToSample(ReadTimeText(segment.start), rate);
        if (p0 != 0)
            marks.push_back({static_cast<int32_t>(p0), 1, 0, layer, value1, value2});
        const uint32_t p1 = TimeToSample(ReadTimeText(segment.end), rate);
        if (p1 != 0)
            marks.push_back({static_cast<int32_t>(p1), 0, 1, layer, value1, value2});
    }
    marks.insert(marks.end(), freeMarks.begin(), freeMarks.end());
    if (marks.empty())
        return;
    // Stability decides which mark survives below: layer marks stand before free ones, so at
    // sample 500 a segment's end wins over a free mark.
    std::stable_sort(marks.begin(), marks.end(), [](const SEGMENTATION& a, const SEGMENTATION& b) {
        return static_cast<uint32_t>(a.position) < static_cast<uint32_t>(b.position);
    });
    marks.erase(
        std::unique(marks.begin(), marks.end(),
                    [](const SEGMENTATION& a, const SEGMENTATION& b) { return a.position == b.position; }),
        marks.end());
}

void RemoveMarks(std::vector<SEGMENTATION>& marks, bool bound)
{
    std::erase_if(marks, [bound](const SEGMENTATION& mark) { return (mark.layer != -1) == bound; });
}
