#pragma once
// The scoring of the Statistics page's in-scope samples against contour patterns. (The page's folder
// batches of contours, "Contour" and "Patterns", run on the Annotation page through its link.)
#include <vector>

#include "statistics/measurement_samples.h"

class QWidget;
struct PatternScoreWeights;

// The scoring of the in-scope rows (n rows per item) into layer 2 and the green highlights of the
// active document; page's readouts 1229, 1230, 1234, 1245 and 1248 show the counts. False without
// an active document.
bool ScoreSampledPatterns(QWidget* page, const std::vector<STATVALUE>& rows, int samplesPerItem,
                          const PatternScoreWeights& weights);
