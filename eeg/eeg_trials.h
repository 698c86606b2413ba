#pragma once
// The EEG value tables' trial rows.
#include <vector>

// A value table: columns of rows.
using EegValueTable = std::vector<std::vector<double>>;

// Removes trial `row` of the table: every later row moves up by one in every column, and both row
// counts drop by one. A row outside 0..rows-1 changes nothing.
void RemoveEegTrialRow(EegValueTable& table, int& rows, int& rows2, int row);
