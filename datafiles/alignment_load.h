#pragma once
// What the alignment loader does to a file before the alignment reader sees its text: choosing the
// reading by the extension ("xml" plain text, "alg" an RTF document of the same text), deciphering an
// enciphered file into a private temporary copy that is always deleted, and decoding the "&#x"
// references that the writer puts for characters.
#include <QString>

class CAlignmentLoad {
public:
    // The "&#x" references of text replaced by their UTF-16 code unit. A reference ends at the first
    // ";" after "&#x"; each character between counts as a hexadecimal digit in lower case ("0"-"9"
    // 0 to 9, any other character its code minus 87: "a"-"f" give 10 to 15, and the upper-case
    // digits "A"-"F" other values, as older files were read); the low 16 bits of the value are the
    // code unit.
    // Left as written, for the reader's own decoding of values: a "&#x" with no ";" after it; one with
    // no digit, a character that is no hexadecimal digit, or more than 31 characters before its ";"
    // (the text between is never taken); a value beyond U+FFFF written in lower-case
    // digits (a character outside the basic plane); a code unit that is 0, a surrogate, or one of
    // "&", "<", ">", the double quote and the apostrophe (decoding them here would change the markup
    // around the value). The scan goes on after each reference; nothing is read past the text.
    static QString DecodeHexReferences(const QString& text);

    enum class ReadResult { Read, CannotOpen, NotAlignmentExtension };
    // The text of an alignment file by its extension (case ignored): "xml" as the alignment XML
    // bytes (byte-order mark or declared encoding, Windows-1252 otherwise), "alg" as an RTF document
    // (plain 8-bit text when it is not RTF). Another extension reads nothing.
    static ReadResult ReadFileText(const QString& path, QString& text);
    // The extension of a path: the part after its last "." when that lies in the file name; empty
    // otherwise.
    static QString Extension(const QString& path);
};

// A deciphered copy of an enciphered file in the program's private temporary folder, under a unique
// name with the source's extension. The copy is removed when the object goes, whatever happened in
// between.
class CDecipheredCopy {
public:
    CDecipheredCopy() = default;
    ~CDecipheredCopy();
    CDecipheredCopy(const CDecipheredCopy&) = delete;
    CDecipheredCopy& operator=(const CDecipheredCopy&) = delete;

    // Deciphers source with the password; false (no copy left) with the reason in error.
    bool Decipher(const QString& source, const QString& password, QString& error);
    const QString& Path() const { return m_path; }
    void Remove();

private:
    QString m_path;
};
