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

struct CSegmentationData {
    int BandPassMinFreq = 300; // "Synthesis"/"BandPassMinFreq": band 0 low edge
    int BandPassMaxFreq = 8000;
    SegmentationSettings settings;
    SegmentationSettings defaults; // the values the buffer was made with
    BANDPASSPARAMS params;         // the last run's
    ScreenSegmentCurves curves;
    CPauseData pauses;
    int samplingMs = 50; // time-sampling interval of the time-step variant, ms

    static CSegmentationData WithBand(int minFreq, int maxFreq)
    {
        CSegmentationData d;
        d.BandPassMinFreq = minFreq;
        d.BandPassMaxFreq = maxFreq;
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

// Pauses of [start, end) by band level, steps of stepMs, runs longer than minimumMs: classification
// then the pause lists (offset start). Returns the number of pauses.
int GenerateBandPauses(CAudioBufferFo& buffer, unsigned stepMs, int start, int end, unsigned minimumMs);
