#pragma once
// Where things are in the analysis pane: the bands of the client area, the zoomed curve area, the
// conversions between samples and pixel columns and between pixel rows and Fo, intensity,
// frequency and waveform values. Pure functions of a geometry record and the settings, so that
// every mapping is tested without pixels.
#include <QRect>
#include <cstdint>

#include "display/analysis_pane_settings.h"

// Height of the scroll band at the top of the pane.
constexpr int kScrollBand = 10;
// Width of the strip at the right edge of the pane.
constexpr int kRightStrip = 10;

struct PaneGeometry {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int LeftMargin = 0;
    int BottomBand = 0;
    int CurveWidth = 1000;
    int CurveHeight = 0;
    int CurveOriginX = 0; // 0 when the backing image holds the curve area, else LeftMargin
    int ScrollOffset = 0;
    int MaxScrollOffset = 0;
    int ScreenZoom = 1;
    int RightToLeft = 0;
    // The sample range of the last draw.
    uint32_t ShownBegin = 0;
    uint32_t ShownEnd = 0;

    // The curve area in client pixels.
    int CurveTop() const { return kScrollBand; }
    int CurveBottom() const { return ClientHeight - BottomBand; }
};

// Recomputes the zoomed geometry for a client area: LeftMargin = icon width + 20, BottomBand = 2 x
// icon height / 3, zoomed width = zoom x (client width - 10), MaxScrollOffset = zoomed width -
// (client width - 10), ScrollOffset clamped to 0..MaxScrollOffset, CurveWidth = zoomed width -
// LeftMargin, CurveHeight = client height - BottomBand.
void LayoutPane(PaneGeometry& g, int clientWidth, int clientHeight, int iconWidth, int iconHeight,
                int screenZoom, bool useBitmap);
// Page of the horizontal scroll bar for a zoom: trunc(trunc(CurveWidth / zoom) - (zoom - 1) x 10).
int ScrollPage(int curveWidth, int zoom);

// Column of a sample in [begin, end]: (sample - begin) x CurveWidth / (end - begin), mirrored when
// RightToLeft; 0 outside the range or for an empty range.
int SampleToPixel(const PaneGeometry& g, uint32_t begin, uint32_t end, uint32_t sample);
// Sample under a client x over the shown range; past the sound's frames, the middle of the range.
uint32_t PixelToSample(const PaneGeometry& g, int x, uint32_t soundFrames);
// Sample interval of the client x interval [x1, x2] over the range [begin, end]; 0, 0 when the
// selection is not active. The result is ordered whichever way the interval was dragged.
void PixelsToSamples(const PaneGeometry& g, int x1, int x2, uint32_t begin, uint32_t end, bool active,
                     uint32_t& selectionBegin, uint32_t& selectionEnd);
// Selection rectangle (client pixels) of a sample interval over the range [begin, end]; false
// (rectangle untouched) for an empty range.
bool SelectionRectFromSamples(const PaneGeometry& g, uint32_t begin, uint32_t end, uint32_t selectionBegin,
                              uint32_t selectionEnd, QRect& rect);
// New scroll offset for a scroll-bar code; v is client width - LeftMargin.
enum class PaneScrollCode { LineLeft, LineRight, PageLeft, PageRight, Track, Other };
int ScrollPosition(const PaneGeometry& g, PaneScrollCode code, int trackPosition);
// Scroll offset after a wheel turn of delta: offset + delta / 2 (toward zero), clamped.
int WheelScrollOffset(const PaneGeometry& g, int delta);

// Rows and values of the curves. `set` is 0 for the first curve set (mono or channel 0), 1 for the
// second.
struct ValueAxes {
    const CAnalysisPaneSettings* settings = nullptr;
    int CurveHeight = 0;
    int FZeroMax = 500; // the analysis ceiling, Hz
    uint32_t SampleRate = 22050;
    int Set = 0;

    int FZeroSizeOf() const;
    int FZeroPositionOf() const;
    // Baseline row of the Fo curve: position x CurveHeight / 100.
    int FZeroBaseline() const;
    // Scale height of the Fo curve: (1000 - size) x CurveHeight / 1000.
    int FZeroScaleHeight() const;
    // Top value of the Hz scale: FZeroMax x (1000 - size) / 1000.
    double FZeroTop() const;
};

// The Fo curve's size (per mille) the automatic scale gives for the mean Fo of the screen: the scale's
// top at 2.5 times the mean, size = 1000 - mean x 2500 / fzeroMax, when the ceiling is not 0 and the
// mean exceeds 70 Hz; otherwise `size` unchanged. A ceiling below 2.5 times the mean cannot reach
// that top: the size is then 0 (the scale's top at the ceiling), never a negative size wrapped round
// to a huge one that would squeeze the curve off the pane; and at most 999.
int AutomaticFZeroSize(int meanFZero, int fzeroMax, int size);

// Frequency (Hz) the spectrogram shows at a client row: the exact inverse of how its rows are drawn
// (the band placed by Size and Position, stretched by the second harmonic); 0 outside the band.
int YToSpectroFrequency(const ValueAxes& a, int y);
// Fo at a row, clamped below at the baseline (0 Hz, or 50 Hz on the semitone scale).
int YToFZero(const ValueAxes& a, int y);
// Fo at a row without clamping (rows below the baseline give values below the baseline's).
int YToFZeroUnclamped(const ValueAxes& a, int y);
// Row of an Fo value on the scale drawn beside the curve.
int FZeroToY(const ValueAxes& a, double fo);
// Height of an Fo value above the Fo baseline, on the same scale as FZeroToY (0 for 0 Hz).
int FZeroHeight(const ValueAxes& a, double fo);
int YToIntensity(const ValueAxes& a, int y);
int YToIntensityCentered(const ValueAxes& a, int y);
int YToWave(const ValueAxes& a, int y);
int YToChannel(const ValueAxes& a, int y);
// Height of an intensity in dB above its baseline: v x (size x CurveHeight / 100) / 80.
int IntensityHeight(const ValueAxes& a, int db);
