#pragma once
// A lesson on disk: a data file (".qv2") whose limit highlights cut its sound into items and takes,
// and the sound itself, a WAVE file of the same name beside it.
#include <QString>
#include <vector>

#include "lessons/lesson_records.h"

// The sound file of a lesson data file: its name with ".wav" in place of ".qv2" (any letter case),
// or ".wav" appended.
QString LessonSoundPath(const QString& dataPath);

// Writes the joined lesson: the WAVE file beside the data file, then the data file naming it, each
// through a temporary file that replaces the old one only when complete. False with the reason.
// The extras (contours, free marks, Fo ranges, layers as the alignment body) go with them when given.
bool SaveLessonFile(const QString& dataPath, const LESSONSOUND& sound,
                    const std::vector<HIGHLIGHT>& highlights, const std::vector<TEXTITEM>& textItems,
                    QString& error, const LESSONEXTRAS* extras = nullptr);

// Reads a lesson data file and its sound (the file the data file names, looked for only in the data
// file's folder, else LessonSoundPath). False with the reason, out untouched, when either cannot be
// read or the sound is not 8- or 16-bit PCM.
// extras, when given, receives the file's contours, free marks, Fo ranges and layers.
bool LoadLessonFile(const QString& dataPath, LESSONSOUND& sound, std::vector<HIGHLIGHT>& highlights,
                    std::vector<TEXTITEM>& textItems, QString& error, LESSONEXTRAS* extras = nullptr);
