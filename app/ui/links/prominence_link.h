#pragma once
// The prominence detection, for the page that shows its weights and class counts: runs over the
// active document's sound with progress and Escape, replaces the document's "Vowel" and "Syllabe"
// highlights with the new ones in one step at the end, and clears them.
#include <array>

#include "annotation/prominence.h"

class IProminenceLink {
public:
    virtual ~IProminenceLink() = default;
    // True when done (counts: syllables, red, blue, turquoise, green); false when nothing changed
    // (no document, a stereo sound with its message, all weights 0, no analysis, or cancelled).
    virtual bool DetectProminences(const PROMINENCEWEIGHTS& weights, bool vowelMode, std::array<int, 5>& counts) = 0;
    virtual void ClearProminenceHighlights() = 0;
};
