#pragma once
// The contour batches of the Statistics page: the folder transfer of contour measurements into one
// consolidated workbook, the training patterns of a folder of annotated data files, and the scoring
// of in-scope samples against contour patterns.
#include <vector>

#include "statistics/measurement_samples.h"

class QLineEdit;
class QWidget;
struct PatternScoreWeights;

// "Contour": asks for a data file of the folder, measures the contours of every data file of that
// folder (listed exactly by extension) into a sheet each, consolidates them and shows the workbook.
// status shows the progress; Escape stops after the current file.
void RunContourFolderTransfer(QLineEdit* status);
// "Patterns": asks for a data file of the folder, opens each data file of the folder into the active
// document, records its contour patterns, shows the summary workbook and writes the three training
// files where the user chooses (the pattern table is shown when the FZero file is not written).
void RunContourTrainingBatch(QLineEdit* status);
// The scoring of the in-scope rows (n rows per item) into layer 2 and the green highlights of the
// active document; page's readouts 1229, 1230, 1234, 1245 and 1248 show the counts. False without
// an active document.
bool ScoreSampledPatterns(QWidget* page, const std::vector<STATVALUE>& rows, int samplesPerItem,
                          const PatternScoreWeights& weights);
