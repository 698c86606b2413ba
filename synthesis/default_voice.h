#pragma once
// The text-to-speech voice used when none was chosen: an English one, found by its language tag,
// since the order of the installed voices differs from one installation to another.
#include <vector>

#include "platform/speech_voices.h"

// American English first, then British, then any other English voice; the first voice when none
// is English (0 for an empty list).
int DefaultVoiceIndex(const std::vector<qv::SpeechVoice>& voices);
