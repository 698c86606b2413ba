#include "statistics/sample_workbook_call.h"

#include <QFileInfo>

#include "platform/excel_dispatch.h"
#include "platform/message_box.h"

QString WriteSampleWorkbook(const SampleTable& table, const QString& path, bool replaceWithoutAsking)
{
    if (path.isEmpty())
        return QString();
    const QString target = qv::CExcelDispatch::XlsxPathFor(path);
    if (!replaceWithoutAsking && QFileInfo::exists(target) &&
        qv::QvMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return QString();
    qv::CExcelDispatch excel;
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12);
    excel.AddWorkbook();
    qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    const int columns = int(table.header.size());
    for (int c = 0; c < columns; ++c)
        sheet->PutValue(1, c + 1, table.header[c]);
    std::vector<std::vector<QString>> block;
    block.reserve(table.rows.size());
    for (const QStringList& row : table.rows)
        block.emplace_back(row.begin(), row.end());
    if (!block.empty())
        sheet->PutBlock(3, 1, int(block.size()), columns, block);
    sheet->SetBold({1, 1, 1, std::max(1, columns)}, true);
    sheet->AutoFitColumns(1, std::max(1, columns));
    QString written, error;
    if (!excel.SaveAs(path, &written, &error)) {
        qv::QvMessageBox(QStringLiteral("The workbook %1 could not be saved: %2").arg(target, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return QString();
    }
    return written;
}
