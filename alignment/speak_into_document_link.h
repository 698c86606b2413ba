#pragma once
// Text to speech into a document, offered by the synthesis subsystem: the speech becomes the
// document's sound and its phones, words, sentences and bookmarks go to four of its layers.
#include <QString>

class CQuavelonDoc;

class ISpeakIntoDocumentLink {
public:
    virtual ~ISpeakIntoDocumentLink() = default;
    // Speaks text with the document's voice (heard as well when playAloud). A layer of -1 receives
    // nothing. False (after a message) when the voice is missing or the speech could not be made; the
    // document is then unchanged.
    virtual bool SpeakIntoDocument(CQuavelonDoc& doc, const QString& text, int phoneLayer, int wordLayer,
                                   int sentenceLayer, int bookmarkLayer, bool playAloud) = 0;
};
