/*
 * Packs spectrogram levels and highlight tints into colours. The palette is computed at compile
 * time and copied into the exported table, which is indexed by half the level. Mode 3 goes through
 * that lookup, while the other modes build their colour directly. Levels out of range are limited
 * here, so callers need not clamp them.
 */
#include "display/spectrogram_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}

constexpr std::array<COLORREF, 128> MakePalette()
{
    std::array<COLORREF, 128> t{};
    for (int k = 0; k < 16; ++k) {
        const int v = 16 * k;
        t[size_t(k)] = Rgb(0, 0, v);
        t[size_t(16 + k)] = Rgb(0, v, 255);
        t[size_t(32 + k)] = Rgb(0, 255, v);
        t[size_t(48 + k)] = Rgb(v, 255, 255);
        t[size_t(64 + k)] = Rgb(255, 0, v);
        t[size_t(80 + k)] = Rgb(255, v, 255);
        t[size_t(96 + k)] = Rgb(255, 255, v);
        t[size_t(112 + k)] = Rgb(240 + k, 240 + k, 240 + k);
    }
    return t;
}
constexpr std::array<COLORREF, 128> kPalette = MakePalette();
} // namespace

const COLORREF SpectroColorTable[128] = {
#define QV_P8(i)                                                                                             \
    kPalette[i], kPalette[i + 1], kPalette[i + 2], kPalette[i + 3], kPalette[i + 4], kPalette[i + 5],        \
        kPalette[i + 6], kPalette[i + 7]
    QV_P8(0),  QV_P8(8),  QV_P8(16), QV_P8(24), QV_P8(32), QV_P8(40),  QV_P8(48),  QV_P8(56),
    QV_P8(64), QV_P8(72), QV_P8(80), QV_P8(88), QV_P8(96), QV_P8(104), QV_P8(112), QV_P8(120),
#undef QV_P8
};

COLORREF GetSpectroPaletteColor(int level)
{
    // Level 37 gives index 18, the third entry of the second run: Rgb(0, 32, 255).
    return SpectroColorTable[std::clamp(level / 2, 0, 127)];
}

COLORREF SpectroLevelColor(int mode, int level)
{
    const int v = std::clamp(level, 0, 255);
    switch (mode) {
    case 1:
        return Rgb(255 - v, 255 - v, 255 - v);
    case 2:
        // v = 173 (binary 10 101 101) gives red 128, green 160 and blue 160.
        return Rgb(v & 0xC0, (v & 0x38) << 2, (v & 0x07) << 5);
    case 3:
        return GetSpectroPaletteColor(std::max(level, 0));
    default:
        return Rgb(255, 255, 255);
    }
}

COLORREF SpectroHighlightColor(COLORREF highlight, int level)
{
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ch = int((highlight >> shift) & 0xFF);
        // The product is taken in 64 bits because a large level times 255 overflows an int. With
        // ch 200 and level 51 the loss is 40, which leaves 160.
        const int dark = std::min(int(int64_t(std::max(level, 0)) * ch / 255), ch);
        out |= COLORREF(ch - dark) << shift;
    }
    return out;
}

int SpectroLevelOf(double value, int divisor)
{
    const double t = std::trunc(value);
    // The negated test also sends NaN to 0. Past it, the cap at 2e9 keeps the cast to int defined.
    if (!(t > 0.0) || divisor <= 0)
        return 0;
    return static_cast<int>(std::min(t, 2e9)) / divisor;
}
