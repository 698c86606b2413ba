#pragma once
// Query files: the occurrences of a concordance search with their notes, saved as XML ("<QueryFile>"
// with one "<Line>" per occurrence) and loaded again.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// One row of the concordance window (an occurrence with its note and whether its sound exists).
struct QUERYFILEROW {
    QString rank, nbWords, fileName, leftContext, item, rightContext, notes, sound;
    bool operator==(const QUERYFILEROW&) const = default;
};

struct QUERYFILE {
    QString folder; // the "Folder" element, when the file has one
    std::vector<QUERYFILEROW> rows;
};

class CQueryFile {
public:
    static constexpr int kMaxField = 511; // characters kept of each field
    static constexpr int kMaxNote = 2047; // characters kept of a note

    // The file's text: the declaration, "<QueryFile>", the title line "Quavelux Query file - Version
    // 1.0 " and the date line, then one "<Line>" per row with its eight fields; names and notes are
    // escaped as XML text, "&" included. folder, when given, is written as "<Folder>".
    static QByteArray Write(const std::vector<QUERYFILEROW>& rows, const QDateTime& date,
                            const QString& folder = QString());
    // Writes through a temporary file that replaces path only when complete.
    static bool Save(const QString& path, const std::vector<QUERYFILEROW>& rows, const QDateTime& date,
                     QString* error = nullptr);

    // Reads a query file: every "<Line>" element gives one row from its own child elements (a
    // missing one is empty). False with the reason when the text is not a well-formed query file.
    static bool Read(const QByteArray& bytes, QUERYFILE& file, QString* error = nullptr);
    static bool Load(const QString& path, QUERYFILE& file, QString* error = nullptr);

    // The folder the hits of a query file loaded from queryFileFolder are opened from: the "Folder"
    // it names when that is queryFileFolder itself or a folder inside it; otherwise queryFileFolder
    // (a folder named by the file may not lead elsewhere on the disk). Ends with a separator.
    static QString SafeCorpusFolder(const QString& queryFileFolder, const QString& namedFolder);
    // A row's file name as a plain name inside the corpus folder: empty when it holds a folder part
    // or names "." or "..".
    static QString SafeFileName(const QString& name);
    // The date line's text, "%A, %B %d, %Y Time: %Hh %Mm %Ss".
    static QString DateText(const QDateTime& date);
};
