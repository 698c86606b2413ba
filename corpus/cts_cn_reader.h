#pragma once
// CTS-CN transcriptions (Chinese conversational speech): one record per utterance,
// "[start,end]" TAB speaker TAB a second field TAB the text, the text running to the next "[". One
// layer per speaker (the speaker "0" gives none); a speaker value shorter than three characters is
// named "XX", its number and the value ("XX1A").
#include <QByteArray>
#include <QString>

#include "corpus/transcription_imports.h"

class CCtsCnReader {
public:
    // True when the text holds a "[" followed later by a "," followed later by a "]".
    static bool IsBracketedPair(const QString& text);

    // Reads the file's bytes into tables. With utf8 (a file named with "CTS-CN" or "cts-cn") the texts
    // are UTF-8; otherwise the bytes are 8-bit text and the texts are repaired as other imports' are.
    // notInFormat is set (and the message returned) when the text holds no bracketed time pair: the
    // caller then tries the plain-text reader. A refused file leaves tables unchanged.
    static QString ParseCtsCn(const QByteArray& bytes, bool utf8, CLayerBank& tables, TRANSCRIPTIONREAD& read,
                              bool* notInFormat = nullptr);

    // The texts are UTF-8 for a file whose path holds "CTS-CN" or "cts-cn".
    static bool IsCtsCnPath(const QString& path);
};
