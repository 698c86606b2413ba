/*
 * Holds a spreadsheet in memory as numbered sheets of cells, writes it out as an .xlsx file
 * through libxlsxwriter and reads such files back. Cells and their looks sit in separate sparse
 * maps keyed by 1-based (row, column), with column looks beneath them, and Style() merges the
 * layers whenever a look is needed. Saving turns each merged look into a shared libxlsxwriter
 * format and renames a finished temporary file over the target. Reading unpacks the zip parts
 * within limits, parses their XML and fills new sheets, which replace the current ones only once
 * the whole package has been read.
 */
#include "platform/excel_dispatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include <xlsxwriter.h>

#include <zlib.h>

namespace qv {
namespace {

// The size of an .xlsx sheet: 2^20 rows and 2^14 columns, the last column being XFD (24*676 + 6*26
// + 4 = 16384).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Sheets of one workbook.
constexpr size_t kMaxSheets = 4096;

// Rows and columns count from 1 throughout this code; SaveAs subtracts 1 where libxlsxwriter wants
// counts from 0.
bool InSheet(int row, int column)
{
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

// Puts the corners in order, then cuts the range to the sheet. The order matters: a range wholly
// outside the sheet, such as rows 0 to 0, comes out with its first row (1) after its last (0), so
// loops over it run zero times.
ExcelRange Normalised(ExcelRange r)
{
    if (r.firstRow > r.lastRow)
        std::swap(r.firstRow, r.lastRow);
    if (r.firstColumn > r.lastColumn)
        std::swap(r.firstColumn, r.lastColumn);
    r.firstRow = std::max(r.firstRow, 1);
    r.firstColumn = std::max(r.firstColumn, 1);
    r.lastRow = std::min(r.lastRow, kMaxRows);
    r.lastColumn = std::min(r.lastColumn, kMaxColumns);
    return r;
}

// Digits after the decimal point of a number format such as "0.000" (0 for "000" or none).
int DecimalsOf(const QString& format)
{
    const int dot = format.indexOf(u'.');
    return dot < 0 ? 0 : int(format.size()) - dot - 1;
}

// General has no counterpart that needs setting, so it maps to no alignment; SaveAs skips the call
// for it altogether.
uint8_t LxwAlign(ExcelAlign a)
{
    switch (a) {
    case ExcelAlign::Center:
        return LXW_ALIGN_CENTER;
    case ExcelAlign::Right:
        return LXW_ALIGN_RIGHT;
    case ExcelAlign::Left:
        return LXW_ALIGN_LEFT;
    case ExcelAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

// The spreadsheet's colour (red + 256 green + 65536 blue) as libxlsxwriter's 0xRRGGBB.
lxw_color_t LxwColor(uint32_t bgr)
{
    // The two outer bytes change places and green stays: 0x00CC66 has red 0x66, green 0xCC and
    // blue 0, which gives 0x66CC00.
    const uint32_t red = bgr & 0xFF, green = (bgr >> 8) & 0xFF, blue = (bgr >> 16) & 0xFF;
    return (red << 16) | (green << 8) | blue;
}

// Each property is optional, and one set on the cell wins over the column's. An explicit false for
// bold counts as set, so a cell can be plain inside a bold column.
ExcelStyle Merged(const ExcelStyle& column, const ExcelStyle& cell)
{
    ExcelStyle s = column;
    if (cell.numberFormat)
        s.numberFormat = cell.numberFormat;
    if (cell.align)
        s.align = cell.align;
    if (cell.fill)
        s.fill = cell.fill;
    if (cell.bold)
        s.bold = cell.bold;
    return s;
}

} // namespace

// Letters count without a zero (A is 1, Z is 26), hence the 1 taken off before each division. For
// 28: 27 % 26 = 1 gives B, 27 / 26 = 1 is left, which gives A, so the result is "AB". Columns
// outside the sheet give an empty string.
QString ExcelColumnLetters(int column)
{
    if (column < 1 || column > kMaxColumns)
        return {};
    QString letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

QString ExcelCellReference(int row, int column)
{
    if (!InSheet(row, column))
        return {};
    return ExcelColumnLetters(column) + QString::number(row);
}

// Accepts one cell or two joined by a colon, with optional $ signs and letters of either case.
// "B2:A1" is put in order as rows 1 to 2 and columns 1 to 2. More than two parts, an empty
// reference or a cell outside the sheet, such as "A0" or "XFE1", gives nullopt instead of a
// clipped range.
std::optional<ExcelRange> ParseExcelRange(const QString& reference)
{
    static const QRegularExpression cell(QStringLiteral(R"(^\$?([A-Za-z]{1,3})\$?([0-9]{1,7})$)"));
    const QStringList parts = reference.trimmed().split(u':');
    if (parts.size() > 2)
        return std::nullopt;
    ExcelRange range;
    for (int k = 0; k < parts.size(); ++k) {
        const QRegularExpressionMatch m = cell.match(parts[k]);
        if (!m.hasMatch())
            return std::nullopt;
        // Up to three letters and seven digits pass the pattern, so neither number can overflow an
        // int before InSheet checks it.
        int column = 0;
        for (const QChar ch : m.captured(1).toUpper())
            column = column * 26 + (ch.unicode() - u'A' + 1);
        const int row = m.captured(2).toInt();
        if (!InSheet(row, column))
            return std::nullopt;
        if (k == 0)
            range = {row, column, row, column};
        else
            range = Normalised({range.firstRow, range.firstColumn, row, column});
    }
    return range;
}

// Joins the first corner of one reference to the last corner of the other, so "A1:B2" and "C3:D4"
// give A1:D4. Both must be valid.
std::optional<ExcelRange> ParseExcelRange(const QString& first, const QString& last)
{
    const auto a = ParseExcelRange(first);
    const auto b = ParseExcelRange(last);
    if (!a || !b)
        return std::nullopt;
    return Normalised({a->firstRow, a->firstColumn, b->lastRow, b->lastColumn});
}

bool IsExcelNumberText(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]{1,3})?$)"));
    return number.match(text).hasMatch();
}

// ---- CExcelWorksheet ----

void CExcelWorksheet::PutValue(int row, int column, const QString& text)
{
    if (!InSheet(row, column))
        return;
    if (text.isEmpty()) {
        m_cells.erase({row, column});
        return;
    }
    Cell cell;
    cell.text = text;
    if (IsExcelNumberText(text)) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok) {
            // The given text is kept beside the number: "007" still reads back as "007" from
            // Value(), while SaveAs writes the number 7.
            cell.number = true;
            cell.value = v;
        }
    }
    m_cells[{row, column}] = cell;
}

// Stores the text without looking for a number, so "007" is saved as text with its zeros. Empty
// text removes the cell's value, as in PutValue.
void CExcelWorksheet::PutText(int row, int column, const QString& text)
{
    if (!InSheet(row, column))
        return;
    if (text.isEmpty()) {
        m_cells.erase({row, column});
        return;
    }
    m_cells[{row, column}] = Cell{text, false, 0.0};
}

// Fills every cell of the range with the same text; false means that the reference could not be
// parsed and nothing was changed.
bool CExcelWorksheet::PutValue(const QString& reference, const QString& text)
{
    const auto range = ParseExcelRange(reference);
    if (!range)
        return false;
    for (int r = range->firstRow; r <= range->lastRow; ++r)
        for (int c = range->firstColumn; c <= range->lastColumn; ++c)
            PutValue(r, c, text);
    return true;
}

// Writes exactly rows by columns cells, whatever the size of the block. Positions that a short or
// missing row does not cover get an empty text, which clears what the cell held before.
void CExcelWorksheet::PutBlock(int row, int column, int rows, int columns,
                               const std::vector<std::vector<QString>>& block)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const bool present = size_t(r) < block.size() && size_t(c) < block[size_t(r)].size();
            PutValue(row + r, column + c, present ? block[size_t(r)][size_t(c)] : QString());
        }
}

QString CExcelWorksheet::Value(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? QString() : it->second.text;
}

bool CExcelWorksheet::IsNumber(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it != m_cells.end() && it->second.number;
}

// Gives 0.0 for a missing cell and for a text cell too; IsNumber() tells these from a real zero.
double CExcelWorksheet::Number(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? 0.0 : it->second.value;
}

// The last row with a value or a style of its own, 0 for an empty sheet. Column styles do not
// count, since they belong to no row.
int CExcelWorksheet::UsedRows() const
{
    int rows = 0;
    for (const auto& [key, cell] : m_cells)
        rows = std::max(rows, key.first);
    for (const auto& [key, style] : m_styles)
        rows = std::max(rows, key.first);
    return rows;
}

int CExcelWorksheet::UsedColumns() const
{
    int columns = 0;
    for (const auto& [key, cell] : m_cells)
        columns = std::max(columns, key.second);
    for (const auto& [key, style] : m_styles)
        columns = std::max(columns, key.second);
    return columns;
}

// Gives each cell of the range to apply as a style that can be changed. The [] creates an entry
// for every cell not styled yet, so a whole column costs over a million entries and raises
// UsedRows(); the column setters avoid that.
template <typename F> void CExcelWorksheet::ForEachCell(const ExcelRange& given, F&& apply)
{
    const ExcelRange range = Normalised(given);
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstColumn; c <= range.lastColumn; ++c)
            apply(m_styles[{r, c}]);
}

void CExcelWorksheet::SetNumberFormat(const ExcelRange& range, const QString& format)
{
    ForEachCell(range, [&](ExcelStyle& s) { s.numberFormat = format; });
}

void CExcelWorksheet::SetHorizontalAlignment(const ExcelRange& range, ExcelAlign align)
{
    ForEachCell(range, [&](ExcelStyle& s) { s.align = align; });
}

// Takes the colour with red in the lowest byte and keeps its 24 bits; SaveAs turns the bytes round
// through LxwColor.
void CExcelWorksheet::SetInteriorColor(const ExcelRange& range, uint32_t color)
{
    ForEachCell(range, [&](ExcelStyle& s) { s.fill = color & 0xFFFFFF; });
}

void CExcelWorksheet::SetBold(const ExcelRange& range, bool bold)
{
    ForEachCell(range, [&](ExcelStyle& s) { s.bold = bold; });
}

// Changes only the column layer, so a cell with a number format of its own keeps it.
void CExcelWorksheet::SetColumnNumberFormat(int firstColumn, int lastColumn, const QString& format)
{
    for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kMaxColumns); ++c)
        m_columnStyles[c].numberFormat = format;
}

// Estimates widths from character counts, not from font metrics. A column without values loses its
// width and falls back to the default on saving. The widths are worked out once, so call this
// after the values and number formats are in place.
void CExcelWorksheet::AutoFitColumns(int firstColumn, int lastColumn)
{
    for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kMaxColumns); ++c) {
        int longest = 0;
        for (const auto& [key, cell] : m_cells) {
            if (key.second != c)
                continue;
            // A number is measured as its format will show it: 3.14159 under "0.00" counts as
            // "3.14", 4 characters, which gives a width of 4 * 1.15 + 1.5 = 6.1. Without a format
            // the stored text is measured.
            QString shown = cell.text;
            const ExcelStyle style = Style(key.first, c);
            if (cell.number && style.numberFormat)
                shown = QString::number(cell.value, 'f', DecimalsOf(*style.numberFormat));
            longest = std::max(longest, int(shown.size()));
        }
        if (longest == 0)
            m_widths.erase(c);
        else
            m_widths[c] = longest * 1.15 + 1.5;
    }
}

// Unlike SetColumnNumberFormat, this also overrides the cells: their own alignment is reset, as
// Merged() would otherwise let it win over the column's. An alignment set on a cell afterwards
// counts again.
void CExcelWorksheet::SetColumnHorizontalAlignment(int firstColumn, int lastColumn, ExcelAlign align)
{
    const int first = std::max(firstColumn, 1), last = std::min(lastColumn, kMaxColumns);
    for (int c = first; c <= last; ++c)
        m_columnStyles[c].align = align;
    for (auto& [key, style] : m_styles)
        if (key.second >= first && key.second <= last)
            style.align.reset();
}

// Copies values and looks so that the top left cell of the range lands on (row, column). The
// target area is emptied first, so blank source cells leave blanks there. What would fall beyond
// the sheet's edge is dropped.
void CExcelWorksheet::PasteFrom(const CExcelWorksheet& source, const ExcelRange& given, int row, int column)
{
    const ExcelRange from = Normalised(given);
    if (!InSheet(row, column))
        return;
    // For B2:C3 pasted at D5 the shifts are 3 rows and 2 columns, so C3 lands on E6.
    const int rowShift = row - from.firstRow, columnShift = column - from.firstColumn;
    const ExcelRange to = Normalised({row, column, from.lastRow + rowShift, from.lastColumn + columnShift});
    const auto inside = [](const ExcelRange& r, const Key& key) {
        return key.first >= r.firstRow && key.first <= r.lastRow && key.second >= r.firstColumn &&
               key.second <= r.lastColumn;
    };
    std::erase_if(m_cells, [&](const auto& entry) { return inside(to, entry.first); });
    std::erase_if(m_styles, [&](const auto& entry) { return inside(to, entry.first); });
    // Each source cell with a value or a look of its own, once.
    std::map<Key, bool> copied;
    for (const auto& [key, cell] : source.m_cells)
        if (inside(from, key))
            copied[key] = true;
    for (const auto& [key, style] : source.m_styles)
        if (inside(from, key))
            copied[key] = true;
    for (const auto& [key, unused] : copied) {
        const Key target{key.first + rowShift, key.second + columnShift};
        if (!inside(to, target))
            continue;
        if (const auto cell = source.m_cells.find(key); cell != source.m_cells.end())
            m_cells[target] = cell->second;
        // The merged look is copied, not just the cell's own, because the target column may be
        // styled differently. A source cell that has nothing but its column's style is not in the
        // list and brings no look along.
        const ExcelStyle style = source.Style(key.first, key.second);
        if (style != ExcelStyle{})
            m_styles[target] = style;
    }
}

// The look a cell finally has: its column's style with the cell's own settings laid over it.
// Saving, fitting widths and pasting all ask here, so the rule of precedence lives in one place.
ExcelStyle CExcelWorksheet::Style(int row, int column) const
{
    ExcelStyle columnStyle;
    if (const auto it = m_columnStyles.find(column); it != m_columnStyles.end())
        columnStyle = it->second;
    const auto it = m_styles.find({row, column});
    return it == m_styles.end() ? columnStyle : Merged(columnStyle, it->second);
}

// nullopt means that no width was set; SaveAs then uses libxlsxwriter's default.
std::optional<double> CExcelWorksheet::ColumnWidth(int column) const
{
    const auto it = m_widths.find(column);
    if (it == m_widths.end())
        return std::nullopt;
    return it->second;
}

// ---- CExcelDispatch ----

CExcelDispatch::CExcelDispatch() = default;
CExcelDispatch::~CExcelDispatch() = default;

// The font is applied when SaveAs builds its formats, so it covers all sheets, including cells
// filled before this call. A size of zero or less keeps the former size.
void CExcelDispatch::SetStandardFont(const QString& face, double size)
{
    m_fontFace = face;
    if (size > 0)
        m_fontSize = size;
}

// Starts afresh with one sheet named "Sheet1". Sheets of a former workbook are destroyed, so
// pointers obtained from Worksheet() are no longer valid.
void CExcelDispatch::AddWorkbook()
{
    m_sheets.clear();
    m_nNextSheetNumber = 1;
    m_bWorkbook = true;
    AddWorksheets(1);
}

// Appends sheets up to the limit and stops there without an error. The name counter only goes
// forward, so the number of a deleted sheet is not used again within the workbook.
void CExcelDispatch::AddWorksheets(int count)
{
    if (!m_bWorkbook)
        return;
    for (int k = 0; k < count && m_sheets.size() < kMaxSheets; ++k)
        m_sheets.push_back(
            std::make_unique<CExcelWorksheet>(QStringLiteral("Sheet%1").arg(m_nNextSheetNumber++)));
}

// Every existing sheet moves up by one number, yet pointers to them stay valid because the vector
// holds owning pointers, not the sheets themselves. The name still takes the next free number, so
// "Sheet4" may come first.
CExcelWorksheet* CExcelDispatch::InsertWorksheetFirst()
{
    if (!m_bWorkbook || m_sheets.size() >= kMaxSheets)
        return nullptr;
    m_sheets.insert(m_sheets.begin(),
                    std::make_unique<CExcelWorksheet>(QStringLiteral("Sheet%1").arg(m_nNextSheetNumber++)));
    return m_sheets.front().get();
}

// The number is the sheet's present position from 1, not the digit in its name. Later sheets move
// down by one, and the last remaining sheet cannot be deleted.
bool CExcelDispatch::DeleteWorksheet(int number)
{
    if (number < 1 || number > int(m_sheets.size()) || m_sheets.size() == 1)
        return false;
    m_sheets.erase(m_sheets.begin() + (number - 1));
    return true;
}

// The sheet stays owned by this object; the pointer is valid until that sheet is deleted or the
// workbook is replaced or closed.
CExcelWorksheet* CExcelDispatch::Worksheet(int number)
{
    if (number < 1 || number > int(m_sheets.size()))
        return nullptr;
    return m_sheets[size_t(number - 1)].get();
}

const CExcelWorksheet* CExcelDispatch::Worksheet(int number) const
{
    // The cast only reuses the range check: the other overload changes nothing in this object.
    return const_cast<CExcelDispatch*>(this)->Worksheet(number);
}

// Drops the workbook without saving it. Until AddWorkbook or a successful open, adding sheets does
// nothing and SaveAs fails.
void CExcelDispatch::Quit()
{
    m_sheets.clear();
    m_bWorkbook = false;
}

// The output is in the .xlsx format, so an old ending is extended: "a.xls" becomes "a.xlsx". Names
// with other endings, or none, are left as they are.
QString CExcelDispatch::XlsxPathFor(const QString& path)
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return path;
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return path + u'x';
    return path;
}

// Writes the workbook beside its target and moves it into place at the end, so a failure before
// that leaves an existing file untouched. The path really used can differ from the requested one
// through XlsxPathFor, which is why it is handed back.
bool CExcelDispatch::SaveAs(const QString& requested, QString* writtenPath, QString* error) const
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_bWorkbook || m_sheets.empty())
        return fail(QStringLiteral("There is no workbook to save."));
    if (requested.isEmpty())
        return fail(QStringLiteral("No file name."));
    const QString path = XlsxPathFor(requested);
    const QFileInfo target(path);
    if (target.isDir())
        return fail(QStringLiteral("%1 is a folder.").arg(path));

    // A temporary name in the target's folder, so that the finished file replaces the old one in
    // one rename.
    QTemporaryFile temporary(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        return fail(QStringLiteral("Cannot write in %1.").arg(target.absolutePath()));
    // The object stays alive after close() and removes the temporary name when it goes out of
    // scope, which covers the early return below. After the final rename nothing bears that name
    // any more.
    const QString temporaryName = temporary.fileName();
    temporary.close();

    const QByteArray nameBytes = QFile::encodeName(temporaryName);
    lxw_workbook* book = workbook_new(nameBytes.constData());
    if (!book)
        return fail(QStringLiteral("Cannot create the workbook %1.").arg(path));

    // Cells that look alike share one format, as creating one per cell would bloat the file. The
    // key treats an unset property like its default (General, not bold, empty number format),
    // while a missing fill is -1 because 0 is a real colour, black.
    const QByteArray fontFace = m_fontFace.toUtf8();
    using StyleKey = std::tuple<QString, int, int64_t, int>;
    std::map<StyleKey, lxw_format*> formats;
    const auto formatOf = [&](const ExcelStyle& s) {
        const StyleKey key{s.numberFormat.value_or(QString()), int(s.align.value_or(ExcelAlign::General)),
                           s.fill ? int64_t(*s.fill) : int64_t(-1), s.bold.value_or(false) ? 1 : 0};
        if (const auto it = formats.find(key); it != formats.end())
            return it->second;
        // The workbook owns its formats and frees them in workbook_close, so the pointers in the
        // map must not be used after that. The font is set on each of them, which is why even an
        // unstyled cell gets a format.
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, fontFace.constData());
        format_set_font_size(f, m_fontSize);
        if (s.numberFormat && !s.numberFormat->isEmpty())
            format_set_num_format(f, s.numberFormat->toUtf8().constData());
        if (s.align && *s.align != ExcelAlign::General)
            format_set_align(f, LxwAlign(*s.align));
        if (s.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, LxwColor(*s.fill));
        }
        if (s.bold.value_or(false))
            format_set_bold(f);
        formats.emplace(key, f);
        return f;
    };

    lxw_error status = LXW_NO_ERROR;
    for (const auto& sheet : m_sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet->Name().toUtf8().constData());
        if (!ws) {
            status = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        // Column settings first: format and width of the whole column.
        std::map<int, std::pair<ExcelStyle, std::optional<double>>> columns;
        for (const auto& [c, style] : sheet->ColumnStyles())
            columns[c].first = style;
        // Styles and widths come from different maps, and a column may have either one alone. They
        // are joined first because worksheet_set_column sets both at once, and a second call for
        // the same column would replace the first.
        for (int c = 1; c <= sheet->UsedColumns(); ++c)
            if (const auto width = sheet->ColumnWidth(c))
                columns[c].second = width;
        for (const auto& [c, setting] : columns) {
            const bool styled = setting.first != ExcelStyle{};
            worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1),
                                 setting.second.value_or(LXW_DEF_COL_WIDTH),
                                 styled ? formatOf(setting.first) : nullptr);
        }
        // Cells with a value, then cells that carry only a style.
        for (const auto& [key, cell] : sheet->Cells()) {
            const auto row = lxw_row_t(key.first - 1);
            const auto col = lxw_col_t(key.second - 1);
            // The merged style is needed here because in the file a cell's format replaces its
            // column's format instead of adding to it.
            lxw_format* f = formatOf(sheet->Style(key.first, key.second));
            const lxw_error e = cell.number
                                    ? worksheet_write_number(ws, row, col, cell.value, f)
                                    : worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), f);
            // The first error is kept and the loop goes on. A single refused cell, for example a
            // text beyond the 32767 characters that libxlsxwriter allows, makes the whole save
            // fail below.
            if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
                status = e;
        }
        for (const auto& [key, style] : sheet->CellStyles()) {
            // A cell with a value was already written with its look; a blank written at the same
            // place would replace the value.
            if (sheet->Cells().count(key))
                continue;
            worksheet_write_blank(ws, lxw_row_t(key.first - 1), lxw_col_t(key.second - 1),
                                  formatOf(sheet->Style(key.first, key.second)));
        }
    }
    // Called after a failure too, since this is what frees the workbook. It also writes the file,
    // so its own error counts, but an earlier one takes precedence in the message.
    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        QFile::remove(temporaryName);
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(status))));
    }
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses to.
    if (std::rename(nameBytes.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporaryName);
        return fail(QStringLiteral("Cannot write %1.").arg(path));
    }
    // QTemporaryFile creates its file for the owner alone and the rename keeps that, so the usual
    // read rights are given here. A failure of this step is not reported.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
    if (writtenPath)
        *writtenPath = path;
    return true;
}

// ---- Reading .xlsx workbooks ----

namespace {

// A workbook package (a zip archive) held in memory: its central directory is read once and its
// parts are unpacked on demand within the limits, each checked against its recorded size and CRC.
class XlsxPackage {
public:
    XlsxPackage(const QByteArray& bytes, const ExcelReadLimits& limits) : m_bytes(bytes), m_limits(limits) {}

    // Fills m_parts from the central directory and must succeed before Has() and Read() are of
    // use. The general message is set first, so each plain "return false" below reports it;
    // success clears it.
    bool Open(QString& error)
    {
        error = QStringLiteral("it is not an .xlsx workbook (only .xlsx workbooks can be read)");
        const qsizetype size = m_bytes.size();
        if (size < 22)
            return false;
        // The end record: its signature within the last 64 KiB + 22 bytes (a comment may follow it).
        qsizetype end = -1;
        for (qsizetype k = size - 22; k >= 0 && k >= size - 22 - 65535; --k)
            if (U32(k) == 0x06054b50u) {
                end = k;
                break;
            }
        if (end < 0)
            return false;
        // The largest values of these fields mark a ZIP64 archive, which is not read. The sum is
        // made in 64 bits so that two large 32-bit values cannot wrap round and pass the check.
        const quint32 count = U16(end + 10);
        const quint32 directorySize = U32(end + 12);
        const quint32 directory = U32(end + 16);
        if (count == 0xFFFF || directory == 0xFFFFFFFFu || qint64(directory) + directorySize > end)
            return false;
        if (qint64(count) > m_limits.maxParts) {
            error = QStringLiteral("it holds too many parts");
            return false;
        }
        qsizetype at = directory;
        for (quint32 n = 0; n < count; ++n) {
            // An entry has 46 fixed bytes followed by name, extra field and comment. The fixed
            // part is checked before it is read and the variable part before the name is taken, so
            // no read goes past the end record.
            if (at + 46 > end || U32(at) != 0x02014b50u)
                return false;
            Part part;
            part.flags = U16(at + 8);
            part.method = U16(at + 10);
            part.crc = U32(at + 16);
            part.packed = U32(at + 20);
            part.unpacked = U32(at + 24);
            const quint32 nameLength = U16(at + 28), extra = U16(at + 30), comment = U16(at + 32);
            part.offset = U32(at + 42);
            if (at + 46 + nameLength + extra + comment > end)
                return false;
            const QString name = QString::fromUtf8(m_bytes.constData() + at + 46, nameLength);
            // If a name occurs twice, the later entry replaces the earlier one.
            m_parts.insert(name, part);
            at += 46 + nameLength + extra + comment;
        }
        error.clear();
        return true;
    }

    bool Has(const QString& name) const { return m_parts.contains(name); }

    // The unpacked bytes of a part; false with the reason when it cannot be read within the limits.
    bool Read(const QString& name, QByteArray& bytes, QString& error)
    {
        const auto it = m_parts.constFind(name);
        if (it == m_parts.constEnd()) {
            error = QStringLiteral("the part %1 is missing").arg(name);
            return false;
        }
        const Part& part = *it;
        const auto damaged = [&]() {
            error = QStringLiteral("the part %1 is damaged").arg(name);
            return false;
        };
        // Three limits: the size of one part, the sum over the parts read so far, and the ratio of
        // unpacked to packed bytes. The ratio counts only above 1 MiB, as small parts may well
        // shrink a lot: 1000 packed bytes giving 2 MiB make a ratio of 2097. The qMax keeps an
        // empty packed size from dividing by zero.
        const auto tooLarge = [&](qint64 unpacked) {
            return unpacked > m_limits.maxPartBytes || m_total + unpacked > m_limits.maxTotalBytes ||
                   (unpacked > (1 << 20) && unpacked / qMax<qint64>(part.packed, 1) > m_limits.maxExpansion);
        };
        const auto refuseSize = [&]() {
            error = QStringLiteral("the part %1 unpacks too large").arg(name);
            return false;
        };
        // The recorded size may lie: it is checked here and the bytes again while unpacking.
        if (tooLarge(part.unpacked))
            return refuseSize();
        if (part.flags & 1) {
            error = QStringLiteral("the part %1 is encrypted").arg(name);
            return false;
        }
        const qint64 local = part.offset;
        if (local + 30 > m_bytes.size() || U32(local) != 0x04034b50u)
            return damaged();
        // The lengths of name and extra field are taken from the local header, since its extra
        // field may differ from the directory's. The sizes and the CRC come from the directory,
        // because a local header may leave them zero when they follow the data.
        const qint64 data = local + 30 + U16(local + 26) + U16(local + 28);
        if (data + qint64(part.packed) > m_bytes.size())
            return damaged();
        const char* packed = m_bytes.constData() + data;
        bytes.clear();
        if (part.method == 0) {
            if (part.packed != part.unpacked)
                return damaged();
            bytes = QByteArray(packed, qsizetype(part.packed));
        } else if (part.method == 8) {
            z_stream z{};
            // The negative window size selects raw deflate data, which is how zip stores it,
            // without a zlib header.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return damaged();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
            z.avail_in = part.packed;
            char chunk[65536];
            int status = Z_OK;
            while (status == Z_OK) {
                z.next_out = reinterpret_cast<Bytef*>(chunk);
                z.avail_out = sizeof chunk;
                status = inflate(&z, Z_NO_FLUSH);
                const qsizetype produced = qsizetype(sizeof chunk - z.avail_out);
                // Checked before each chunk of at most 64 KiB is appended, so the buffer does not
                // grow past the limits even if the recorded size is too small.
                if (tooLarge(bytes.size() + produced)) {
                    inflateEnd(&z);
                    return refuseSize();
                }
                bytes.append(chunk, produced);
                if (status == Z_BUF_ERROR && z.avail_in == 0)
                    break;
            }
            inflateEnd(&z);
            // Data that stops early makes inflate return something other than Z_STREAM_END, so a
            // cut-off part is reported as damaged rather than returned short.
            if (status != Z_STREAM_END)
                return damaged();
        } else {
            error = QStringLiteral("the part %1 is packed in a way that cannot be read").arg(name);
            return false;
        }
        if (quint32(bytes.size()) != part.unpacked ||
            crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())) != part.crc)
            return damaged();
        // Only parts that were read successfully count towards the total, and a part read twice
        // counts twice.
        m_total += bytes.size();
        return true;
    }

private:
    struct Part {
        quint32 flags = 0, method = 0, crc = 0, packed = 0, unpacked = 0, offset = 0;
    };
    // These read without a bounds check; callers make sure first that the bytes lie within the
    // package. Both return 32 bits, so sums of lengths need no casts.
    quint32 U16(qint64 at) const { return qFromLittleEndian<quint16>(m_bytes.constData() + at); }
    quint32 U32(qint64 at) const { return qFromLittleEndian<quint32>(m_bytes.constData() + at); }

    // A reference, not a copy: the byte array must outlive this object.
    const QByteArray& m_bytes;
    ExcelReadLimits m_limits;
    QHash<QString, Part> m_parts;
    qint64 m_total = 0;
};

// An XML reader that refuses document type declarations (and so every entity beyond the five
// predefined ones).
bool NextToken(QXmlStreamReader& xml, QString& error)
{
    // False can mean a refused document type, broken XML or the normal end of the document. Loops
    // built on this must ask XmlFailed() afterwards to tell these apart.
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD) {
        error = QStringLiteral("a part declares a document type");
        return false;
    }
    return token != QXmlStreamReader::Invalid && token != QXmlStreamReader::EndDocument;
}

// A reason noted earlier takes precedence over the reader's own error. A document that merely
// breaks off gets a message of its own, so a truncated part can be told from a malformed one.
bool XmlFailed(const QXmlStreamReader& xml, const QString& part, QString& error)
{
    if (!error.isEmpty())
        return true;
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        error = QStringLiteral("the part %1 is not well-formed XML").arg(part);
        return true;
    }
    if (xml.hasError()) {
        error = QStringLiteral("the part %1 ends early").arg(part);
        return true;
    }
    return false;
}

// The text of the <t> elements inside the current element (a shared string, or an inline string),
// phonetic runs left out. The reader stands on the start of the element and ends on its end.
QString ReadStringItem(QXmlStreamReader& xml, QString& error)
{
    // Formatted text is split into runs, whose pieces are joined:
    // <si><r><t>Ab</t></r><r><t>c</t></r></si> gives "Abc". The depth starts at 1 for the element
    // already entered and reaches 0 at its end.
    QString text;
    int depth = 1, phonetic = 0;
    while (depth > 0 && NextToken(xml, error)) {
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the end tag of <t>, so the increment made
                // for its start is taken back here.
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                --phonetic;
        }
    }
    return text;
}

// The shared strings; no more of them than cells may be kept.
bool ReadSharedStrings(const QByteArray& bytes, qint64 maxStrings, QStringList& strings, QString& error)
{
    QXmlStreamReader xml(bytes);
    while (NextToken(xml, error))
        if (xml.isStartElement() && xml.name() == u"si") {
            if (strings.size() >= maxStrings) {
                error = QStringLiteral("it holds too many shared strings");
                return false;
            }
            strings.append(ReadStringItem(xml, error));
        }
    return !XmlFailed(xml, QStringLiteral("xl/sharedStrings.xml"), error);
}

struct SheetEntry {
    QString name;
    QString relationId;
};

// Collects the sheets in document order, which becomes their numbering. The comparison uses names
// without prefix, so "id" matches the r:id attribute that leads to the relation, and not sheetId.
bool ReadWorkbookSheets(const QByteArray& bytes, std::vector<SheetEntry>& sheets, QString& error)
{
    QXmlStreamReader xml(bytes);
    while (NextToken(xml, error)) {
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        SheetEntry entry;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.name() == u"name")
                entry.name = a.value().toString();
            else if (a.name() == u"id")
                entry.relationId = a.value().toString();
        }
        sheets.push_back(entry);
    }
    return !XmlFailed(xml, QStringLiteral("xl/workbook.xml"), error);
}

// Relation id -> part name, targets resolved against the folder "xl/".
bool ReadRelations(const QByteArray& bytes, QHash<QString, QString>& targets, QString& error)
{
    QXmlStreamReader xml(bytes);
    while (NextToken(xml, error)) {
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
        // "xl/worksheets/sheet1.xml", and cleanPath resolves "..". The result serves only as a key
        // into the package, not as a path on disk.
        QString target = a.value(QStringLiteral("Target")).toString();
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(a.value(QStringLiteral("Id")).toString(), QDir::cleanPath(target));
    }
    return !XmlFailed(xml, QStringLiteral("xl/_rels/workbook.xml.rels"), error);
}

// "BC12" -> row 12, column 55; false for anything else.
bool ParseCellName(QStringView name, int& row, int& column)
{
    qsizetype k = 0;
    column = 0;
    // Letter by letter in base 26: for "BC", B gives 2, then 2 * 26 + 3 = 55. Only capitals are
    // accepted, unlike in ParseExcelRange.
    while (k < name.size() && k < 3 && name[k] >= u'A' && name[k] <= u'Z')
        column = column * 26 + (name[k++].unicode() - u'A' + 1);
    if (k == 0 || k == name.size())
        return false;
    row = 0;
    for (; k < name.size(); ++k) {
        // Testing the row before each further digit keeps it from overflowing: it is at most
        // 1048576 when multiplied by 10. A number that ends up too large is caught by InSheet.
        if (name[k] < u'0' || name[k] > u'9' || row > kMaxRows)
            return false;
        row = row * 10 + (name[k].unicode() - u'0');
    }
    return InSheet(row, column);
}

// Walks the rows and cells of one sheet and stores their values; formulas and styles are not taken
// over. The cell counter belongs to the caller and runs on over all sheets, so the limit holds for
// the whole workbook.
bool ReadSheetCells(const QByteArray& bytes, const QString& part, const QStringList& shared,
                    CExcelWorksheet& sheet, qint64& cells, qint64 maxCells, QString& error)
{
    QXmlStreamReader xml(bytes);
    int row = 0, column = 0;
    while (NextToken(xml, error)) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QStringLiteral("r"));
            bool ok = false;
            // The row number is optional: a row without one follows the previous row, and likewise
            // a cell without a name follows the previous cell.
            const int given = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!r.isEmpty() && (!ok || given < 1 || given > kMaxRows)) {
                error = QStringLiteral("%1 names a row outside the sheet").arg(part);
                return false;
            }
            row = given;
            column = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = a.value(QStringLiteral("r"));
        // Parsed into copies, so that the running position changes only once the cell is accepted.
        int r = row, c = column + 1;
        if (!name.isEmpty() && !ParseCellName(name, r, c)) {
            error = QStringLiteral("%1 names a cell outside the sheet").arg(part);
            return false;
        }
        // ParseCellName has checked named cells already. This catches the unnamed ones, either
        // before the first row (row still 0) or past the last column.
        if (!InSheet(r, c)) {
            error = QStringLiteral("%1 holds a cell outside the sheet").arg(part);
            return false;
        }
        row = r;
        column = c;
        const QString type = a.value(QStringLiteral("t")).toString();
        QString value, inlineText;
        bool hasInline = false;
        int depth = 1;
        // Runs to the end of the cell. readElementText and ReadStringItem consume their own end
        // tags and leave the depth alone; other children, such as a formula, are stepped through
        // and ignored, so a formula cell yields its stored result.
        while (depth > 0 && NextToken(xml, error)) {
            if (xml.isStartElement()) {
                if (xml.name() == u"v")
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.name() == u"is") {
                    inlineText = ReadStringItem(xml, error);
                    hasInline = true;
                } else
                    ++depth;
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        // The XML ended or broke inside the cell. Nothing is stored for it, and XmlFailed() below
        // supplies the reason.
        if (depth > 0)
            break;
        // Empty cells count as well, although they store nothing, so the limit also bounds the
        // work done.
        if (++cells > maxCells) {
            error = QStringLiteral("it holds too many cells");
            return false;
        }
        if (type == u"s") {
            bool ok = false;
            // The value is an index from 0 into the shared strings, which is why these must be
            // read before the sheets.
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= shared.size()) {
                error = QStringLiteral("%1 refers to a shared string that does not exist").arg(part);
                return false;
            }
            // Strings go through PutText, so a text that looks like a number, such as "007", stays
            // text.
            sheet.PutText(r, c, shared[index]);
        } else if (type == u"inlineStr") {
            sheet.PutText(r, c, hasInline ? inlineText : value);
        } else if (type == u"b") {
            sheet.PutText(r, c, value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (type == u"str" || type == u"e" || type == u"d") {
            sheet.PutText(r, c, value);
        } else {
            const QString number = value.trimmed();
            bool ok = false;
            const double v = number.toDouble(&ok);
            // Written with 15 significant digits, so a stored 0.30000000000000004 becomes "0.3".
            // PutValue parses that text again, so the cell's number is the rounded one too.
            // Anything that is no plain number is kept as text.
            if (!number.isEmpty() && ok && IsExcelNumberText(number))
                sheet.PutValue(r, c, QString::number(v, 'g', 15));
            else
                sheet.PutText(r, c, value);
        }
    }
    return !XmlFailed(xml, part, error);
}

} // namespace

// Reads the file within the limit and leaves the parsing to OpenWorkbookData, adding the path to
// its message. On failure the current workbook stays as it was.
bool CExcelDispatch::OpenWorkbook(const QString& path, QString* error, const ExcelReadLimits& limits)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The workbook %1 could not be read: %2.").arg(path, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("it cannot be opened"));
    if (file.size() > limits.maxPackageBytes)
        return fail(QStringLiteral("it is too large"));
    // One byte more than allowed is requested, so a file that grew after the size check, or whose
    // size was reported too small, is still noticed.
    const QByteArray bytes = file.read(limits.maxPackageBytes + 1);
    if (bytes.size() > limits.maxPackageBytes)
        return fail(QStringLiteral("it is too large"));
    QString why;
    if (!OpenWorkbookData(bytes, &why, limits)) {
        // No full stop is added here because the reason from OpenWorkbookData already ends with
        // one.
        if (error)
            *error = QStringLiteral("The workbook %1 could not be read: %2").arg(path, why);
        return false;
    }
    return true;
}

// Reads the parts in the order of their dependence: the sheet list, the relations that lead to the
// sheets' parts, the shared strings, then each sheet. Everything goes into local variables, so an
// early return leaves the present workbook unchanged.
bool CExcelDispatch::OpenWorkbookData(const QByteArray& package, QString* error,
                                      const ExcelReadLimits& limits)
{
    QString why;
    const auto fail = [&]() {
        if (error)
            *error = why + u'.';
        return false;
    };
    if (package.size() > limits.maxPackageBytes) {
        why = QStringLiteral("it is too large");
        return fail();
    }
    XlsxPackage zip(package, limits);
    if (!zip.Open(why))
        return fail();

    QByteArray bytes;
    std::vector<SheetEntry> entries;
    if (!zip.Read(QStringLiteral("xl/workbook.xml"), bytes, why) || !ReadWorkbookSheets(bytes, entries, why))
        return fail();
    if (entries.empty()) {
        why = QStringLiteral("it holds no sheet");
        return fail();
    }
    if (entries.size() > kMaxSheets) {
        why = QStringLiteral("it holds too many sheets");
        return fail();
    }
    QHash<QString, QString> targets;
    const QString relations = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Relations and shared strings may be absent, but if present they must be readable. A missing
    // xl/workbook.xml is an error.
    if (zip.Has(relations) && (!zip.Read(relations, bytes, why) || !ReadRelations(bytes, targets, why)))
        return fail();
    QStringList shared;
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (zip.Has(sharedPart) &&
        (!zip.Read(sharedPart, bytes, why) || !ReadSharedStrings(bytes, limits.maxCells, shared, why)))
        return fail();

    std::vector<std::unique_ptr<CExcelWorksheet>> sheets;
    qint64 cells = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        // Without relations the sheets are taken by their usual part names.
        const QString part =
            targets.value(entries[k].relationId, QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1));
        const QString name =
            entries[k].name.isEmpty() ? QStringLiteral("Sheet%1").arg(k + 1) : entries[k].name;
        auto sheet = std::make_unique<CExcelWorksheet>(name);
        if (!zip.Read(part, bytes, why) ||
            !ReadSheetCells(bytes, part, shared, *sheet, cells, limits.maxCells, why))
            return fail();
        sheets.push_back(std::move(sheet));
    }
    // Nothing can fail from here on. The old sheets are destroyed, so pointers to them become
    // invalid, and numbering goes on after the sheets read: with three of them the next new one is
    // "Sheet4".
    m_sheets = std::move(sheets);
    m_nNextSheetNumber = int(m_sheets.size()) + 1;
    m_bWorkbook = true;
    return true;
}

} // namespace qv
