#pragma once
// Worksheets of the layer tables: the segment list (every segment of the shown layers, one row
// each) and the time-aligned sheet (the layers side by side, one row per distinct time at which a
// segment or a pause starts, three columns per layer: text, time, duration). Both are written into
// a worksheet of the in-memory workbook (qv::CExcelWorksheet).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "layers/table_item.h"
#include "platform/excel_dispatch.h"

// One entry of the time-aligned sheet: a segment, or the pause after it (empty text and duration),
// with its sort key in seconds.
struct XTABLEITEM {
    TABLEITEM item;
    double key = 0;
};

// What the sheets need of the shown layers: their tables (layer L is tables[L]) with the title,
// short name and row colour (red + 256 green + 65536 blue) of each.
struct LayerSheetInput {
    std::vector<const CLayerTable*> tables;
    QStringList titles;
    QStringList shortNames;
    std::vector<uint32_t> colors;
    int LayerCount() const { return int(tables.size()); }
    int LargestSegmentCount() const;
};

// The cell name of row r (from 1) and 0-based column index c (0 is A, 25 Z, 26 AA, up to 701 ZZ);
// empty for a column index outside 0..701.
QString GetExcelCellName(unsigned row, int column);

// -1, 0 or 1 as a's key is below, equal to or above b's.
int CompareXTableItems(const XTABLEITEM& a, const XTABLEITEM& b);

// The name written in A3 of a time-aligned sheet: the file name without its folder and its last
// extension; a name without any dot is kept whole, folder included.
QString TimeSheetBaseName(const QString& currentFile);

// The entries of the time-aligned sheet in time order: each segment keyed by its start, and after
// a segment that the next one of its layer does not start at, a pause keyed by its end. Entries with
// equal keys keep their order: layer by layer, each layer's in table order.
std::vector<XTABLEITEM> CollectTimeEntries(const LayerSheetInput& layers);

// The time-aligned block: (entries + 4) rows by (3 x layers + 1) columns, row 0 column 0 the base
// name; lastRow is the index of the last time row used. The block starts at row 3: entries that
// would reach beyond the sheet's 1,048,576 rows are cut ("Table limit reached!" says so once).
struct TimeAlignedTable {
    std::vector<std::vector<QString>> cells;
    int lastRow = 0;
};
TimeAlignedTable BuildTimeAlignedTable(const LayerSheetInput& layers, const QString& baseName);

// Writes the time-aligned sheet of the layers into sheet and returns the last time row's index, or
// 0 when no shown layer holds a segment (nothing is written then).
int WriteTimeAlignedSheet(qv::CExcelWorksheet& sheet, const LayerSheetInput& layers, const QString& baseName);

// Writes the segment list: headers in row 1, from row 3 each layer's segments in table order
// followed by an empty row. Returns the last row written (2 when there is no layer). Rows beyond
// the sheet's 1,048,576 are cut ("Table limit reached!" says so once).
int WriteSegmentListSheet(qv::CExcelWorksheet& sheet, const LayerSheetInput& layers);
