#pragma once
// Text to speech into a document: the text spoken by the selected voice becomes the document's
// sound (the wave pass) and its timing events rebuild the phone, word, sentence and bookmark
// layers (the event pass). Both passes come from one synthesis, so the layers fit the sound exactly.
#include <QString>

#include "synthesis/speech_layers.h"

class CQuavelonDoc;

struct SPEAKTEXTREQUEST {
    QString text;
    bool toWave = true;  // the speech replaces the document's sound
    bool collect = true; // the events are collected and the layers rebuilt
    int phoneLayer = 0, wordLayer = 1, sentenceLayer = 2, bookmarkLayer = 3; // 0..95 or -1
    QString waveFile; // where the speech is written on its way into the document; empty: a private
                      // unique temporary file, removed afterwards
    int rateShift = 0; // -10..10
    // The layers the speech rebuilds (and the layer rows shown) become the undo copy, taken only once
    // the speech is made and the layers are about to change: a speech refused or failed leaves the
    // undo copy of the edit before it.
    bool undoable = false;
};

class CTextToSpeech {
public:
    // Speaks the request with voice m_nLanguageIndex of the document's voice list. An empty text
    // changes nothing. False (with a message shown) when the voice is missing or the synthesis or
    // the sound's loading failed; the document's sound and layers are then as they were. events
    // receives the timing events (emptied first whenever a synthesis ran).
    static bool SpeakText(CQuavelonDoc& doc, const SPEAKTEXTREQUEST& request, SPEECHEVENTS* events = nullptr);

    // Whether the spoken text is also played aloud (on by default; tests switch it off).
    static void SetPlaysAloud(bool on);
    static bool PlaysAloud();
};
