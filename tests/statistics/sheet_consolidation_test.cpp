// Consolidation of per-file sheets into the first sheet "Consolidate", and the workbook operations
// it rests on (pasting a block with its look, inserting and deleting sheets, centring whole columns).
#include <gtest/gtest.h>

#include "platform/excel_dispatch.h"
#include "statistics/sheet_consolidation.h"

using qv::CExcelDispatch;
using qv::CExcelWorksheet;
using qv::ExcelAlign;
using qv::ExcelRange;

namespace {

// A workbook of `sheets` sheets; sheet k holds "k:r" in A1..A(rows[k]) and a fill on B1.
void FillWorkbook(CExcelDispatch& excel, const std::vector<int>& rows)
{
    excel.AddWorkbook();
    // The new workbook already has one sheet, so one fewer is added; rows must therefore name at
    // least one sheet.
    excel.AddWorksheets(int(rows.size()) - 1);
    for (int k = 0; k < int(rows.size()); ++k) {
        CExcelWorksheet& sheet = *excel.Worksheet(k + 1);
        for (int r = 1; r <= rows[size_t(k)]; ++r)
            sheet.PutValue(r, 1, QStringLiteral("%1:%2").arg(k + 1).arg(r));
        // B1 is filled on each sheet whatever its row count, and the text becomes a number, so the
        // copy can be checked for value, type and look.
        sheet.PutValue(1, 2, QStringLiteral("12.5"));
        sheet.SetInteriorColor({1, 2, 1, 2}, 0x00FFFF);
        sheet.SetHorizontalAlignment({1, 1, 1, 1}, ExcelAlign::Right);
        // The format is set on the column, not on B1, to see whether a copied cell takes it along.
        sheet.SetColumnNumberFormat(2, 2, QStringLiteral("0.000"));
    }
}

} // namespace

TEST(SheetConsolidation, BlocksLandUnderOneAnotherAndTheOtherSheetsGo)
{
    struct Case {
        const char* what;
        // sheetRows is what each sheet holds in column A, counts is what the consolidation is told
        // to copy; the two differ on purpose in some cases.
        std::vector<int> sheetRows;
        std::vector<int> counts;
        // Expected column A of "Consolidate", from row 1; "" an empty cell.
        std::vector<QString> column;
        int sheetsLeft;
    };
    // A count n copies rows 1 to n + 1, a negative n counting as 0, and two empty rows follow.
    // With counts 1 and 2 the first block takes rows 1 and 2, rows 3 and 4 stay empty and the
    // second starts at row 5. With no counts at all nothing is copied or deleted, so the two
    // sheets and the new one make 3.
    const Case cases[] = {
        {"two sheets, counts 1 and 2: rows 1-2 then rows 1-3, two empty rows between",
         {3, 3},
         {1, 2},
         {"1:1", "1:2", "", "", "2:1", "2:2", "2:3", ""},
         1},
        {"a count beyond the sheet's rows copies empty rows",
         {1, 2},
         {2, 0},
         {"1:1", "", "", "", "", "2:1", ""},
         1},
        {"a sheet without a count is not copied but still deleted", {2, 2}, {0}, {"1:1", "", ""}, 1},
        {"a count below zero copies one row", {2, 2}, {-5, 0}, {"1:1", "", "", "2:1", ""}, 1},
        {"no counts: only the new sheet", {2, 2}, {}, {"", ""}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExcelDispatch excel;
        FillWorkbook(excel, c.sheetRows);
        ConsolidateExcelSheets(excel, c.counts);
        ASSERT_EQ(excel.WorksheetCount(), c.sheetsLeft);
        const CExcelWorksheet& sheet = *excel.Worksheet(1);
        EXPECT_EQ(sheet.Name(), QStringLiteral("Consolidate"));
        // The expected columns end with an empty string, which checks that nothing follows the
        // last block.
        for (int r = 0; r < int(c.column.size()); ++r)
            EXPECT_EQ(sheet.Value(r + 1, 1), c.column[size_t(r)]) << "row " << r + 1;
    }
}

TEST(SheetConsolidation, CopiesKeepTheLookAndTheColumnsAreCentred)
{
    CExcelDispatch excel;
    FillWorkbook(excel, {2, 2});
    ConsolidateExcelSheets(excel, {1, 1});
    const CExcelWorksheet& sheet = *excel.Worksheet(1);
    // With a count of 1 each block is two rows high and followed by two empty ones, so the second
    // block starts at row 5.
    for (const int top : {1, 5}) {
        SCOPED_TRACE(top);
        EXPECT_TRUE(sheet.IsNumber(top, 2));
        EXPECT_DOUBLE_EQ(sheet.Number(top, 2), 12.5);
        const qv::ExcelStyle style = sheet.Style(top, 2);
        EXPECT_EQ(style.fill, 0x00FFFFu);
        // The source column's format travels with the cell.
        EXPECT_EQ(style.numberFormat, QStringLiteral("0.000"));
        // Whole-column centring overrides the copied right alignment.
        EXPECT_EQ(sheet.Style(top, 1).align, ExcelAlign::Center);
    }
    // Column 290 is KD (11 * 26 + 4), the last one centred. Row 100 holds no data, so the centring
    // has to apply to the column and not to the copied cells.
    EXPECT_EQ(sheet.Style(100, 290).align, ExcelAlign::Center);
    EXPECT_NE(sheet.Style(1, 291).align, ExcelAlign::Center);
    EXPECT_TRUE(sheet.ColumnWidth(1).has_value());
    // Beyond column KD nothing is copied.
    CExcelDispatch wide;
    wide.AddWorkbook();
    wide.Worksheet(1)->PutValue(1, 290, QStringLiteral("KD"));
    wide.Worksheet(1)->PutValue(1, 291, QStringLiteral("KE"));
    // A count of 0 copies row 1, which is where both values stand. The source sheet is deleted
    // afterwards, so sheet 1 is now the consolidated one.
    ConsolidateExcelSheets(wide, {0});
    EXPECT_EQ(wide.Worksheet(1)->Value(1, 290), QStringLiteral("KD"));
    EXPECT_TRUE(wide.Worksheet(1)->Value(1, 291).isEmpty());
}

TEST(SheetConsolidation, PasteEmptiesTheTargetBlockOnly)
{
    CExcelWorksheet source(QStringLiteral("S")), target(QStringLiteral("T"));
    source.PutValue(2, 2, QStringLiteral("x"));
    target.PutValue(5, 3, QStringLiteral("old"));
    target.PutValue(5, 4, QStringLiteral("inside too"));
    target.SetBold({6, 3, 6, 3}, true);
    // B1:C2 pasted at C5: the block C5:D6 is emptied, then x lands at D6.
    target.PasteFrom(source, ExcelRange{1, 2, 2, 3}, 5, 3);
    EXPECT_TRUE(target.Value(5, 3).isEmpty());
    EXPECT_TRUE(target.Value(5, 4).isEmpty());
    // In the source, x is in B2, the second row and first column of the block, so it lands one row
    // below the target corner, at row 6, column 3.
    EXPECT_EQ(target.Value(6, 3), QStringLiteral("x"));
    // The source cell has no bold, and pasting replaces the target's style instead of merging the
    // two.
    EXPECT_FALSE(target.Style(6, 3).bold.has_value());

    // The block A1:C3 pasted at B2 covers B2:D4, so A1 stays outside it, and x moves from B2 to
    // C3.
    CExcelWorksheet outside(QStringLiteral("O"));
    outside.PutValue(1, 1, QStringLiteral("stays"));
    outside.PasteFrom(source, ExcelRange{1, 1, 3, 3}, 2, 2);
    EXPECT_EQ(outside.Value(1, 1), QStringLiteral("stays"));
    EXPECT_EQ(outside.Value(3, 3), QStringLiteral("x"));
}

TEST(SheetConsolidation, SheetsAreInsertedInFrontAndTheLastOneIsNeverDeleted)
{
    CExcelDispatch excel;
    // Without a workbook there is nothing to insert into, and the call gives a null pointer.
    EXPECT_EQ(excel.InsertWorksheetFirst(), nullptr);
    excel.AddWorkbook();
    excel.Worksheet(1)->SetName(QStringLiteral("first"));
    CExcelWorksheet* front = excel.InsertWorksheetFirst();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(excel.Worksheet(1), front);
    // Inserting in front moves the existing sheets up by one, so sheet numbers taken before the
    // call no longer fit.
    EXPECT_EQ(excel.Worksheet(2)->Name(), QStringLiteral("first"));
    // With two sheets, 3 and 0 are out of range and are refused without deleting anything.
    EXPECT_FALSE(excel.DeleteWorksheet(3));
    EXPECT_FALSE(excel.DeleteWorksheet(0));
    // This deletes the sheet that front points to, so the pointer must not be used from here on;
    // the sheet named first becomes number 1 again.
    EXPECT_TRUE(excel.DeleteWorksheet(1));
    EXPECT_EQ(excel.Worksheet(1)->Name(), QStringLiteral("first"));
    // The number is valid, but a workbook keeps at least one sheet, so the call returns false and
    // the sheet stays.
    EXPECT_FALSE(excel.DeleteWorksheet(1));
    EXPECT_EQ(excel.WorksheetCount(), 1);
}
