#pragma once
// The text-to-speech voices installed on this machine (eSpeak NG), as the sound buffer lists them
// when it is constructed, and the speaking of a text by one of them into memory with its timing
// events (phonemes, words, sentences and marks).
#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qv {

struct SpeechVoice {
    QString name;         // the voice's name
    QString language;     // its language tag, e.g. "en-us"
    QString languageCode; // hexadecimal Windows language id (e.g. "409") when known, else the tag
    QString gender;       // "Male", "Female" or empty
    QString identifier;   // the voice file that selects it, e.g. "gmw/en-US"
};

// Every installed voice; empty when the speech data cannot be found.
std::vector<SpeechVoice> ListSpeechVoices();

// The hexadecimal language id of a language tag ("fr" and "fr-fr" give "40c"); empty when unknown.
QString LanguageIdForTag(const QString& tag);

// One timing event of a spoken text. Times are milliseconds from the start of the speech.
struct SpeechEvent {
    enum Kind { Word, Sentence, Mark, Phoneme };
    Kind kind = Word;
    int timeMs = 0;
    int position = 0; // word and sentence: 0-based index of the first character in the text
    int length = 0;   // word: number of characters
    QString name;     // mark: its name; phoneme: its IPA text
};

struct SpeechOutput {
    std::vector<int16_t> samples; // 16-bit mono
    uint32_t rate = 0;            // the voice's own rate (22,050 Hz for eSpeak NG)
    std::vector<SpeechEvent> events;
    bool cancelled = false; // stopped early through the cancel flag: what was spoken so far
};

// The speaking rate in words per minute for a rate step of -10..10 (0 is the voice's normal rate,
// each 10 steps multiply or divide it by 3), clamped to what the synthesiser accepts.
int SpeechWordsPerMinute(int rateShift);

// Speaks text with the voice named by its identifier (or name) at the given rate step into memory.
// Texts that hold "<mark" or start with "<?xml" are read as SSML so that their marks give events. False with
// a reason when the voice is unknown or the synthesiser fails; the output is then empty. Another thread may
// set *cancel to stop the synthesis early. Phoneme events of pauses have an empty name.
bool SpeakToMemory(const QString& voice, const QString& text, int rateShift, SpeechOutput& out,
                   QString* error = nullptr, const std::atomic<bool>* cancel = nullptr);

} // namespace qv
