#pragma once
// Validation of the contours' labels: old labels renamed, every contour brought into line with the
// page's label set, and the contours of the selection relabelled from their shape and their place
// around the sentence's terminal contour. And the stress spacing check: markers where speech resumes
// after a long pause, and highlights over gaps between contours that are too short or too long.
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/contour_measures.h"
#include "annotation/contour_types.h"
#include "annotation/highlight.h"

struct ValidationContext {
    const CONTOURTYPESETTINGS* types = nullptr;
    ContourRoles roles = OwnRoles();
    int euhDurationMs = 250;
    int structureLanguage = 0; // 3: French
    uint32_t rate = 0;
    uint32_t nominalRate = 0;
    uint32_t selectionStart = 0; // the layer pane's selection: the contours validated
    uint32_t selectionEnd = 0;
    uint32_t blockBegin = 0; // the analysis pane's selection: the inside block (record 1)
    uint32_t blockEnd = 0;
    std::function<GlissandoMeasure(const SEGMENTITEM&)> glissando;
    // Where a pause after the given sample begins, 0 when none is found (the classifier's quiet
    // window search); without it no pause is found.
    std::function<uint32_t(uint32_t)> pauseAfter;
};

// "Ci", "C0", "Cc", "C1", "C2", "Cn" become "Cint", "Cdec", "Ccom", "Cris", "Cfal", "Cneu" with their
// types; then every contour takes the current label, colour and width of its type. Pause markers
// are left as they are.
void ApplyCurrentLabels(std::vector<SEGMENTITEM>& items, const CONTOURTYPESETTINGS& types);
// Relabels the contours of record `record` inside the layer pane's selection.
void ValidateRecord(std::vector<SEGMENTITEM>& items, int record, const ValidationContext& c);

// The pause marker of the spacing check: a point contour of type 21 named "Cf", tagged so that the
// clearing never takes a hesitation contour for one.
constexpr int32_t kPauseMarkerTag = 0x4366; // kept in FormantWidthValue
SEGMENTITEM MakePauseMarker(uint32_t position, int spectroIntensity);
bool IsPauseMarker(const SEGMENTITEM& item);
int RemovePauseMarkers(std::vector<SEGMENTITEM>& items);
// Frame types per step (0 pause, 1 speech, 2 noise, 3 first step): the first sample of the last
// pause step before speech that follows more than 12 pause steps since the last marker.
std::vector<uint32_t> PauseMarkerPositions(const std::vector<int>& frameTypes, uint32_t step);

// The spacing check over the contours (array order): "MinSpace" and "MaxSpace" highlights, and the
// sample where the last too-long gap's selection starts (-1 when none).
struct SpacingCheck {
    std::vector<HIGHLIGHT> highlights;
    int64_t maxSelectionStart = -1;
};
SpacingCheck CheckStressSpacing(const std::vector<SEGMENTITEM>& items, uint32_t rate, int minSpaceMs, int maxSpaceMs);
bool IsSpacingHighlight(const HIGHLIGHT& h);
