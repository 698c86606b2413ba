#pragma once
// Lining up the spectrogram's frequency scale with the Fo curve's scale, so that a harmonic drawn
// by the spectrogram lies under the Fo value the curve shows. The spectrogram's range is in percent
// of the Nyquist frequency and the Fo scale's top in per mille below the Fo maximum, so the
// alignment is exact only to the nearest percent; the Fo scale is then adjusted to the
// spectrogram's rounded top.

// The pane and sound fields the alignment changes or restores.
struct SpectroScaleFields {
    int FZeroSize = 10;      // per mille: the Fo scale's top is FZeroMax x (1000 - FZeroSize) / 1000
    int FZeroPosition = 100; // per mille
    int FZeroAutomatic = 1;
    int Size = 80;     // spectrogram height, percent of the curve area
    int Position = 80; // spectrogram position, percent
    int SpectroFMin = 0;   // percent of the Nyquist frequency
    int SpectroFMax = 100; // percent of the Nyquist frequency
    int exponent = 8;      // analysis frame size N = 2^exponent
};

// The frame-size exponent the alignment takes for a sampling rate (a narrow band, so that the
// harmonics separate), or -1 when the rate keeps its own. oneShot: the "Align" button, which takes
// 12 at 22050 Hz. Exponents are limited to 12, the largest frame the spectrogram draws.
int AlignmentExponentForRate(unsigned rate, bool oneShot);

// The "Align with F0 scale" check: the Fo scale's top becomes at least 500 Hz, the spectrogram
// shows 0 Hz up to that top and fills the curve area; the Fo scale is made to end where the
// spectrogram's rounded top ends. fzeroMax is the analysis settings' Fo maximum (Hz).
SpectroScaleFields AlignSpectroWithFoScale(const SpectroScaleFields& in, int fzeroMax, unsigned rate);

// The "Align" button: maps the Fo range [fzeroMin, fzeroMax] of the analysis settings onto the
// spectrogram's range without switching the Fo scale to fixed and without changing the
// spectrogram's size and position.
SpectroScaleFields AlignSpectroOnce(const SpectroScaleFields& in, int fzeroMin, int fzeroMax, unsigned rate);
