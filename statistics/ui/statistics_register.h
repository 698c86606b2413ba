#pragma once
// Statistics and spreadsheet export: command ids, pages and macro page keys of the subsystem.

// Command ids.
enum StatisticsCommand : int {
    ID_STATISTICS = 32842,
};

void RegisterStatisticsUi();
