#pragma once
// The applied analysis settings: what every Fo method, the peak pickers and the post-processing read.
// The sound buffer carries them as members (CAudioBufferFo derives from this record), and the
// algorithms take the record itself, so they run headless on spans of samples or spectra.
#include <cstdint>

struct CFoSettings {
    // Fo method in force (the applied method, apart from the Fo page's "Global method" choice).
    int FZeroTracking = 0;

    // Spectral peak picking and shaping.
    int GenMinHarm = 60;
    int GenMaxHarm = 1000;
    int ProcessDeltaMax = 40;
    int ProcessEnhancement = 0;
    int ProcessMultFactor = 10;
    int ProcessZeroTreshold = -15;
    int SNRatio = 12;
    int RetainMethod = 0; // 0 Fourier picker, 1 all-pole picker, other: none
    int PronyStepHz = 20;
    int FormantSeuil = 60; // formant threshold, dB; the all-pole picker's level floor is a third of it

    // Retained-harmonics filter of the comb display.
    int RetainInterval = 50;
    int RetainToothWidth = 16;
    int RetainDeviation = 50;
    int RetainStep = 10;
    int RetainMinScore = 0;
    int RetainMinSupport = 0;

    // Voicing.
    int VoisSeuil = 100;
    int IntensSeuil = 18;
    int TauxHarm = 33;

    // Running smoother.
    int Interpol = 4;
    int Group = 2;
    int Median = 3;
    int InterpolationRank = 1;
    int GroupRank = 2;
    int MedianRank = 3;

    // Candidate tracking.
    int DynamicNbItem = 16;
    int DynamicNbValue = 2;
    int Turbulence = 4;
    int Median2 = 3;

    // Spectral comb.
    int FZeroMin = 70;
    int FZeroMax = 500;
    int ToothHalfWidth = 15;
    int HarmonicRankPenalty = 6;
    int MinHarmon = 50;
    int MaxHarmon = 1000;
    int MaxNbDent = 6;
    int MaxNbPeak = 15;
    int DiffMinHarmon = 50;
    int DiffMaxHarmon = 4500;
    int DiffMaxNbDent = 1;
    int DiffMaxNbPeak = 25;
    int Diff2MinHarmon = 1000;
    int Diff2MaxHarmon = 4500;
    int Diff2MaxNbDent = 0;
    int Diff2MaxNbPeak = 25;

    // AMDF, autocorrelation, preset.
    int AmdfLength = 512;
    int AmdfClipping = 30;
    int AutoVoicingTreshold = 40;
    int AutoSilenceTreshold = 70;
    int AutoLength = 50;
    int AutoSpan = 50;
    int AutoType = 2;
    int AutoWindowType = 0;
    int FZeroPreset = 3;
};

// Bounds of the settings that size buffers. Values read from files or typed by the user are brought
// into these ranges before they are used, so no setting can index past a buffer.
constexpr int kMaxCombFrequency = 6000; // cells of the comb score curve, Hz
constexpr int kMaxToothHalfWidth = 64;
constexpr int kMaxCombCandidates = 32;
constexpr int kMaxTrackingHistory = 256;  // DynamicNbItem
constexpr int kMaxSmootherHalfWidth = 64; // Interpol, Group, Median
