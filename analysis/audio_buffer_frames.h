#pragma once
// The frame engine's part of the sound buffer: analysis windows, transform buffers, per-frame
// spectra, intensity, zero crossings, LPC spectra and formants.
#include "layers/audio_buffer_layers.h"

class CAudioBufferFrames : public CAudioBufferLayers {
public:
    CAudioBufferFrames() = default;
};
