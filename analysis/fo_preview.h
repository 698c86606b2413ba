#pragma once
// What the preview panels of the Fo-method pages draw, as pure geometry: the waveform window at the
// preview cursor, the method's result curve (cepstrum, autocorrelation) and the period marks, and the
// bounds every edited parameter is brought into before it is stored. The pages paint these steps;
// the tests check them without pixels.
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/frame_engine.h"

struct CFoSettings;

// One pixel column of the waveform: column x (0 = the panel's left edge) steps from height y1 to y2
// (positive upward from the middle line).
struct PreviewWaveStep {
    int x = 0;
    int y1 = 0;
    int y2 = 0;
    bool operator==(const PreviewWaveStep&) const = default;
};

// The preview's waveform from sample `first`: column i shows the samples at offsets
// floor(zoom x i / 100) and floor(zoom x (i + 1) / 100), each scaled to v x gain / D (D = 20000 for
// 16-bit, gainMaximum for 8-bit, whose samples count as byte - 128). Only columns whose two samples
// lie inside the sound are given: a window that reaches past either end draws what it has.
std::vector<PreviewWaveStep> PreviewWaveSteps(const PcmChannelView& v, int64_t first, int zoom, int width,
                                              int gain, int gainMaximum);

// One segment of a result curve, in pixels from the panel's left edge and upward from its baseline.
struct PreviewCurveStep {
    int x1 = 0, x2 = 0;
    int y1 = 0, y2 = 0;
    bool operator==(const PreviewCurveStep&) const = default;
};

// The curve's indexes j = first .. last - 1 (each to j + 1) over n index slots across `width`
// pixels: x = floor(j x width / n), height floor(height x value / fullScale). Indexes past the
// curve's end are not drawn (a short curve draws what it has); a full scale of 0 (or not finite)
// draws the curve flat on the baseline.
std::vector<PreviewCurveStep> PreviewCurveSteps(std::span<const double> curve, int first, int last, int n,
                                                int width, int height, double fullScale);

// Full scale of the cepstrum preview: 1.1 x the largest value of the list (the search starts at
// -10,000,000, so an all-negative list keeps its largest value); 0 for an empty list.
double CepstrumFullScale(std::span<const double> curve);

// Full scale of the autocorrelation preview: 1.8 x the larger of the largest value and the magnitude
// of the smallest over the lags firstLag .. end (both searches start at 0); 0 when that range is empty.
double AutocorrelationFullScale(std::span<const double> curve, int firstLag);

// The period page's preview window: it starts half a panel (width x zoom / 200 samples) before the
// cursor, or at 0 when the cursor is nearer the start.
int64_t PeriodWindowStart(int64_t cursor, int zoom, int width);

// Columns (from the panel's left edge) of the marks after `left` up to the first at or past the
// window's right end (left + zoom x width / 100), walking the list in its order from the first mark
// bisection finds.
std::vector<int> PeriodMarkColumns(std::span<const int32_t> marks, int64_t left, int zoom, int width);

// Samples the preview window spans (zoom x width / 100).
int64_t PreviewWindowSamples(int zoom, int width);

// --- Bounds of the values the Fo-method pages store ---
struct FoPageBounds {
    int lowest;
    int highest;
};
constexpr FoPageBounds kFZeroMinBounds{20, 1000};
constexpr FoPageBounds kFZeroMaxBounds{100, 800};
constexpr int kFZeroMaxPrimate = 6000;
constexpr FoPageBounds kAmdfLengthBounds{32, 4096};
constexpr FoPageBounds kAmdfClippingBounds{0, 100};
constexpr FoPageBounds kAutoLengthBounds{1, 100};
constexpr FoPageBounds kAutoVoicingBounds{0, 40};
constexpr FoPageBounds kAutoSilenceBounds{0, 100};
constexpr FoPageBounds kAutoSpanBounds{1, 200};
constexpr FoPageBounds kZoomBounds{1, 400};

int BoundFoPageValue(int value, FoPageBounds bounds);
// The Fo search range stays a range: the lowest Fo is kept below the highest and the highest above
// the lowest (by at least 1 Hz), each within its slider's bounds (the highest up to 6000 Hz in
// primate mode). Returns the value stored.
int StoreFZeroMin(CFoSettings& s, int value);
int StoreFZeroMax(CFoSettings& s, int value, bool primate);
