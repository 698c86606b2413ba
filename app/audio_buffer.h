#pragma once
// The sound and everything measured or drawn over it, assembled from one part per subsystem:
//   CAudioBufferCore (app)                     the samples, their format and frame records
//   CAudioBufferParts (app/audio_buffer_parts.h) the parts that need only the core, each a virtual
//                                              base over it (layers, synthesis, recording, ...)
//   CAudioBufferFrames, CAudioBufferFo (analysis) the frame engine and the Fo methods
//   CAudioBuffer                                 this final class
// A part that needs the analysis derives virtually from CAudioBufferFo, in its own folder, and
// joins the base list below with one line.
#include "analysis/audio_buffer_fo.h"

class CAudioBuffer final : public virtual CAudioBufferFo {
public:
    CAudioBuffer() = default;
};
