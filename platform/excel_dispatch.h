#pragma once
// Spreadsheet workbooks held in memory and written as Office Open XML (.xlsx) with libxlsxwriter.
// The operations follow the spreadsheet object model the writers use: a workbook of worksheets,
// cells addressed by row and column (both from 1) or by A1 references, a block of values put in
// one call, number formats, horizontal alignment, cell fills, bold text and column auto-fit.
// A value put as text that reads wholly as a decimal number is kept as a number; any other text
// (also a number followed by a blank) stays text. Workbooks.Open reads the values of an .xlsx
// workbook (the zip package unpacked with zlib, its parts read as XML), within size limits, since workbooks
// come from outside.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

// Horizontal alignments, by the spreadsheet's own constants.
enum class ExcelAlign : int { General = 1, Center = -4108, Right = -4152, Left = -4131 };

// A rectangle of cells, rows and columns from 1, both ends included.
struct ExcelRange {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;
    bool operator==(const ExcelRange&) const = default;
};

// Column letters of a column from 1 ("A", ..., "Z", "AA", ...); empty outside 1..16384.
QString ExcelColumnLetters(int column);
// "B7" and the like; empty when row or column is out of range.
QString ExcelCellReference(int row, int column);
// Parses one A1 reference ("C12", "$C$12") or a range ("A1:H1"); nothing for anything else or for
// cells outside the sheet (1,048,576 rows, 16,384 columns).
std::optional<ExcelRange> ParseExcelRange(const QString& reference);
// The range spanned by two A1 references, as Range(first, last) gives it.
std::optional<ExcelRange> ParseExcelRange(const QString& first, const QString& last);
// True when text is a plain decimal number ("12", "-0.5", "1.250", "3e4"): no blanks around it.
bool IsExcelNumberText(const QString& text);

// The look of a cell. Unset fields take the column's settings.
struct ExcelStyle {
    std::optional<QString> numberFormat;
    std::optional<ExcelAlign> align;
    std::optional<uint32_t> fill; // red + 256 x green + 65536 x blue
    std::optional<bool> bold;
    bool operator==(const ExcelStyle&) const = default;
};

class CExcelWorksheet {
public:
    explicit CExcelWorksheet(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // Range(...).Value = text for one cell.
    void PutValue(int row, int column, const QString& text);
    // A text cell whatever it holds ("007" stays text, as a text cell read from a workbook).
    void PutText(int row, int column, const QString& text);
    bool PutValue(const QString& reference, const QString& text);
    // Range(first cell).Resize(rows, columns).Value = block: row r, column c of the block (from 0)
    // lands at (row + r, column + c); missing entries of a short block are left empty.
    void PutBlock(int row, int column, int rows, int columns, const std::vector<std::vector<QString>>& block);

    // The text put in a cell (empty for an empty cell), and whether it is held as a number.
    QString Value(int row, int column) const;
    bool IsNumber(int row, int column) const;
    double Number(int row, int column) const;
    // Last row and column holding a value or a style of their own (0 for an empty sheet).
    int UsedRows() const;
    int UsedColumns() const;

    void SetNumberFormat(const ExcelRange& range, const QString& format);
    void SetHorizontalAlignment(const ExcelRange& range, ExcelAlign align);
    void SetInteriorColor(const ExcelRange& range, uint32_t color);
    void SetBold(const ExcelRange& range, bool bold);
    // EntireColumn.NumberFormat for the columns of the range.
    void SetColumnNumberFormat(int firstColumn, int lastColumn, const QString& format);
    // EntireColumn.HorizontalAlignment: every cell of the columns takes the alignment.
    void SetColumnHorizontalAlignment(int firstColumn, int lastColumn, ExcelAlign align);
    // Range.Copy, then Paste at (row, column) of this sheet: the target block (the size of `from`) is
    // emptied, then each source cell holding a value or a look of its own lands at the same offset,
    // with its value and its effective look (the source column's settings included).
    void PasteFrom(const CExcelWorksheet& source, const ExcelRange& from, int row, int column);
    // EntireColumn.AutoFit: widths fit the longest shown value of each column.
    void AutoFitColumns(int firstColumn, int lastColumn);

    // The effective style of a cell (its own fields over its column's).
    ExcelStyle Style(int row, int column) const;
    // The width given by AutoFitColumns (characters), or nothing when the column keeps the default.
    std::optional<double> ColumnWidth(int column) const;

    struct Cell {
        QString text;
        bool number = false;
        double value = 0;
    };
    using Key = std::pair<int, int>; // row, column from 1
    const std::map<Key, Cell>& Cells() const { return m_cells; }
    const std::map<Key, ExcelStyle>& CellStyles() const { return m_styles; }
    const std::map<int, ExcelStyle>& ColumnStyles() const { return m_columnStyles; }

private:
    template <typename F> void ForEachCell(const ExcelRange& range, F&& apply);
    QString m_name;
    std::map<Key, Cell> m_cells;
    std::map<Key, ExcelStyle> m_styles;
    std::map<int, ExcelStyle> m_columnStyles;
    std::map<int, double> m_widths;
};

// Bounds of a workbook read from outside: the package itself, each part unpacked, all parts
// together, how far a part may unpack beyond its packed size, and the cells kept.
struct ExcelReadLimits {
    qint64 maxPackageBytes = 64LL << 20;
    qint64 maxPartBytes = 64LL << 20;
    qint64 maxTotalBytes = 256LL << 20;
    qint64 maxExpansion = 500; // unpacked / packed, for parts above 1 MiB
    qint64 maxCells = 1000000;
    int maxParts = 10000;
};

// The application object: one workbook at a time, saved as .xlsx.
class CExcelDispatch {
public:
    CExcelDispatch();
    ~CExcelDispatch();
    CExcelDispatch(const CExcelDispatch&) = delete;
    CExcelDispatch& operator=(const CExcelDispatch&) = delete;

    // Always available: the workbook is built in memory.
    bool Start() { return true; }
    void SetStandardFont(const QString& face, double size);
    const QString& StandardFont() const { return m_fontFace; }
    double StandardFontSize() const { return m_fontSize; }
    void SetDisplayAlerts(bool on) { m_bDisplayAlerts = on; }

    // Workbooks.Add: a new workbook with one sheet ("Sheet1"); the previous one is dropped.
    void AddWorkbook();
    bool HasWorkbook() const { return m_bWorkbook; }
    // Worksheets.Add(Count): count more sheets; numbers stay in the order the sheets are shown.
    void AddWorksheets(int count);
    int WorksheetCount() const { return int(m_sheets.size()); }
    // Worksheets.Item(number), number from 1; null outside the workbook.
    CExcelWorksheet* Worksheet(int number);
    const CExcelWorksheet* Worksheet(int number) const;

    // Worksheets.Add() with no position while the first sheet is active: a new sheet in front, which
    // becomes number 1. Null without a workbook or at the sheet limit.
    CExcelWorksheet* InsertWorksheetFirst();
    // Worksheets.Item(number).Delete; false outside the workbook or for its last remaining sheet.
    bool DeleteWorksheet(int number);

    // Workbook.SaveAs: writes the workbook as .xlsx. A name ending in ".xls" is written as ".xlsx"
    // (the name actually written is returned in writtenPath). The file is written beside the target
    // under a temporary name and only then takes the target's place, so a failed save leaves an
    // existing file as it was. False with the reason in error.
    bool SaveAs(const QString& path, QString* writtenPath = nullptr, QString* error = nullptr) const;
    // The name SaveAs writes for a requested name.
    static QString XlsxPathFor(const QString& path);
    // Workbooks.Open: the workbook at path replaces the one held; its sheets keep their names and
    // order, and each cell its value: shared and inline strings and formula texts as text, numbers
    // as numbers (their text the shortest form of up to 15 digits), TRUE/FALSE, error texts.
    // Formats, formulas and styles are not read. A file that is no .xlsx workbook, breaks a limit,
    // or is damaged gives false with the reason in error and leaves the workbook held as it was.
    bool OpenWorkbook(const QString& path, QString* error = nullptr, const ExcelReadLimits& limits = {});
    // The same from the bytes of a package.
    bool OpenWorkbookData(const QByteArray& package, QString* error = nullptr,
                          const ExcelReadLimits& limits = {});
    // Quit: the workbook is dropped.
    void Quit();

private:
    QString m_fontFace = QStringLiteral("Calibri");
    double m_fontSize = 11.0;
    bool m_bDisplayAlerts = true;
    bool m_bWorkbook = false;
    std::vector<std::unique_ptr<CExcelWorksheet>> m_sheets;
    int m_nNextSheetNumber = 1;
};

} // namespace qv
