/*
 * Makes a word list from the segments of the ranked layers, joins lexicon fields to words and
 * answers lookups in a lexicon read from a worksheet. CollectLexItems cuts the segments into
 * records, which JoinTextLexicon can complete, SortLexItems order and WriteLexiconListSheet write
 * out. CLexiconCells holds the worksheet's cells with a sorted order of row indexes; SetCells or
 * ReadWorksheet must fill it before a lookup can find a headword. AddLexiconFields works on
 * running text instead and gets its fields through a callback.
 */
#include "search/lexicon_list.h"

#include <QHash>
#include <algorithm>

#include "platform/excel_dispatch.h"

namespace {

// Cuts text at any character of delimiters (runs count as one); the first token may use another set.
QStringList CutTokens(const QString& text, const QString& firstDelimiters, const QString& delimiters)
{
    QStringList tokens;
    QString current;
    for (QChar c : text) {
        // The first set holds until the first token is complete, the second from then on. With the
        // sets of TokenizeSegmentText, "a/b c/d" is cut into "a", "b" and "c/d".
        const QString& set = tokens.isEmpty() ? firstDelimiters : delimiters;
        if (set.contains(c)) {
            if (!current.isEmpty()) {
                tokens.append(current);
                current.clear();
            }
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

// Compares by character code, so "Z" comes before "a". BuildOrder and RowsOf must share this
// order, or the binary search would miss headwords.
bool HeadwordLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

QStringList CLexiconList::TokenizeSegmentText(const QString& source, bool chinese)
{
    QString text = source;
    // The added blank cuts an elided form from its word and leaves it the apostrophe: "l'ami"
    // gives "l'" and "ami".
    text.replace(QStringLiteral("'"), QStringLiteral("' "));
    QStringList raw;
    if (chinese) {
        for (QChar c : text)
            raw.append(QString(c));
    } else {
        raw = CutTokens(text, QStringLiteral("% #[]<>&!?/"), QStringLiteral("% #[]<>"));
    }
    static const QStringList kDropped = {QStringLiteral("\""),  QStringLiteral("+"),  QStringLiteral("/"),
                                         QStringLiteral("///"), QStringLiteral("//"), QStringLiteral("?"),
                                         QStringLiteral("{"),   QStringLiteral(" "),  QStringLiteral("}"),
                                         QStringLiteral("xxx"), QStringLiteral("...")};
    static const QString kRemoved = QStringLiteral("&/()[]\" ");
    QStringList out;
    for (const QString& token : raw) {
        if (kDropped.contains(token))
            continue;
        QString kept;
        for (QChar c : token)
            if (!kRemoved.contains(c))
                kept.append(c);
        // A token made only of removed characters, such as "()", is empty by now and gives no
        // word.
        if (!kept.isEmpty())
            out.append(kept);
    }
    return out;
}

std::vector<LEXITEM> CLexiconList::CollectLexItems(const CLayerBank& tables,
                                                   const std::array<bool, kLayerCount>& ranked, bool chinese)
{
    std::vector<LEXITEM> items;
    // Records come out by layer, then by segment, then by place in the segment. The words of one
    // segment share its rank and its index, which counts from 0.
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (!ranked[size_t(layer)])
            continue;
        const CLayerTable& table = tables[layer];
        for (int i = 0; i < table.GetSize(); ++i) {
            const TABLEITEM& segment = table[i];
            for (const QString& word : TokenizeSegmentText(segment.text, chinese)) {
                LEXITEM item;
                item.word = word;
                item.layer = layer;
                item.rank = QString::number(uint32_t(segment.rank));
                item.segment = QString::number(i);
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

void CLexiconList::JoinTextLexicon(std::vector<LEXITEM>& items, const QString& lexiconText)
{
    // One pass over the lexicon: each headword keeps the fields of its last line, which is what a
    // scan of every line for every record would find.
    QString text = lexiconText;
    // Tabs and "*" both separate fields, and line feeds and "#" both separate lines, so either way
    // of writing a lexicon is read.
    text.replace(u'\t', u'*');
    text.replace(u'\n', u'#');
    QHash<QString, std::array<QString, 5>> lines;
    for (const QString& line : text.split(u'#', Qt::SkipEmptyParts)) {
        // Empty parts are skipped, so an empty field holds no place. "chat", tab, "NOM", tab, "m"
        // gives the headword "chat" with "NOM" and "m" as its first two values; the other three
        // stay empty.
        const QStringList fields = line.split(u'*', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        std::array<QString, 5> values;
        for (int k = 0; k < 5; ++k)
            values[size_t(k)] = fields.value(k + 1);
        lines.insert(fields.first(), values);
    }
    if (lines.isEmpty())
        return;
    for (LEXITEM& item : items) {
        // Only the record's word is put in lower case, so a headword written with a capital is not
        // found. A record without a match keeps the fields it had.
        const auto found = lines.constFind(item.word.toLower());
        if (found != lines.constEnd())
            item.fields = *found;
    }
}

// Copies the text character by character and puts the known fields in braces right after each word
// found. What already stands in braces is copied unchanged, nested braces included, so a second
// pass does not annotate the same word again.
QString CLexiconList::AddLexiconFields(const QString& text, const FieldLookup& lookup)
{
    static const QString kDelimiters = QStringLiteral(" /<>{}[]()$#@%&*,:;.?!~");
    QString out;
    QString word;
    int braces = 0;
    // A word directly followed by braces has its fields already.
    const auto flush = [&](bool annotated) {
        if (word.isEmpty())
            return;
        out += word;
        std::array<QString, 8> fields;
        if (!annotated && lookup && lookup(word, fields)) {
            QStringList known;
            // Empty fields and "?", the mark ReadLexiconFields sets for a missing one, are left
            // out: "NOM", "?", "m" gives "chat{NOM|m}".
            for (const QString& f : fields)
                if (!f.isEmpty() && f != u"?")
                    known << f;
            if (!known.isEmpty())
                out += u'{' + known.join(u'|') + u'}';
        }
        word.clear();
    };
    for (QChar c : text) {
        if (braces > 0) {
            out += c;
            if (c == u'{')
                ++braces;
            else if (c == u'}')
                --braces;
            continue;
        }
        if (kDelimiters.contains(c)) {
            // The word is written before its delimiter, so that the braces stand directly against
            // it.
            flush(c == u'{');
            out += c;
            if (c == u'{')
                ++braces;
        } else {
            word += c;
        }
    }
    // The last word has no delimiter after it when the text ends with it.
    flush(false);
    return out;
}

int CLexiconList::CompareLexItems(const LEXITEM& a, const LEXITEM& b)
{
    const int c = QString::compare(a.word, b.word, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CLexiconList::SortLexItems(std::vector<LEXITEM>& items)
{
    // The stable sort keeps records of the same word in the order they were collected.
    std::stable_sort(items.begin(), items.end(),
                     [](const LEXITEM& a, const LEXITEM& b) { return CompareLexItems(a, b) < 0; });
}

void CLexiconCells::Clear()
{
    m_rows.clear();
    m_order.clear();
    m_nColumns = 0;
}

void CLexiconCells::SetCells(std::vector<QStringList> rows, int columns)
{
    m_rows = std::move(rows);
    m_nColumns = columns;
    // The order holds indexes into the rows, so it must be built again whenever they are replaced.
    BuildOrder();
}

void CLexiconCells::BuildOrder()
{
    // The headwords are meant to be sorted in the workbook; an order of the rows is kept here so that
    // a sheet sorted otherwise (or by another collation) is still searched correctly.
    m_order.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_order[i] = int(i);
    // Rows with the headwords "b", "a", "b" give the order 1, 0, 2. Equal headwords stay in row
    // order, on which RowsOf relies.
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        return HeadwordLess(m_rows[size_t(a)].value(0), m_rows[size_t(b)].value(0));
    });
}

void CLexiconCells::ReadWorksheet(const qv::CExcelWorksheet& sheet, bool accentPhrases)
{
    int columns = 0;
    if (accentPhrases) {
        columns = sheet.Value(1, 1).isEmpty() ? 0 : 1;
    } else {
        // The first row sets the width: reading stops at its first empty cell, even if lower rows
        // are filled further right.
        while (columns < kMaxColumns && !sheet.Value(1, columns + 1).isEmpty())
            ++columns;
    }
    int rows = 0;
    // The first empty cell in column 1 ends the lexicon; rows below it are not read.
    while (rows < kMaxRows && !sheet.Value(rows + 1, 1).isEmpty())
        ++rows;
    if (columns == 0)
        rows = 0;
    std::vector<QStringList> cells;
    cells.reserve(size_t(rows));
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        // Sheet rows and columns count from 1, the stored ones from 0, so sheet cell (1, 1)
        // becomes Cell(0, 0). Row 1 is read as an entry like the others.
        for (int c = 1; c <= columns; ++c)
            row.append(sheet.Value(r, c));
        cells.push_back(std::move(row));
    }
    SetCells(std::move(cells), columns);
}

QString CLexiconCells::Cell(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    return m_rows[size_t(row)].value(column);
}

std::vector<int> CLexiconCells::RowsOf(const QString& word) const
{
    const auto first =
        std::lower_bound(m_order.begin(), m_order.end(), word, [this](int r, const QString& w) {
            return HeadwordLess(m_rows[size_t(r)].value(0), w);
        });
    std::vector<int> out;
    for (auto it = first; it != m_order.end() && m_rows[size_t(*it)].value(0) == word; ++it)
        out.push_back(*it);
    return out; // stable order: rows of one headword stay in row order
}

bool CLexiconCells::ReadLexiconFields(const QString& word, std::array<QString, kFieldCount>& fields) const
{
    // Set before the tests, so that the caller gets "?" in every field when the word is not found.
    fields.fill(QStringLiteral("?"));
    if (m_rows.empty() || m_nColumns < 2)
        return false;
    const std::vector<int> rows = RowsOf(word);
    if (rows.empty())
        return false;
    // Column 0 is the headword, so column k fills field k - 1. With 4 columns, fields 0 to 2 are
    // filled and the rest keep "?". Of several rows for one headword, the topmost counts.
    for (int k = 1; k <= kFieldCount && k + 1 <= m_nColumns; ++k)
        fields[size_t(k - 1)] = Cell(rows.front(), k);
    return true;
}

bool CLexiconCells::LookupWordCategories(const QString& word, QStringList& categories) const
{
    categories.clear();
    // Answered before the lexicon is looked at, so "_" has its category even when no cells are
    // loaded.
    if (word == u"_") {
        categories.append(QStringLiteral("_"));
        return true;
    }
    if (m_rows.empty() || m_nColumns < 3)
        return false;
    const std::vector<int> rows = RowsOf(word);
    // An unknown word counts as "NOM" and the result is true; false means that there is no lexicon
    // with at least three columns.
    if (rows.empty()) {
        categories.append(QStringLiteral("NOM"));
        return true;
    }
    // One category for each row of the headword, in row order and possibly repeated, cut to three
    // characters: "NOM:pl" gives "NOM".
    for (int r : rows)
        categories.append(Cell(r, 2).left(3));
    return true;
}

int CLexiconList::WriteLexiconListSheet(qv::CExcelWorksheet& sheet, const std::vector<LEXITEM>& items,
                                        const std::array<QString, kLayerCount>& shortNames)
{
    static const char* const kHeaders[] = {"Lex", "Speaker", "Rank", "Reference"};
    for (int c = 0; c < 4; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(kHeaders[c]));
    std::vector<std::vector<QString>> block;
    block.reserve(items.size());
    for (const LEXITEM& item : items) {
        // A layer outside the bank gets an empty speaker name instead of an index beyond the
        // array.
        const QString speaker =
            item.layer >= 0 && item.layer < kLayerCount ? shortNames[size_t(item.layer)] : QString();
        block.push_back({item.word, speaker, item.rank, item.segment});
    }
    if (!block.empty())
        sheet.PutBlock(3, 1, int(block.size()), 4, block);
    // Row 2 stays empty, so three records fill rows 3 to 5 and 5 is returned; without records only
    // the header row counts.
    return block.empty() ? 1 : 2 + int(block.size());
}
