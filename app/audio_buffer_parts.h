#pragma once
// The parts of the sound buffer that need only the core, one line each. Every part derives
// virtually from CAudioBufferCore, so the parts do not know of each other and their order here is
// free; a subsystem adds its part by adding its header and one base below. The analysis parts
// derive from CAudioBufferParts, and a part that needs the analysis joins CAudioBuffer
// (app/audio_buffer.h) the same way over CAudioBufferFo.
#include "app/audio_buffer_profile.h"
#include "audio_io/audio_buffer_recording.h"
#include "eeg/audio_buffer_eeg.h"
#include "layers/audio_buffer_layers.h"
#include "lessons/audio_buffer_lessons.h"
#include "synthesis/audio_buffer_synthesis.h"
#include "alignment/audio_buffer_text_items.h"
#include "annotation/audio_buffer_annotation.h"
#include "analysis/band_pass_segmentation.h"

class CAudioBufferParts : public CAudioBufferProfile,
                          public CAudioBufferLayers,
                          public CAudioBufferSynthesis,
                          public CAudioBufferRecording,
                          public CAudioBufferLessons,
                          public CAudioBufferEeg,
                          public CAudioBufferTextItems,
                          public CAudioBufferAnnotation,
                          public CAudioBufferBandPass {
public:
    CAudioBufferParts() = default;
};
