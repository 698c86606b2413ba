#pragma once
// The text-to-speech voices installed on this machine (eSpeak NG), as the sound buffer lists them
// when it is constructed.
#include <QString>
#include <vector>

namespace qv {

struct SpeechVoice {
    QString name;         // the voice's name
    QString language;     // its language tag, e.g. "en-us"
    QString languageCode; // hexadecimal Windows language id (e.g. "409") when known, else the tag
    QString gender;       // "Male", "Female" or empty
};

// Every installed voice; empty when the speech data cannot be found.
std::vector<SpeechVoice> ListSpeechVoices();

// The hexadecimal language id of a language tag ("fr" and "fr-fr" give "40c"); empty when unknown.
QString LanguageIdForTag(const QString& tag);

} // namespace qv
