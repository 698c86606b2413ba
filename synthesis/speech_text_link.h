#pragma once
// What the synthesis subsystem offers pages that speak a document's text: the text last spoken
// into a document by the Synthesis page, spoken again aloud with its layers rebuilt.
#include <QString>

class CQuavelonDoc;

class ISpeechTextLink {
public:
    virtual ~ISpeechTextLink() = default;
    // The text last spoken into doc ("Synthe", "Text"); empty when none was.
    virtual QString DocumentSpeechText(const CQuavelonDoc& doc) const = 0;
    // Speaks doc's text aloud and rebuilds the given layers (-1: none) from the voice's events; the
    // sound stays. The layers' earlier contents are kept as the undo copy first. An empty text changes
    // nothing. False after a message when the voice is missing or the speech could not be made.
    virtual bool SpeakDocumentText(CQuavelonDoc& doc, int phoneLayer, int wordLayer, int sentenceLayer,
                                   int bookmarkLayer) = 0;
};
