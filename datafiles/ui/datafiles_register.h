#pragma once
// Data files and transfer: command ids, pages, macro page keys and profile keys of the subsystem.

// Command ids.
enum DatafilesCommand : int {
    ID_LOAD_ALIGNMENT_FILE = 1904,
    ID_LOAD_DATA_FILE = 1905,
    ID_LOAD_TEXTGRID_FILE = 1906,
    ID_IMPORT_TRANSCRIBER = 32888,
    ID_EXPORT_ANALOR = 32899,
    ID_SAVE_DATA_FILE = 32900,
    ID_SAVE_ALIGNMENT_FILE = 32901,
    ID_IMPORT_CRFC = 32904,
    ID_IMPORT_PFC = 32907,
    ID_IMPORT_SANTA_BARBARA = 32968,
    ID_DATA_TRANSFER = 32853,
    ID_TRANSFER = 32871,
    ID_FILE_SEND_MAIL = 57612,
    ID_SAVE_TEXTGRID_FILE = 32905,
    ID_CHECK_FOR_UPDATE = 32980,
    ID_DOWNLOAD_INSTALLER = 32981,
    ID_UPDATE_SERVER_SETTINGS = 32982,
    // The workbook-driven batches of the Load Save page (datafiles/ui/page_transfer_workbooks.cpp).
    ID_EXCEL_DATA_LIST = 33120,
    ID_EXCEL_DATA_LIST_NEXT = 33121,
    ID_EXCEL_FILE_LIST = 33122,
    ID_EXCEL_FILE_LIST_ROW = 33123,
};

void RegisterDatafilesUi();

#include <QString>
#include <functional>

// A hit of the Excel file list: the annotation file named in its row, in the list's folder, with the
// hit's contexts. The file list opens it through the one annotated-file opener (the corpus
// subsystem's), which the wiring installs; it returns 1 when the file was read and the hit shown.
struct FILELISTHIT {
    QString folder;
    QString name;
    int format = 0;
    QString left, item, right;
};
using FileListHitOpener = std::function<int(const FILELISTHIT&)>;
void SetFileListHitOpener(FileListHitOpener opener);
