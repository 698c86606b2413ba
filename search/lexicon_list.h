#pragma once
// The lexicon page's engine: the words of the ranked layers cut into one record per occurrence, joined
// to a tab-separated text lexicon, and the cell store of a lexicon workbook with its two look-ups (the
// eight fields of a word, the grammatical categories of a word).
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "layers/table_item.h"

namespace qv {
class CExcelWorksheet;
}

// One row of the lexicon list: a word occurrence and the fields the text lexicon gives it.
struct LEXITEM {
    QString word;
    int layer = 0;
    QString rank;    // the segment's rank, "%u"
    QString segment; // the segment's index in its layer's table, "%u"
    std::array<QString, 5> fields;
    bool operator==(const LEXITEM&) const = default;
};

class CLexiconList {
public:
    // The words of a segment text. An apostrophe gets a blank after it so that an elided article
    // stands apart from its word. With chinese every character is a word; otherwise the first token
    // is cut at any of "% #[]<>&!?/" and the further ones at any of "% #[]<>". Tokens that are a
    // lone double quote, "+", "/", "///", "//", "?", "{", "}", "xxx" or "..." are dropped; the others
    // lose every "&", "/", "(", ")", "[", "]", double quote and blank, and an empty rest is dropped.
    static QStringList TokenizeSegmentText(const QString& text, bool chinese);

    // One record per word of every segment of the layers whose rank flag is set, layers in order and
    // segments in table order.
    static std::vector<LEXITEM> CollectLexItems(const CLayerBank& tables,
                                                const std::array<bool, kLayerCount>& ranked, bool chinese);

    // Joins the text lexicon: lines end with LF, fields are separated by TAB ("*" and "#" also
    // separate, as the lexicon is read with them in place of TAB and LF); empty fields and lines are
    // skipped. A record whose lower-case word equals a line's first field takes that line's next
    // five fields (missing ones empty); the last matching line wins.
    static void JoinTextLexicon(std::vector<LEXITEM>& items, const QString& lexiconText);

    // The Tables page's "add fields" of a segment text: each word (a run between the delimiters
    // " /<>{}[]()$#@%&*,:;.?!~") that lookup finds is followed by "{" + its known fields (those not
    // "?" nor empty) joined by "|" + "}"; the words not found and every delimiter stay as they were.
    // Text already inside braces is kept as it is, so that running it again adds nothing.
    using FieldLookup = std::function<bool(const QString& word, std::array<QString, 8>& fields)>;
    static QString AddLexiconFields(const QString& text, const FieldLookup& lookup);

    // Sorts by word, code unit by code unit (equal words keep their order).
    static void SortLexItems(std::vector<LEXITEM>& items);
    static int CompareLexItems(const LEXITEM& a, const LEXITEM& b);

    // The lexicon-list workbook: "Lex", "Speaker", "Rank", "Reference" in A1..D1, row 2 empty, then
    // one row per record: the word, the short name of its layer, its rank and its segment index.
    // Returns the last row written.
    static int WriteLexiconListSheet(qv::CExcelWorksheet& sheet, const std::vector<LEXITEM>& items,
                                     const std::array<QString, kLayerCount>& shortNames);
};

// The cells of a lexicon workbook: rows of cells from A1, column 1 the headwords, columns 2..9 the
// eight fields of a word, column 3 its grammatical category (its first three characters are the
// category code, such as "NOM").
class CLexiconCells {
public:
    static constexpr int kFieldCount = 8;
    static constexpr int kMaxColumns = 63;
    static constexpr int kMaxRows = 699999;

    // The block of the first worksheet: columns C = the non-empty cells of row 1 from A1, rows R =
    // the non-empty cells of column A from A1 (at most kMaxColumns and kMaxRows). accentPhrases reads
    // column A only.
    void ReadWorksheet(const qv::CExcelWorksheet& sheet, bool accentPhrases = false);
    void SetCells(std::vector<QStringList> rows, int columns);
    void Clear();

    bool IsEmpty() const { return m_rows.empty(); }
    int RowCount() const { return int(m_rows.size()); }
    int ColumnCount() const { return m_nColumns; }
    QString Cell(int row, int column) const; // 0-based

    // The eight fields of the word (each "?" first, then columns 2..9 of its first row). False when
    // no cells are held, fewer than two columns, or the word is not a headword.
    bool ReadLexiconFields(const QString& word, std::array<QString, kFieldCount>& fields) const;
    // The categories of the word: "_" for the pause label without a search; the first three
    // characters of column 3 of each of its rows in row order; "NOM" for a word not in the lexicon.
    // False (and none) when no cells are held or fewer than three columns.
    bool LookupWordCategories(const QString& word, QStringList& categories) const;
    // The rows holding word as headword (0-based), in row order.
    std::vector<int> RowsOf(const QString& word) const;

private:
    void BuildOrder();
    std::vector<QStringList> m_rows;
    std::vector<int> m_order; // row indexes sorted by headword (stable), for the binary search
    int m_nColumns = 0;
};
