// libFuzzer harness: any bytes as an .xlsx workbook package, read with small limits so that sizes
// and expansion are exercised too. The reader must never crash or hang; a refused package leaves
// the workbook held as it was, and a read one holds sheets whose cells all lie inside the sheet.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "harness_env.h"
#include "platform/excel_dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray package(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qv::ExcelReadLimits limits;
    limits.maxPartBytes = 4 << 20;
    limits.maxTotalBytes = 8 << 20;
    limits.maxCells = 100000;
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    excel.Worksheet(1)->PutValue(1, 1, QStringLiteral("held"));
    QString error;
    if (!excel.OpenWorkbookData(package, &error, limits)) {
        QVFUZZ_CHECK(!error.isEmpty());
        QVFUZZ_CHECK(excel.WorksheetCount() == 1 &&
                     excel.Worksheet(1)->Value(1, 1) == QStringLiteral("held"));
    } else {
        QVFUZZ_CHECK(excel.WorksheetCount() >= 1);
        qint64 cells = 0;
        for (int k = 1; k <= excel.WorksheetCount(); ++k)
            for (const auto& [key, cell] : excel.Worksheet(k)->Cells()) {
                QVFUZZ_CHECK(key.first >= 1 && key.first <= 1048576 && key.second >= 1 &&
                             key.second <= 16384);
                QVFUZZ_CHECK(!cell.text.isEmpty());
                ++cells;
            }
        QVFUZZ_CHECK(cells <= limits.maxCells);
    }
    qvfuzz::EndInput();
    return 0;
}
