#pragma once
// Showing a finished workbook to the user. A workbook that the spreadsheet writers leave open for
// the user is saved as .xlsx where the user chooses (a save dialog proposing suggestedName) and then
// opened with the desktop's program for spreadsheets. Returns the file written, empty when the
// user cancelled or the file could not be written (after a message).
#include <QString>
#include <functional>

namespace qv {
class CExcelDispatch;
}

QString ShowWorkbook(const qv::CExcelDispatch& excel, const QString& suggestedName);

// Opens a workbook already written where the user chose with the desktop's program for spreadsheets.
void OpenWrittenWorkbook(const QString& path);

// The step that opens a written workbook; tests install a recorder. An empty function restores the
// desktop's opener.
void SetWorkbookOpener(std::function<void(const QString& path)> opener);
