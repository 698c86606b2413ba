/*
 * Turns the range a pane shows into lists of ticks, each with a position, a value and a label, for
 * the time, Fo, semitone, intensity and spectrogram scales. The time, Fo and spectrogram scales
 * first pick a step from a table of span bounds, then walk its multiples; the semitone and
 * intensity scales use fixed steps. Value scales count rows upward from a baseline, so larger
 * values get smaller row numbers. Inputs that leave nothing to scale, such as a zero sample rate,
 * give an empty list.
 */
#include "display/scale_steps.h"

#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "display/spectrogram_rows.h"

namespace {
// Returns the step of the first bound the value does not exceed. Beyond the table the steps go on
// in the 1-2-5 sequence with the table's last ratio of bound to step, so long spans still get a
// readable number of labels.
int StepFromTable(int64_t value, const int64_t (*table)[2], size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (value <= table[i][0])
            return static_cast<int>(table[i][1]);
    const double ratio = double(table[n - 1][0]) / double(table[n - 1][1]);
    int64_t step = table[n - 1][1];
    // The cap keeps the result within int: a step below 2^29 grows at most 2.5 times before the
    // loop stops. With the time table, 6000 tenths exceeds 50000 x 0.1 = 5000, so the step becomes
    // 100000 ms, whose bound of 10000 suffices.
    while (double(value) > double(step) * ratio && step < (int64_t(1) << 29)) {
        int64_t lead = step;
        while (lead >= 10)
            lead /= 10;
        // A leading 2 goes to 5 and 1 or 5 doubles; 4 is there for the Fo table, which ends at 400
        // and so continues with 1000.
        step = (lead == 2 || lead == 4) ? step * 5 / 2 : step * 2;
    }
    return static_cast<int>(step);
}
} // namespace

// Bounds are tenths of a second but steps are milliseconds: 100 tenths (10 s) gives 1000 ms, about
// ten labels.
int TimeScaleStepMs(int64_t tenths)
{
    static const int64_t table[][2] = {{1, 10},     {2, 20},       {5, 50},       {10, 100},
                                       {20, 200},   {50, 500},     {100, 1000},   {200, 2000},
                                       {500, 5000}, {1000, 10000}, {2000, 20000}, {5000, 50000}};
    return StepFromTable(tenths, table, std::size(table));
}

int SpectroScaleStepHz(int64_t span)
{
    static const int64_t table[][2] = {{10, 1},     {20, 2},       {50, 5},       {100, 10},
                                       {200, 20},   {500, 50},     {1000, 100},   {2000, 200},
                                       {8000, 500}, {16000, 1000}, {32000, 2000}, {50000, 5000}};
    return StepFromTable(span, table, std::size(table));
}

int FZeroScaleStepHz(int m)
{
    static const int64_t table[][2] = {{10, 1},   {20, 2},     {80, 5},     {160, 10},  {320, 20},
                                       {500, 50}, {2000, 100}, {4000, 200}, {8000, 400}};
    return StepFromTable(m, table, std::size(table));
}

std::vector<ScaleTick> TimeScaleTicks(const PaneGeometry& g, uint32_t start, uint32_t end, uint32_t rate,
                                      uint32_t timeOrigin)
{
    std::vector<ScaleTick> ticks;
    if (rate == 0 || end <= start)
        return ticks;
    const int64_t span = int64_t(end) - start;
    // Zoom only refines the step; positions below still use the whole span. Ten seconds at zoom 2
    // counts as 50 tenths, so labels come every 500 ms.
    const int64_t tenths = span * 10 / rate / std::max(1, g.ScreenZoom);
    const int step = TimeScaleStepMs(tenths);
    const int64_t t0 = (int64_t(start) + timeOrigin) * 1000 / rate;
    const int64_t L = span * 1000 / rate;
    if (L <= 0)
        return ticks;
    // Rounds the start up to a multiple of the step, so labels stay on round times while the view
    // scrolls: t0 = 1234 with step 100 starts at 1300.
    for (int64_t t = (t0 + step - 1) / step * step; t < t0 + L; t += step) {
        int x = static_cast<int>(int64_t(g.CurveWidth) * (t - t0) / L);
        if (g.RightToLeft)
            x = g.CurveWidth - x;
        ticks.push_back({x, t, CQuavelonDocFormats::FormatAxisTime(static_cast<int32_t>(t), false)});
    }
    return ticks;
}

// Uses the same baseline and 80 dB height as IntensityScaleTicks, so the two must change together.
// For height 400, size 50 and position 90, the baseline is row 360 and the zone runs from 200 to
// 370.
void IntensityLabelZone(const ValueAxes& a, int& top, int& bottom)
{
    const CAnalysisPaneSettings& s = *a.settings;
    const int size = a.Set == 1 ? s.Intensity2Size : s.IntensitySize;
    const int position = a.Set == 1 ? s.Intensity2Position : s.IntensityPosition;
    const int d = a.CurveHeight * size / 100;
    const int e = a.CurveHeight * position / 100;
    bottom = e + 10;
    top = std::max(0, e - 60 * d / 80 - 10);
}

std::vector<ScaleTick> FZeroScaleTicks(const ValueAxes& a, int zoneTop, int zoneBottom)
{
    std::vector<ScaleTick> ticks;
    const int y0 = a.FZeroBaseline();
    const int m = static_cast<int>(a.FZeroTop());
    if (m <= 0 || y0 <= 0)
        return ticks;
    const int step = FZeroScaleStepHz(m);
    // Stops half a step short of the top value: for m = 500 the step is 50 and the last label is
    // 450.
    for (int v = 0, n = 0; v <= m - step / 2 && n < 2 * step; v += step, ++n) {
        const int y = FZeroToY(a, v);
        if (y > zoneTop && y < zoneBottom)
            continue;
        ticks.push_back({y, v, QString::number(v)});
    }
    return ticks;
}

std::vector<ScaleTick> SemitoneScaleTicks(const ValueAxes& a)
{
    std::vector<ScaleTick> ticks;
    if (a.FZeroMax <= 0)
        return ticks;
    // Semitones of the top frequency relative to 100 Hz: 300 Hz gives about 19, so the labels run
    // from -12 to 18.
    const double S = 12.0 * std::log(a.FZeroMax / 100.0) / std::log(2.0);
    const int h = a.FZeroScaleHeight();
    const int base = a.FZeroBaseline();
    for (int n = 0; n < 24 && -12 + 6 * n <= S; ++n) {
        const int v = -12 + 6 * n;
        // The scale height stands for 20 semitones, counted from -12 at the baseline.
        ticks.push_back({base - n * 6 * h / 20, v, QString::number(v)});
    }
    return ticks;
}

std::vector<ScaleTick> IntensityScaleTicks(const ValueAxes& a)
{
    std::vector<ScaleTick> ticks;
    const CAnalysisPaneSettings& s = *a.settings;
    const int size = a.Set == 1 ? s.Intensity2Size : s.IntensitySize;
    const int position = a.Set == 1 ? s.Intensity2Position : s.IntensityPosition;
    const int d = a.CurveHeight * size / 100;
    const int e = a.CurveHeight * position / 100;
    for (int v = 0; v <= 50; v += 10)
        ticks.push_back({e - v * d / 80, v, v == 50 ? QStringLiteral("dB") : QString::number(v)});
    return ticks;
}

std::vector<ScaleTick> SpectroScaleTicks(const ValueAxes& a, int clientBottom, int bottomBand)
{
    std::vector<ScaleTick> ticks;
    const CAnalysisPaneSettings& s = *a.settings;
    if (s.SpectroFMax == 0 || a.SampleRate == 0)
        return ticks;
    // The band as the spectrogram draws it: with the second harmonic it holds twice the span in the
    // same height. Each label sits on the pixel row that draws its frequency.
    const SpectroBand band = ComputeSpectroBand(s.Size, s.Position, a.CurveHeight, clientBottom - bottomBand,
                                                s.SecondHarmonic != 0);
    const SpectroFrequencySpan shown = BandFrequencySpan(band, s.SpectroFMin, s.SpectroFMax, a.SampleRate);
    // SpectroFMin is a percentage of half the sample rate: 10 at 44100 Hz gives 2205 Hz.
    const int64_t fmin = int64_t(s.SpectroFMin) * a.SampleRate / 200;
    const double span = shown.high - shown.low;
    if (span < 1.0 || band.height <= 0)
        return ticks;
    const int step = SpectroScaleStepHz(int64_t(span));
    // Here f is the offset from fmin, so labels are round only when fmin is. The count depends on
    // the sample rate, not the shown span, so a narrow span also yields rows above the band.
    for (int64_t k = 0; k < int64_t(a.SampleRate) / (2 * step); ++k) {
        const int64_t f = k * step;
        const int y = band.bottom - 1 - static_cast<int>(double(f) * band.height / span);
        ticks.push_back({y, f + fmin, QString::number(f + fmin)});
    }
    return ticks;
}
