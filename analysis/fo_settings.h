#pragma once
// The applied analysis settings: what every Fo method, the peak pickers and the post-processing read.
// The sound buffer carries them as members (CAudioBufferFo derives from this record), and the
// algorithms take the record itself, so they run headless on spans of samples or spectra.
//
// The items shared with the analysis parameter record come from its field list, with the same names
// and defaults; the others are settings the pages and the display edit directly.
#include <cstdint>

#include "analysis/tracking_selection_fields.h"

struct CFoSettings {
#define QV_SETTINGS_FIELD(name, value, lowest, highest, kind) QV_KIND_IS_SETTING_##kind(int name = value;)
    TRACKINGSELECTION_ITEMS(QV_SETTINGS_FIELD)
#undef QV_SETTINGS_FIELD

    // Spectral peak picking.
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

    // Spectral comb teeth.
    int ToothHalfWidth = 15;
    int HarmonicRankPenalty = 6;
};

// Bounds of the settings that size buffers. Values read from files or typed by the user are brought
// into these ranges before they are used, so no setting can index past a buffer.
constexpr int kMaxCombFrequency = 6000; // cells of the comb score curve, Hz
constexpr int kMaxToothHalfWidth = 64;
constexpr int kMaxCombCandidates = 32;
constexpr int kMaxTrackingHistory = 256;  // DynamicNbItem
constexpr int kMaxSmootherHalfWidth = 64; // Interpol, Group, Median
