#pragma once
// Prominence of syllables: nuclei found on the intensity and Fo tracks of a mono sound (or syllables
// between segmentation marks), five weighted scores per syllable, their ranks within sliding windows
// of seven syllables as percentages, and the five prominence classes shown as highlights.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/highlight.h"
#include "layers/table_item.h"

class IColumnAnalysis;

struct PROMINENCEWEIGHTS {
    int Duration = 0;
    int DiffDur = 0;
    int Intensity = 0;
    int FZero = 0;
    int DiffFZero = 0;
    bool AllZero() const { return !Duration && !DiffDur && !Intensity && !FZero && !DiffFZero; }
};

// One analysis step of the automatic method.
struct SHIFTVALUE {
    int position = 0, rate = 0, fo = 0, foLeft = 0, foSmoothed = 0, foRight = 0, intensity = 0, isNucleus = 0;
    int diffDurScore = 0, durationScore = 0, diffFoScore = 0, slopeScore = 0, intensityScore = 0, reserved = 0;
};

// One syllable.
struct SHIFTVOWEL {
    int position = 0, fo = 0, intensity = 0;
    int diffDurScore = 0, durationScore = 0, diffFoScore = 0, slopeScore = 0, intensityScore = 0;
    int score = 0, rank = 0, windows = 0;
};

// Where a syllable's highlight lies and what its nucleus is, beside its scores.
struct ProminenceSyllable {
    SHIFTVOWEL v;
    uint32_t vowelStart = 0, vowelEnd = 0;       // the vowel (a phone's span, else 50 ms after the nucleus)
    uint32_t syllableStart = 0, syllableEnd = 0; // the syllable between its intensity boundaries
    bool phoneVowel = false;                     // the span is a vowel phone of the "pho" layer
};

enum ProminenceClass : int { PROMINENCE_RED = 0, PROMINENCE_BLUE, PROMINENCE_TURQ, PROMINENCE_GREEN, PROMINENCE_GREY };
// The class of a percentage: 81-100 red, 61-80 blue, 41-60 turquoise, 21-40 green, else grey.
int ProminenceClassOf(int percent);
COLORREF ProminenceClassColour(int cls);

struct ProminenceResult {
    std::vector<ProminenceSyllable> syllables;
    std::array<int, 4> classCounts{}; // red, blue, turquoise, green
};

// The phones of a "pho" layer, in time order, for the nuclei's durations and vowel spans.
struct PhoneLayer {
    const CLayerTable* table = nullptr;
    std::function<bool(const QString&)> isVowel;
};

// Fo and intensity every `step` samples over the whole sound (step = half the analysis frame).
// `progress` gets a percentage and returns false to stop; false when the pass could not be prepared
// or was stopped (steps then empty).
bool SampleProminenceSteps(IColumnAnalysis& analysis, int step, int frameSize, std::vector<SHIFTVALUE>& steps,
                           const std::function<bool(int percent)>& progress = {});
// The automatic method over sampled steps (their nucleus fields are written).
ProminenceResult DetectProminentSyllables(std::vector<SHIFTVALUE>& steps, int step, uint32_t rate,
                                          const PROMINENCEWEIGHTS& weights, const PhoneLayer& phones = {});
// The method with segmentation marks: one syllable between each two consecutive marks (sorted).
ProminenceResult ScoreMarkedSyllables(const std::vector<uint32_t>& marks, uint32_t rate, const PROMINENCEWEIGHTS& w,
                                      const std::function<void(uint32_t sample, int& fo, int& intensity)>& measure);
// Window ranking and percentages (steps 10 to 12 of both methods); `perWindowScores` computes each
// syllable's score from its five fields inside every window (0 when its Fo is 0), as with marks.
void RankSyllables(std::vector<ProminenceSyllable>& syllables, bool perWindowScores);

// The highlights of a result: "Vowel" on the vowels when vowelMode, else "Syllabe" on the
// syllables; marked syllables ("Syllabe", a 20 ms span at their centre) when marks.
std::vector<HIGHLIGHT> ProminenceHighlights(const ProminenceResult& r, bool vowelMode, bool marks, uint32_t rate);
// Removes the highlights named exactly "Vowel" or "Syllabe"; returns how many.
int ClearProminenceHighlights(std::vector<HIGHLIGHT>& highlights);
// The nuclei of a result (the middles of the vowel spans), for marks at the syllables.
std::vector<uint32_t> ProminenceNuclei(const ProminenceResult& r);
