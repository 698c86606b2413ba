/*
 * Turns layer tables into two kinds of worksheet. For the time-aligned one, CollectTimeEntries
 * flattens the tables into entries sorted by time, BuildTimeAlignedTable places them in a grid
 * where equal times share a row, and WriteTimeAlignedSheet writes that grid, then reads it again
 * to colour spans. WriteSegmentListSheet uses none of these steps and copies the tables straight
 * into its block. Both writers put headers in row 1 and data from row 3, and cut a block that
 * would run past the sheet's last row.
 */
#include "statistics/layer_sheets.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

#include "app/time_format.h"
#include "platform/message_box.h"

using qv::ExcelAlign;
using qv::ExcelRange;

namespace {

// Fills of the segment list (red + 256 green + 65536 blue).
constexpr uint32_t kLayerColumnFill = 718319;  // 239, 245, 10
constexpr uint32_t kTimeColumnFill = 15662468; // 132, 253, 238
constexpr uint32_t kPauseSpanFill = 65535;     // 255, 255, 0
constexpr int kSegmentListColumns = 8;
constexpr int kFormattedColumns = 18; // A to R
// Rows of a worksheet; both sheets write their rows from row 3.
constexpr int kSheetRows = 1048576;
// Index r of a block lands on sheet row r + 3. Row 2 stays empty between headers and data.
constexpr int kFirstDataRow = 3;

// The most rows of a block written from row 3.
constexpr size_t kBlockRowRoom = size_t(kSheetRows - kFirstDataRow + 1);

// Tells the user once that only the first items fit in the sheet.
void ReportRowLimit(size_t items)
{
    // The English locale groups the digits, so 1048570 is shown as 1,048,570.
    qv::QvMessageBox(QStringLiteral("Number of items will be set to %1")
                         .arg(QLocale(QLocale::English).toString(qulonglong(items))),
                     qv::MB_OK, QStringLiteral("Table limit reached!"));
}

// Whole milliseconds of a time in seconds. Times are written with three decimals, so the nearest
// millisecond is the one the text meant (1.005 x 1000 is 1004.99... in binary).
uint32_t NearestMilliseconds(double seconds)
{
    // Written as a negated comparison so that NaN gives 0 as well as zero and negative times.
    if (!(seconds > 0))
        return 0;
    const double ms = std::floor(seconds * 1000.0 + 0.5);
    // Converting a double beyond the range of uint32_t is undefined in C++, so large values are
    // clamped first.
    return ms >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms);
}

// A range from 1-based row and column numbers.
ExcelRange Cells(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    return {firstRow, firstColumn, lastRow, lastColumn};
}

} // namespace

int LayerSheetInput::LargestSegmentCount() const
{
    int largest = 0;
    // A layer may have a null table; it counts as empty here and in the functions below.
    for (const CLayerTable* t : tables)
        if (t)
            largest = std::max(largest, t->GetSize());
    return largest;
}

QString GetExcelCellName(unsigned row, int column)
{
    // 701 is the last index two letters can express: 701 / 26 is 26 and 701 % 26 is 25, both
    // giving "Z".
    if (column < 0 || column > 701)
        return {};
    static const char* const letters[27] = {"",  "A", "B", "C", "D", "E", "F", "G", "H",
                                            "I", "J", "K", "L", "M", "N", "O", "P", "Q",
                                            "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // The first table entry is empty, so columns below 26 get a single letter. Index 27 gives 27 /
    // 26 = 1, "A", and 27 % 26 + 1 = 2, "B", hence "AB".
    return QString::fromLatin1(letters[column / 26]) + QString::fromLatin1(letters[column % 26 + 1]) +
           QString::number(row);
}

int CompareXTableItems(const XTABLEITEM& a, const XTABLEITEM& b)
{
    if (a.key < b.key)
        return -1;
    if (a.key > b.key)
        return 1;
    return 0;
}

QString TimeSheetBaseName(const QString& currentFile)
{
    // Any dot counts here, even one in a folder name: "/x.y/name" passes this test and is cut to
    // "name" below.
    if (!currentFile.contains(u'.'))
        return currentFile;
    QString name = currentFile.mid(currentFile.lastIndexOf(u'/') + 1);
    const int dot = name.lastIndexOf(u'.');
    // A leading dot is not taken as the start of an extension, so ".notes" stays whole. Only the
    // last extension goes: "b.c.qv2" gives "b.c".
    if (dot > 0)
        name.truncate(dot);
    return name;
}

std::vector<XTABLEITEM> CollectTimeEntries(const LayerSheetInput& layers)
{
    std::vector<XTABLEITEM> entries;
    for (int L = 0; L < layers.LayerCount(); ++L) {
        const CLayerTable* table = layers.tables[size_t(L)];
        if (!table)
            continue;
        const auto& items = table->Items();
        for (size_t i = 0; i < items.size(); ++i) {
            XTABLEITEM entry{items[i], ReadDecimalNumber(items[i].start)};
            // The layer is set to the table's position in this input, because
            // BuildTimeAlignedTable computes the columns from it.
            entry.item.layer = L;
            entries.push_back(entry);
            // The two times are compared as texts, not as numbers. Segments 0.100 to 0.300 and
            // 0.500 to 0.700 give a pause keyed 0.3 between them; the last segment of a layer gets
            // none.
            if (i + 1 < items.size() && items[i + 1].start != items[i].end) {
                XTABLEITEM pause = entry;
                // The empty duration is what later tells a pause row from a segment row when
                // WriteTimeAlignedSheet colours its spans.
                pause.item.text.clear();
                pause.item.duration.clear();
                pause.key = ReadDecimalNumber(items[i].end);
                entries.push_back(pause);
            }
        }
    }
    // Equal keys keep the order they were collected in (layer by layer, each in table order), so the
    // same tables always give the same sheet.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const XTABLEITEM& a, const XTABLEITEM& b) { return CompareXTableItems(a, b) < 0; });
    return entries;
}

TimeAlignedTable BuildTimeAlignedTable(const LayerSheetInput& layers, const QString& baseName)
{
    std::vector<XTABLEITEM> entries = CollectTimeEntries(layers);
    // The block is (entries + 4) rows from row 3: later times beyond the sheet's end are cut.
    if (entries.size() + 4 > kBlockRowRoom) {
        ReportRowLimit(kBlockRowRoom - 4);
        // The entries are already sorted, so shortening the list drops the latest times of all
        // layers together.
        entries.resize(kBlockRowRoom - 4);
    }
    // Column 0 holds the base name, then come three columns per layer: two layers make 7 columns.
    const size_t columns = size_t(3 * layers.LayerCount() + 1);
    TimeAlignedTable table;
    table.cells.assign(entries.size() + 4, std::vector<QString>(columns));
    table.cells[0][0] = baseName;
    int row = 0;
    // Starting at 0.0 with row 0 puts entries at time 0 beside the base name. If the first key is
    // 0.25, it goes to row 1 and row 0 holds the name alone.
    double previous = 0.0;
    for (const XTABLEITEM& e : entries) {
        // Only neighbouring keys are compared, so this relies on the sorted order. Row grows by at
        // most one per entry and thus stays within the entries + 4 rows.
        if (e.key != previous) {
            ++row;
            previous = e.key;
        }
        auto& cells = table.cells[size_t(row)];
        const size_t c = size_t(3 * e.item.layer);
        // Entries of one layer with the same key write to the same three cells, and the last one
        // stays.
        cells[c + 1] = e.item.text;
        cells[c + 2] = FormatMilliseconds(NearestMilliseconds(e.key));
        cells[c + 3] = e.item.duration;
    }
    table.lastRow = row;
    return table;
}

int WriteTimeAlignedSheet(qv::CExcelWorksheet& sheet, const LayerSheetInput& layers, const QString& baseName)
{
    const int nbLayer = layers.LayerCount();
    const int largest = layers.LargestSegmentCount();
    if (nbLayer == 0 || largest == 0)
        return 0;
    // One more than the grid's width, which is why PutBlock gets lastColumn - 1: with two layers
    // this is 8 and the block has 7 columns.
    const int lastColumn = 3 * nbLayer + 2; // 1-based number of column index 3 x NbLayer + 1

    // Header and the formats of every layer's three columns.
    sheet.SetHorizontalAlignment(Cells(1, 1, largest + 3, lastColumn), ExcelAlign::Center);
    sheet.PutValue(1, 1, QStringLiteral("File"));
    for (int L = 0; L < nbLayer; ++L) {
        // Sheet columns count from 1 and the first is the file column, so layer 0 takes columns 2
        // to 4 and layer 1 columns 5 to 7.
        const int text = 3 * L + 2, time = 3 * L + 3, duration = 3 * L + 4;
        sheet.PutValue(1, text, layers.shortNames.value(L));
        const ExcelRange textColumn = Cells(1, text, largest + 3, text);
        // A layer without an entry in colors keeps its default fill.
        if (size_t(L) < layers.colors.size())
            sheet.SetInteriorColor(textColumn, layers.colors[size_t(L)]);
        sheet.SetHorizontalAlignment(textColumn, ExcelAlign::Center);
        sheet.PutValue(1, time, QStringLiteral("Time [s]"));
        sheet.SetColumnNumberFormat(time, time, QStringLiteral("0.000"));
        sheet.PutValue(1, duration, QStringLiteral("Dur [ms]"));
        sheet.SetColumnNumberFormat(duration, duration, QStringLiteral("0.000"));
    }

    // The rows, in one block from A3.
    const TimeAlignedTable table = BuildTimeAlignedTable(layers, baseName);
    sheet.PutBlock(3, 1, int(table.cells.size()), lastColumn - 1, table.cells);
    for (int L = 0; L < nbLayer; ++L)
        sheet.AutoFitColumns(3 * L + 2, 3 * L + 2);

    // Yellow spans in each time column, from a segment's row down to the next pause row.
    for (int L = 0; L < nbLayer; ++L) {
        // The 0-based index of the layer's time column in the grid; c + 1 is its duration there,
        // but the time column itself in sheet numbering.
        const size_t c = size_t(3 * L + 2);
        int segmentRow = -1, pauseRow = -1;
        for (int r = 0; r <= table.lastRow + 1 && size_t(r) < table.cells.size(); ++r) {
            const auto& cells = table.cells[size_t(r)];
            // An empty time means this layer has no entry at that row's time; the row belongs to
            // other layers.
            if (cells[c].isEmpty())
                continue;
            // Each further segment moves the start, so a span begins at the last segment before
            // the pause.
            if (!cells[c + 1].isEmpty())
                segmentRow = r;
            else
                pauseRow = r;
            // A segment at grid row 2 with its pause at row 5 colours sheet rows 5 to 8. Both
            // marks are then cleared, so the next span needs a new segment and a new pause.
            if (segmentRow >= 0 && pauseRow >= 0 && segmentRow < pauseRow) {
                sheet.SetInteriorColor(Cells(segmentRow + 3, int(c) + 1, pauseRow + 3, int(c) + 1),
                                       kPauseSpanFill);
                segmentRow = pauseRow = -1;
            }
        }
    }
    return table.lastRow;
}

int WriteSegmentListSheet(qv::CExcelWorksheet& sheet, const LayerSheetInput& layers)
{
    static const char* const headers[kSegmentListColumns] = {
        "Rank", "Layer", "Text", "Start [s]", "End [s]", "Duration [s]", "Channel", "  Tag  "};
    for (int c = 0; c < kSegmentListColumns; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(headers[c]));

    std::vector<std::vector<QString>> block;
    for (int L = 0; L < layers.LayerCount(); ++L) {
        if (const CLayerTable* table = layers.tables[size_t(L)])
            for (const TABLEITEM& s : table->Items())
                block.push_back({QString::number(s.rank) + u' ', layers.titles.value(L), s.text + u' ',
                                 s.start, s.end, s.duration, s.channel, s.tag});
        // Added for a null table too, so the block has at least one row per layer.
        block.emplace_back(); // the empty row after each layer
    }
    if (block.size() > kBlockRowRoom) {
        ReportRowLimit(kBlockRowRoom);
        block.resize(kBlockRowRoom);
    }
    const int rows = int(block.size());
    sheet.PutBlock(3, 1, rows, kSegmentListColumns, block);
    // Layers of 3 and 2 segments make 4 + 3 = 7 block rows, so the last sheet row is 9. Without
    // layers it is 2.
    const int last = rows + 2;

    sheet.SetHorizontalAlignment(Cells(1, 2, last, 2), ExcelAlign::Center);
    sheet.SetInteriorColor(Cells(1, 2, last, 2), kLayerColumnFill);
    sheet.SetHorizontalAlignment(Cells(1, 3, 1, 3), ExcelAlign::Center);
    if (last >= 2)
        sheet.SetHorizontalAlignment(Cells(2, 3, last, 3), ExcelAlign::Right);
    sheet.SetInteriorColor(Cells(1, 4, last, 4), kTimeColumnFill);
    sheet.SetInteriorColor(Cells(1, 6, last, 6), kTimeColumnFill);
    // With no layer, last is 2 and the range from row 3 would be upside down.
    if (last >= 3)
        sheet.SetNumberFormat(Cells(3, 4, last, 6), QStringLiteral("0.000"));
    sheet.SetBold(Cells(1, 1, 1, kFormattedColumns), true);
    sheet.AutoFitColumns(1, kFormattedColumns);
    return last;
}
