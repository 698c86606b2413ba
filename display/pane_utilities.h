#pragma once
// Small utilities of the analysis pane: the black-and-white switch of its colours, colour
// arithmetic for the spectrogram tools and the sort orders of their records.
#include <cstdint>

#include "display/analysis_pane_settings.h"

// On: a white background and black (0) curves, the intensity drawn as a line; off: each of those
// members takes its value from `defaults`. BlackAndWhite records the state.
void SetBlackAndWhite(CAnalysisPaneSettings& settings, const CAnalysisPaneSettings& defaults, bool on);

// Each colour byte c becomes c - min(c, level x c / 255): level 0 keeps the colour, 255 is black.
COLORREF DarkenColor(int level, COLORREF colour);
// Grey 255 - level in every byte for a level below 255, black from 255 on (negative levels: white).
COLORREF InvertedGrey(int level);

// Sort comparators (C library quick sort) of records of 32-bit ints: -1, 0 or 1 by the signed value
// at the third, fifth or seventh position.
int CompareThirdInt(const void* a, const void* b);
int CompareFifthInt(const void* a, const void* b);
int CompareSeventhInt(const void* a, const void* b);
