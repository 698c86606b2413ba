#pragma once
// The stress-group scan over the IPA, word and category layers: the layers normalised and named,
// the words' categories filled in from the lexicon and the grammar, one stress per word marked as a
// highlight ("250", "GLI" or its category) or as a contour to be classified, and the gaps between
// stresses checked. The scan works on the tables it is given and on its own lists of highlights and
// contours; the caller puts them into the document in one step when the scan has finished.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/highlight.h"
#include "annotation/segment_item.h"
#include "layers/table_item.h"

// The scan's settings, shown on the Statistics page.
struct STRESSSCANSETTINGS {
    int MinStressGap = 250;  // ms: minimum gap between stresses, and the pause that closes a group
    int MaxStressGap = 1250; // ms
    int CheckMinStressGap = 1;
    int CheckMaxStressGap = 1;
    int AutoProsodicStructure = 1; // stresses become contours instead of highlights
    int StopOnError = 0;           // each gap problem is asked about
    int SaveStressGroups = 0;      // "Save SG": the user's choice, kept with the other settings
    int KeepCategoryLayer = 0;     // the user declined to rebuild the category layer
};

// The candidate lists of the previous, current and next word; they carry over between scans.
struct StressScanCandidates {
    QStringList previous, current, next;
};

enum class ScanAnswer { Yes, No, Cancel };

struct StressScanEnvironment {
    uint32_t rate = 0;
    QString grammar;
    std::function<bool(const QString& phone)> isVowel;
    // The word's categories; false when no lexicon is held (the list then stays as it was).
    std::function<bool(const QString& word, QStringList& categories)> lookup;
    // A line fitted through 10 Fo values of the span (0 and 0 when none above 70 Hz).
    std::function<void(uint32_t from, uint32_t to, int& startFo, int& endFo)> fitFo;
    // The vowel's glissando and threshold; true when the glissando reaches the threshold.
    std::function<bool(uint32_t from, uint32_t to, int& glissando, int& threshold)> glissando;
    // A question with Yes, No and Cancel.
    std::function<ScanAnswer(const QString& question)> ask;
    // Called once per word with the percentage done; false stops the scan (nothing is kept).
    std::function<bool(int percent)> progress;
};

struct StressContour {
    uint32_t start = 0, end = 0;
    int startFo = 0, endFo = 0;
    bool operator==(const StressContour&) const = default;
};

struct StressScanResult {
    bool ran = false;       // the word loop ran (the layers were normalised at least)
    bool cancelled = false; // the user stopped the scan: nothing of it is to be kept
    bool categoryRebuilt = false;
    std::vector<HIGHLIGHT> highlights; // the scan's own, in order
    std::vector<StressContour> contours;
    // The span to show after "No" in a gap question (first sample, width); width 0: none.
    int64_t showFrom = 0, showWidth = 0;
    QString message; // an error to show (the scan stopped there)
};

// The whole scan. `categories` may be the same table as `words`.
StressScanResult ScanStressGroups(CLayerTable& ipa, CLayerTable& words, CLayerTable& categories,
                                  STRESSSCANSETTINGS& settings, StressScanCandidates& lists,
                                  const StressScanEnvironment& env);

// Close contours: exact duplicates removed, then of two neighbours whose centres lie closer than
// minGapMs (up to the last contour that ends inside the shown range) the weaker one. `measure`
// gives a contour's glissando and threshold.
struct ContourGlissando {
    double glissando = 0, threshold = 0;
};
void ResolveCloseContours(std::vector<SEGMENTITEM>& items, uint32_t rate, int minGapMs, uint32_t displayEnd,
                          const std::function<ContourGlissando(const SEGMENTITEM&)>& measure);

// The glissando of a vowel from its Fo line (f1, f2) and the intensities (dB) at its ends.
bool VowelGlissando(double seconds, int f1, int f2, int intensityDiff, int glissandoConstant,
                    int intensityCoefficient, int& glissando, int& threshold);
