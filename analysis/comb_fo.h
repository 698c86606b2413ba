#pragma once
// Spectral comb Fo: every harmonic peak of a frame votes for the fundamentals it could be a
// harmonic of (peak pass) and every pair of neighbouring peaks for their spacing (spacing pass);
// the best-voted frequency is the Fo unless one of three voicing tests fails.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/fo_settings.h"
#include "analysis/peak_picking.h"

// One comb candidate: frequency in Hz and its score.
struct COMBCANDIDATE {
    int32_t frequency = 0;
    int32_t score = 0;
};

// What one comb frame leaves behind for the display, the pages and the tracking. The sound buffer
// carries these as members.
struct CCombState {
    HARMONICPEAKLIST HarmonicPeakList;                        // the frame's peaks
    std::vector<SPECTRO> m_spectro = std::vector<SPECTRO>(1); // first element: the last comb frame's peaks
    std::vector<double> CombScoreCurve = std::vector<double>(kMaxCombFrequency); // score per Hz
    std::array<COMBCANDIDATE, kMaxCombCandidates> CombCandidates{};              // best first
    std::vector<int32_t> ExportedCandidates =
        std::vector<int32_t>(kMaxCombCandidates); // best DynamicNbValue Fo
};

// The comb on a frame's dB spectrum: spectrum holds N/2 values, value i at i x rate / frameSize Hz.
// peakLevel is the sound's peak level in dB, the reference of the level test. Returns Fo or 0.
int ComputeFoCombSpectrum(std::span<const int16_t> spectrum, int frameSize, int rate, int zeroCrossings,
                          int peakLevel, const CFoSettings& s, CCombState& state);

// The sieve alone (teeth, both passes, candidates, voicing tests) on a ready peak list; levelReference
// is compared with peakLevel - IntensSeuil. Writes the score curve, candidates and exported
// candidates; does not touch the peak list or the SPECTRO element.
int CombSieve(const HARMONIC* peaks, uint32_t count, double levelReference, int zeroCrossings, int peakLevel,
              const CFoSettings& s, CCombState& state);

// The settings with the comb's buffer-sizing values brought into range (FZeroMax at most 6000,
// the tooth at most 64 Hz wide, at most 32 exported candidates).
CFoSettings BoundedCombSettings(const CFoSettings& s);
