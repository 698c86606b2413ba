#pragma once
// The batch over a folder of recordings: which entries of the folder are taken and where each one's
// samples are written.
#include <QString>
#include <QStringList>

enum SamplingOutput : int { OUTPUT_EXCEL = 0, OUTPUT_TEXT = 1, OUTPUT_PRAAT = 2 };

// The extension the batch looks for: "." and the text after the chosen file name's last dot, lower
// case ("" when the name has no dot).
QString BatchExtension(const QString& chosenPath);
// The files of the folder whose lower-cased name contains the extension, in the order the folder
// lists them ("." and ".." and sub-folders are not taken: a folder holds no sound to sample).
QStringList BatchEntries(const QString& folder, const QString& extension);
// The output beside the sound: the name without its last three characters, then "txt", "xls" or
// "Pitch" (take1.wav: take1.txt, take1.xls, take1.Pitch).
QString BatchOutputPath(const QString& folder, const QString& name, int output);
