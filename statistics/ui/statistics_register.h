#pragma once
// Statistics and spreadsheet export: command ids, pages and macro page keys of the subsystem.

// Command ids.
enum StatisticsCommand : int {
    ID_STATISTICS = 32842,
    // The workbook-driven batches of the Load Save page.
    ID_EXCEL_DATA_LIST = 33120,
    ID_EXCEL_DATA_LIST_NEXT = 33121,
    ID_EXCEL_FILE_LIST = 33122,
    ID_EXCEL_FILE_LIST_ROW = 33123,
};

void RegisterStatisticsUi();
