#pragma once
// The spectrum section at the cursor and its two windows, without pixels: the size of the section's
// level array, the bars across the section area, the frequency readouts, the bandwidth name of the
// Spectro page, and the grid steps of the cross-section and windowed-waveform windows.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Section analysis: 0 FFT, 1 LPC, 2 wavelet.
enum SectionKind : int { kSectionFft = 0, kSectionLpc = 1, kSectionWavelet = 2 };

// Points of the section: 512 for LPC, the band count for the wavelet, the size N of the FFT spectrum
// it reads (N/2 bins from 0 Hz to the Nyquist frequency).
int SectionPointCount(int kind, int frameSize, int bands);
// Values the section's analysis writes into its array: 512 LPC points, the band count, or half the
// spectrum size M of the FFT spectrum; the array is sized for the larger of the two counts.
int SectionArraySize(int kind, int frameSize, int spectrumSize, int bands);

struct SectionGeometry {
    int width = 0;        // W
    int height = 0;       // H
    int range = 100;      // r: frequency range, 10..100 (percent of the Nyquist frequency)
    int position = 0;     // q: frequency position, 0..100
    int topPercent = 100; // p: wavelet top percent
};

// The count whose half spans 0 Hz to the Nyquist frequency: n for FFT (N/2 bins), 2 x 512 for
// the LPC points (spaced rate/1024 Hz), n for the wavelet.
int SectionFullBandCount(int kind, int n);

// The bar of each column i (0..W-1): its value v (the bar reaches from the bottom up to H/2 + v);
// the list ends at the first column whose index passes the spectrum. FFT and LPC columns read
// level[r i m / (200 W) + q m / 200] while that index is below m/2 (m the full-band count, so
// both show q % to q + r % of the Nyquist frequency); wavelet columns read
// level[r i B / (p W) + q B / 200] while below B, at two thirds of their value.
std::vector<int> SectionBars(std::span<const int16_t> levels, int kind, int n, const SectionGeometry& g);

struct SectionReadouts {
    int low = 0;    // Hz
    int high = 0;   // Hz
    int cursor = 0; // Hz (the pane's frequency under the mouse)
    int level = 0;  // dB at the cursor frequency
};
// lo = q rate / 200; hi = min(r rate / 200 + lo, rate / 2) (wavelet: SpectroFMax rate / 200 + lo);
// the level at the cursor frequency: wavelet level[c B / T], T = trunc(bankRate p / 200); FFT and
// LPC level[c m / rate] (m the full-band count), 0 while suppressed. Indexes outside the array
// read 0.
SectionReadouts ComputeSectionReadouts(std::span<const int16_t> levels, int kind, int n,
                                       const SectionGeometry& g, uint32_t rate, int spectroFMax,
                                       int cursorFrequency, uint32_t bankRate, bool suppressLevel);
// Column of the mouse-frequency marker, -1 when it lies outside (0, W).
int SectionMarkerX(int cursorFrequency, int low, const SectionGeometry& g, uint32_t rate);

// The bandwidth name of an exponent e at a rate (d = e - rate / 11025).
std::string BandwidthName(int exponent, uint32_t rate);

// The top of the LPC frame-length slider: 1024 samples, or the 60 ms a sound of this rate starts
// with when that is longer, so the slider can always stand where its readout says.
int LpcLengthSliderMaximum(uint32_t rate);

// Cross-section window: the frequency grid step of a span in Hz, and the stem step of n points.
int CrossSectionFrequencyStep(int span);
int CrossSectionStemStep(int points);
// The cross-section window's points between 0 Hz and the Nyquist frequency (F of its index
// i = 2 F f / rate): the 512 LPC points, the N/2 FFT bins, or B x 100 / p for B wavelet bands
// spread over p % of the Nyquist frequency.
int CrossSectionBins(int kind, int fftSize, int waveletBands, int topPercent);
// Windowed-waveform window: the sample reduction of a window of K samples in a client width.
int WindowedWaveReduction(int windowLength, int clientWidth);
