#pragma once
// The extra signal channels drawn beside the sound (air pressure, airflow, electroglottograph...):
// which channel sample each pixel column shows, how high a value is drawn, and the ticks of each
// channel's own scale in physical units. Pure functions of the channel data, the pane's settings and
// its geometry, so they are tested without pixels.
#include <QString>
#include <cstdint>
#include <vector>

#include "display/analysis_pane_settings.h"
#include "display/scale_steps.h"
#include "display/screen_columns.h"

// One channel as the pane reads it: the values (codes less the zero code), the sampling rate and
// the calibration that turns the shown code range into physical values.
struct ExtraChannelData {
    const int32_t* values = nullptr;
    uint32_t length = 0;           // samples of the channel (0: no data)
    double rate = 0;               // Hz
    int lowCode = 0, highCode = 0; // the shown range in codes
    double low = 0, high = 0;      // the same range in physical units
    QString unit;
    bool HasData() const { return values && length > 0 && rate > 0; }
};

struct ExtraChannelSet {
    static constexpr int kChannels = 4;
    ExtraChannelData channel[kChannels];
    // Channel n is drawn: its curve switch is on and it holds data.
    bool Drawn(const CAnalysisPaneSettings& s, int n) const
    {
        return n >= 0 && n < kChannels && s.SubglottalOn[n] && channel[n].HasData();
    }
    bool AnyDrawn(const CAnalysisPaneSettings& s) const
    {
        for (int n = 0; n < kChannels; ++n)
            if (Drawn(s, n))
                return true;
        return false;
    }
};

// The channel sample shown at column i of [begin, end) over `width` columns: with r = channel rate /
// sound rate, trunc(end r - begin r) x i / width + delay x channel rate / 1000 + trunc(begin r),
// capped at the channel's last sample.
uint32_t ExtraChannelIndex(const ExtraChannelData& d, uint32_t soundRate, uint32_t begin, uint32_t end, int i,
                           int width, int delayMs);
// Baseline row of channel n (position x CurveHeight / 100) and the height of a value above it:
// value x (CurveHeight x size / (reduction x 100)) / 1000.
int ExtraChannelBaseline(const CAnalysisPaneSettings& s, int n, int curveHeight);
int ExtraChannelHeight(const CAnalysisPaneSettings& s, int n, int curveHeight, int64_t value);
// Stores each drawn channel's value of columns 1..width-1 in ColumnChannels[n] (0 for channels not
// drawn), the first channel's physical value in ColumnChannelValue and its readout text in
// ColumnChannelText ("%1.2f" and the unit, empty when the channel is not drawn); right to left,
// column i's values go to column width - i.
void ComputeChannelColumns(const ExtraChannelSet& set, const CAnalysisPaneSettings& s, uint32_t soundRate,
                           uint32_t begin, uint32_t end, int width, CScreenColumns& columns);

// The readout text of a column record (ColumnChannelText, at most 127 characters, ends at its first
// NUL), and the writer of it (longer texts are cut).
QString ColumnChannelReadout(const SCREENCOLUMN& column);
void SetColumnChannelReadout(SCREENCOLUMN& column, const QString& text);

// Tick step of a channel scale for its physical range: below 3: 0.1; 5: 0.5; 10: 1; 20: 2; 50: 5;
// 100: 10; above that the next 1-2-5 step that keeps ten labels or fewer.
double ChannelScaleStep(double range);
// The ticks of channel n's scale: from the multiple of the step below the range's low value while
// below the high value plus two steps, each at the row of its value ("%2.2f"); a tick at or above
// the high value plus one step carries the unit text. bandTop and bandBottom receive the rows of the
// label band (the range's top less 10 to its bottom plus 10). Empty without a calibrated range.
std::vector<ScaleTick> ChannelScaleTicks(const ExtraChannelData& d, const CAnalysisPaneSettings& s, int n,
                                         int curveHeight, int& bandTop, int& bandBottom);
