/*
 * Maps the analysis pane between client pixels, samples and curve values, working from the
 * PaneGeometry or ValueAxes passed in and keeping no state of its own. LayoutPane has to run
 * before the column functions and again after a resize or zoom, since they read its LeftMargin,
 * CurveWidth and ScrollOffset; PixelToSample also needs ShownBegin and ShownEnd, which LayoutPane
 * leaves alone. On the vertical side, FZeroBaseline and FZeroScaleHeight feed both directions of
 * the Fo conversion, so a change to one direction needs the matching change in the other. Rows
 * grow downwards, so a height is a baseline minus a row.
 */
#include "display/pane_geometry.h"
#include "display/spectrogram_rows.h"

#include <algorithm>
#include <cmath>

void LayoutPane(PaneGeometry& g, int clientWidth, int clientHeight, int iconWidth, int iconHeight,
                int screenZoom, bool useBitmap)
{
    g.ClientWidth = clientWidth;
    g.ClientHeight = clientHeight;
    g.LeftMargin = iconWidth + 20;
    g.BottomBand = 2 * iconHeight / 3;
    g.ScreenZoom = std::max(1, screenZoom);
    const int w = std::max(0, clientWidth - kRightStrip);
    const int zoomed = g.ScreenZoom * w;
    g.MaxScrollOffset = zoomed - w;
    // The previous offset survives where it still fits. With client width 810 and zoom 2, w is
    // 800, zoomed 1600 and the maximum 800, so an offset of 1000 left from zoom 3 drops to 800.
    g.ScrollOffset = std::clamp(g.ScrollOffset, 0, std::max(0, g.MaxScrollOffset));
    g.CurveWidth = std::max(0, zoomed - g.LeftMargin);
    g.CurveHeight = std::max(0, clientHeight - g.BottomBand);
    g.CurveOriginX = useBitmap ? 0 : g.LeftMargin;
}

int ScrollPage(int curveWidth, int zoom)
{
    if (zoom <= 0)
        return 0;
    return static_cast<int>(std::trunc(std::trunc(double(curveWidth) / zoom) - (zoom - 1) * 10.0));
}

int SampleToPixel(const PaneGeometry& g, uint32_t begin, uint32_t end, uint32_t sample)
{
    // The 0 for a sample outside the range is not mirrored and equals a real column, so a caller
    // that must tell them apart has to test the range itself.
    if (sample < begin || sample > end)
        return 0;
    // The column counts from the start of the zoomed curve, before LeftMargin and ScrollOffset
    // come in. The product needs 64 bits: 10 million samples times 1548 columns exceeds 32.
    int x =
        end == begin ? 0 : static_cast<int>(int64_t(sample - begin) * g.CurveWidth / int64_t(end - begin));
    if (g.RightToLeft)
        x = g.CurveWidth - x;
    return x;
}

uint32_t PixelToSample(const PaneGeometry& g, int x, uint32_t soundFrames)
{
    if (g.RightToLeft)
        x = g.CurveWidth - x;
    int64_t xx = g.RightToLeft ? int64_t(x) + g.ScrollOffset + g.LeftMargin
                               : int64_t(x) + g.ScrollOffset - g.LeftMargin;
    // Without this a position left of the curve would give a sample before ShownBegin. Left to
    // right, with margin 52, no scroll, CurveWidth 800 and 1000 to 5000 shown, x 252 gives xx 200
    // and sample 2000.
    xx = std::max<int64_t>(0, xx);
    const double span = double(g.ShownEnd) - double(g.ShownBegin);
    const double s =
        g.CurveWidth > 0 ? double(g.ShownBegin) + span * double(xx) / g.CurveWidth : g.ShownBegin;
    const uint64_t sample = static_cast<uint64_t>(std::max(0.0, s));
    // The limit is the sound's length, not ShownEnd, so a pixel right of the curve can still
    // return a sample beyond the shown range.
    if (sample < soundFrames)
        return static_cast<uint32_t>(sample);
    // The sum is taken in 64 bits so that two large sample numbers do not wrap before the halving.
    return static_cast<uint32_t>((uint64_t(g.ShownBegin) + g.ShownEnd) / 2);
}

void PixelsToSamples(const PaneGeometry& g, int x1, int x2, uint32_t begin, uint32_t end, bool active,
                     uint32_t& selectionBegin, uint32_t& selectionEnd)
{
    if (!active || g.CurveWidth <= 0) {
        selectionBegin = selectionEnd = 0;
        return;
    }
    const int d = g.ScrollOffset - g.LeftMargin;
    int a = std::max(0, x1 + d);
    int b = std::max(0, x2 + d);
    if (a > b)
        std::swap(a, b);
    if (g.RightToLeft) {
        // Mirroring reverses the order, so the new left end comes from b: with CurveWidth 800,
        // columns 100 and 300 become 500 and 700.
        const int na = g.CurveWidth - b, nb = g.CurveWidth - a;
        a = std::max(0, na);
        b = std::max(0, nb);
    }
    a = std::min(a, g.CurveWidth);
    b = std::min(b, g.CurveWidth);
    const int64_t span = int64_t(end) - int64_t(begin);
    // With a and b held to 0..CurveWidth, the results stay within begin..end, and column
    // CurveWidth maps exactly to end.
    selectionBegin = static_cast<uint32_t>(int64_t(a) * span / g.CurveWidth + begin);
    selectionEnd = static_cast<uint32_t>(int64_t(b) * span / g.CurveWidth + begin);
}

bool SelectionRectFromSamples(const PaneGeometry& g, uint32_t begin, uint32_t end, uint32_t selectionBegin,
                              uint32_t selectionEnd, QRect& rect)
{
    if (end <= begin)
        return false;
    auto column = [&](uint32_t s) -> int {
        if (s < begin)
            return 0;
        return static_cast<int>(int64_t(g.CurveWidth) * (int64_t(s) - begin) / (int64_t(end) - begin));
    };
    int left = column(selectionBegin), right = column(selectionEnd);
    if (g.RightToLeft) {
        left = g.CurveWidth - left;
        right = g.CurveWidth - right;
    }
    if (left > right)
        std::swap(left, right);
    // Moves curve columns to client pixels. A QRect made from two corner points includes both, so
    // an interval that falls in one column still gives a rectangle one pixel wide.
    const int shift = g.LeftMargin - g.ScrollOffset + 1;
    rect = QRect(QPoint(left + shift, kScrollBand), QPoint(right + shift, g.CurveBottom()));
    return true;
}

int ScrollPosition(const PaneGeometry& g, PaneScrollCode code, int trackPosition)
{
    // A line step is 1/32 of this width and a page step half of it: client width 852 with margin
    // 52 gives 800, so 25 and 400 pixels.
    const int v = g.ClientWidth - g.LeftMargin;
    int pos = g.ScrollOffset;
    switch (code) {
    case PaneScrollCode::LineLeft:
        pos = std::max(0, g.ScrollOffset - v / 32);
        break;
    case PaneScrollCode::LineRight:
        pos = std::min(g.ScrollOffset + v / 32, g.CurveWidth);
        break;
    case PaneScrollCode::PageLeft:
        pos = std::max(0, g.ScrollOffset - v / 2);
        break;
    case PaneScrollCode::PageRight:
        pos = std::min(g.ScrollOffset + v / 2, g.CurveWidth);
        break;
    case PaneScrollCode::Track:
        pos = trackPosition;
        break;
    case PaneScrollCode::Other:
        break;
    }
    // The steps to the right are bounded by CurveWidth, which can exceed MaxScrollOffset, and
    // trackPosition is taken as given, so this clamp is what keeps the offset in range.
    return std::clamp(pos, 0, std::max(0, g.MaxScrollOffset));
}

int WheelScrollOffset(const PaneGeometry& g, int delta)
{
    return std::clamp(g.ScrollOffset + delta / 2, 0, std::max(0, g.MaxScrollOffset));
}

// ---------------------------------------------------------------------------------------------
// Rows and values

int AutomaticFZeroSize(int meanFZero, int fzeroMax, int size)
{
    if (fzeroMax == 0 || meanFZero <= 70)
        return size;
    // Mean 100 under a ceiling of 500 gives share 500 and size 500, for which FZeroTop is 250 Hz.
    // Mean 250 gives share 1250, and the clamp turns the negative size into 0.
    const int64_t share = int64_t(meanFZero) * 2500 / fzeroMax;
    return static_cast<int>(std::clamp<int64_t>(1000 - share, 0, 999));
}

int ValueAxes::FZeroSizeOf() const
{
    return Set == 1 ? settings->FZero2Size : settings->FZeroSize;
}
int ValueAxes::FZeroPositionOf() const
{
    return Set == 1 ? settings->FZero2Position : settings->FZeroPosition;
}
int ValueAxes::FZeroBaseline() const
{
    return static_cast<int>(unsigned(FZeroPositionOf()) * unsigned(CurveHeight) / 100u);
}
int ValueAxes::FZeroScaleHeight() const
{
    // Size works in reverse, a larger one giving a lower curve: 500 on a CurveHeight of 400 leaves
    // 200 pixels, and 1000 leaves 0, which the callers must test before dividing.
    return static_cast<int>(unsigned(1000 - FZeroSizeOf()) * unsigned(CurveHeight) / 1000u);
}
double ValueAxes::FZeroTop() const
{
    return double(FZeroMax) * (1000 - FZeroSizeOf()) / 1000.0;
}

namespace {
int Nyquist(const ValueAxes& a)
{
    return static_cast<int>(a.SampleRate / 2);
}
bool Semitone(const ValueAxes& a)
{
    return a.settings->ScaleSemitone != 0;
}
// Fo of a height above the baseline on the semitone scale: the baseline carries 50 Hz and one
// semitone is h / 20 pixels.
double SemitoneFo(int h, double dy)
{
    // t counts tenths of a semitone from 100 Hz, which sits twelve semitones up. With h 200, dy
    // 120 gives t 0 and 100 Hz, while dy 0 gives t -120 and 50 Hz.
    const double t = std::trunc((dy - h * 12 / 20) * 200.0 / h);
    return 100.0 * std::pow(2.0, t / 120.0);
}
} // namespace

int YToSpectroFrequency(const ValueAxes& a, int y)
{
    // The inverse of the spectrogram's rows: the band lies where Size and Position put it, and each
    // pixel row shows `factor` analysed rows (two with the second harmonic), the last one drawn on
    // top. The frequency of that analysed row is returned, rounded up to a whole hertz so that the
    // row it names is the row it was read from.
    const CAnalysisPaneSettings& s = *a.settings;
    const SpectroBand band =
        ComputeSpectroBand(s.Size, s.Position, a.CurveHeight, a.CurveHeight, s.SecondHarmonic != 0);
    if (band.height <= 0 || y < band.top || y >= band.bottom)
        return 0;
    // The lowest row of the band is y = bottom - 1. With factor 2 it names analysed row 1 and the
    // row above it 3, the upper of each pair.
    const int64_t r = int64_t(band.bottom - 1 - y) * band.factor + band.factor - 1;
    // f = Nyquist x (fmin + (fmax - fmin) x r / H) / 100, with Nyquist = rate / 2.
    const int64_t num = int64_t(a.SampleRate) * (int64_t(s.SpectroFMin) * band.height +
                                                 int64_t(s.SpectroFMax - s.SpectroFMin) * r);
    const int64_t den = 200 * int64_t(band.height);
    if (num <= 0)
        return 0;
    // Adding den - 1 rounds up, which relies on num being positive here. At rate 22050, with
    // limits 0 and 100, height 300 and r 1, 36.75 becomes 37 Hz.
    return static_cast<int>(std::min<int64_t>((num + den - 1) / den, INT32_MAX));
}

int YToFZero(const ValueAxes& a, int y)
{
    const CAnalysisPaneSettings& s = *a.settings;
    const int B = a.FZeroBaseline();
    if (s.FZeroOnSpectrogramScale) {
        if (B == 0)
            return 0;
        // On this scale the baseline row carries SpectroFMin and row 0 carries SpectroFMax, both
        // as percentages of the Nyquist frequency.
        const double n = Nyquist(a);
        return static_cast<int>(s.SpectroFMin * n / 100 +
                                std::trunc((s.SpectroFMax - s.SpectroFMin) * n / (B * 100.0) * (B - y)));
    }
    const int h = a.FZeroScaleHeight();
    if (h == 0 || B == 0)
        return 0;
    const int dy = std::max(0, B - y);
    if (Semitone(a))
        return static_cast<int>(SemitoneFo(h, dy));
    // Row 0 carries FZeroTop and the baseline 0 Hz: with B 400 and a top of 250, row 200 reads 125
    // Hz.
    return static_cast<int>(a.FZeroTop() * dy / B);
}

int YToFZeroUnclamped(const ValueAxes& a, int y)
{
    const int h = a.FZeroScaleHeight();
    const int B = a.FZeroBaseline();
    if (h == 0 || B == 0)
        return 0;
    if (Semitone(a))
        return static_cast<int>(SemitoneFo(h, B - y));
    // Below the baseline B - y turns negative and so does the result: with B 400 and a top of 250,
    // row 480 gives -50 Hz.
    return static_cast<int>(a.FZeroTop() / B * (B - y));
}

int FZeroHeight(const ValueAxes& a, double fo)
{
    // The logarithm further down needs a positive value; 0 Hz therefore sits on the baseline on
    // every scale.
    if (fo <= 0)
        return 0;
    const CAnalysisPaneSettings& s = *a.settings;
    const int B = a.FZeroBaseline();
    if (s.FZeroOnSpectrogramScale) {
        const double n = Nyquist(a);
        const double perPixel = (s.SpectroFMax - s.SpectroFMin) * n / (B * 100.0);
        // The test on perPixel also covers equal frequency limits, where the division would have a
        // zero divisor.
        return perPixel > 0 ? static_cast<int>((fo - s.SpectroFMin * n / 100) / perPixel) : 0;
    }
    const int h = a.FZeroScaleHeight();
    if (h == 0 || B == 0)
        return 0;
    if (Semitone(a)) {
        // Inverse of SemitoneFo, again in tenths of a semitone from 100 Hz: with h 200, 100 Hz
        // gives t 0 and a height of 120. Both must keep the same reference and the same 12 / 20
        // offset.
        const int t = static_cast<int>(std::trunc(120.0 * std::log(fo / 100.0) / std::log(2.0)));
        return t * h / 200 + h * 12 / 20;
    }
    const double top = a.FZeroTop();
    return top > 0 ? static_cast<int>(std::trunc(fo / (top / B))) : 0;
}

int FZeroToY(const ValueAxes& a, double fo)
{
    return a.FZeroBaseline() - FZeroHeight(a, fo);
}

int YToIntensity(const ValueAxes& a, int y)
{
    const CAnalysisPaneSettings& s = *a.settings;
    const int size = a.Set == 1 ? s.Intensity2Size : s.IntensitySize;
    const int position = a.Set == 1 ? s.Intensity2Position : s.IntensityPosition;
    const int d = size * a.CurveHeight / 100;
    if (d == 0)
        return 0;
    // The size's share of the height carries 80 dB. With size 50, position 100 and CurveHeight
    // 400, d is 200 and row 300 reads 40; rows below the baseline read 0.
    return std::max(0, (position * a.CurveHeight / 100 - y) * 80 / d);
}

int YToIntensityCentered(const ValueAxes& a, int y)
{
    const CAnalysisPaneSettings& s = *a.settings;
    const int d = s.IntensitySize * a.CurveHeight / 100;
    if (d == 0)
        return 100;
    // The zero row lies half the size above the position: size 50 and position 60 on 400 pixels
    // put it at row 140. Rows below it give negative values.
    return (a.CurveHeight * (s.IntensityPosition - s.IntensitySize / 2) / 100 - y) * 80 / d;
}

int YToWave(const ValueAxes& a, int y)
{
    const CAnalysisPaneSettings& s = *a.settings;
    const int d = s.WaveSize * a.CurveHeight / 100;
    if (d == 0)
        return 100;
    // Values are signed around WavePosition: with size and position 50 on 400 pixels, row 100
    // gives 40 and row 300 gives -40.
    return (a.CurveHeight * s.WavePosition / 100 - y) * 80 / d;
}

int YToChannel(const ValueAxes& a, int y)
{
    const CAnalysisPaneSettings& s = *a.settings;
    if (s.SubglottalSize[0] * a.CurveHeight / 100 == 0)
        return 0;
    // The result is a plain pixel distance above the position of entry 0; the size only decides
    // whether there is a value at all.
    return a.CurveHeight * s.SubglottalPosition[0] / 100 - y;
}

int IntensityHeight(const ValueAxes& a, int db)
{
    const CAnalysisPaneSettings& s = *a.settings;
    const int size = a.Set == 1 ? s.Intensity2Size : s.IntensitySize;
    // The size is cut to whole pixels before the scaling, as in YToIntensity, so both directions
    // share the same 80 dB height.
    return db * (size * a.CurveHeight / 100) / 80;
}
