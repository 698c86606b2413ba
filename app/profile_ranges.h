#pragma once
// The ranges of the controls that set the profile values which size buffers, loops and images. A
// value read from the profile is brought into its control's range where it is read, so a damaged or
// hand-edited profile cannot make the program allocate gigabytes, loop for minutes or overflow.
#include <algorithm>

struct ProfileRange {
    int lowest;
    int highest;
    constexpr int Bound(int value) const { return std::clamp(value, lowest, highest); }
};

// "FZero"/"FZeroMax": the Fmax sliders, 100 to 800 Hz, or to 6000 Hz in primate mode.
inline constexpr ProfileRange kFZeroMaxRange{100, 6000};
// "FZero"/"NbPass": the Grooming page's pass count.
inline constexpr ProfileRange kNbPassRange{1, 6};
// "Synthesis"/"BandPassMinFreq" and "BandPassMaxFreq": the segmentation band's sliders, 100 to the
// cap minus 300 and 500 to the cap, the cap being at most 10000 Hz.
inline constexpr ProfileRange kBandPassMinFreqRange{100, 9700};
inline constexpr ProfileRange kBandPassMaxFreqRange{500, 10000};
// "Synthesis"/"LogBandPassNbPoint": the band FFT's size slider, 2^5 to 2^14 points.
inline constexpr ProfileRange kLogBandPassNbPointRange{5, 14};
// "Screen"/"DefaultDuration": the lower pane's default duration spin, seconds.
inline constexpr ProfileRange kDefaultDurationRange{5, 250};
// "Screen"/"AlignPercent": the screen-adjust slider, percent of a segment's length.
inline constexpr ProfileRange kAlignPercentRange{0, 500};
// "Screen"/"ScreenZoom": the analysis pane's zoom spin.
inline constexpr ProfileRange kScreenZoomRange{1, 10};

// "Screen"/"DefaultDuration" as read: a value of 0 or below is no duration and gives the default of
// 30 seconds; any other comes into the spin's range.
constexpr int BoundDefaultDuration(int stored)
{
    return stored <= 0 ? 30 : kDefaultDurationRange.Bound(stored);
}
