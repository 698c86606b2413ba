/*
 * Turns worksheet cells into the two batch lists and finds a listed hit in a text. The data list
 * is a dense copy of the first columns, read through a bounds-checked accessor, while the file
 * list first measures its own width and length. The context helpers clean a cell and pick the word
 * next to the key, and FindHitInText uses those words to choose among several occurrences of an
 * item.
 */
#include "statistics/workbook_lists.h"

#include <algorithm>

#include "platform/excel_dispatch.h"

std::vector<DataListRow> ReadDataList(const qv::CExcelWorksheet& sheet)
{
    const int rows = std::min(sheet.UsedRows(), kWorkbookListRows);
    std::vector<DataListRow> list(size_t(std::max(rows, 0)));
    // The list is sized beforehand and only stored cells are visited, so a cell the sheet does not
    // hold stays an empty string. Keys count from 1, array indexes from 0.
    for (const auto& [key, cell] : sheet.Cells()) {
        const auto [row, column] = key;
        if (row <= rows && column <= kDataListColumns)
            list[size_t(row - 1)][size_t(column - 1)] = cell.text;
    }
    return list;
}

QString DataListCell(const std::vector<DataListRow>& list, int row, int column)
{
    if (row < 1 || row > int(list.size()) || column < 1 || column > kDataListColumns)
        return {};
    return list[size_t(row - 1)][size_t(column - 1)];
}

int CountDataListRows(const std::vector<DataListRow>& list)
{
    // DataListCell gives an empty text past the end, so a list of 5 rows with every B cell filled
    // stops at row 6 and counts 5.
    for (int row = 1; row < kWorkbookListRows; ++row)
        if (DataListCell(list, row, 2).isEmpty())
            return row - 1;
    return kWorkbookListRows - 1;
}

QString DataListSoundName(const QString& code)
{
    return code.mid(4, 3) + QStringLiteral("-R00") + code.left(3) + QStringLiteral("00") + code.right(1) +
           QStringLiteral(".wma");
}

QString CleanDataListText(const QString& text)
{
    QString cleaned = text;
    // The marks go first because removing one can bring two blanks together: "a - b" becomes "a"
    // and "b" with two blanks between, which the replacement then makes one.
    for (const QChar mark : {u'*', u'+', u'-', u'/', u'\\'})
        cleaned.remove(mark);
    // One pass over the text, as a replacement of every pair: four blanks give two.
    return cleaned.replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString DataListLeftWord(const QString& before)
{
    const QStringList words = CleanDataListText(before).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.back();
}

QString DataListRightWord(const QString& after)
{
    const QStringList words = CleanDataListText(after).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.front();
}

FileList ReadFileList(const qv::CExcelWorksheet& sheet)
{
    FileList list;
    // Row 3 decides the width, so a header in row 1 beyond it is not read.
    while (list.columns < kFileListColumns && !sheet.Value(3, list.columns + 1).isEmpty())
        ++list.columns;
    int row = 3;
    while (row <= kWorkbookListRows && !sheet.Value(row, 2).isEmpty())
        ++row;
    // An empty B3 stops the search at once and still gives 2 rows.
    list.rows = std::min(row - 1, kWorkbookListRows);
    for (int c = 1; c <= list.columns; ++c)
        list.headers << sheet.Value(1, c);
    list.cells.assign(size_t(list.rows), std::vector<QString>(size_t(list.columns)));
    for (int r = 1; r <= list.rows; ++r)
        for (int c = 1; c <= list.columns; ++c)
            list.cells[size_t(r - 1)][size_t(c - 1)] = sheet.Value(r + 1, c);
    return list;
}

bool FileListRow(const FileList& list, int row, std::array<QString, kFileListCells>& cells)
{
    if (row < 1 || row > list.rows)
        return false;
    for (int c = 0; c < kFileListCells; ++c)
        cells[size_t(c)] = c < list.columns ? list.cells[size_t(row - 1)][size_t(c)] : QString();
    return true;
}

namespace {

// Whether `word` ends just before `at` (or begins at `at`, forward), with only blanks, separators and
// punctuation between.
bool WordBefore(const QString& text, qsizetype at, const QString& word)
{
    while (at > 0 && !text[at - 1].isLetterOrNumber())
        --at;
    // The length is tested first so that the slice cannot start before the text.
    return at >= word.size() && QStringView(text).mid(at - word.size(), word.size()) == word;
}

bool WordAfter(const QString& text, qsizetype at, const QString& word)
{
    while (at < text.size() && !text[at].isLetterOrNumber())
        ++at;
    return QStringView(text).mid(at, word.size()) == word;
}

} // namespace

qsizetype FindHitInText(const QString& text, const QString& left, const QString& item, const QString& right)
{
    const QString key = item.trimmed();
    if (key.isEmpty())
        return -1;
    const QString before = DataListLeftWord(left);
    const QString after = DataListRightWord(right);
    const qsizetype first = text.indexOf(key);
    // Stepping by one also tries overlapping occurrences. In "a dog, the dog barks" with left
    // "the" and right "barks", the "dog" at 2 fails on the left word and the one at 11 is
    // returned. When the item is absent, first is -1, the loop is skipped and -1 is returned.
    for (qsizetype at = first; at >= 0; at = text.indexOf(key, at + 1))
        if ((before.isEmpty() || WordBefore(text, at, before)) &&
            (after.isEmpty() || WordAfter(text, at + key.size(), after)))
            return at;
    return first;
}
