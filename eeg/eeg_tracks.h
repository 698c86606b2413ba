#pragma once
// The layout of the EEG tracks drawn over the analysis pane: how far apart the tracks stand, how
// many pixels stand for 25 microvolts, and which EEG sample each pixel column shows.
#include <QString>
#include <cstdint>
#include <vector>

namespace eeg {

// The first track is drawn this far below the top of the pane, after its first advance.
constexpr int kFirstTrackY = 12;

struct EegTrackSpacing {
    int advance = 0; // pixels from one track's line to the next
    int unit = 0;    // pixels for 25 microvolts
};

// Trials of one channel, and channels averaged from one trial, stand 1.5 x (height / 24) apart with a
// unit of height / 48; channels averaged over all their trials stand height / 24 apart with a unit of
// height / 24.
EegTrackSpacing EegTrackSpacingFor(int height, bool trialsOrOneTrial);

// The EEG sample shown by pixel column `column` of `columns`, for the displayed range [begin, end)
// of the display sound and `ratio` = EEG rate / display-sound rate: i x width / columns + base, with
// base = begin x ratio and width = (end - begin) x ratio (each truncated), held to at most 32,000 and
// to the last of `rows` samples, so that a range longer than the EEG repeats its last value.
int EegTrackSample(int column, int columns, uint32_t begin, uint32_t end, double ratio, int rows);

// The pixel row of a value v (microvolts) on a track drawn at `y`: y - v x unit / 25, truncated.
int EegTrackRow(int y, double value, int unit);

// What the pointer reads over the tracks: each track drawn with the row of its line, its label and
// the value it shows in each pixel column (index = column; column 0 holds no point and reads the
// value of column 1).
struct EegTrackReadout {
    int y = 0;
    QString label;
    std::vector<double> values;
};

struct EegColumnReadouts {
    std::vector<EegTrackReadout> tracks;

    // The value and label of the track whose line lies nearest to row y (the upper one on a tie), at
    // `column` (held to the columns drawn). False, with nothing written, when no track was drawn.
    bool At(int column, int y, double& value, QString& label) const;
};

// The value readout: the microvolts with three decimals, as the track shows them ("12.500 µV").
QString EegValueReadout(double microvolts);

} // namespace eeg
