#pragma once
// Where the spectrogram lies in the analysis pane and how its pixel rows read a column's spectrum:
// the band (height and bottom from Size and Position), the spectrum index, interpolation fraction
// and high-frequency emphasis of every analysed row, and the row of a frequency for the marks.
//
// Each analysis is mapped on its own scale: a Fourier spectrum of N points has N/2 bins from 0 Hz
// to the Nyquist frequency, the all-pole (LPC) spectrum 512 points over the same span, the wavelet
// bank its bands from 0 to its top frequency; the marks are placed in the band's own frequency span.
#include <cstdint>
#include <vector>

#include "display/analysis_pane_settings.h"

enum class SpectroKind { Fourier = 0, Lpc = 1, Wavelet = 2 };

// Points of the all-pole spectrum between 0 Hz and the Nyquist frequency.
constexpr int kLpcSpectrumPoints = 512;

struct SpectroBand {
    int top = 0;    // first client row of the band
    int bottom = 0; // client row below the band's last row
    int height = 0; // H
    int factor = 1; // analysed rows per pixel row (2 with the second harmonic)
    int Rows() const { return height * factor; }
    // Client row of analysed row r (row 0 at the bottom).
    int RowY(int r) const { return bottom - 1 - r / factor; }
};

// H = Size x curveHeight / 100; bottom = Position x curveBottom / 100 (curveBottom = client height
// less the bottom band); top = bottom - H. An empty band (H <= 0) has no rows.
SpectroBand ComputeSpectroBand(int size, int position, int curveHeight, int curveBottom, bool secondHarmonic);

struct SpectroRow {
    int index = -1; // spectrum index of the lower neighbour, -1: the row reads nothing
    int next = -1;  // spectrum index of the upper neighbour
    double frac = 0.0;
    double emphasis = 0.0; // added dB
};

struct SpectroRowMap {
    SpectroKind kind = SpectroKind::Fourier;
    std::vector<SpectroRow> rows;
    int zeroLevel = -15; // ZeroTreshold
    int multFactor = 28; // MultFactor
    // Interpolated value L of row r: (s[i] + zero + G) x mult, linearly toward s[i+1]. 0 for a
    // row that reads nothing.
    double Value(const int16_t* spectrum, int r) const;
    // The level shown: trunc(trunc(L) / 5), 0 when negative.
    int Level(const int16_t* spectrum, int r) const;
};

// halfBins: the spectrum's points between 0 Hz and the Nyquist frequency (N/2 for Fourier,
// kLpcSpectrumPoints for LPC, the band count for the wavelet bank); bins: the points the column
// holds. fmin/fmax: SpectroFMin and SpectroFMax in percent of the Nyquist frequency.
SpectroRowMap BuildSpectroRowMap(SpectroKind kind, const SpectroBand& band, int fmin, int fmax, int halfBins,
                                 int bins, uint32_t rate, int enhancement, int zeroLevel, int multFactor);

// The emphasis of a frequency: 3.3 x enhancement x log10(F / 100) at or above 100 Hz, else 0.
double SpectroEmphasis(double frequency, int enhancement);

// The frequency span (Hz) the band shows: from fmin % of the Nyquist frequency over factor x
// (fmax - fmin) %.
struct SpectroFrequencySpan {
    double low = 0.0;
    double high = 0.0;
};
SpectroFrequencySpan BandFrequencySpan(const SpectroBand& band, int fmin, int fmax, uint32_t rate);
// Client row of a frequency in the band, -1 when it lies outside the band (or is 0).
int SpectroFrequencyY(const SpectroBand& band, const SpectroFrequencySpan& span, double frequency);
