/*
 * Switches a settings record between black-and-white and its default colours, computes greys and
 * darkened colours, and compares integer records for sorting. The functions share no state; the
 * three comparators differ only in the position they hand to CompareIntAt.
 */
#include "display/pane_utilities.h"

#include <algorithm>
#include <cstring>

#include "display/spectrogram_colors.h"

void SetBlackAndWhite(CAnalysisPaneSettings& s, const CAnalysisPaneSettings& defaults, bool on)
{
    // The members the switch turns black (or off), each restored from its default companion.
    static constexpr COLORREF CAnalysisPaneSettings::*kColours[] = {
        &CAnalysisPaneSettings::FZeroColor,
        &CAnalysisPaneSettings::FZero2Color,
        &CAnalysisPaneSettings::FZeroSpectroCombColor,
        &CAnalysisPaneSettings::FZero2SpectroCombColor,
        &CAnalysisPaneSettings::IntensityColor,
        &CAnalysisPaneSettings::Intensity2Color,
        &CAnalysisPaneSettings::WaveColor,
        &CAnalysisPaneSettings::Wave0Color,
        &CAnalysisPaneSettings::Wave1Color,
        &CAnalysisPaneSettings::Wave2Color,
        &CAnalysisPaneSettings::FZeroAutocorrelationColor,
        &CAnalysisPaneSettings::FZeroAmdfColor,
        &CAnalysisPaneSettings::FZeroCepstrumColor,
        &CAnalysisPaneSettings::FZeroHarmoColor,
        &CAnalysisPaneSettings::FZero2HarmoColor,
        &CAnalysisPaneSettings::FZeroBrushColor,
        &CAnalysisPaneSettings::FZero2BrushColor,
        &CAnalysisPaneSettings::TimeColor,
        &CAnalysisPaneSettings::Time2Color,
        &CAnalysisPaneSettings::TimeSpectroCombColor,
        &CAnalysisPaneSettings::Time2SpectroCombColor,
    };
    s.BackgroundColor = on ? 0xFFFFFF : defaults.BackgroundColor;
    // Switching off reads defaults, not a saved copy, so colours set in s before switching on do
    // not return. A new curve colour has to join the table to take part in both directions.
    for (COLORREF CAnalysisPaneSettings::*member : kColours)
        s.*member = on ? 0 : defaults.*member;
    s.IntensityFull = on ? 0 : defaults.IntensityFull;
    s.BlackAndWhite = on ? 1 : 0;
}

COLORREF DarkenColor(int level, COLORREF colour)
{
    return SpectroHighlightColor(colour, level);
}

COLORREF InvertedGrey(int level)
{
    // Returning early keeps 255 - level from going negative and wrapping as unsigned. Level 55
    // gives 200, so 0xC8C8C8.
    if (level >= 255)
        return 0;
    const uint32_t v = uint32_t(255 - std::max(0, level));
    return v | (v << 8) | (v << 16);
}

namespace {
int CompareIntAt(const void* a, const void* b, int position)
{
    int32_t x = 0, y = 0;
    std::memcpy(&x, static_cast<const int32_t*>(a) + position, sizeof x);
    std::memcpy(&y, static_cast<const int32_t*>(b) + position, sizeof y);
    // Comparing instead of subtracting avoids signed overflow for values far apart. Positions
    // count from 0, so CompareSeventhInt needs records of at least seven ints.
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

int CompareThirdInt(const void* a, const void* b)
{
    return CompareIntAt(a, b, 2);
}
int CompareFifthInt(const void* a, const void* b)
{
    return CompareIntAt(a, b, 4);
}
int CompareSeventhInt(const void* a, const void* b)
{
    return CompareIntAt(a, b, 6);
}
