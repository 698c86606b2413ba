#pragma once
// The layers' part of the sound buffer: the four banks of 96 layer tables.
#include "app/audio_buffer_core.h"

class CAudioBufferLayers : public CAudioBufferCore {
public:
    CAudioBufferLayers() = default;
};
