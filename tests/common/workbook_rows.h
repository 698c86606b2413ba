#pragma once
// A one-sheet workbook written at path whose rows are given from A1 ("" leaves a cell empty).
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/excel_dispatch.h"

namespace testfix {

inline bool WriteRowsWorkbook(const QString& path, const std::vector<QStringList>& rows)
{
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            excel.Worksheet(1)->PutValue(r + 1, c + 1, rows[size_t(r)][c]);
    return excel.SaveAs(path);
}

} // namespace testfix
