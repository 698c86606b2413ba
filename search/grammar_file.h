#pragma once
// The grammar file (".gra"): one stress-group pattern a line, "/" + the categories of its words + "/".
// A group matches when its pattern occurs anywhere in the grammar text.
#include <QByteArray>
#include <QString>
#include <QStringList>

class CGrammarFile {
public:
    // Largest grammar file read.
    static constexpr qint64 kMaxBytes = qint64(64) << 20;

    // The text of a grammar file's bytes: an RTF document gives its plain text; other bytes are
    // 8-bit text (UTF-8 when well-formed, Windows-1252 otherwise). Line ends become LF.
    static QString DecodeGrammar(const QByteArray& bytes);
    // Reads the file at path; false with the reason when it cannot be read (the text is then left).
    static bool Load(const QString& path, QString& grammar, QString* error = nullptr);
    // Writes the grammar as UTF-8 with CR LF line ends through a temporary file that replaces path
    // only when complete; false with the reason when it could not be written.
    static bool Save(const QString& path, const QString& grammar, QString* error = nullptr);

    // "/" + the categories joined without separators + "/".
    static QString Pattern(const QStringList& categories);
    // Whether the group's pattern occurs in the grammar (plain, case-sensitive substring search).
    static bool Matches(const QString& grammar, const QStringList& categories);
    // Adds the group's pattern as a line unless the grammar holds it already; true when added.
    static bool AddPattern(QString& grammar, const QStringList& categories);
};
