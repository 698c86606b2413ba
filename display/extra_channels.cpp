/*
 * Maps channel samples to pixel columns and channel codes to rows and scale ticks.
 * ComputeChannelColumns picks a sample per column through ExtraChannelIndex and stores the codes,
 * with a physical value and text for channel 0 alone. Curve heights and ticks share
 * ChannelUnitHeight, so a change there moves both together. Rows count downward, which is why the
 * scale subtracts heights from the baseline.
 */
#include "display/extra_channels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

uint32_t ExtraChannelIndex(const ExtraChannelData& d, uint32_t soundRate, uint32_t begin, uint32_t end, int i,
                           int width, int delayMs)
{
    if (!d.HasData() || soundRate == 0 || width <= 0)
        return 0;
    const double r = d.rate / double(soundRate);
    // With a channel at 11025 Hz, sound at 22050 Hz, range 1000 to 3000, width 500 and no delay,
    // the span is 1000 samples and column 100 shows 200 + 500 = sample 700.
    const int64_t span = int64_t(std::trunc(double(end) * r - double(begin) * r));
    const int64_t index =
        span * i / width + int64_t(delayMs * d.rate / 1000.0) + int64_t(std::trunc(begin * r));
    // A negative delay can point before the first sample, which then repeats; past the end the
    // last one does. HasData has ensured a length of at least 1.
    return uint32_t(std::clamp<int64_t>(index, 0, int64_t(d.length) - 1));
}

int ExtraChannelBaseline(const CAnalysisPaneSettings& s, int n, int curveHeight)
{
    return s.SubglottalPosition[n] * curveHeight / 100;
}

namespace {
// CurveHeight x size / (reduction x 100): the height of 1000 codes.
int ChannelUnitHeight(const CAnalysisPaneSettings& s, int n, int curveHeight)
{
    // A reduction below 1 counts as 1, which keeps the divisor positive. Height 400, size 50 and
    // reduction 2 give 20000 / 200 = 100 rows.
    const int reduction = std::max(1, s.CoeffReduc[n]);
    return curveHeight * s.SubglottalSize[n] / (reduction * 100);
}
// The physical value of a code of the channel's calibrated range.
double PhysicalValue(const ExtraChannelData& d, double code)
{
    if (d.highCode == d.lowCode)
        return 0;
    // Linear, so codes outside the range extrapolate: with codes 0 to 2000 for 0 to 10, code 500
    // is 2.5.
    return d.low + (code - d.lowCode) * (d.high - d.low) / (d.highCode - d.lowCode);
}
} // namespace

int ExtraChannelHeight(const CAnalysisPaneSettings& s, int n, int curveHeight, int64_t value)
{
    return int(value * ChannelUnitHeight(s, n, curveHeight) / 1000);
}

void ComputeChannelColumns(const ExtraChannelSet& set, const CAnalysisPaneSettings& s, uint32_t soundRate,
                           uint32_t begin, uint32_t end, int width, CScreenColumns& columns)
{
    const int last = std::min<int>(width, int(columns.size()));
    // Column 0 is not written; mirrored, it would be index width.
    for (int i = 1; i < last; ++i) {
        // Right to left, the column's sample is drawn at the mirrored column.
        SCREENCOLUMN& c = columns[size_t(s.RightToLeft ? width - i : i)];
        for (int n = 0; n < ExtraChannelSet::kChannels; ++n) {
            const ExtraChannelData& d = set.channel[n];
            c.ColumnChannels[n] =
                set.Drawn(s, n)
                    ? d.values[ExtraChannelIndex(d, soundRate, begin, end, i, width, s.SubglottalDelay[n])]
                    : 0;
        }
        // Value and text are written even when channel 0 is not drawn, so no earlier readout
        // lingers.
        const bool first = set.Drawn(s, 0);
        c.ColumnChannelValue = first ? PhysicalValue(set.channel[0], c.ColumnChannels[0]) : 0.0;
        SetColumnChannelReadout(
            c, first ? QString::asprintf("%1.2f ", c.ColumnChannelValue) + set.channel[0].unit : QString());
    }
}

QString ColumnChannelReadout(const SCREENCOLUMN& column)
{
    constexpr size_t kMax = std::size(SCREENCOLUMN{}.ColumnChannelText);
    size_t n = 0;
    while (n < kMax && column.ColumnChannelText[n] != 0)
        ++n;
    return QString::fromUtf16(column.ColumnChannelText, qsizetype(n));
}

void SetColumnChannelReadout(SCREENCOLUMN& column, const QString& text)
{
    constexpr size_t kMax = std::size(SCREENCOLUMN{}.ColumnChannelText);
    const size_t n = std::min(size_t(text.size()), kMax - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, column.ColumnChannelText);
    // Clears what a longer earlier text left behind and supplies the closing NUL.
    std::fill(column.ColumnChannelText + n, column.ColumnChannelText + kMax, u'\0');
}

double ChannelScaleStep(double range)
{
    range = std::fabs(range);
    const std::pair<double, double> table[] = {{3, 0.1}, {5, 0.5}, {10, 1}, {20, 2}, {50, 5}, {100, 10}};
    for (const auto& [below, step] : table)
        if (range < below)
            return step;
    double step = 10;
    // The factors cycle 2, 2.5, 2. A range of 450 goes from 10 to 20 to 50, where 9 steps suffice.
    // The limit on k ends the loop for an infinite range.
    for (int k = 0; range / step > 10 && k < 60; ++k)
        step *= (k % 3 == 1) ? 2.5 : 2; // 20, 50, 100, 200, 500, ...
    return step;
}

std::vector<ScaleTick> ChannelScaleTicks(const ExtraChannelData& d, const CAnalysisPaneSettings& s, int n,
                                         int curveHeight, int& bandTop, int& bandBottom)
{
    std::vector<ScaleTick> ticks;
    const int m = ExtraChannelBaseline(s, n, curveHeight);
    const int unit = ChannelUnitHeight(s, n, curveHeight);
    // Both band rows are set before the early return, so the caller receives them even without
    // ticks.
    bandTop = m - unit * d.highCode / 1000 - 10;
    bandBottom = m - unit * d.lowCode / 1000 + 10;
    if (!(d.high > d.low) || d.highCode == d.lowCode)
        return ticks;
    const double step = ChannelScaleStep(d.high - d.low);
    const double codesPerUnit = (d.highCode - d.lowCode) / (d.high - d.low);
    // Counted in whole steps, so no rounding of a sum moves the last label.
    const double top = d.high / step;
    const int64_t first = int64_t(std::floor(d.low / step + 1e-9));
    // For 0 to 10 the step is 2 and top is 5: k runs from 0 to 6, labelling 0 to 10 and putting
    // the unit at 12. The 1e-9 margins absorb rounding in the divisions.
    for (int64_t k = first; double(k) < top + 2 - 1e-9 && ticks.size() < 64; ++k) {
        const double value = double(k) * step;
        const double code = d.lowCode + (value - d.low) * codesPerUnit;
        ScaleTick t;
        t.pos = m - int(std::trunc(code * unit / 1000.0));
        t.value = std::llround(value * 100);
        t.label = double(k) >= top + 1 - 1e-9 ? d.unit : QString::asprintf("%2.2f", value);
        ticks.push_back(t);
    }
    return ticks;
}
