#include "eeg/eeg_trials.h"

#include <cstddef>

void RemoveEegTrialRow(EegValueTable& table, int& rows, int& rows2, int row)
{
    if (row < 0 || row >= rows)
        return;
    for (std::vector<double>& column : table)
        for (int r = row; r + 1 < rows && r + 1 < static_cast<int>(column.size()); ++r)
            column[static_cast<std::size_t>(r)] = column[static_cast<std::size_t>(r) + 1];
    --rows;
    if (rows2 > 0)
        --rows2;
}
