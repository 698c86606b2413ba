#pragma once
// The vowels of bench/voice_vowels.h made by the test kit, which is built optimised: a vowel is
// synthesised oversampled through formant resonators and decimated, seconds of work per set when the
// tests' own unoptimised code runs it.
#include "bench/voice_vowels.h"

namespace testkit {

voicekit::Vowel MakeVoiceVowel(const voicekit::VowelSpec& spec);

} // namespace testkit
