#pragma once
// Writes the sampled rows, as a plain table, into a workbook: the header in row 1, the rows from
// row 3, saved as .xlsx at path. An existing file is replaced only when the user agrees (unless
// `replaceWithoutAsking`, as the batch over a folder does); a failed save is reported. Returns the
// file written, empty when nothing was written.
#include <QString>

#include "statistics/measurement_samples.h"

QString WriteSampleWorkbook(const SampleTable& table, const QString& path, bool replaceWithoutAsking = false);
