#pragma once
// The highlight table file ".ght": the Highlight page's definition table (names with their look, no
// times) as tagged text lines ended by CR LF in the Windows-1252 code page, in the tag vocabulary of
// the data file's highlight blocks.
//
// Names and texts are escaped as the data file escapes them ("&amp;", "&lt;", control characters
// as references), and characters the code page cannot hold are written as numeric references
// ("&#x3b1;"), so that every name reads back as it was written. The reader takes each block's tags
// from inside that block only; a tag the block lacks reads as 0 or an empty text.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "annotation/highlight.h"

// The file's text for a definition table, dated `when` (local time).
QString BuildHighlightTableText(const std::vector<HIGHLIGHT>& definitions, const QDateTime& when);
// The text as the file's bytes: Windows-1252, characters outside it as numeric references.
QByteArray EncodeHighlightTableText(const QString& text);
// The text of a file's bytes: an RTF document's text (8-bit text when the document holds none), or
// plain 8-bit text.
QString DecodeHighlightTableBytes(const QByteArray& bytes);
// The definitions of a file's text, in file order. At most kMaxHighlightDefinitions are read.
std::vector<HIGHLIGHT> ParseHighlightTableText(const QString& text);

constexpr int kMaxHighlightDefinitions = 4096;
// Largest table file read (bytes).
constexpr qint64 kMaxHighlightTableBytes = 16 * 1024 * 1024;

// Writes the file through a temporary file that replaces `path` only when complete; false with the
// reason when it cannot be written (an existing file is then left as it was).
bool SaveHighlightTableFile(const QString& path, const std::vector<HIGHLIGHT>& definitions, const QDateTime& when,
                            QString& error);
// Reads the file; false with the reason when it cannot be read or is too large.
bool LoadHighlightTableFile(const QString& path, std::vector<HIGHLIGHT>& definitions, QString& error);
