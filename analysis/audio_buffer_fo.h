#pragma once
// The Fo part of the sound buffer: the analysis parameter records, the Fo methods, their dispatch,
// range loops, candidate tracking and smoothing.
#include "analysis/audio_buffer_frames.h"

class CAudioBufferFo : public CAudioBufferFrames {
public:
    CAudioBufferFo() = default;
};
