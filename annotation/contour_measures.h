#pragma once
// The three measures of a contour item: its interval in tenths of a semitone, its glissando against
// the perception threshold K / (100 T^2), and a distance weighing Fo, duration and level changes;
// and the read-out texts the page and the pane show.
#include <QString>
#include <cstdint>

#include "annotation/segment_item.h"

struct GlissandoMeasure {
    int glissando = 0;  // semitones per second, never negative
    int threshold = 0;  // semitones per second
    int durationMs = 0; // the item's duration
};

// Ten times the interval from start to end in semitones, signed (positive for a rise). An end
// without Fo (0 Hz or below, an unvoiced stretch) has no interval: 0.
int ComputeSemitoneInterval(const SEGMENTITEM& item);
// Glissando |interval| / T, threshold K / (100 T^2) with K the glissando constant, duration T x 1000;
// T = (end - start) / rate, samples compared unsigned. A zero-length item has glissando 0 and the
// largest threshold (nothing can be heard moving in no time); an end without Fo gives glissando 0.
GlissandoMeasure ComputeGlissando(const SEGMENTITEM& item, uint32_t rate, int glissandoConstant);
// sqrt(dV^2 + 0.2 h + 0.1 dMs^2 + 2 dI^2), h = dV / 2 truncated, dMs the duration in ms (not rounded).
int ComputeContourDistance(const SEGMENTITEM& item, uint32_t rate);

// "<Name>  Duration:<ms> ms   Glissando:<G>/<Th>".
QString ContourReadout(const SEGMENTITEM& item, uint32_t rate, int glissandoConstant);
// "<level> dBS" for levels from the spectrogram, "<level> dB" otherwise.
QString ContourLevelText(int level, bool spectro);
