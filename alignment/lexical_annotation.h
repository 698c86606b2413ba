#pragma once
// Lexical annotation of word layers. A lexicon holds rows of fields (field 0 the word, then its
// category, phonetic form and further properties); the annotation adds, after every layer holding
// segments, one layer per chosen field whose segments repeat the source's with, as text, that field of
// each word. Running it again first removes the layers the last run added.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "layers/table_item.h"

// A lexicon of words with eight fields each, sorted by the word.
class CLexicon {
public:
    static constexpr int kFieldCount = 8;

    // A lexicon text file: UTF-16LE (a byte-order mark is skipped), one row a line, fields separated by
    // tabs; the text ends at the end of the file or at its first NUL character. Rows whose first field
    // is empty are dropped. False with the reason when the bytes hold no row; the rows held stay then.
    bool ReadText(const QByteArray& bytes, QString* error = nullptr);
    // An .xlsx package's bytes: the first sheet's rows, their first eight cells. False with the reason
    // when it is no workbook or its first sheet holds no row; the rows held stay then.
    bool ReadWorkbook(const QByteArray& package, QString* error = nullptr);
    // A lexicon file: ".xlsx" through the workbook reader (the first sheet's rows), anything else as a
    // text file. False with the reason when it cannot be read; the rows held stay then.
    bool Load(const QString& path, QString* error = nullptr);
    void SetRows(std::vector<QStringList> rows);
    int RowCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    const QString& Path() const { return m_strPath; }

    // The eight fields of the word's first row, each "?" first; a word not found as written is looked
    // up in lower case. True when found.
    bool Lookup(const QString& word, QStringList& fields) const;

private:
    std::vector<QStringList> m_rows;
    QString m_strPath;
};

// The properties of a layer the annotation reads and writes.
struct LexicalLayer {
    QString name, id, shortName, tagName;
    int rank = 1, view = 1, tag = 0;
    bool operator==(const LexicalLayer&) const = default;
};
using LexicalLayers = std::array<LexicalLayer, kLayerCount>;

// The default properties of layer i: "Layer %u", "Layer%u", "L%2u" with i + 1.
LexicalLayer DefaultLexicalLayer(int index);

// The fields of a word: false when the word is not in the lexicon (the fields are then "?").
using LexiconLookup = std::function<bool(const QString& word, QStringList& fields)>;

struct LexicalAnnotationResult {
    bool done = false; // the layers were annotated
    int shownRows = 0; // layer rows to show
    QString message;   // why nothing was annotated, when something stood in the way
};

// Removes the layers of a previous annotation: the sources move back to 0, 1, 2 ... and the rest of
// the annotated run is emptied. Returns the number of category layers per source that were found
// (0: nothing was removed).
int RemoveLexicalLayers(CLayerBank& tables, LexicalLayers& layers);

// The number of layers from layer 0 that hold segments (up to the first empty one).
int CountLeadingLayers(const CLayerBank& tables);

// The text of one column for a segment text: the column's field of every word, each followed by a
// blank. Double quotes are removed first; a word not in the lexicon that holds an apostrophe is looked
// up as its first two parts.
QStringList AnnotateSegmentText(const QString& text, const LexiconLookup& lookup);

// The annotation: earlier category layers removed, then for the E layers from 0 that hold segments and
// the chosen columns (n of them), source H moves to H x (n + 1) and its k-th column fills
// H x (n + 1) + k. Refused with a message, leaving everything as it was, when the layout would not fit
// in the 96 layers or would overwrite a layer that holds segments after the first empty one.
LexicalAnnotationResult AnnotateLayers(CLayerBank& tables, LexicalLayers& layers,
                                       const std::array<bool, CLexicon::kFieldCount>& columns,
                                       const LexiconLookup& lookup);

// Names a category layer: its Short, Name and ID are the source's followed by the column letter, its
// TagName "*" and its Rank 0.
void NameCategoryLayer(LexicalLayers& layers, int source, int target, QChar letter);
