#pragma once
// The character formats of a text lesson's RTF file: each letter of the text with its colour, italic
// and underline, so that the letters shown over the model's analysis display keep the teacher's
// formatting. Only what a letter shows is read (colour table, \cf, \i, \ul, \plain, paragraphs,
// escapes); fonts, pictures and other destinations are skipped.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct LETTERFORMAT {
    bool hasColour = false;
    uint32_t colour = 0; // 0x00BBGGRR
    bool italic = false;
    bool underline = false;
    bool operator==(const LETTERFORMAT&) const = default;
};

struct FORMATTEDTEXT {
    QString text;                      // paragraphs end with '\n'
    std::vector<LETTERFORMAT> formats; // one per character of text
};

// Reads RTF bytes into letters and their formats; any bytes give some text (unknown words are skipped,
// unbalanced groups closed at the end).
FORMATTEDTEXT ReadRtfLetterFormats(const QByteArray& rtf);

// The text without markup tags ("<...>", brackets included), each kept letter with its format.
FORMATTEDTEXT WithoutLessonTags(const FORMATTEDTEXT& text);

// The formats of the letters of `shown` where it first occurs in `text` (without tags); empty when it
// does not occur.
std::vector<LETTERFORMAT> FormatsOfShownLine(const FORMATTEDTEXT& text, const QString& shown);
