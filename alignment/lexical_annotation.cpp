/*
 * Loads a word lexicon from UTF-16 text or a workbook, keeps its rows sorted by word, and writes
 * the looked-up fields of a segment's words into extra layers placed after their source. Both
 * readers end in SetRows, whose order the binary search in Lookup depends on. AnnotateLayers first
 * undoes an earlier run with RemoveLexicalLayers, then spreads the sources apart and fills the
 * gaps through AnnotateSegmentText. The "*" in tagName links the runs: NameCategoryLayer sets it,
 * and the next removal counts the marks to recover the old layout.
 */
#include "alignment/lexical_annotation.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/excel_dispatch.h"

namespace {
bool RowLess(const QStringList& row, const QString& word)
{
    return row.value(0) < word;
}

bool WordLess(const QString& word, const QStringList& row)
{
    return word < row.value(0);
}

// The workbook's first sheet as rows of up to eight fields.
std::vector<QStringList> WorkbookRows(const qv::CExcelDispatch& excel)
{
    std::vector<QStringList> rows;
    const qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    if (!sheet)
        return rows;
    QStringList row;
    int current = -1;
    // Relies on the cells arriving row by row with columns ascending: a change of key.first is
    // what closes a row, and a lower column coming late would land in the wrong field.
    for (const auto& [key, cell] : sheet->Cells()) {
        if (key.first != current) {
            if (!row.value(0).isEmpty())
                rows.push_back(row);
            row.clear();
            current = key.first;
        }
        if (key.second < 1 || key.second > CLexicon::kFieldCount)
            continue;
        // Absent cells become empty strings so that a field's index stays its column minus one:
        // cells in columns 1 and 4 give indexes 0 and 3.
        while (row.size() < key.second - 1)
            row.append(QString());
        row.append(cell.text);
    }
    // No later cell closes the last row, so it is pushed here.
    if (!row.value(0).isEmpty())
        rows.push_back(row);
    return rows;
}
} // namespace

void CLexicon::SetRows(std::vector<QStringList> rows)
{
    m_rows = std::move(rows);
    // Stable, so rows with the same word keep their file order and Lookup returns the earliest.
    // The comparison must agree with RowLess and WordLess, or the binary search misses words.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const QStringList& a, const QStringList& b) { return a.value(0) < b.value(0); });
}

bool CLexicon::ReadText(const QByteArray& bytes, QString* error)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // Pairs the bytes low byte first; a lone last byte is left out. The casts to uint8_t stop a
    // signed char from spreading its sign into the high bits: E9 00 gives 0x00E9.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(uint8_t(bytes[i]) | (uint16_t(uint8_t(bytes[i + 1])) << 8));
        if (unit == 0)
            break;
        if (unit == 0xFEFF && text.isEmpty())
            continue;
        text.append(QChar(unit));
    }
    std::vector<QStringList> rows;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringList fields;
        for (QStringView field : line.split(u'\t')) {
            if (fields.size() == kFieldCount)
                break;
            fields.append(field.toString());
        }
        if (!fields.value(0).isEmpty())
            rows.push_back(std::move(fields));
    }
    if (rows.empty()) {
        if (error)
            *error = QStringLiteral("The file holds no lexicon entry (tab-separated UTF-16 text is expected).");
        return false;
    }
    SetRows(std::move(rows));
    return true;
}

bool CLexicon::ReadWorkbook(const QByteArray& package, QString* error)
{
    qv::CExcelDispatch excel;
    if (!excel.OpenWorkbookData(package, error))
        return false;
    std::vector<QStringList> rows = WorkbookRows(excel);
    if (rows.empty()) {
        if (error)
            *error = QStringLiteral("The workbook's first sheet holds no lexicon entry.");
        return false;
    }
    SetRows(std::move(rows));
    return true;
}

bool CLexicon::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const bool workbook = QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0;
    if (!(workbook ? ReadWorkbook(bytes, error) : ReadText(bytes, error)))
        return false;
    // Set only after a successful read, so the path and rows held before survive a failure
    // together.
    m_strPath = path;
    return true;
}

// On a match, fields the row lacks come back as empty strings; "?" remains only when both
// spellings fail. The written form goes first, so "Paris" prefers its own row over that of
// "paris".
bool CLexicon::Lookup(const QString& word, QStringList& fields) const
{
    fields = QStringList(kFieldCount, QStringLiteral("?"));
    for (const QString& key : {word, word.toLower()}) {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key, RowLess);
        if (it != m_rows.end() && !WordLess(key, *it)) {
            for (int i = 0; i < kFieldCount; ++i)
                fields[i] = it->value(i);
            return true;
        }
    }
    return false;
}

LexicalLayer DefaultLexicalLayer(int index)
{
    LexicalLayer layer;
    layer.name = QStringLiteral("Layer %1").arg(index + 1);
    layer.id = QStringLiteral("Layer%1").arg(index + 1);
    layer.shortName = QStringLiteral("L%1").arg(index + 1, 2);
    return layer;
}

int CountLeadingLayers(const CLayerBank& tables)
{
    int e = 0;
    while (e < CLayerBank::size() && !tables[e].IsEmpty())
        ++e;
    return e;
}

int RemoveLexicalLayers(CLayerBank& tables, LexicalLayers& layers)
{
    int m = 0;
    // Layer 0 without the mark is passed over as the first source; the unbroken run of "*" after
    // it gives m. Marks on 1 and 2 but not on 3 give m = 2.
    for (int i = 0; i < kLayerCount; ++i) {
        const bool category = layers[size_t(i)].tagName == u"*";
        if (i == 0 && !category)
            continue;
        if (!category)
            break;
        ++m;
    }
    if (m == 0)
        return 0;
    const int j = CountLeadingLayers(tables);
    if (j == 0)
        return 0;
    layers[0].rank = 1;
    layers[0].tag = 0;
    layers[0].tagName.clear();
    int lastK = 0;
    // Sources stand m + 1 apart. Going upwards is needed because k is below i, so a slot is
    // written only after its own source has moved: with m = 2, layer 3 goes to 1, 6 to 2, and 9 to
    // 3, which is free by then.
    for (int i = m + 1; i < j; i += m + 1) {
        const int k = i / (m + 1);
        tables[k].Copy(tables[i]);
        tables[k].SortAndRenumber(k);
        LexicalLayer moved = layers[size_t(i)];
        moved.tag = 0;
        moved.tagName.clear();
        layers[size_t(k)] = moved;
        lastK = k;
    }
    // With m = 2 and j = 6 the sources end in 0 and 1, and layers 2 to 5 are reset here.
    for (int i = lastK + 1; i < j; ++i) {
        tables[i].RemoveAll();
        layers[size_t(i)] = DefaultLexicalLayer(i);
    }
    return m;
}

QStringList AnnotateSegmentText(const QString& text, const LexiconLookup& lookup)
{
    QStringList columns(CLexicon::kFieldCount);
    QString clean = text;
    clean.remove(u'"');
    QStringList fields;
    for (const QString& word : clean.split(u' ', Qt::SkipEmptyParts)) {
        // A word found whole keeps its own row even with an apostrophe. Unknown words without one
        // also end here, with the "?" set by the lookup: it must refill fields on failure, or the
        // previous word's fields would be repeated.
        if (lookup(word, fields) || !word.contains(u'\'')) {
            for (int c = 0; c < CLexicon::kFieldCount; ++c)
                columns[c] += fields.value(c, QStringLiteral("?")) + u' ';
            continue;
        }
        // An elided word ("l'homme"): its article and its noun are looked up on their own.
        QString spaced = word;
        spaced.replace(u'\'', QStringLiteral("' "));
        const QStringList parts = spaced.split(u' ', Qt::SkipEmptyParts);
        lookup(parts.value(0), fields);
        for (int c = 0; c < CLexicon::kFieldCount; ++c) {
            // Only columns 1, 6 and 7 part the two halves with a blank; in the others they join,
            // so column 0 reads "l'homme " when both halves are found.
            const bool blank = c == 1 || c == 6 || c == 7;
            columns[c] += fields.value(c, QStringLiteral("?")) + (blank ? QStringLiteral(" ") : QString());
        }
        if (parts.size() > 1) {
            lookup(parts[1], fields);
            for (int c = 0; c < CLexicon::kFieldCount; ++c)
                columns[c] += fields.value(c, QStringLiteral("?")) + u' ';
        }
    }
    return columns;
}

void NameCategoryLayer(LexicalLayers& layers, int source, int target, QChar letter)
{
    LexicalLayer& t = layers[size_t(target)];
    const LexicalLayer& s = layers[size_t(source)];
    t.shortName = s.shortName + letter;
    t.name = s.name + letter;
    t.id = s.id + letter;
    t.tagName = QStringLiteral("*");
    t.rank = 0;
}

LexicalAnnotationResult AnnotateLayers(CLayerBank& tablesInOut, LexicalLayers& layersInOut,
                                       const std::array<bool, CLexicon::kFieldCount>& columns,
                                       const LexiconLookup& lookup)
{
    LexicalAnnotationResult result;
    // Worked on copies: a refusal leaves the layers as they were.
    CLayerBank tables = tablesInOut;
    LexicalLayers layers = layersInOut;
    // Removal comes first so that e counts sources alone; otherwise a second run would annotate
    // the category layers too.
    RemoveLexicalLayers(tables, layers);
    std::vector<int> chosen;
    for (int c = 0; c < CLexicon::kFieldCount; ++c)
        if (columns[size_t(c)])
            chosen.push_back(c);
    const int n = int(chosen.size());
    const int e = CountLeadingLayers(tables);
    int hidden = 0;
    for (int h = 0; h < e; ++h)
        hidden += layers[size_t(h)].view == 0 ? 1 : 0;
    // With no column chosen the removal is still committed, so this call takes an annotation off;
    // done stays false.
    if (n == 0 || e == 0) {
        result.shownRows = e - hidden;
        tablesInOut = std::move(tables);
        layersInOut = layers;
        return result;
    }
    const int total = e * (n + 1);
    if (total > kLayerCount) {
        result.message = QStringLiteral("The annotation of %1 layers with %2 columns needs %3 layers; only %4 "
                                        "can be held. Choose fewer columns.")
                             .arg(e)
                             .arg(n)
                             .arg(total)
                             .arg(kLayerCount);
        return result;
    }
    for (int i = e; i < total; ++i)
        if (!tables[i].IsEmpty()) {
            result.message = QStringLiteral("Layer %1 holds segments and would be overwritten by the annotation. "
                                            "Move or empty it first.")
                                 .arg(i + 1);
            return result;
        }
    // Downwards, because sources move up. With e = 3 and n = 2, source 2 goes to 6, 1 to 3, and 0
    // stays, its columns filling 1 and 2. Upwards, those columns would overwrite sources 1 and 2
    // before they were read.
    for (int h = e - 1; h >= 0; --h) {
        const int base = h * (n + 1);
        // Only source 0 stays in place; clearing its table here would erase the segments about to
        // be read.
        if (base != h) {
            tables[base].RemoveAll();
            layers[size_t(base)].view = layers[size_t(h)].view;
            layers[size_t(base)].rank = layers[size_t(h)].rank;
        }
        for (int k = 1; k <= n; ++k) {
            tables[base + k].RemoveAll();
            // Categories share their source's visibility, which is what lets shownRows multiply by
            // n + 1.
            layers[size_t(base + k)].view = layers[size_t(base)].view;
            layers[size_t(base + k)].rank = layers[size_t(base)].rank;
        }
        const CLayerTable source = tables[h];
        for (const TABLEITEM& segment : source) {
            if (base != h)
                tables[base].Add(segment);
            const QStringList texts = AnnotateSegmentText(segment.text, lookup);
            for (int k = 1; k <= n; ++k) {
                TABLEITEM category = segment;
                category.text = texts.value(chosen[size_t(k - 1)]);
                tables[base + k].Add(category);
            }
        }
    }
    for (int h = e - 1; h >= 0; --h) {
        const int base = h * (n + 1);
        layers[size_t(base)].name = layers[size_t(h)].name;
        layers[size_t(base)].id = layers[size_t(h)].id;
        layers[size_t(base)].shortName = layers[size_t(h)].shortName;
        // A source must not carry the mark, or the next removal would count it as a category.
        layers[size_t(base)].tagName = layers[size_t(h)].tagName == u"*" ? QString() : layers[size_t(h)].tagName;
        // The letter follows the field, not its place among the chosen ones: field 1 gives 'b', so
        // "L 1" becomes "L 1b".
        for (int k = 1; k <= n; ++k)
            NameCategoryLayer(layers, base, base + k, QChar(u'a' + chosen[size_t(k - 1)]));
    }
    for (int i = 0; i < total; ++i)
        tables[i].SortAndRenumber(i);
    result.done = true;
    result.shownRows = (e - hidden) * (n + 1);
    tablesInOut = std::move(tables);
    layersInOut = layers;
    return result;
}
