#pragma once
// Consolidation of a workbook's per-file sheets: the blocks of every sheet are copied under one
// another into a new first sheet "Consolidate", and the other sheets are deleted.
#include <vector>

namespace qv {
class CExcelDispatch;
}

// The fixed right edge of every copied block: column KD.
constexpr int kConsolidateLastColumn = 290;

// Inserts the sheet "Consolidate" in front of the workbook's sheets. rowCounts[k] = D describes the
// sheet after it at position k + 2: its rows 1 to D + 1, columns A to KD, are copied to the
// consolidated sheet, each block two empty rows below the one before. The consolidated columns are
// then centred and fitted and every other sheet is deleted. With no counts only the new sheet is
// added. Sheets without a count are not copied; counts below zero copy one row.
void ConsolidateExcelSheets(qv::CExcelDispatch& excel, const std::vector<int>& rowCounts);
