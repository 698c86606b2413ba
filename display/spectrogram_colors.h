#pragma once
// The colours of the spectrogram: a level (0 and up) becomes a grey, a bit-coded colour or an entry
// of the 128-colour palette, and a column inside a highlight with its own colour takes a tint of
// that colour that darkens with the level. Colours are 0x00BBGGRR values.
#include <cstdint>

#include "display/analysis_pane_settings.h"

// The palette of mode 3: eight runs of sixteen entries from black through blue, cyan, green, red,
// magenta and yellow to white.
extern const COLORREF SpectroColorTable[128];

// SpectroColorTable[min(level / 2, 127)] (0 for a negative level).
COLORREF GetSpectroPaletteColor(int level);

// The colour of a level in a spectrogram mode: 1 grey (255 - v for each channel, v = min(level,
// 255)), 2 bit-coded (bits 7-6, 5-3 and 2-0 of v become the top bits of red, green and blue),
// 3 the palette. Any other mode gives white.
COLORREF SpectroLevelColor(int mode, int level);

// The tint of a highlight colour: each channel ch becomes ch - min(level x ch / 255, ch), so level
// 0 shows the full colour and high levels go to black.
COLORREF SpectroHighlightColor(COLORREF highlight, int level);

// The level of an interpolated value: trunc(trunc(value) / divisor), 0 when negative.
int SpectroLevelOf(double value, int divisor = 5);
