#pragma once
// The concordance search: a word or phrase looked up in the running texts of the concordance database,
// every occurrence listed with its left and right context, its file and the file's word count.
#include <QString>
#include <vector>

#include "search/concordance_database.h"

namespace qv {
class CExcelWorksheet;
}

// One occurrence (a row of the result list).
struct CONCORDANCEROW {
    QString number; // occurrence number from 1
    QString words;  // the file's word count
    QString name;   // the file's name
    QString left, item, right;
    bool operator==(const CONCORDANCEROW&) const = default;
};

struct CORPUSSEARCHOPTIONS {
    int leftChars = 40;  // width of the left context in characters
    int rightChars = 40; // width of the right context
    // Context widths for the records written without blanks (0: as above).
    int noBlankLeftChars = 0;
    int noBlankRightChars = 0;
    // Every record is searched as written without blanks; otherwise each record's own flag says.
    bool noBlankCorpus = false;
};

struct CORPUSSEARCHRESULT {
    std::vector<CONCORDANCEROW> rows;
    int files = 0;          // records searched
    qint64 words = 0;       // their word counts summed
    bool truncated = false; // more occurrences than kMaxRows
};

class CCorpusSearch {
public:
    static constexpr int kMaxRows = 127999;

    // The key as searched: outside no-blank corpora a blank before it, and a blank after it unless it
    // ends with an apostrophe (an elided form, found at the start of the next word).
    static QString PaddedKey(const QString& key, bool noBlankCorpus);

    // Every occurrence of key in the records, in record order. Words are whole words: the texts are
    // searched with a blank added at both ends, so that the first and last words of a text are found.
    // A record written without blanks (its noBlank flag) is searched for the key as a substring,
    // stepping two characters after each occurrence; the other records keep whole-word matching.
    // A record counting no word is passed over. The left context is at most leftChars characters
    // before the occurrence, starting after a blank; the right context at most rightChars after it,
    // ending before a blank (the end of the text when none). At most kMaxRows occurrences.
    static CORPUSSEARCHRESULT Search(const std::vector<WAVEFILETEXT>& records, const QString& key,
                                     const CORPUSSEARCHOPTIONS& options);

    // The tab-separated text export: a header line, then one line per row (lines end with CR LF);
    // the left context is made exactly 60 characters wide (blanks in front, or cut in front), the
    // right context cut to 60.
    static QString TextExport(const std::vector<CONCORDANCEROW>& rows);

    // Width in pixels of the "Item" column of the occurrences for a key of keyLength characters on a
    // screen screenWidth pixels wide: b from the key's length (2L up to 2, 3 at 3, 7L/10 up to 7,
    // 65L/100 up to 11, 60L/100 up to 15, 45L/100 up to 23, 40L/100 up to 31, 35L/100 beyond; every
    // division truncated), made 3 x (b / 2) when the key starts at or above "A", then b x screenWidth
    // / 80.
    static int ItemColumnWidth(int keyLength, QChar firstCharacter, int screenWidth);

    // The workbook export on a worksheet: headers "No", "NB WORDS", "TEXT FILE", "LEFT CONTEXT",
    // "ITEM", "RIGHT CONTEXT" in A1..F1 (centred), row 2 empty, occurrence r in row 2 + r; every
    // other row from 3 filled light grey-blue over A..F, the names and left contexts right-aligned,
    // the items centred, the columns fitted. Returns the last row of the block (2 without occurrences).
    static int WriteWorkbook(qv::CExcelWorksheet& sheet, const std::vector<CONCORDANCEROW>& rows);
};
