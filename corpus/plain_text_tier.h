#pragma once
// A plain text without times (a bare transcription) as one segment on the first layer, named "TXT",
// spanning the speech found in the sound.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "corpus/transcription_imports.h"

class CPlainTextTier {
public:
    // The file's bytes as one line: UTF-16 with a byte-order mark keeps every character, other bytes are
    // UTF-8 when well-formed, else 8-bit text; carriage returns and line feeds are removed.
    static QString DecodePlainText(const QByteArray& bytes);

    // Empties the 96 layers and puts the text (repaired as other imports' texts) on layer 0, from sample
    // speechBegin to speechEnd at rate (times "%u.%03u", milliseconds from 64-bit products). An empty
    // text gives no segment; layer 0 is named "TXT" in any case.
    static void ParseTxtTier(const QString& text, uint32_t speechBegin, uint32_t speechEnd, uint32_t rate,
                             CLayerBank& tables, TRANSCRIPTIONREAD& read);

    // "%u.%03u" of sample at rate, 0.000 without a rate.
    static QString SampleTimeText(uint64_t sample, uint32_t rate);
};
