#pragma once
// Syllable boundaries proposed at band-level minima, and the pause items "_" that fill the gaps of the
// layers.
//
// The level of a fixed set of frequency bands is measured at regular steps over the sound; a step that
// is a clear local minimum of level (no step within 14 steps on either side lower, and one at least
// 6 dB higher on each side) in one of the first seven bands counts once for that band.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/band_intensity.h"
#include "layers/table_item.h"

// The band levels of one step: slot j holds the level of band entry j + 1.
constexpr int kIntensityBandSlots = 25;
struct INTENSITYBAND {
    std::array<double, kIntensityBandSlots> level{};
};

// One proposed boundary: its sample and the number of bands in which it is a minimum.
struct MININTENSITY {
    uint32_t position = 0;
    int count = 0;
    bool operator==(const MININTENSITY&) const = default;
};

// The band table of the syllable segmentation: entry 0 the band-pass band [low, high], then the fixed
// bands (200-1000, 900-2100, 1900-3100, 2900-4100, then 500 Hz wide bands up to 8000 Hz); entries
// that the list leaves unset are empty bands. It holds every entry StoreBandLevels reads
// (kIntensityBandSlots + 1).
constexpr int kSyllableBandCount = kIntensityBandSlots + 1;
std::vector<BANDFREQUENCY> BuildSyllableBands(int low, int high);

// Copies the levels of band entries 1 to 25 into the slots of record a. False, with nothing changed,
// when a is not a record or the table holds fewer entries.
bool StoreBandLevels(std::vector<INTENSITYBAND>& records, int a, const std::vector<BANDFREQUENCY>& bands);

// The minima count of every record: 0 to 7; the first and the last record always count 0.
std::vector<int> CountBandMinima(const std::vector<INTENSITYBAND>& records);

// The step of the segmentation in samples: the sampling period in ms x (rate / 1000, integer).
uint32_t BandMinimaStep(int samplingMs, uint32_t rate);

// Measures the bands at every step j x step (j from 1 to frames / step) and returns the steps whose
// minima count is above 0, each at its own sample j x step. Empty when the step is 0.
std::vector<MININTENSITY> FindBandMinima(const PcmChannelView& view, uint32_t rate,
                                         const BandPassSettings& settings, int windowIndex, uint32_t step,
                                         uint32_t frames);

// The pause items of layers 0 .. layerCount - 1: existing "_" items are removed (a layer's last item is
// kept), a "_" item fills each gap of more than 5 samples between consecutive segments, one leads from
// the start of the sound to the first segment and one follows the last segment by up to 0.3 s, never
// past the end of the sound. A pause never ends before it starts, and none of zero length is made.
// The layers are then sorted and renumbered. Returns the number of pause items inserted.
int FillLayerPauses(CLayerBank& layers, int layerCount, uint32_t rate, uint32_t soundFrames);
