#pragma once
// The program's own text files (macros, environment files, data files) are Rich Text documents. We
// write plain text as a small valid RTF document (every character outside printable ASCII as a \uN
// escape, so the file itself is ASCII) and read any writer's RTF back as plain text. A file that is
// not RTF is read as Windows-1252 plain text (UTF-8 when it starts with a byte-order mark).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

namespace qv {

// Most bytes one character of the text takes in our RTF ("\\u-32768?").
constexpr int kLongestRtfCharacter = 9;
// The bytes of one character of the text other than "\r" and "\n", as the RTF store writes it, at
// out; returns their end. Printable ASCII stands for itself (backslash and braces escaped), a tab is
// "\\tab ", anything else "\\uN?" with N the code unit as a signed 16-bit number.
inline char* PutRtfCharacter(char* out, char16_t u)
{
    if (u >= 0x20 && u < 0x7F) {
        if (u == u'\\' || u == u'{' || u == u'}')
            *out++ = '\\';
        *out++ = static_cast<char>(u);
        return out;
    }
    if (u == u'\t') {
        std::memcpy(out, "\\tab ", 5);
        return out + 5;
    }
    const int code = u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u);
    *out++ = '\\';
    *out++ = 'u';
    out = std::to_chars(out, out + 6, code).ptr;
    *out++ = '?';
    return out;
}

class RtfStore {
public:
    // The text as an RTF document: lines separated by "\n" (or "\r\n") become \par, tabs \tab,
    // backslashes and braces are escaped, non-ASCII characters are \uN escapes with a '?' fallback.
    static QByteArray ToRtf(const QString& text);
    // The bytes ToRtf writes for text inside a document, appended to out: the document of a text is
    // its header, then these bytes for each of its parts in turn, then its end, as long as no "\r\n"
    // pair is cut between two parts. Lets the parts of a large text be encoded side by side.
    static void AppendRtfBody(QStringView text, QByteArray& out);
    // The plain text of an RTF document: paragraphs and line breaks as "\n", tabs as "\t"; font,
    // colour and style tables, document information, pictures and ignorable destinations are skipped.
    // Handles \'hh (Windows-1252), \uN with the \ucN fallback counts and \bin data. Malformed input
    // (unbalanced braces, truncation) gives the text read so far, never a failure.
    static QString FromRtf(const QByteArray& rtf);
    // The same text handed to sink in pieces (of at most 64 Ki characters) as it is decoded, so that a
    // large document's text need never be held whole: the pieces joined are FromRtf's text.
    static void DecodeRtf(const QByteArray& rtf, const std::function<void(QStringView)>& sink);
    // True when the bytes start with "{\rtf".
    static bool IsRtf(const QByteArray& bytes);
    // Text of a file's bytes: FromRtf for RTF, else plain text as described above.
    static QString DecodeFileBytes(const QByteArray& bytes);

    // Writes the text as RTF through a temporary file that replaces path only when complete. On failure
    // returns false, leaves any existing file untouched and puts the reason in *error when given.
    static bool Save(const QString& path, const QString& text, QString* error = nullptr);
    // The same for the text made of parts in order, written without joining them.
    static bool SaveParts(const QString& path, std::span<const QStringView> parts, QString* error = nullptr);
    // Reads a file written by Save or by another program. On failure returns false, leaves text
    // unchanged and puts the reason in *error when given.
    static bool Load(const QString& path, QString& text, QString* error = nullptr);
};

// A text written as an RTF document in pieces, through a temporary file that replaces path only on
// Commit: the document is the one RtfStore::Save writes for the joined text. Nothing is written when
// the writer is destroyed without a Commit.
class RtfFileWriter {
public:
    explicit RtfFileWriter(const QString& path);
    ~RtfFileWriter();
    RtfFileWriter(const RtfFileWriter&) = delete;
    RtfFileWriter& operator=(const RtfFileWriter&) = delete;
    // False once the file could not be opened or written.
    bool Append(QStringView text);
    // Bytes of a part of the text as RtfStore::AppendRtfBody encodes them, after what was appended so
    // far. The part must not start with "\n" (a "\r" that ended the text before is a paragraph of
    // its own).
    bool AppendEncoded(QByteArrayView bytes);
    // Ends the document and puts the file in place; false with the reason in *error when given.
    bool Commit(QString* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
} // namespace qv
