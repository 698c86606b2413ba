#pragma once
// The ticks of the pane's scales: steps chosen from the shown span and the rows or columns where
// labels and grid lines go. The drawing units paint these lists; tests check them without pixels.
#include <QString>
#include <cstdint>
#include <vector>

#include "display/pane_geometry.h"

// Time step in milliseconds for a span of `tenths` tenths of a second (already divided by the zoom):
// 1-2-5 steps from 10 ms.
int TimeScaleStepMs(int64_t tenths);
// Frequency step in Hz of the spectrogram scale for a span in Hz.
int SpectroScaleStepHz(int64_t spanHz);
// Step in Hz of the Fo scale for its top value m.
int FZeroScaleStepHz(int top);

struct ScaleTick {
    int pos;       // column (time scale, relative to the curve origin) or row (value scales)
    int64_t value; // ms, Hz, semitones or dB
    QString label;
};

// Ticks of the time scale over [start, end) samples with the lower pane's time origin: every
// multiple of the step, at x = CurveWidth x (t - t0) / L (mirrored right to left).
std::vector<ScaleTick> TimeScaleTicks(const PaneGeometry& g, uint32_t start, uint32_t end, uint32_t rate,
                                      uint32_t timeOrigin = 0);
// Ticks of the Fo scale in Hz over the Fo baseline of the chosen set, skipping rows strictly inside
// the given label zones (top, bottom pairs).
std::vector<ScaleTick> FZeroScaleTicks(const ValueAxes& a, int zoneTop = -1, int zoneBottom = -1);
// Ticks of the semitone scale (-12 St at the baseline, 6 St apart).
std::vector<ScaleTick> SemitoneScaleTicks(const ValueAxes& a);
// Ticks of the intensity scale: 0 to 50 dB by 10, "dB" in place of 50.
std::vector<ScaleTick> IntensityScaleTicks(const ValueAxes& a);
// Ticks of the spectrogram frequency scale, from the band's bottom up to the Nyquist frequency.
std::vector<ScaleTick> SpectroScaleTicks(const ValueAxes& a, int clientBottom, int bottomBand);
// Intensity label zone (top, bottom rows) that the Fo scale leaves free.
void IntensityLabelZone(const ValueAxes& a, int& top, int& bottom);
