#pragma once
// The settings of the band-pass segmentation (speech units found at band-level minima): 16 integers
// of which 1, 2 and 15 are unused.
#include <array>
#include <cstdint>

#include "app/audio_buffer_core.h"

enum BandPassSegmentationItem : int {
    BANDPASS_NB_POINT = 0,
    BANDPASS_CHANNEL_BAND_WIDTH = 3,
    BANDPASS_PERCENT_OVERLAP = 4,
    BANDPASS_TIME_STEP_MS = 5,
    BANDPASS_PAR_WIDTH_MS = 6,
    BANDPASS_PEAK_THRESHOLD = 7,
    BANDPASS_NORMALIZE_GAUSS_RADIUS = 8,
    BANDPASS_PARAB_GAUSS_RADIUS = 9,
    BANDPASS_MIN_SEGMENT_DURATION = 10,
    BANDPASS_INTENSITY_SMOOTHING = 11,
    BANDPASS_COHERENCE_INTENSITY = 12,
    BANDPASS_ENHANCEMENT = 13,
    BANDPASS_NORMALIZE = 14,
    BANDPASS_ITEMS = 16,
};

using BANDPASSSEGMENTATION = std::array<int32_t, BANDPASS_ITEMS>;

inline BANDPASSSEGMENTATION DefaultBandPassSegmentation()
{
    return {256, 0, 0, 100, 50, 10, 20, 10, 5, 5, 60, 20, 50, 0, 1, 0};
}

// The band-pass segmentation's part of the sound buffer.
class CAudioBufferBandPass : public virtual CAudioBufferCore {
public:
    CAudioBufferBandPass() = default;
    BANDPASSSEGMENTATION m_bandPassSegmentation = DefaultBandPassSegmentation();
};
