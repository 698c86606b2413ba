#pragma once
// Layers from the timing events of spoken text: a phone layer (labels by the voice's phone table,
// durations and stress tags), a word layer (the words between their boundaries, pauses cut out), a
// layer of pause-delimited word groups (the sentence layer) and a bookmark layer. Needs no speech
// platform: it works on event arrays, recorded or just collected.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "layers/table_item.h"

namespace qv {
struct SpeechOutput;
}

// One phoneme event. Times are milliseconds from the start of the speech.
struct PHONESYNTHE {
    int32_t PhoneId = 0;
    int32_t Duration = 0;
    int32_t Start = 0;
    int32_t StreamOffset = 0;
    int32_t NextPhoneId = 0;
    int32_t Stress = 0; // 1 stressed, 2 emphasis, 0 neither
    // The phone as IPA text when the voice reports it so ("_" for a pause); empty for a voice that
    // reports numeric phone ids only.
    QString Ipa;
};
// A word or sentence boundary: character position and length in the spoken text, time of the event.
struct WORDSYNTHE {
    int32_t Position = 0;
    int32_t Length = 0;
    int32_t Time = 0;
};
using SENTENCESYNTHE = WORDSYNTHE;
struct BOOKMARKSYNTHE {
    QString Name;
    int32_t Time = 0;
};

struct SPEECHEVENTS {
    std::vector<PHONESYNTHE> m_PhoneEvents;
    std::vector<WORDSYNTHE> m_WordEvents;
    std::vector<SENTENCESYNTHE> m_SentenceEvents;
    std::vector<BOOKMARKSYNTHE> m_BookmarkEvents;
    void Clear() { *this = SPEECHEVENTS(); }
};

// The event arrays of a text spoken by the platform's synthesiser: each phone lasts until the next
// phone event (the last until the end of the sound); pauses of no duration are left out; a phone's
// id is the first code point of its IPA text and its next id the first code point of the phone after.
SPEECHEVENTS SpeechEventsFromOutput(const qv::SpeechOutput& output);

struct SPEECHLAYERREQUEST {
    QString text;     // the spoken text (word items take their text from it)
    QString language; // the voice's language string, "language=40c"; selects the phone table
    int phoneLayer = -1, wordLayer = -1, sentenceLayer = -1, bookmarkLayer = -1; // 0..95 or -1
    uint32_t soundMs = 0; // the length of the sound in milliseconds
};

// Rebuilds the requested layers of bank from the events; resetRank(layer) is called for each layer
// emptied, so that the pane resets its Rank property. Layers not requested, or whose conditions are
// not met, are left as they are. A voice that gave no phoneme events still gets its word, sentence
// and bookmark layers (the word layer then ends at the end of the sound).
void BuildSpeechLayers(CLayerBank& bank, const SPEECHEVENTS& events, const SPEECHLAYERREQUEST& request,
                       const std::function<void(int)>& resetRank = {});

// The label of phone record k of the array and whether it swallows record k + 1.
QString SpeechPhoneLabel(const std::vector<PHONESYNTHE>& phones, size_t k, const QString& language, bool& joinsNext);

// A millisecond count written as a layer time: 1234 gives "1.234", 5 gives "0.005".
QString LayerTimeFromMs(uint32_t ms);
