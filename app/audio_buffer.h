#pragma once
// The sound and everything measured or drawn over it. Assembled from one part per subsystem (see
// app/audio_buffer_core.h); this final class adds nothing of its own but the top of the chain.
#include "analysis/audio_buffer_fo.h"

class CAudioBuffer final : public CAudioBufferFo {
public:
    CAudioBuffer() = default;
};
