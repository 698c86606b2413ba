#pragma once
// Writes the sampled rows into the sample workbook (the contour workbook when `contours`: the rows
// taken in start/end pairs), saved as .xlsx at path. An existing file is replaced only when the user
// agrees (unless `replaceWithoutAsking`, after a save dialog has asked already); a failed save is
// reported. Returns the file written, empty when nothing was written.
#include <QString>
#include <vector>

#include "statistics/measurement_samples.h"

// glissandoConstant is the Highlight page's constant K of the contour workbook's glissando threshold.
// Only the signal channels the sound has (units.present) get columns.
QString WriteSampleWorkbook(const std::vector<STATVALUE>& rows, const SampleChannelUnits& units, bool semitones,
                            bool contours, const QString& path, bool replaceWithoutAsking = false,
                            int glissandoConstant = 16);
