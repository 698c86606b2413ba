#pragma once
// Cropping a document's annotations to a range of samples, for the data file of a selection: what
// lies inside the range is kept with its positions made relative to the range's first sample.
#include <cstdint>
#include <vector>

#include "alignment/text_item.h"
#include "annotation/highlight.h"
#include "annotation/segment_item.h"

namespace qv::datafile {

// The range [first, last] holds both ends; positions compare as unsigned sample positions. Kept, in
// their order, with first subtracted: a segment or highlight whose start is not below first and whose
// end is not above last, and a text item whose sample lies in the range. Everything else is removed.
void CropAnnotationsToRange(std::vector<SEGMENTITEM>& segments, std::vector<TEXTITEM>& texts,
                            std::vector<HIGHLIGHT>& highlights, uint32_t first, uint32_t last);

} // namespace qv::datafile
