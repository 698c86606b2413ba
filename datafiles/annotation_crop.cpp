/*
 * Crops three annotation lists in place: items that do not fit the range are erased first, then
 * the survivors are shifted so that the range's first sample becomes 0. Segments and highlights
 * share one template, which reaches their differently named ends through member pointers.
 */
#include "datafiles/annotation_crop.h"

#include <algorithm>

namespace qv::datafile {

namespace {

bool Inside(int32_t position, uint32_t first, uint32_t last)
{
    const uint32_t p = static_cast<uint32_t>(position);
    return p >= first && p <= last;
}

int32_t Shifted(int32_t position, uint32_t first)
{
    // Callers shift only positions already found to be at or above first, so the unsigned
    // difference does not wrap: 1500 with first 1000 gives 500.
    return static_cast<int32_t>(static_cast<uint32_t>(position) - first);
}

// Keeps the items whose span [start, end] lies in the range, both ends shifted.
template <class Item>
void CropSpans(std::vector<Item>& items, int32_t Item::*start, int32_t Item::*end, uint32_t first,
               uint32_t last)
{
    // A span that only overlaps the range is dropped whole, not trimmed: for 100..200, the span
    // 90..150 goes, while 100..200 stays and becomes 0..100.
    std::erase_if(items, [&](const Item& item) {
        return static_cast<uint32_t>(item.*start) < first || static_cast<uint32_t>(item.*end) > last;
    });
    for (Item& item : items) {
        item.*start = Shifted(item.*start, first);
        item.*end = Shifted(item.*end, first);
    }
}

} // namespace

void CropAnnotationsToRange(std::vector<SEGMENTITEM>& segments, std::vector<TEXTITEM>& texts,
                            std::vector<HIGHLIGHT>& highlights, uint32_t first, uint32_t last)
{
    CropSpans(segments, &SEGMENTITEM::StartSampleIndex, &SEGMENTITEM::EndSampleIndex, first, last);
    std::erase_if(texts, [&](const TEXTITEM& t) { return !Inside(t.SampleIndex, first, last); });
    for (TEXTITEM& t : texts)
        t.SampleIndex = Shifted(t.SampleIndex, first);
    CropSpans(highlights, &HIGHLIGHT::StartIndex, &HIGHLIGHT::EndIndex, first, last);
}

} // namespace qv::datafile
