#pragma once
// Annotation JSON files (the per-recording annotation of a speech database): an orthographic level
// "ORT" of words, a phonetic level "MAU" of segments with sample positions, the links from words to
// their phones and the recording's prompt. The file is parsed as JSON, so its layout does not
// matter; a file that is not valid JSON is refused. Three layers are filled: the phones in IPA, the
// words timed by their linked phones and the prompt spanning the words.
#include <QByteArray>
#include <QString>

#include "corpus/textgrid_reader.h"
#include "layers/table_item.h"

struct JSONANNOTATIONREAD {
    QString m_strSoundName; // the "annotates" value: the sound, named relative to the file's folder
    int m_nSampleRate = 0;  // "sampleRate"
    int m_nLayerCount = 3;  // layers filled: phones, words, prompt
    LAYERNAMES m_aNames[3]; // their Title, ID and Short names
    int m_nPhones = 0;      // segments added to each layer by the read
    int m_nWords = 0;
    int m_nPrompts = 0;
};

class CJsonAnnotation {
public:
    // The label cleaned of the corpus's markers ("<usb>", "<p>", "<z>", "<f>") and of three
    // German letters and a mark read as 8-bit text.
    static QString CleanJsonLabel(QString label);

    // Reads text into layers 0 (phones), 1 (words) and 2 (prompt) of tables: with addToLayer the
    // layers keep their segments and the new ones follow; otherwise all 96 layers are emptied first.
    // Words take their times from the phones linked to them (by id). On a file without a sample
    // rate, returns the reason and leaves tables as they were.
    static QString ParseJsonAnnotation(const QString& text, CLayerBank& tables, bool addToLayer,
                                       JSONANNOTATIONREAD& read);

    // The bytes of a file as text: UTF-8 when they are well-formed UTF-8, Windows-1252 otherwise.
    static QString DecodeFileBytes(const QByteArray& bytes);
};
