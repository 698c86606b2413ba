#pragma once
// A bank of complex band filters (wavelets): for band i of B, a sine and a cosine kernel of a fixed
// number of periods of the band frequency i x T / B, windowed; the magnitude spectrum of a sample
// position through the bank, the phase of one band, and the phase-difference spectrum between the
// two channels of a stereo sound.
//
// The bank is built for one sampling rate and is rebuilt when asked for another, so a new sound
// never reads kernels made for the previous one. Reading the bank is const: several threads may
// compute spectra of different positions at once.
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/frame_engine.h"

// One band of the bank: its kernels (length L each).
struct WAVELET {
    std::vector<double> sine;
    std::vector<double> cosine;
    int32_t length = 0;
};

struct WaveletSettings {
    int bands = 256;          // B, 64..1024
    int cycles = 15;          // periods per kernel, 1..32
    int topPercent = 100;     // top frequency in percent of the Nyquist frequency
    int fixedLength = 0;      // 1: every kernel 70 ms per cycle x multiplier
    int multiplier = 1;       // 1..32
    int windowIndex = 2;      // analysis window index of the kernels
    int firstPhaseFreq = 4;   // percent of the top frequency (reference band of the phase mode)
    int secondPhaseFreq = 10; // Hz
    bool operator==(const WaveletSettings&) const = default;
};

class CWaveletBank {
public:
    // Builds the kernels for the rate with the settings; a bank already built for the same rate and
    // settings is kept. False when the settings are unusable (fewer than two bands, no cycles, a top
    // frequency of 0) or the memory cannot be had; the bank is then empty.
    bool Build(uint32_t rate, const WaveletSettings& settings);
    void Free();
    bool IsBuilt() const { return m_built; }
    uint32_t Rate() const { return m_rate; }
    const WaveletSettings& Settings() const { return m_settings; }
    int Bands() const { return int(m_bank.size()); }
    // The top frequency T in Hz and the band step T / B.
    int TopFrequency() const { return m_top; }
    double BandStep() const { return m_step; }
    // Kernel length of band i (0 for band 0 and outside the bank).
    int KernelLength(int band) const;
    // L1: the length of band 1, which places every band's frame.
    int LongestKernel() const { return KernelLength(1); }

    // Levels of every band at the position (levels.size() >= Bands()): trunc(dB) of the band energy
    // over L^2, or in phase mode the agreement of the band's phase with the reference band of
    // `reference` (channel 0). Level 0 is always 0. False (all levels 0) when the bank is not built
    // or the position lies within L1/2 of the start or L1 of the end.
    bool Spectrum(const PcmChannelView& view, uint32_t position, std::span<int16_t> levels,
                  double* dbValues = nullptr, bool phaseMode = false,
                  const PcmChannelView* reference = nullptr) const;
    // Phase (radians) of the band of a frequency at the position; false with phase 0 when the bank
    // is not built, the frequency lies outside the bank or the position is too close to an end.
    bool Response(const PcmChannelView& view, uint32_t position, int frequency, double& phase) const;

private:
    // S and C sums of band k over the frame centred for the position.
    void BandSums(const PcmChannelView& view, uint32_t position, int k, double& s, double& c) const;
    bool PositionUsable(const PcmChannelView& view, uint32_t position) const;

    std::vector<WAVELET> m_bank;
    WaveletSettings m_settings;
    uint32_t m_rate = 0;
    int m_top = 0;
    double m_step = 0.0;
    bool m_built = false;
};

// The phase-difference spectrum of the two channels of a 16-bit stereo sound, unwrapped along time
// over successive calls (successive columns of a display).
class CStereoPhaseSpectrum {
public:
    // levels (n/2 values) = trunc(63 - 4 |phase left - phase right|) of the n-point frames starting at
    // the position, weighted by the window (n values). False and levels untouched for a sound that is
    // not 16-bit stereo; false with levels 0 when the frame reaches past the end.
    bool Compute(const PcmChannelView& left, const PcmChannelView& right, std::span<const double> window,
                 uint32_t position, std::span<int16_t> levels);
    void Reset();

private:
    struct Channel {
        std::vector<double> phase, previousRaw, raw, wraps;
    };
    void Unwrap(Channel& ch, const std::vector<double>& transformed, int n);
    Channel m_left, m_right;
};

// The spectrum of the product of the two channels of a 16-bit stereo sound over the n-point frame
// starting at the position, weighted by the window (n values): 13.5 log10(|X_k| / (10 n^2)) for
// k < n/2; samples past the end read 0. False (out untouched) for anything but 16-bit stereo.
bool ChannelProductSpectrum(const PcmChannelView& left, const PcmChannelView& right,
                            std::span<const double> window, uint32_t position, std::span<int16_t> out,
                            std::vector<double>& work);

// The phase agreement of the two channels of a 16-bit stereo sound, bin by bin, over the n-point
// frames starting at the position: trunc(63 - 4 |d|), d the difference of the two phases brought
// into [-pi, pi], so 63 where the channels are in phase. Each call stands alone (no unwrapping
// along time), so columns may be computed in any order. False for anything but 16-bit stereo
// (out untouched), false with zeros when the frame reaches past the end.
bool StereoPhaseAgreement(const PcmChannelView& left, const PcmChannelView& right,
                          std::span<const double> window, uint32_t position, std::span<int16_t> out,
                          std::vector<double>& work);

// The inter-channel phase curve of the shown range [first, last) over `columns` pixel columns: for
// column c >= 1 at sample s = first + (last - first) c / columns, the phase of the band of
// frequency f1 on channel 0 and of f2 on channel 1 (CWaveletBank::Response), each folded by pi
// against the previous column's phase of its channel when it jumps across +-pi/2; the value is
// trunc(b - a). Column 0, columns at sample 0 and columns the bank cannot analyse stay 0.
std::vector<int> ChannelPhaseDifferenceCurve(const CWaveletBank& bank, const PcmChannelView& left,
                                             const PcmChannelView& right, uint32_t first, uint32_t last,
                                             int columns, int f1, int f2);
