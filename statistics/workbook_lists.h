#pragma once
// The two lists that drive batches from a workbook: the data list (one recording code per row with a
// key and the words around it) and the file list (one concordance hit per row, as the concordance
// export lays it out). What is read from the sheet and what a row gives.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace qv {
class CExcelWorksheet;
}

// Rows and columns read of a data list (from A1) and of a file list.
constexpr int kWorkbookListRows = 30000;
constexpr int kDataListColumns = 6;
constexpr int kFileListColumns = 8;
// Texts of a file-list row handed to the file opener: columns A to G.
constexpr int kFileListCells = 7;

using DataListRow = std::array<QString, kDataListColumns>;

// Cells A..F of rows 1..30,000 of the sheet, up to its last used row.
std::vector<DataListRow> ReadDataList(const qv::CExcelWorksheet& sheet);
// Cell (row, column) of the list, both from 1; empty outside it.
QString DataListCell(const std::vector<DataListRow>& list, int row, int column);
// Rows before the first row (1 to 29,999) whose B cell is empty; a list without one is cut there
// and counts 29,999 rows.
int CountDataListRows(const std::vector<DataListRow>& list);

// The sound of a recording code: 3 characters from index 4, "-R00", the first 3, "00", the last one,
// ".wma" (ABCDEFGH gives EFG-R00ABC00H.wma).
QString DataListSoundName(const QString& code);
// A context cell without "*", "+", "-", "/" and "\", each pair of blanks made one blank.
QString CleanDataListText(const QString& text);
// The word just before the key (the last word of the cleaned left context) and just after it (the
// first word of the cleaned right context); blanks at the ends of a cell do not count as words.
QString DataListLeftWord(const QString& before);
QString DataListRightWord(const QString& after);

// The file list of a sheet: W = the non-empty cells of row 3 from A up to the first empty one (at
// most 8); R = the last row before the first empty B cell from row 3 (at most 30,000); the block of
// R rows and W columns from A2 as text. Array row r (from 1) is sheet row r + 1.
struct FileList {
    int columns = 0;
    int rows = 0;
    std::vector<std::vector<QString>> cells; // [r - 1][c - 1]
    QStringList headers;                     // row 1, W columns
};
FileList ReadFileList(const qv::CExcelWorksheet& sheet);
// Columns A to G of array row `row` (from 1); nothing when the row is outside the list. Columns
// beyond the list's width are empty.
bool FileListRow(const FileList& list, int row, std::array<QString, kFileListCells>& cells);

// Where a hit (left context, item, right context) lies in a text: the first occurrence of the item
// just after the left context's last word and just before the right context's first word (blanks,
// separators and punctuation between them; an empty context matches anywhere); the first
// occurrence of the item when no occurrence has both; -1 when the item is empty or absent.
qsizetype FindHitInText(const QString& text, const QString& left, const QString& item, const QString& right);
