#pragma once
// What the sound buffer keeps for band-pass intensity, pauses and screen segments, and the entries
// that run those analyses on its samples. The marks themselves are the buffer's SegmentationMarks.
#include <cstdint>
#include <optional>

#include "analysis/band_intensity.h"
#include "analysis/pause_classification.h"
#include "analysis/screen_segments.h"

class CAudioBufferFo;
class IPaneColumnsSource;

// One band of the live band-pass intensity curves ("Intensity 1" / "Intensity 2"), Hz.
struct IntensityBand {
    int minFreq = 0;
    int maxFreq = 0;
    bool operator==(const IntensityBand&) const = default;
};

struct CSegmentationData {
    int BandPassMinFreq = 300; // "Synthesis"/"BandPassMinFreq": band 0 low edge
    int BandPassMaxFreq = 8000;
    // "Intensity 1" runs from the band-0 low edge the buffer was made with to 1000 Hz, "Intensity 2"
    // from 2000 Hz to its high edge.
    IntensityBand intensity[2] = {{300, 1000}, {2000, 8000}};
    SegmentationSettings settings;
    SegmentationSettings defaults; // the values the buffer was made with
    BANDPASSPARAMS params;         // the last run's
    ScreenSegmentCurves curves;
    CPauseData pauses;
    // The differential band-intensity curve ("Diff I BP"): value k at differentialBegin + k x step.
    std::vector<double> differential;
    uint32_t differentialBegin = 0;
    int differentialStep = 0; // samples; 0 while there is no curve
    int samplingMs = 50;      // time-sampling interval of the time-step variant, ms

    static CSegmentationData WithBand(int minFreq, int maxFreq)
    {
        CSegmentationData d;
        d.BandPassMinFreq = minFreq;
        d.BandPassMaxFreq = maxFreq;
        d.intensity[0].minFreq = minFreq;
        d.intensity[1].maxFreq = maxFreq;
        return d;
    }
};

// The buffer's band settings: its band FFT size and band 0's edges.
BandPassSettings BufferBandSettings(const CAudioBufferFo& buffer);
// The source of a run: the analysis channel, the rate, the band window and the LPC order.
SegmentationSource BufferSegmentationSource(const CAudioBufferFo& buffer);

// Fills the run record from the settings and runs the chosen variant on [a, b) (the pane's columns
// for "By pixel"). Nothing while the lock flag is set.
SegmentationResult ComputeBandPassIntensity(CAudioBufferFo& buffer, uint32_t a, uint32_t b, int columns,
                                            int lpcChoice);
// The Segmentation command: the lock is lifted for this one run and set again.
SegmentationResult RunSegmentationCommand(CAudioBufferFo& buffer, uint32_t a, uint32_t b, int columns,
                                          int lpcChoice);

// Snaps a boundary of the first channel to a quiet place; the position itself when no quiet window
// is found ("no snap").
uint32_t SnapBoundaryOrKeep(const CAudioBufferFo& buffer, uint32_t position, int direction, uint32_t window,
                            double threshold);

// Fills the buffer's differential band-intensity curve over [start, end) with steps of stepMs, bands
// first to last. Returns the number of values (0: the curve is emptied).
int ComputeDifferentialBandIntensity(CAudioBufferFo& buffer, uint32_t start, uint32_t end, unsigned firstBand,
                                     unsigned lastBand, int stepMs);

// Pauses of [start, end) by band level, steps of stepMs, runs longer than minimumMs: classification
// then the pause lists (offset start). Returns the number of pauses.
int GenerateBandPauses(CAudioBufferFo& buffer, unsigned stepMs, int start, int end, unsigned minimumMs);

// Pauses of [start, end) by spectral spread: a step is a pause when its spread is at most pauseSigma
// and its intensity at most pauseIntensity (the pane gives the column Fo and bounds the positions).
// The steps start one frame into the range, and so do the pause positions. Returns the number of
// pauses.
int GenerateSpreadPauses(CAudioBufferFo& buffer, const IPaneColumnsSource* pane, unsigned stepMs, int start,
                         int end, unsigned minimumMs, int pauseSigma, int pauseIntensity);

// --- The rules of the segmentation controls ---
// Upper end of the band sliders: min(rate / 2, 10000) Hz.
int BandSliderCap(uint32_t rate);
// A move of the band minimum slider: trunc(min(position, maximum - bandwidth) / 100) x 100, at
// least 0. A move of the maximum: trunc(max(position, minimum + bandwidth) / 100) x 100, at most the
// cap (rounded down to 100 Hz).
void MoveSegmentationMinimum(CSegmentationData& d, int position);
void MoveSegmentationMaximum(CSegmentationData& d, int position, uint32_t rate);
// A move of an Intensity band's minimum slider: trunc(min(position, maximum - 100) / 100) x 100.
// Locked, the maximum follows at min(minimum + lockedWidth, rate / 2); unlocked, lockedWidth becomes
// the new width. A move of the maximum: trunc(max(position, minimum + 100) / 100) x 100; locked, the
// minimum follows at maximum - lockedWidth, at least 100; unlocked, lockedWidth becomes the width.
void MoveIntensityMinimum(IntensityBand& band, int& lockedWidth, bool locked, int position, uint32_t rate);
void MoveIntensityMaximum(IntensityBand& band, int& lockedWidth, bool locked, int position);
// The bandwidth slider keeps multiples of 100 Hz.
int RoundBandWidth(int hz);
// The band FFT size 2^logPoints (logPoints kept within 5..14).
void SetBandPassPoints(CAudioBufferFo& buffer, int logPoints);
// "Default": the smallest power of two of at least 20 ms for the band FFT size and the settings the
// buffer was made with for the band edges and the run parameters (the lock, the "By pixel" flag,
// the displayed channel and the transfer layer stay).
void ApplySegmentationDefaults(CAudioBufferFo& buffer);
// The page's counts over the shown range [begin, end]: the screen segments (marks in the range,
// one fewer when the list holds more than one mark) and the segments of a layer table inside it.
int CountScreenSegments(const std::vector<SEGMENTATION>& marks, uint32_t begin, uint32_t end);
int CountLayerSegments(const CLayerTable& table, uint32_t rate, uint32_t begin, uint32_t end);

// "Calibrate pauses": the pause level becomes the mean band level of the 300 to 5000 Hz band over
// the typical pause [start, end) measured every stepMs. False (level unchanged) for a range shorter
// than one step.
bool CalibratePauseLevel(CAudioBufferFo& buffer, unsigned stepMs, int start, int end);

// Seconds a screen of the screen-by-screen segmentation shows: trunc(markerIntervalMs x 0.5 x
// paneWidth / 1000), 1 to 5.
uint32_t ScreenByScreenSeconds(int markerIntervalMs, int paneWidth);
// "Adjust to ->" with different numbers of screen and layer segments.
extern const QString kMsgSegmentCountsDiffer;
