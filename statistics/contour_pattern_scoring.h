#pragma once
// Scoring of sampled items: each item of the in-scope samples (n consecutive rows) gets one score, a
// weighted distance of its duration, its Fo change between its two halves, the curvature of its Fo
// and its intensity change. The scores become the segments of layer 2; inside each pause-delimited
// stretch of layer 1 the best-scoring items become green highlights, as many as the stretch holds
// items marked "p" or "P".
#include <QString>
#include <cstdint>
#include <vector>

#include "statistics/measurement_samples.h"

class CLayerBank;

struct FZEROPATTERN {
    QString name;
    int32_t firstSample = 0;
    int32_t lastSample = 0;
    int32_t duration = 0;
    int32_t samplesPerItem = 0;
    int32_t reserved[16] = {};
    QString durationText;
    int32_t score = 0;
    int32_t itemIndex = 0;
    int32_t itemIndex2 = 0;
};

// The weights: the page's prominence thresholds.
struct PatternScoreWeights {
    int duration = 0;
    int fzero = 0;
    int derivee = 0;
    int intensity = 0;
};

// One pattern per item of rows (n rows each); item 0 stays an empty pattern. Squared terms are
// computed in floating point, so large products do not overflow.
std::vector<FZEROPATTERN> ScoreContourPatterns(const std::vector<STATVALUE>& rows, int samplesPerItem,
                                               const PatternScoreWeights& weights);

struct PatternHighlight {
    QString name; // the score
    int32_t start = 0;
    int32_t end = 0;
};

struct PatternScoringResult {
    int segmentsWritten = 0;
    std::vector<PatternHighlight> highlights;
    int syllables = 0; // layer 0 segments without "z", "@", "$", "!", "%", "*", "_"
};

// Writes the scores into layer 2 (emptied first; patterns matching a "z" or "_" segment of layer 1
// within 0.01 s are left out), ranks them by score (highest first, equal scores in layer order) and
// picks the highlights of each stretch of layer 1.
PatternScoringResult ApplyPatternScores(const std::vector<FZEROPATTERN>& patterns, CLayerBank& layers,
                                        uint32_t rate);
