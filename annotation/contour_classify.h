#pragma once
// Automatic contour classification: an item's label from its glissando against the perception
// threshold, the direction of its Fo change, the contour before it (complex contours), whether a
// terminal contour follows it, its duration and a pause after it. The label then gives the type,
// colour and width (ApplyLabelType).
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/contour_types.h"

struct ContourClassifier {
    const CONTOURTYPESETTINGS* types = nullptr; // current labels, colours and widths
    ContourRoles roles = OwnRoles();            // labels by which the types are recognised
    bool autoAssign = true;
    int euhDurationMs = 250;
    int structureLanguage = 0; // 3: French, the only language with falling-before-pause contours
    int glissandoConstant = 16;
    uint32_t rate = 22050;        // the sound's sampling rate
    uint32_t nominalRate = 22050; // the document's nominal rate R: pause window R / 20, distance R / 4
    // The start of the first quiet window after a position (search length, window length), 0 when
    // none is found; the position itself near the end of the sound. Null: no quiet stretch anywhere.
    std::function<uint32_t(uint32_t position, uint32_t search, uint32_t window)> quietAfter;

    // The item with its new label, type, colour and width. The complex rule may relabel the one or
    // two items before it in `items` (stored back there). With automatic assignment off the item
    // comes back unchanged.
    SEGMENTITEM Classify(std::vector<SEGMENTITEM>& items, SEGMENTITEM item) const;
    // Every item not labelled complex or terminal declarative classified again, with automatic
    // assignment on for the pass.
    void ReclassifyAll(std::vector<SEGMENTITEM>& items) const;

private:
    bool IsTerminal(const SEGMENTITEM& item) const;
};
