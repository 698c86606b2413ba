#pragma once
// XML character escaping and its reverse for the program's tagged texts (the data file and the
// alignment XML). Escaping replaces "&", "<", ">" and the double quote by their entities and can turn
// control characters into numeric references; decoding turns the five predefined entities and numeric
// references back into characters and leaves every other "&" as written, so unescaped text of older
// files reads unchanged. Both work on runs of characters and append to a caller's string.
#include <QString>
#include <QStringView>

namespace qv::xml {

enum class ControlCharacters {
    Keep,       // written as they are
    References, // every character below U+0020 other than tab becomes "&#N;"
};

// Appends text to out with "&amp;", "&lt;", "&gt;", "&quot;" (and control references when asked).
void AppendEscaped(QString& out, QStringView text, ControlCharacters controls = ControlCharacters::Keep);
QString Escaped(QStringView text, ControlCharacters controls = ControlCharacters::Keep);

// Appends "&#x...;" (lower-case hexadecimal) of a code point.
void AppendHexReference(QString& out, char32_t code);

// How numeric references are read.
struct ReferenceRules {
    // Most digits a numeric reference may have; a longer run leaves the reference as written.
    int maxDigits = 7;
    // false: a reference to a surrogate stays as written ("&#0;" is the character U+0000).
    // true: two references that form a UTF-16 surrogate pair give their character; a lone surrogate
    // or zero gives U+FFFD.
    bool joinSurrogates = false;
};

// The text with "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and numeric references ("&#945;",
// "&#x3b1;") decoded once; malformed references and references beyond U+10FFFF stay as written.
QString Decoded(QStringView text, const ReferenceRules& rules = {});
// The same written to out, which has room for text.size() characters (decoding never lengthens a
// text); returns the decoded length.
qsizetype DecodeInto(QStringView text, char16_t* out, const ReferenceRules& rules = {});

} // namespace qv::xml
