#pragma once
// Grammar files (".gra"): the category patterns of the stress groups, one "/CAT.../" pattern per
// line. A file is plain text (UTF-8, or 8-bit text in the Windows-1252 code page) or rich text, of
// which only the text is kept. Writing goes to a temporary file that replaces the old one when complete.
#include <QByteArray>
#include <QString>

// The grammar text of a file's bytes; line ends become line feeds.
QString GrammarTextFromBytes(const QByteArray& bytes);
// False with `error` set when the file cannot be read.
bool ReadGrammarFile(const QString& path, QString& text, QString& error);
// The grammar as UTF-8 plain text; false with `error` set (the old file then stays as it was).
bool WriteGrammarFile(const QString& path, const QString& text, QString& error);
