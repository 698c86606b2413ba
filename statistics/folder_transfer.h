#pragma once
// Folder transfer of contour measurements: every data file of a folder is read, its contour
// measurements go to a sheet of their own named by the file's rank ("001", "002", ...), and the
// sheets are then consolidated under one another into the first sheet "Consolidate". Files are
// listed exactly by extension; a file that cannot be read is reported by name and skipped (no sheet
// is written from another file's data).
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "annotation/contour_sheets.h"
#include "annotation/segment_item.h"
#include "layers/table_item.h"

namespace qv {
class CExcelDispatch;
}

// The files of a folder whose name ends with `extension` (".qv2"; compared without regard to case),
// sub-folders left out, sorted by name so that two runs over the same folder give the same sheets.
// Full paths.
QStringList ListFolderFilesByExtension(const QString& folder, const QString& extension);

// "." and the text after the last dot of a chosen file's name, lower case ("" without a dot).
QString ChosenExtension(const QString& chosenPath);

// What a data file gives the measurement sheet.
struct ContourFileData {
    std::vector<SEGMENTITEM> contours; // sorted by start
    CLayerBank layers;
    uint32_t rate = 0;
};

// Reads a data file and the rate of its WAVE sound (beside it): false with the reason. The contours
// are sorted by start, or keep their stored order without sortByStart.
bool ReadContourDataFileOrdered(const QString& path, ContourFileData& data, QString& error, bool sortByStart);
bool ReadContourDataFile(const QString& path, ContourFileData& data, QString& error);

// The "File" column of a data file: its lower-cased name without ".qv2".
QString TransferFileText(const QString& path);

struct FolderTransferSettings {
    std::array<QString, kMeasurementLayers> layerShort;
    std::array<COLORREF, kMeasurementLayers> layerColor{};
    bool frenchStructure = false;
    QString roleEmphatic;
    QString roleHesitation;
};

struct FolderTransferResult {
    int total = 0;       // files listed
    int transferred = 0; // sheets written
    bool cancelled = false;
    bool capped = false;        // a file reached the sheet's item limit
    QStringList failed;         // "name: reason" of each file skipped
    std::vector<int> rowCounts; // per sheet, as the consolidation reads them
};

using ContourFileReader = std::function<bool(const QString& path, ContourFileData& data, QString& error)>;
// Called before each file (done so far, total, the file's path); false stops the transfer (Escape).
using FolderTransferProgress = std::function<bool(int done, int total, const QString& path)>;

// Builds the workbook held by excel: one sheet per readable file, then the consolidation. A transfer
// that reads no file leaves a workbook with the empty sheet "Consolidate".
FolderTransferResult TransferFolderToWorkbook(qv::CExcelDispatch& excel, const QStringList& paths,
                                              const FolderTransferSettings& settings,
                                              const ContourFileReader& reader,
                                              const FolderTransferProgress& progress = {});

// The message that ends a transfer: "Data of %u files transferred in Excel", and one line per file
// that could not be read.
QString FolderTransferMessage(const FolderTransferResult& result);
