#pragma once
// The sample text file: the sampled rows as tab-separated text (Windows-1252, CR LF), under a
// banner line with the date, an empty line and the column header. The header names exactly the
// columns the rows carry: no jitter is measured, so there is no jitter column.
#include <QDateTime>
#include <QString>
#include <vector>

#include "statistics/measurement_samples.h"

// The whole file text. Time and duration texts lose their "s" characters; Fo is written in tenths of a
// semitone with one decimal when `semitones`; channel values in their physical units ("%2.2f",
// channel 3 "%3.2f").
QString BuildSamplesText(const std::vector<STATVALUE>& rows, const SampleChannelUnits& units, bool semitones,
                         const QDateTime& when);

// Whether a file can be created at path (the folder exists and takes a new file, an existing file
// can be replaced); empty when it can, else the message to show. Asked before any sampling is done.
QString CheckSampleFileWritable(const QString& path);

// Writes the text at path in one piece (a temporary file renamed over the target when complete).
// Empty on success, else the message; an existing file is left as it was on failure.
QString WriteSamplesText(const QString& path, const QString& text);
