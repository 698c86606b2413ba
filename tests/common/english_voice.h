#pragma once
// The identifier of an installed English eSpeak NG voice, empty when there is none.
#include <QString>

#include "platform/speech_voices.h"

namespace testkit {

inline QString EnglishVoice()
{
    for (const qv::SpeechVoice& v : qv::ListSpeechVoices())
        if (v.language == u"en-us" || v.language == u"en")
            return v.identifier;
    return {};
}

} // namespace testkit
