#include "platform/excel_dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include <xlsxwriter.h>

namespace qv {
namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Sheets of one workbook.
constexpr size_t kMaxSheets = 4096;

bool InSheet(int row, int column)
{
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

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

uint8_t LxwAlign(ExcelAlign a)
{
    switch (a) {
    case ExcelAlign::Center:
        return LXW_ALIGN_CENTER;
    case ExcelAlign::Right:
        return LXW_ALIGN_RIGHT;
    case ExcelAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

// The spreadsheet's colour (red + 256 green + 65536 blue) as libxlsxwriter's 0xRRGGBB.
lxw_color_t LxwColor(uint32_t bgr)
{
    const uint32_t red = bgr & 0xFF, green = (bgr >> 8) & 0xFF, blue = (bgr >> 16) & 0xFF;
    return (red << 16) | (green << 8) | blue;
}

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
            cell.number = true;
            cell.value = v;
        }
    }
    m_cells[{row, column}] = cell;
}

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

double CExcelWorksheet::Number(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? 0.0 : it->second.value;
}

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

void CExcelWorksheet::SetInteriorColor(const ExcelRange& range, uint32_t color)
{
    ForEachCell(range, [&](ExcelStyle& s) { s.fill = color & 0xFFFFFF; });
}

void CExcelWorksheet::SetBold(const ExcelRange& range, bool bold)
{
    ForEachCell(range, [&](ExcelStyle& s) { s.bold = bold; });
}

void CExcelWorksheet::SetColumnNumberFormat(int firstColumn, int lastColumn, const QString& format)
{
    for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kMaxColumns); ++c)
        m_columnStyles[c].numberFormat = format;
}

void CExcelWorksheet::AutoFitColumns(int firstColumn, int lastColumn)
{
    for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kMaxColumns); ++c) {
        int longest = 0;
        for (const auto& [key, cell] : m_cells) {
            if (key.second != c)
                continue;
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

void CExcelWorksheet::SetColumnHorizontalAlignment(int firstColumn, int lastColumn, ExcelAlign align)
{
    const int first = std::max(firstColumn, 1), last = std::min(lastColumn, kMaxColumns);
    for (int c = first; c <= last; ++c)
        m_columnStyles[c].align = align;
    for (auto& [key, style] : m_styles)
        if (key.second >= first && key.second <= last)
            style.align.reset();
}

void CExcelWorksheet::PasteFrom(const CExcelWorksheet& source, const ExcelRange& given, int row, int column)
{
    const ExcelRange from = Normalised(given);
    if (!InSheet(row, column))
        return;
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
        const ExcelStyle style = source.Style(key.first, key.second);
        if (style != ExcelStyle{})
            m_styles[target] = style;
    }
}

ExcelStyle CExcelWorksheet::Style(int row, int column) const
{
    ExcelStyle columnStyle;
    if (const auto it = m_columnStyles.find(column); it != m_columnStyles.end())
        columnStyle = it->second;
    const auto it = m_styles.find({row, column});
    return it == m_styles.end() ? columnStyle : Merged(columnStyle, it->second);
}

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

void CExcelDispatch::SetStandardFont(const QString& face, double size)
{
    m_fontFace = face;
    if (size > 0)
        m_fontSize = size;
}

void CExcelDispatch::AddWorkbook()
{
    m_sheets.clear();
    m_nNextSheetNumber = 1;
    m_bWorkbook = true;
    AddWorksheets(1);
}

void CExcelDispatch::AddWorksheets(int count)
{
    if (!m_bWorkbook)
        return;
    for (int k = 0; k < count && m_sheets.size() < kMaxSheets; ++k)
        m_sheets.push_back(
            std::make_unique<CExcelWorksheet>(QStringLiteral("Sheet%1").arg(m_nNextSheetNumber++)));
}

CExcelWorksheet* CExcelDispatch::InsertWorksheetFirst()
{
    if (!m_bWorkbook || m_sheets.size() >= kMaxSheets)
        return nullptr;
    m_sheets.insert(m_sheets.begin(),
                    std::make_unique<CExcelWorksheet>(QStringLiteral("Sheet%1").arg(m_nNextSheetNumber++)));
    return m_sheets.front().get();
}

bool CExcelDispatch::DeleteWorksheet(int number)
{
    if (number < 1 || number > int(m_sheets.size()) || m_sheets.size() == 1)
        return false;
    m_sheets.erase(m_sheets.begin() + (number - 1));
    return true;
}

CExcelWorksheet* CExcelDispatch::Worksheet(int number)
{
    if (number < 1 || number > int(m_sheets.size()))
        return nullptr;
    return m_sheets[size_t(number - 1)].get();
}

const CExcelWorksheet* CExcelDispatch::Worksheet(int number) const
{
    return const_cast<CExcelDispatch*>(this)->Worksheet(number);
}

void CExcelDispatch::Quit()
{
    m_sheets.clear();
    m_bWorkbook = false;
}

QString CExcelDispatch::XlsxPathFor(const QString& path)
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return path;
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return path + u'x';
    return path;
}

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
    const QString temporaryName = temporary.fileName();
    temporary.close();

    const QByteArray nameBytes = QFile::encodeName(temporaryName);
    lxw_workbook* book = workbook_new(nameBytes.constData());
    if (!book)
        return fail(QStringLiteral("Cannot create the workbook %1.").arg(path));

    const QByteArray fontFace = m_fontFace.toUtf8();
    using StyleKey = std::tuple<QString, int, int64_t, int>;
    std::map<StyleKey, lxw_format*> formats;
    const auto formatOf = [&](const ExcelStyle& s) {
        const StyleKey key{s.numberFormat.value_or(QString()), int(s.align.value_or(ExcelAlign::General)),
                           s.fill ? int64_t(*s.fill) : int64_t(-1), s.bold.value_or(false) ? 1 : 0};
        if (const auto it = formats.find(key); it != formats.end())
            return it->second;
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
            lxw_format* f = formatOf(sheet->Style(key.first, key.second));
            const lxw_error e = cell.number
                                    ? worksheet_write_number(ws, row, col, cell.value, f)
                                    : worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), f);
            if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
                status = e;
        }
        for (const auto& [key, style] : sheet->CellStyles()) {
            if (sheet->Cells().count(key))
                continue;
            worksheet_write_blank(ws, lxw_row_t(key.first - 1), lxw_col_t(key.second - 1),
                                  formatOf(sheet->Style(key.first, key.second)));
        }
    }
    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        QFile::remove(temporaryName);
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(status))));
    }
    if (std::rename(nameBytes.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporaryName);
        return fail(QStringLiteral("Cannot write %1.").arg(path));
    }
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
    if (writtenPath)
        *writtenPath = path;
    return true;
}

} // namespace qv
