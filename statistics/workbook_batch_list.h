#pragma once
// The list of a workbook-driven batch: sound names (relative to the workbook's folder) with their
// transcriptions, read from the first sheet, and the confinement of every listed name to that folder.
#include <QString>
#include <vector>

namespace qv {
class CExcelWorksheet;
}

struct BatchListRow {
    int row = 0;        // sheet row, from 1
    QString sound;      // column A
    QString transcript; // column B
};

// Rows 1 .. up to the first row whose column A is empty (at most 30,000); with `skipHeader`, a row
// whose column A reads exactly "Column1" is left out.
std::vector<BatchListRow> ReadBatchList(const qv::CExcelWorksheet& sheet, bool skipHeader);

// The full path of a name listed in a workbook, inside `folder`: empty for an empty name, an absolute
// name, or one that leads out of the folder ("..", links resolved when they exist).
QString ResolveListedPath(const QString& folder, const QString& name);

// Where a batch writes the outputs of a sound: its folder and its name up to the last dot, then
// `extension` (".qv2", ".wav").
QString BatchOutputBeside(const QString& soundPath, const QString& extension);
