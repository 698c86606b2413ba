/*
 * Copies the sheets behind a new front sheet into it one after another, then formats that sheet
 * and deletes the sources, which have to exist until their block is pasted.
 */
#include "statistics/sheet_consolidation.h"

#include <algorithm>

#include "platform/excel_dispatch.h"

namespace {
// Rows of a worksheet.
constexpr int kSheetRows = 1048576;
} // namespace

void ConsolidateExcelSheets(qv::CExcelDispatch& excel, const std::vector<int>& rowCounts)
{
    qv::CExcelWorksheet* consolidated = excel.InsertWorksheetFirst();
    if (!consolidated)
        return;
    consolidated->SetName(QStringLiteral("Consolidate"));
    const int sheets = excel.WorksheetCount();
    if (rowCounts.empty())
        return;
    int row = 1;
    for (int j = 2; j <= sheets && size_t(j - 2) < rowCounts.size() && row <= kSheetRows; ++j) {
        const int d = std::clamp(rowCounts[size_t(j - 2)], 0, kSheetRows - 1);
        consolidated->PasteFrom(*excel.Worksheet(j), {1, 1, d + 1, kConsolidateLastColumn}, row, 1);
        // Counts of 10 and 5 put the blocks at rows 1 and 14.
        row += d + 3;
    }
    consolidated->SetColumnHorizontalAlignment(1, kConsolidateLastColumn, qv::ExcelAlign::Center);
    consolidated->AutoFitColumns(1, kConsolidateLastColumn);
    // Deleting from the back leaves the positions still to be deleted unchanged.
    for (int i = sheets; i >= 2; --i)
        excel.DeleteWorksheet(i);
}
