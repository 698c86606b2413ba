/*
 * Forwards each spec unchanged to voicekit::MakeVowel, called here inside the kit's own unit.
 */
#include "tests/common/voice_vowels_kit.h"

namespace testkit {

voicekit::Vowel MakeVoiceVowel(const voicekit::VowelSpec& spec)
{
    return voicekit::MakeVowel(spec);
}

} // namespace testkit
