#pragma once
// The corpus-dialect flags: which corpus convention the file being read follows, told from its path.
// Several corpora share a file format but differ in tier names, phone symbols and which tiers carry the
// running text; the readers, the aligned-text rebuild and the concordance consult these flags.
#include <QString>

class CCorpusDialect {
public:
    // Clears the six flags, then sets the first whose mark is found anywhere in the path (folders
    // included), tested case-sensitively in this order: ".awd", ".AWD", "ctb", ".json", "CTS-CN",
    // "cts-cn", "A00", "a00", "unine", "unifr". Without withCtb the "ctb" mark is passed over (readers
    // that tell the ctb convention from the file's own content).
    void SetCorpusFlavourFromName(const QString& path, bool withCtb = true);
    void Clear();

    int m_bCgn = 0;   // CGN annotation files (".awd")
    int m_bCtb = 0;   // ctb corpus
    int m_bJson = 0;  // annotation JSON
    int m_bCtsCn = 0; // CTS-CN Chinese transcriptions
    int m_bA00 = 0;   // A00 corpus files
    int m_bUnine = 0; // unine/unifr corpus

    bool operator==(const CCorpusDialect&) const = default;
};

// count characters of source from start, clipped to the source; empty for a count of zero or less or a
// start outside the source (a negative start included).
QString CopyStringSpan(const QString& source, int start, int count);
