#pragma once
// The automatic segmentation drawn by the analysis pane: the band-pass channel curve or the sum curve
// of the last segmentation run, the differential band-intensity curve and the pauses go into the
// curve image under the Fo curve; the segmentation marks are lines over the finished picture, so that
// the keys that move between marks and delete them repaint without any analysis.
#include <cstdint>
#include <vector>

#include "analysis/analysis_view_settings.h"
#include "analysis/audio_buffer_segmentation.h"
#include "analysis/fo_check.h"
#include "app/ui/pane_paint_context.h"

class QPainter;
class CAudioBufferFo;

// What the drawing reads: the sound buffer's marks, curves and pauses, and the pane's switches.
struct SegmentationPaint {
    const AnalysisViewSettings* switches = nullptr;
    const std::vector<SEGMENTATION>* marks = nullptr;
    const CSegmentationData* data = nullptr;
    int currentLayer = -1; // marks bound to this layer are drawn with the free ones
    uint32_t rate = 0;     // the sound's sampling rate, Hz
};

SegmentationPaint MakeSegmentationPaint(const CAudioBufferFo& buffer, const AnalysisViewSettings& switches,
                                        int currentLayer);

// A mark line in client pixels.
struct MarkLine {
    int x = 0;
    bool free = true; // a free mark (no layer)
    bool operator==(const MarkLine&) const = default;
};
// The lines of the marks strictly inside the shown range that are free or bound to the current layer
// and fall inside the visible curve area; none while the marks are not shown.
std::vector<MarkLine> SegmentationMarkLines(const PaneGeometry& geometry, const SegmentationPaint& paint);

// Row of a channel-curve value (90 - level dB: strong energy is low): 0 at the top of the curve
// area, 180 and above at its bottom, so that loud stretches stand high.
int ChannelValueToY(const PaneGeometry& geometry, double value);
// Row of a non-negative value on a scale whose top `peak` reaches the upper 40 % line of the curve
// area (the sum and differential curves stand in the lower part of the pane).
int ScaledValueToY(const PaneGeometry& geometry, double value, double peak);

// The curves and the pauses into the curve image (x = column + x0).
void DrawSegmentationCurves(QPainter& painter, const PanePaintContext& context,
                            const SegmentationPaint& paint, int x0);
// The mark lines over the pane (client coordinates): layer marks white 3 pixels wide on a dark edge,
// free marks (252, 171, 163) 2 pixels wide on a dark edge, so both stay legible on light and dark
// backgrounds.
void DrawSegmentationMarkers(QPainter& painter, const PanePaintContext& context,
                             const SegmentationPaint& paint);

// Rows of the band-pass limit lines, client pixels: the rows of their frequencies on the spectrogram
// band where the pane draws it (its Size, Position and frequency span), as the formant items find
// theirs. Empty while band-pass intensity is off; the two lines of "Intensity 1" first, then those
// of "Intensity 2"; a line outside the band is left out.
struct BandPassLimitLine {
    int y = 0;
    int band = 0; // 0: "Intensity 1", 1: "Intensity 2"
    bool operator==(const BandPassLimitLine&) const = default;
};
std::vector<BandPassLimitLine> BandPassLimitLines(const PaneGeometry& geometry, const CAnalysisPaneSettings& band,
                                                  const SegmentationPaint& paint);
// The limit lines across the pane from the left margin to the right edge: "Intensity 1" red,
// "Intensity 2" green.
void DrawBandPassLimits(QPainter& painter, const PanePaintContext& context, const SegmentationPaint& paint);

// The windows the Fo quality check marked, tinted in their verdict's colour across the curve area
// (x = column + x0), so that the curves stay readable over them.
void DrawFoCheckMarks(QPainter& painter, const PanePaintContext& context,
                      const std::vector<FoCheckMark>& marks, int x0);
