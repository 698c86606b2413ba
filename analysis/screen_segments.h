#pragma once
// Automatic segmentation into screen segments: the band-pass spectrum of a sample range is split
// into frequency channels whose levels are followed over time; large swings between neighbouring
// extrema become events, summed as parabolic bumps into one curve; a mark (a free SEGMENTATION) is
// placed shortly after each peak of the smoothed curve, and peaks not separated by enough intensity
// are dropped. "By pixel" analyses one frame per pixel column of the analysis pane, the other variant
// one frame per time step. Also: the keyboard moves of the selection from mark to mark, and the
// transfer of the segments between consecutive marks into a layer.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "analysis/band_intensity.h"
#include "analysis/frame_engine.h"
#include "layers/boundary_marks.h"
#include "layers/table_item.h"

constexpr int kSegmentationChannels = 24;

// The segmentation settings of the sound buffer (the band FFT size and band edges are the
// BandPassSettings).
struct SegmentationSettings {
    int ChannelBandWidth = 500; // Hz
    int PercentOverlap = 0;
    int ParWidthMs = 22;
    int PeakTreshold = 6; // dB
    int ParabGaussRadius = 16;
    int Enhancement = 0;         // dB per kHz
    int MinSegmentDuration = 30; // ms
    int IntensitySmoothing = 5;
    int CoherenceIntensity = 50; // dB
    int DisplayedChannel = 1;    // 1-based channel curve the pane draws
    int Lock = 1;                // set: runs leave the marks alone
    int ByPixel = 1;
    int TransferLayer = 0;
    bool operator==(const SegmentationSettings&) const = default;
};

// The parameters of a run, in the order of the data file's "BandPassSegmentation" block.
struct BANDPASSPARAMS {
    int32_t BandPassNbPoint = 256;
    int32_t BandMinFreq = 300;
    int32_t BandMaxFreq = 8000;
    int32_t ChannelBandWidth = 500;
    int32_t PercentOverlap = 0;
    int32_t TimeStepMs = 0;
    int32_t ParWidthMs = 22;
    int32_t PeakTreshold = 6;
    int32_t NormalizeGaussRadius = 5;
    int32_t ParabGaussRadius = 16;
    int32_t MinSegmentDuration = 30;
    int32_t IntensitySmoothing = 5;
    int32_t CoherenceIntensity = 50;
    int32_t Enhancement = 0;
    int32_t bNormalize = 0;
    int32_t Lpc = 0;
};

// The record of a run: the settings, the intensity smoothing as both fields 8 and 11, the LPC choice
// as fields 14 and 15.
BANDPASSPARAMS MakeBandPassParams(const BandPassSettings& band, const SegmentationSettings& s, int lpcChoice);

// The curves the pane draws: one level curve per channel (90 - level: strong energy is low) and the
// sum curve.
// Value k of every curve stands for sample begin + k x hop.
struct ScreenSegmentCurves {
    std::array<std::vector<double>, kSegmentationChannels> channels;
    std::vector<double> sum;
    uint32_t begin = 0; // first sample of the run
    double hop = 0.0;   // samples between values; 0 before any run
};

struct SegmentationSource {
    PcmChannelView view; // the analysis channel
    uint32_t rate = 0;
    int windowIndex = 2; // the band window
    int lpcOrder = 8;
};

enum class SegmentationResult {
    Marked,          // the marks of [a, b] were replaced by the run's
    NothingComputed, // zero hop, zero step or unusable settings: nothing changed
    TooShort,        // the range is too short for the time step (message shown): nothing changed
    LpcFailed,       // an all-pole model failed: curves partly filled, marks unchanged
    NoExtrema,       // no channel swings: marks unchanged
};

// Channel layout of a run: spacing trunc((100 - overlap) x bandwidth / 100), count
// trunc((max - min) / spacing), 24 when above 23; 0 channels for a spacing of 0.
int SegmentationChannelCount(const BANDPASSPARAMS& p, int* spacing = nullptr);

// One frame per pixel column: columns frames across [a, b).
SegmentationResult SegmentByPixel(const SegmentationSource& source, uint32_t a, uint32_t b, int columns,
                                  const BANDPASSPARAMS& p, ScreenSegmentCurves& curves,
                                  std::vector<SEGMENTATION>& marks);
// One frame per step of trunc(rate x trunc(samplingMs / 5) / 1000) samples; the parabola width is
// parWidthMs.
SegmentationResult SegmentByTimeStep(const SegmentationSource& source, uint32_t a, uint32_t b, int samplingMs,
                                     int parWidthMs, const BANDPASSPARAMS& p, ScreenSegmentCurves& curves,
                                     std::vector<SEGMENTATION>& marks);

// --- The marks as screen segments ---
// Removes the marks in [begin, end] (ends included).
void DeleteMarksInRange(std::vector<SEGMENTATION>& marks, uint32_t begin, uint32_t end);
// Removes the marks strictly inside (begin, end).
void DeleteMarksInsideSelection(std::vector<SEGMENTATION>& marks, uint32_t begin, uint32_t end);

// The selection moves of the arrow keys. Only marks inside the shown range [shownBegin, shownEnd]
// count. A move that finds no mark leaves its edge as it was.
struct MarkSelection {
    bool active = false;
    uint32_t begin = 0;
    uint32_t end = 0;
};
MarkSelection GrowSelectionToScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                           uint32_t shownEnd, MarkSelection selection, bool ctrl);
MarkSelection ShrinkSelectionToScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                             uint32_t shownEnd, MarkSelection selection, bool ctrl);
MarkSelection SelectNextScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                      uint32_t shownEnd, MarkSelection selection);
MarkSelection SelectPreviousScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                          uint32_t shownEnd, MarkSelection selection);

// --- Transfer into a layer ---
enum class TransferResult {
    Transferred, // segments written, the layer sorted
    Declined,    // the user kept the layer's own segments: nothing changed
    NothingToDo, // fewer than two marks (in the range): nothing changed
};

// The question asked before segments of the layer are replaced (%1: the layer number, 1-based).
extern const QString kMsgReplaceLayerSegments;

// Writes one segment per pair of consecutive marks (text: the layer's short name, empty tag) into
// the table of layer `layer`. The segments the layer already holds are replaced only when the user
// agrees (yes/no question); otherwise nothing changes.
TransferResult TransferAllScreenSegments(const std::vector<SEGMENTATION>& marks, CLayerTable& table,
                                         int layer, const QString& shortName, uint32_t rate,
                                         const QString& channel);
// The same for the marks of the shown range [begin, end]: only the layer's segments with a start or
// end in that range would be replaced, and only when the user agrees.
TransferResult TransferScreenSegmentsInRange(const std::vector<SEGMENTATION>& marks, CLayerTable& table,
                                             int layer, const QString& shortName, uint32_t rate,
                                             const QString& channel, uint32_t begin, uint32_t end);

// Whether a segment of a layer lies inside [begin, end]: trunc(start x rate) >= begin and
// trunc(end x rate) <= end.
bool LayerSegmentInside(const TABLEITEM& item, uint32_t rate, uint32_t begin, uint32_t end);
// "Adjust to ->": the layer's segments inside the shown range [begin, end], in start order, take
// the screen segments of that range one by one (segment k runs from mark k to mark k + 1 of the
// range); text, channel and tag stay. False, and the layer unchanged, when the two numbers differ
// or the range holds fewer than two marks.
bool AdjustLayerToScreenSegments(const std::vector<SEGMENTATION>& marks, CLayerTable& table, int layer,
                                 uint32_t rate, uint32_t begin, uint32_t end);
// The first layer whose table holds no segment; -1 when every one holds some.
int FirstEmptyLayer(const CLayerBank& layers);
