#pragma once
// The selection measures of the Highlight page and the glissando measure: how much Fo and intensity
// change across a span of the analysis pane's columns, and whether the Fo movement is heard as a
// glissando (its rate against a threshold K / T^2 that grows as the span gets shorter).
#include <QString>
#include <cstdint>

// The pixel column of sample p for a shown range [first, last] over `columns` columns:
// trunc((p - first) x (columns - 1) / (last - first)), kept within 0 .. columns - 1 (a sample past
// the shown range reads the last column, never one past the cache). -1 when there are no columns.
int HighlightColumnOfSample(int64_t p, int64_t first, int64_t last, int columns);

// Semitones from f1 to f2 (Hz): 12 log2(f2 / 100) - 12 log2(f1 / 100).
double SemitoneDistance(double f1, double f2);

// The values at the two ends of a span: Fo (Hz, or tenths of a semitone in semitone display; 0
// without Fo) and intensity (dB) of the columns of its start a and end b (samples).
struct GLISSANDOSPAN {
    int foA = 0, foB = 0;
    int intensityA = 0, intensityB = 0;
    int64_t a = 0, b = 0;
    uint32_t rate = 0;
    bool semitones = false;
};

// The texts of the page's read-only measures: delta Fo ("%i Hz" or "%i.%.01u St"), delta intensity
// ("%i dB"), glissando ("%u ", semitones per second) and threshold ("%u.%.01u"); the last two are a
// single blank when either Fo is 0 or the span is empty.
struct SELECTIONDELTAS {
    QString deltaFo, deltaIntensity, glissando, threshold;
};
SELECTIONDELTAS MeasureSelectionDeltas(const GLISSANDOSPAN& span, int K, int c);

// The integer measure over the span (tenths of a semitone per second plus c x |delta intensity|) and
// its threshold trunc(K / (10 T^2)); false (both 0) when either Fo is 0, T <= 0 or T > 0.4 s.
bool ComputeGlissandoValues(const GLISSANDOSPAN& span, int K, int c, int& glissando, int& threshold);
