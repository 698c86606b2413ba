#pragma once
// The EEG tracks the analysis pane draws in place of its curves while an EEG set is loaded: a stack
// of labelled traces (the trials of one channel, or the trial-averaged channels of both groups),
// each around its own row. The layout and the sample read at each column are pure functions.
#include <QString>
#include <cstdint>
#include <vector>

// Pens of the tracks, in the order of the profile's "EEG" colours.
enum EegTrackPen {
    EEG_PEN_CHANNEL1,
    EEG_PEN_TRIAL1,
    EEG_PEN_CHANNEL2,
    EEG_PEN_TRIAL2,
    EEG_PEN_ICA1,
    EEG_PEN_ICA2
};

struct EegTrack {
    QString label;
    const std::vector<double>* values = nullptr; // microvolts, one per EEG sample
    int pen = EEG_PEN_CHANNEL1;
};

struct EegTrackSet {
    std::vector<EegTrack> tracks;
    // The tracks are the trials of one channel (closer together, half the amplitude scale).
    bool trials = false;
    // The channels are one trial each rather than trial averages (spaced as trials).
    bool singleTrial = false;
    double rate = 0; // EEG sampling rate, Hz
};

// The vertical step between tracks and the pixels for 25 microvolts, for a curve area of `height`
// rows: trials (and channels of a single trial) step (height / 24) x 3 / 2 with height / 48 per
// 25 uV; averaged channels step height / 24 with height / 24 per 25 uV.
struct EegTrackSpacing {
    int step = 0;
    int unit = 0;
};
EegTrackSpacing EegTrackLayout(int height, bool trials, bool singleTrial);
// The row of track k (0 first): the rows start at 12 and each track first advances by the step.
int EegTrackRow(const EegTrackSpacing& spacing, int k);
// The EEG sample of column i of [begin, end) over `columns` columns, for a display sound at
// `soundRate`: i x width / columns + base with base and width the range's start and length at the
// EEG rate, at most 32,000 and never past the block's last value; -1 for an empty block.
int EegTrackIndex(uint32_t begin, uint32_t end, int i, int columns, double eegRate, uint32_t soundRate,
                  size_t blockLength);
