#pragma once
// Harmonic peak lists of one analysis frame: the shaping of dB spectra into the comb spectrum, the
// Fourier and all-pole peak pickers, the line spectrum drawn by the comb display, the retained-
// harmonics filter across display columns and the mean valley depth of a spectrum.
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/fo_settings.h"

// One spectral peak: frequency in Hz, then level (shaped dB or dB, by picker).
struct HARMONIC {
    int32_t frequency = 0;
    int32_t level = 0;
};

constexpr int kHarmonicPeakCapacity = 128;

// The fixed peak list of the last frame processed; entries past the count are zero.
struct HARMONICPEAKLIST {
    HARMONIC peaks[kHarmonicPeakCapacity];
    uint32_t count = 0;
    void Clear();
};

// Peak list of an analysed frame (the sound buffer's first SPECTRO holds the last comb frame's peaks).
struct SPECTRO {
    std::vector<HARMONIC> harmonics = std::vector<HARMONIC>(512);
};

// Tilt of the comb spectrum: ProcessEnhancement dB per octave above 100 Hz (0 below).
double CombTilt(double frequency, int enhancement);
// Shaping of one dB value: contrast x (x + zero level + tilt) / 10; the comb leaves the zero level out.
double ShapeCombValue(double x, double frequency, const CFoSettings& s, bool withZeroLevel);
// The same with the tilt given (from CombTiltTable): the same arithmetic, so the same value.
double ShapeCombValueWithTilt(double x, double tilt, const CFoSettings& s, bool withZeroLevel);

// The tilts of bins 0 .. count-1 at i x binHz, kept while the bin spacing, the count and the
// enhancement stay the same: every frame of a pass shapes the same bins, and the logarithm of
// each bin's frequency was a large part of a frame's cost.
class CombTiltTable {
public:
    std::span<const double> Of(double binHz, int count, int enhancement);

private:
    double m_binHz = -1.0;
    int m_enhancement = 0;
    std::vector<double> m_tilt;
};

// The peak scan shared by the Fourier picker and the comb. shaped[i] lies at i x binHz; the scan
// covers i = 1 .. shaped.size() - 2 within [GenMinHarm, GenMaxHarm]; a peak must exceed the
// spectral maximum (over i = 2 .. size - 2, at least 0) minus ProcessDeltaMax and rise SNRatio above
// the last valley. Returns the number of peaks written (at most capacity); ymax receives the maximum.
uint32_t ScanShapedPeaks(std::span<const double> shaped, double binHz, const CFoSettings& s, HARMONIC* out,
                         uint32_t capacity, double* ymax = nullptr);

// Fourier picker on a short-frame dB spectrum (the M/2 values of an M-point frame, value i at
// i x rate / M). Clears the list first.
void PickFftPeaksFromSpectrum(std::span<const int16_t> spectrum, int rate, const CFoSettings& s,
                              HARMONICPEAKLIST& list);

// All-pole picker on the model's power sampled every stepHz from 0 (power[k] at k x stepHz, raw,
// unshaped). frameLength is the LPC frame length the levels are normalised by. Clears the list first.
void PickLpcPeaksFromPowers(std::span<const double> power, double stepHz, int frameLength,
                            const CFoSettings& s, HARMONICPEAKLIST& list);

// Line spectrum of a picked list: lifts the levels by 60, drops the peaks that stay negative, packs
// the rest and writes level x 16 at cell trunc(frequency / hzPerCell). The list keeps the packed peaks.
void WriteLineSpectrum(HARMONICPEAKLIST& list, std::span<int16_t> cells, double hzPerCell);

// Retained-harmonics filter over the display columns (consecutive blocks of entriesPerColumn peaks,
// each ended by a peak of frequency 0). Returns 1.
int SelectHarmonicPeaks(HARMONIC* entries, unsigned columnCount, unsigned entriesPerColumn,
                        double msPerColumn, const CFoSettings& s);

// Mean depth of the valleys of a dB spectrum buffer (integer dB), 0 without a valley.
int SpectralValleyDepth(std::span<const int16_t> values);
