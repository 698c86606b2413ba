#pragma once
// The Fo check around voicing boundaries: where the Fo of curve set 1 starts (unvoiced to voiced)
// or stops (voiced to unvoiced) between two columns, a per-range analysis record re-analyses a
// short window around the boundary with the method chosen for that kind of transition. The
// records of the shown range are replaced at each full paint with the check on.
#include <cstdint>
#include <vector>

#include "analysis/tracking_selection.h"
#include "display/screen_columns.h"

class CAudioBufferFo;

// The transition methods and windows (the Smoothing page's "F0 postprocessing" transition
// settings): a Fo method index for each kind of boundary and the window's length in ms.
struct VoicingTransitionSettings {
    int onsetMethod = 0;  // unvoiced to voiced
    int offsetMethod = 0; // voiced to unvoiced
    int onsetMs = 40;
    int offsetMs = 40;
    bool operator==(const VoicingTransitionSettings&) const = default;
};

// The records for the boundaries of set 1's Fo (ColumnFZero) over columns 1..width-1 of a pass,
// walked in time order (a right-to-left pane keeps column k at time column width - k). Each is a
// copy of `current` with the transition's method, from the sample of the column before the
// boundary minus h to that sample plus h, h = window ms x rate / 2000, kept within
// [0, lastFrame]. The column cache's entry `width` is not part of the pass and is never read.
std::vector<TRACKINGSELECTION> VoicingTransitionRanges(const CScreenColumns& columns, int width, bool rightToLeft,
                                                       const TRACKINGSELECTION& current,
                                                       const VoicingTransitionSettings& settings, uint32_t rate,
                                                       uint32_t lastFrame);

// Deletes the buffer's per-range records lying inside [begin, end] and appends `ranges` (numbered
// after the records that remain). Returns the number appended.
int ReplaceTransitionRanges(CAudioBufferFo& buffer, uint32_t begin, uint32_t end,
                            const std::vector<TRACKINGSELECTION>& ranges);

// The second pass of the check over one pass of columns (set 1, computed with `request`): the
// buffer's per-range records inside the request's range are replaced by the records of the
// boundaries the columns show, and the columns are computed again with them. Returns the columns
// computed. The analysis pane does this at each full paint; the exports that give the Fo as the
// pane shows it do it over each of their passes.
int RecheckVoicingTransitions(IColumnAnalysis& analysis, CAudioBufferFo& buffer, const FramePassRequest& request,
                              CScreenColumns& columns, const VoicingTransitionSettings& settings);
