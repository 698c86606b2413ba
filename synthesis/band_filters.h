#pragma once
// The filters of the MIDI page's "Filtering" group: Butterworth and Chebyshev (type I) IIR filters
// of a given order as low-pass, band-pass or high-pass, designed from the analog prototype by the
// bilinear transform with prewarped edges and run as a cascade of second-order sections; and the
// two tables of preset filters whose cut-off the page shows as a reading aid.
#include <complex>
#include <cstdint>
#include <vector>

#include <QString>

enum FilterPassType : int { FILTERPASS_LOW = 0, FILTERPASS_BAND = 1, FILTERPASS_HIGH = 2 };
enum FilterDesignType : int { FILTERDESIGN_PHASE = 0, FILTERDESIGN_BUTTERWORTH = 1, FILTERDESIGN_CHEBYSHEV = 2,
                              FILTERDESIGN_WHISPER = 3 };

// A preset: index, cut-off as a fraction of the Nyquist frequency, six numerator and five denominator
// coefficients (the leading 1 implied) of a fifth-order Butterworth filter.
struct FILTERCOEFF {
    int32_t index = 0;
    double cutoff = 0.0;
    double b[6] = {};
    double a[5] = {};
};

// The 34 low-pass presets (cut-offs 0.0125 .. 0.9375) and the 2 high-pass presets (0.005625,
// 0.006875), computed once.
const std::vector<FILTERCOEFF>& LowPassPresets();
const std::vector<FILTERCOEFF>& HighPassPresets();
// The cut-off of a preset in Hz at a rate: trunc(fraction x rate x 0.5).
uint32_t PresetCutoffHz(const FILTERCOEFF& preset, uint32_t rate);

struct FILTERDESIGN {
    int type = FILTERDESIGN_BUTTERWORTH; // Butterworth or Chebyshev
    int pass = FILTERPASS_BAND;
    int order = 8;         // 1..16; a band-pass filter uses a prototype of half the order (at least 1)
    double rippleDb = 3.0; // Chebyshev pass-band ripple
    double lowHz = 0.0;    // lower edge (band-pass, high-pass)
    double highHz = 0.0;   // upper edge (band-pass, low-pass)
    uint32_t rate = 22050;
};

// The ripple in dB of the page's ripple setting (tenths of a dB, 1..60).
inline double RippleDbFromSetting(int setting)
{
    return (setting < 1 ? 1 : setting > 60 ? 60 : setting) / 10.0;
}

// One second-order section: y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BIQUAD {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

class CIirFilter {
public:
    // Designs the filter; false with a message when the edges do not fit (0 < low < high < rate / 2
    // as the pass type needs them) or the type is not an IIR design.
    bool Design(const FILTERDESIGN& design, QString* error = nullptr);
    const std::vector<BIQUAD>& Sections() const { return m_sections; }
    // The magnitude of the response at a frequency (Hz).
    double Magnitude(double hz) const;
    // Filters the samples in place, from a rest state (values outside the 16-bit range are clipped
    // when written to 16-bit).
    void Process(std::vector<double>& samples) const;
    // Filters 16-bit samples into a new 16-bit buffer, clipped to -32767..32767.
    std::vector<int16_t> Process(const std::vector<int16_t>& samples) const;

private:
    std::vector<BIQUAD> m_sections;
    uint32_t m_nRate = 22050;
};

// Spectral devoicing ("Whisper"): short-time spectra of 512 points with their magnitudes kept and
// their phases replaced by random ones (reproducible from the seed), added back with overlap; the
// result keeps the spectral envelope and loses the voicing. Clipped to -32767..32767.
std::vector<int16_t> WhisperSamples(const std::vector<int16_t>& samples, uint32_t seed = 1);
