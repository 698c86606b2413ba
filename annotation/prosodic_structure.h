#pragma once
// The prosodic structure of the sentences in view: for one record of contours, a vertical stem from
// the middle of every contour that has a rule up to the level of its rank, and from the top of each
// stem a horizontal arrow to the stem of the contour it depends on. A pure function of the contours,
// where the pane draws them, the rules and the pane's geometry: the pane only draws its lines.
#include <cstdint>
#include <vector>

#include "annotation/contours.h"
#include "annotation/dependency_rules.h"

// What the structure needs of the analysis pane.
struct StructureGeometry {
    uint32_t begin = 0; // displayed sample range
    uint32_t end = 0;
    int leftMargin = 0;
    int columns = 0;          // width of the curve area in pixels
    bool rightToLeft = false; // the time axis runs from right to left
};

struct StructureLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const StructureLine&) const = default;
};

// Length of the arrowheads' strokes along the line, and their spread across it.
constexpr int kArrowHeadLength = 25;
constexpr int kArrowHeadSpread = 10;

// The lines of record `record` (0 outside block, 1 inside block). `points[i]` is where the pane draws
// items[i]; items may come in any order (they are taken in order of StartSampleIndex, equal starts in
// array order). Labels are the current labels of `types`; `roles` tell the terminal declarative and
// interrogative and the ten contour labels that set the top of the contours.
std::vector<StructureLine> ComputeProsodicStructure(const std::vector<SEGMENTITEM>& items,
                                                    const std::vector<ContourScreenPoints>& points,
                                                    const DependencyRules& rules, const CONTOURTYPESETTINGS& types,
                                                    const ContourRoles& roles, int record,
                                                    const StructureGeometry& geometry);
