/*
 * Tells the corpus convention from a path by trying a table of marks in order; the first one found
 * sets its flag and ends the search, so at most one flag is set.
 */
#include "corpus/corpus_dialect.h"

namespace {
struct DialectMark {
    const char16_t* text;
    int CCorpusDialect::*flag;
};

constexpr DialectMark kMarks[] = {
    {u".awd", &CCorpusDialect::m_bCgn},     {u".AWD", &CCorpusDialect::m_bCgn},
    {u"ctb", &CCorpusDialect::m_bCtb},      {u".json", &CCorpusDialect::m_bJson},
    {u"CTS-CN", &CCorpusDialect::m_bCtsCn}, {u"cts-cn", &CCorpusDialect::m_bCtsCn},
    {u"A00", &CCorpusDialect::m_bA00},      {u"a00", &CCorpusDialect::m_bA00},
    {u"unine", &CCorpusDialect::m_bUnine},  {u"unifr", &CCorpusDialect::m_bUnine},
};
} // namespace

void CCorpusDialect::Clear()
{
    *this = CCorpusDialect();
}

void CCorpusDialect::SetCorpusFlavourFromName(const QString& path, bool withCtb)
{
    Clear();
    // Order decides between marks: "ctb/a.json" sets m_bCtb, or m_bJson when withCtb is false.
    for (const DialectMark& mark : kMarks) {
        if (!withCtb && mark.flag == &CCorpusDialect::m_bCtb)
            continue;
        if (path.contains(QString::fromUtf16(mark.text), Qt::CaseSensitive)) {
            this->*mark.flag = 1;
            return;
        }
    }
}

QString CopyStringSpan(const QString& source, int start, int count)
{
    // Checked here because QString::mid takes a negative count as "to the end".
    if (count <= 0 || start < 0 || start >= source.size())
        return QString();
    return source.mid(start, count);
}
