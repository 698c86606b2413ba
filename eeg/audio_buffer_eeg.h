#pragma once
// The EEG part of the sound buffer: the separation of a stereo sound into its independent
// components.
#include "app/audio_buffer_core.h"

class CAudioBufferEeg : public virtual CAudioBufferCore {
public:
    // Replaces the two channels of a 16-bit stereo sound by its two independent components (scaled
    // by 3000, saturated to 16 bits); the lower pane redraws and clears its selection. Other formats
    // are left as they are; a sound that cannot be separated is reported and left as it is.
    void SeparateStereoByIca();
};
