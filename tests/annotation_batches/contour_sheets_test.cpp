// The contour measurement sheet, the contour table and the check table, cell by cell, and as
// LibreOffice reads the saved workbooks.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "annotation/contour_sheets.h"
#include "annotation/contour_types.h"
#include "common/csv_workbook.h"
#include "common/peer_tools.h"
#include "layers/table_item.h"
#include "platform/excel_dispatch.h"

using qv::CExcelDispatch;
using qv::CExcelWorksheet;

namespace {

constexpr uint32_t kRate = 10000; // one sample = 0.1 ms

SEGMENTITEM Item(const char* name, int start, int end, int f0, int f1, int headFlag = 0, int i0 = 60,
                 int i1 = 62)
{
    SEGMENTITEM it;
    it.Type = SEGMENT_CONTOUR0 + CONTOUR_CNEU;
    it.Name = QString::fromLatin1(name);
    it.Start = headFlag;
    it.StartSampleIndex = start;
    it.EndSampleIndex = end;
    it.StartValue = f0;
    it.EndValue = f1;
    it.StartIntensity = i0;
    it.EndIntensity = i1;
    it.Width = 12;
    return it;
}

TABLEITEM Seg(const char* text, const char* start, const char* end)
{
    TABLEITEM s;
    s.text = QString::fromLatin1(text);
    s.start = QString::fromLatin1(start);
    s.end = QString::fromLatin1(end);
    return s;
}

// The cells of sheet rows [first, last], columns A..lastColumn, as texts.
std::vector<QStringList> Rows(const CExcelWorksheet& sheet, int first, int last, int lastColumn)
{
    std::vector<QStringList> rows;
    for (int r = first; r <= last; ++r) {
        QStringList row;
        for (int c = 1; c <= lastColumn; ++c)
            row << sheet.Value(r, c);
        rows.push_back(row);
    }
    return rows;
}

QStringList L(std::initializer_list<const char*> cells)
{
    QStringList out;
    for (const char* c : cells)
        out << QString::fromLatin1(c);
    return out;
}

ContourMeasurementInput MeasureInput(const std::vector<SEGMENTITEM>& items, const CLayerBank& layers)
{
    ContourMeasurementInput in;
    in.items = &items;
    in.layers = &layers;
    for (int k = 0; k < kMeasurementLayers; ++k) {
        in.layerShort[size_t(k)] = QStringLiteral("L%1").arg(k);
        in.layerColor[size_t(k)] = 0x102030u + uint32_t(k);
    }
    in.rate = kRate;
    in.fileText = QStringLiteral("take1");
    in.roleEmphatic = QStringLiteral("Cins");
    in.roleHesitation = QStringLiteral("Euh");
    return in;
}

// One chain of three linked items, then an unlinked item.
std::vector<SEGMENTITEM> ChainItems()
{
    return {Item("Cris", 1000, 3000, 100, 150, 1), Item("Cfal", 3000, 5000, 150, 120),
            Item("Cris", 5000, 6000, 120, 200), Item("Cdec", 8000, 9000, 0, 90, 1)};
}

} // namespace

// A chain of k items fills k + 1 rows (each end row overwritten by the next start), the durations run
// from the chain's start, Fmin/Fmax are the running extremes; an unvoiced start leaves Fmax until the
// end value raises it; the returned count is the next chain's sheet row minus 3.
TEST(ContourMeasurementSheet, ChainsFillRowsWithRunningExtremes)
{
    CExcelDispatch excel;
    excel.AddWorkbook();
    CExcelWorksheet& sheet = *excel.Worksheet(1);
    const std::vector<SEGMENTITEM> items = ChainItems();
    CLayerBank layers;
    const ContourSheetResult res = ExportContourMeasurements(sheet, MeasureInput(items, layers));
    EXPECT_EQ(res.rows, 9);
    EXPECT_FALSE(res.capped);
    EXPECT_EQ(Rows(sheet, 1, 1, 12),
              std::vector<QStringList>{L({"File", "Contour", "Nb ", "Time  [s]", "F0 [Hz]  ", "Int [dB] ",
                                          "Dur [ms] ", "Fmin [Hz]", "Fmax [Hz]", "Diff [Hz]", "L0", "L1"})});
    const std::vector<QStringList> want{
        L({"", "", "", "", "", "", "", "", "", ""}),
        L({"", "", "", "", "", "", "", "", "", ""}),
        L({"take1", "  Cris ", "1 ", "0.100", "100 ", "60 ", "200 ", "100 ", "150 ", "50 "}),
        L({"take1", "  Cfal ", "1 ", "0.300", "150 ", "60 ", "400 ", "100 ", "150 ", "50 "}),
        L({"take1", "  Cris ", "1 ", "0.500", "120 ", "60 ", "500 ", "100 ", "200 ", "100 "}),
        L({"take1", "  Cris ", "1 ", "0.600", "200 ", "62 ", "", "", "", ""}),
        L({"", "", "", "", "", "", "", "", "", ""}),
        L({"take1", "  Cdec ", "2 ", "0.800", "0 ", "60 ", "100 ", "0 ", "90 ", "90 "}),
        L({"take1", "  Cdec ", "2 ", "0.900", "90 ", "62 ", "", "", "", ""}),
        L({"", "", "", "", "", "", "", "", "", ""}),
    };
    EXPECT_EQ(Rows(sheet, 2, 11, 10), want);
    EXPECT_EQ(sheet.Style(5, 4).numberFormat.value_or(QString()), QStringLiteral("0.000"));
    EXPECT_EQ(sheet.Style(5, 2).fill.value_or(0), kContourSheetFill);
    EXPECT_EQ(sheet.Style(5, 11).fill.value_or(0), 0x102030u);
    EXPECT_EQ(sheet.Style(1, 4).align.value_or(qv::ExcelAlign::General), qv::ExcelAlign::Left);

    // Nothing to measure: nothing written.
    CExcelDispatch empty;
    empty.AddWorkbook();
    const std::vector<SEGMENTITEM> none;
    EXPECT_EQ(ExportContourMeasurements(*empty.Worksheet(1), MeasureInput(none, layers)).rows, 0);
    EXPECT_EQ(empty.Worksheet(1)->UsedRows(), 0);
}

// Layer cells: widened segment times (50 ms each side) that overlap the item; a segment reaching the
// contour's end ends the scan, and the next item's scan starts after it; reserved items do not move
// the scan; with the French structure layer 1 lists every segment scanned.
TEST(ContourMeasurementSheet, LayerTextsFollowTheScan)
{
    CLayerBank layers;
    layers[0].Add(Seg("a", "0.000", "0.090"));
    layers[0].Add(Seg("b", "0.150", "0.250"));
    layers[0].Add(Seg("c", "0.700", "0.900"));
    layers[1].Add(Seg("x", "0.100", "0.200"));
    layers[1].Add(Seg("y", "0.300", "0.400"));
    layers[1].Add(Seg("w", "0.520", "0.580"));
    const std::vector<SEGMENTITEM> items{Item("Cins", 5000, 6000, 100, 110, 1),
                                         Item("Cris", 5000, 6000, 100, 110, 1),
                                         Item("Cneu", 6500, 7000, 100, 110, 1)};
    struct Case {
        bool french;
        const char* firstL1; // reserved item, layer 1
        const char* secondL1;
        const char* thirdL0;
    } cases[] = {{false, "w ", "w ", ""}, {true, "w ", "x y w ", ""}};
    for (const Case& c : cases) {
        CExcelDispatch excel;
        excel.AddWorkbook();
        CExcelWorksheet& sheet = *excel.Worksheet(1);
        ContourMeasurementInput in = MeasureInput(items, layers);
        in.frenchStructure = c.french;
        ExportContourMeasurements(sheet, in);
        SCOPED_TRACE(c.french ? "French" : "other");
        // Reserved item (row 4): its texts, but the scan start stays.
        EXPECT_EQ(sheet.Value(4, 12), QString::fromLatin1(c.firstL1));
        // Same span, not reserved: the scan of layer 0 ends at "c", which lies after the item.
        EXPECT_EQ(sheet.Value(7, 11), QString());
        EXPECT_EQ(sheet.Value(7, 12), QString::fromLatin1(c.secondL1));
        // "c" overlaps the third item but was passed by the second item's scan.
        EXPECT_EQ(sheet.Value(10, 11), QString::fromLatin1(c.thirdL0));
    }
    // Without the earlier items, the third item collects "c" (a single item has room for its rows).
    CExcelDispatch alone;
    alone.AddWorkbook();
    const std::vector<SEGMENTITEM> third{items[2]};
    ExportContourMeasurements(*alone.Worksheet(1), MeasureInput(third, layers));
    EXPECT_EQ(alone.Worksheet(1)->Value(4, 11), QStringLiteral("c "));
}

// More than 16382 items: the sheet is capped and still receives as many chains as fit.
TEST(ContourMeasurementSheet, LargeDocumentsAreCapped)
{
    std::vector<SEGMENTITEM> items;
    for (int i = 0; i < 16400; ++i)
        items.push_back(Item("Cneu", i * 100, i * 100 + 50, 100, 100, 1));
    CLayerBank layers;
    CExcelDispatch excel;
    excel.AddWorkbook();
    const ContourSheetResult res =
        ExportContourMeasurements(*excel.Worksheet(1), MeasureInput(items, layers));
    EXPECT_TRUE(res.capped);
    EXPECT_LE(excel.Worksheet(1)->UsedRows(), 4 * kMeasurementItemLimit + 4);
    EXPECT_GT(res.rows, 0);
}

// Contour table: the glissando cells without a threshold, semitones guarded at 0 Hz, the last
// segment of the chosen layer holding the midpoint.
TEST(ContourTable, RowsAndGuards)
{
    std::vector<SEGMENTITEM> items{Item("Cris", 1000, 3000, 100, 200), Item("Cneu", 4000, 5000, 0, 400)};
    items[0].Color = 0x0000FF;
    items[1].SpectroIntensity = 1;
    CLayerTable layer;
    layer.Add(Seg("one", "0.000", "0.250"));
    layer.Add(Seg("two", "0.150", "0.300"));
    CExcelDispatch excel;
    excel.AddWorkbook();
    CExcelWorksheet& sheet = *excel.Worksheet(1);
    const ContourSheetResult res = ExportContourTable(sheet, items, &layer, kRate, 0);
    EXPECT_EQ(res.itemsWritten, 2);
    EXPECT_EQ(Rows(sheet, 3, 4, 16),
              (std::vector<QStringList>{L({"Cris", "12", "0.100", "0.300", "100 ", "200 ", "0.200", "100",
                                           "0 ", "12 ", "60 ", "62 ", "2 ", "0//0", "10000", "two"}),
                                        L({"Cneu", "12", "0.400", "0.500", "0 ", "400 ", "0.100", "400", "",
                                           "24 ", "60 S", "62 S", "2 ", "0//0", "10000", ""})}));
    EXPECT_EQ(sheet.Style(3, 1).fill.value_or(0), 0x0000FFu);
    EXPECT_EQ(sheet.Style(3, 2).fill.value_or(0), kContourSheetFill);
    EXPECT_EQ(sheet.Value(1, 14), QStringLiteral("Glissando [st/s]"));

    // With a threshold: g//K and the ratio g x 1000 / K.
    CExcelDispatch second;
    second.AddWorkbook();
    ExportContourTable(*second.Worksheet(1), {items[0]}, nullptr, kRate, 16);
    EXPECT_EQ(second.Worksheet(1)->Value(3, 14), QStringLiteral("60//4"));
    EXPECT_EQ(second.Worksheet(1)->Value(3, 15), QStringLiteral("15000"));

    CExcelDispatch none;
    none.AddWorkbook();
    EXPECT_EQ(ExportContourTable(*none.Worksheet(1), {}, &layer, kRate, 16).itemsWritten, 0);
    EXPECT_EQ(none.Worksheet(1)->UsedRows(), 0);
}

// Check table: sentences closed by the terminal declarative; its other items relabelled by glissando
// and direction, the declarative kept and tinted; items after the last declarative untouched; a
// sentence of one record has every mean flag set.
TEST(CheckTable, RelabelsSentencesOnACopy)
{
    CONTOURTYPESETTINGS types;
    SetContourLabels(types, false);
    const ContourRoles roles = RolesFromLabels(types);
    const std::vector<SEGMENTITEM> items{
        Item("Cdec", 0, 1000, 150, 100, 1),                                     // a sentence of one record
        Item("Ccom", 1000, 2000, 100, 200),                                     // steep rise
        Item("Ccom", 2000, 3000, 200, 100),                                     // steep fall
        Item("Ccom", 3000, 6000, 100, 101),                                     // nearly flat
        Item("Cdec", 6000, 7000, 120, 80),  Item("Ccom", 7000, 8000, 100, 200), // no declarative after it
    };
    const CheckTableRun run = RelabelForCheckTable(items, types, roles, kRate, 16);
    ASSERT_EQ(run.records.size(), 5u);
    EXPECT_EQ(items[1].Name, QStringLiteral("Ccom")); // the document's items are not touched
    const QStringList names{run.items[0].Name, run.items[1].Name, run.items[2].Name,
                            run.items[3].Name, run.items[4].Name, run.items[5].Name};
    EXPECT_EQ(names, L({"Cdec", "Cris", "Cfal", "Cneu", "Cdec", "Ccom"}));
    EXPECT_EQ(run.items[1].Type, SEGMENT_CONTOUR0 + CONTOUR_CRIS);
    EXPECT_EQ(run.relabelled, 3);
    const CONTRASTSEGMENT& alone = run.records[0];
    EXPECT_EQ(alone.FZeroRangeHigh + alone.FZeroHigh + alone.DurationHigh + alone.IntensityHigh, 4);
    EXPECT_EQ(run.records[3].DurationHigh, 1); // 300 ms against a mean of 150 ms
    EXPECT_EQ(run.records[1].DurationHigh, 0);

    CExcelDispatch excel;
    excel.AddWorkbook();
    CExcelWorksheet& sheet = *excel.Worksheet(1);
    EXPECT_EQ(WriteCheckTable(sheet, run, roles).itemsWritten, 5);
    EXPECT_EQ(Rows(sheet, 1, 1, 12),
              std::vector<QStringList>{L({"Name ", "FZero", "Time ", "Inten", "Gliss", "Thres", "    ",
                                          "Rise", "FZer", "Time", "Inte", "Glis"})});
    EXPECT_EQ(Rows(sheet, 4, 4, 12), std::vector<QStringList>{L({"Cris", "150 ", "100 ", "61 ", "120 ", "16 ",
                                                                 "", "1", "1", "0", "1", "1"})});
    EXPECT_EQ(sheet.Style(3, 12).fill.value_or(0), kContourSheetFill);
    EXPECT_FALSE(sheet.Style(4, 1).fill.has_value());
    EXPECT_EQ(sheet.UsedRows(), 7);

    // No declarative at all: header only, nothing relabelled.
    const CheckTableRun nothing = RelabelForCheckTable({items[1]}, types, roles, kRate, 16);
    EXPECT_TRUE(nothing.records.empty());
    CExcelDispatch second;
    second.AddWorkbook();
    EXPECT_EQ(WriteCheckTable(*second.Worksheet(1), nothing, roles).itemsWritten, 0);
    EXPECT_EQ(second.Worksheet(1)->UsedRows(), 1);
}

// The measurement sheet and the contour table as LibreOffice reads them.
TEST(ContourSheetsInLibreOffice, CsvMatchesCellByCell)
{
    QV_REQUIRE_TOOL("soffice");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<SEGMENTITEM> items = ChainItems();
    CLayerBank layers;
    layers[0].Add(Seg("a", "0.100", "0.250"));
    CExcelDispatch measures;
    measures.AddWorkbook();
    ExportContourMeasurements(*measures.Worksheet(1), MeasureInput(items, layers));
    CExcelDispatch table;
    table.AddWorkbook();
    ExportContourTable(*table.Worksheet(1), {items[0]}, &layers[0], kRate, 16);
    QString error;
    ASSERT_TRUE(measures.SaveAs(dir.filePath(QStringLiteral("measures.xlsx")), nullptr, &error))
        << error.toStdString();
    ASSERT_TRUE(table.SaveAs(dir.filePath(QStringLiteral("table.xlsx")), nullptr, &error))
        << error.toStdString();
    ASSERT_TRUE(testfix::ConvertToCsv(dir.path(), {dir.filePath(QStringLiteral("measures.xlsx")),
                                                   dir.filePath(QStringLiteral("table.xlsx"))}));
    const std::vector<QStringList> m = testfix::ReadCsv(dir.filePath(QStringLiteral("measures.csv")));
    ASSERT_GE(m.size(), 7u);
    EXPECT_EQ(m[0].mid(0, 11), L({"File", "Contour", "Nb ", "Time  [s]", "F0 [Hz]  ", "Int [dB] ",
                                  "Dur [ms] ", "Fmin [Hz]", "Fmax [Hz]", "Diff [Hz]", "L0"}));
    EXPECT_EQ(m[3].mid(0, 11),
              L({"take1", "  Cris ", "1 ", "0.100", "100 ", "60 ", "200 ", "100 ", "150 ", "50 ", "a "}));
    EXPECT_EQ(m[6].mid(0, 6), L({"take1", "  Cris ", "1 ", "0.600", "200 ", "62 "}));
    const std::vector<QStringList> t = testfix::ReadCsv(dir.filePath(QStringLiteral("table.csv")));
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[2].mid(0, 16), L({"Cris", "12", "0.100", "0.300", "100 ", "150 ", "0.200", "50", "0 ", "7 ",
                                  "60 ", "62 ", "2 ", "35//4", "8750.000", "a"}));
}
