#pragma once
// Workbook sheets of the contours: the measurement sheet (one block of rows per chain of linked
// contour items, with the Fo range of the chain and the overlapping texts of the first eight layers),
// the contour table (one row per item) and the check table (items grouped into sentences ending with
// a terminal declarative, relabelled rising, falling or neutral from their glissando). The sheets are
// written cell by cell into the sparse in-memory workbook; nothing is laid out as a dense array.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "annotation/contour_type_settings.h"
#include "annotation/contour_types.h"
#include "annotation/segment_item.h"

class CLayerBank;
class CLayerTable;
namespace qv {
class CExcelWorksheet;
}

// Fill of the measure columns and of the tinted rows: red 132, green 253, blue 238.
constexpr uint32_t kContourSheetFill = 15662468;
// Item limits of the sheets: the measurement sheet holds at most 16000 items (4 rows each), the
// tables at most 32767 rows.
constexpr int kMeasurementItemLimit = 16000;
constexpr int kMeasurementItemWarn = 16383;
constexpr int kContourTableLimit = 32767;
constexpr int kMeasurementLayers = 8;

struct ContourMeasurementInput {
    const std::vector<SEGMENTITEM>* items = nullptr; // in the order the list shows them
    const CLayerBank* layers = nullptr;              // the document's live layer tables
    std::array<QString, kMeasurementLayers> layerShort;
    std::array<COLORREF, kMeasurementLayers> layerColor{};
    uint32_t rate = 0;
    QString fileText;             // the "File" column
    bool frenchStructure = false; // structure language French: layer 1 lists every segment scanned
    QString roleEmphatic;         // role labels whose items do not move the layer scan
    QString roleHesitation;
};

// What a sheet export ran into.
struct ContourSheetResult {
    int rows = 0;         // the measurement sheet: the row count handed to the consolidation
    bool capped = false;  // the item limit was reached ("Table limit reached!")
    int itemsWritten = 0; // contour and check tables: rows written
};

// Measurement sheet state between items: the next layer segment each layer's scan starts from.
struct ContourMeasurementState {
    std::array<int, kMeasurementLayers> scanStart{};
    int arrayRows = 0; // 4 x items + 4: rows the sheet may use (row 0 is sheet row 1)
};

// Writes the measurement sheet and returns the final row counter minus 2 in rows (0, with nothing
// written, when there is no item).
ContourSheetResult ExportContourMeasurements(qv::CExcelWorksheet& sheet,
                                             const ContourMeasurementInput& input);
// The start row (array row `row`, sheet row row + 1) and the end row below it of one item, from
// column firstColumn (0 = A). False, writing nothing, when the end row lies outside the sheet's rows.
bool PutContourMeasurementRows(qv::CExcelWorksheet& sheet, ContourMeasurementState& state,
                               const ContourMeasurementInput& input, const SEGMENTITEM& item, int row,
                               int firstColumn, int chainNumber, int durationSamples, int fmax, int fmin);

// The semitone cell of a Fo value: trunc(12 log2(fo / 100)); empty for a Fo of 0 Hz or below, which
// has no pitch.
QString SemitoneCellText(int fo);

// The contour table: header row, then one row per item from row 3, formats per row. layerTable is
// the chosen layer (its segment containing an item's midpoint gives the "Text" column), or null.
ContourSheetResult ExportContourTable(qv::CExcelWorksheet& sheet, const std::vector<SEGMENTITEM>& items,
                                      const CLayerTable* layerTable, uint32_t rate, int glissandoConstant);

// One record of the check table.
struct CONTRASTSEGMENT {
    QString Name;
    int FZeroRange = 0;
    int FZeroMean = 0;
    int Duration = 0;
    int IntensityMean = 0;
    int Glissando = 0;
    int Threshold = 0;
    int Rise = 0;
    int FZeroRangeHigh = 0;
    int FZeroHigh = 0;
    int DurationHigh = 0;
    int IntensityHigh = 0;
    int GlissandoHigh = 0;
};

// The check table's relabelling, done on a copy: items are grouped into sentences closed by an item
// labelled with the terminal-declarative role; every other item of a finished sentence is relabelled
// rising, falling or neutral, and every item of it takes type, colour and width from its label.
// Items after the last terminal declarative are left alone and give no record.
struct CheckTableRun {
    std::vector<SEGMENTITEM> items;       // the relabelled copy
    std::vector<CONTRASTSEGMENT> records; // record i describes item i
    int relabelled = 0;                   // items whose label changed
};
CheckTableRun RelabelForCheckTable(const std::vector<SEGMENTITEM>& items, const CONTOURTYPESETTINGS& types,
                                   const ContourRoles& roles, uint32_t rate, int glissandoConstant);
// The check table of a run: header, one row per record (at most 32767), formats; a run without a
// record gets the header only.
ContourSheetResult WriteCheckTable(qv::CExcelWorksheet& sheet, const CheckTableRun& run,
                                   const ContourRoles& roles);
