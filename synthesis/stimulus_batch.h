#pragma once
// Batch files of stimulus continua: blocks of tagged elements ("<Text>...</Text>",
// "<StartFZero>180</StartFZero>", ...), each ended by its "SaveFileName" element. Every block names
// an item and three ranges (Fo, duration, intensity); every combination of their steps is
// resynthesised and saved as "<folder><SaveFileName> <Fo> Hz <dur> ms <dB> dB Gl <g>-<t>.wav".
#include <QString>
#include <cstdint>
#include <vector>

#include "annotation/segment_item.h"

struct STIMULUSBLOCK {
    QString Text; // spoken to make the item; empty: the selected layer segment is the item
    int StartFZero = 0, EndFZero = 0, StepFZero = 0;
    int StartDuration = 0, EndDuration = 0, StepDuration = 0;
    int StartIntensity = 0, EndIntensity = 0, StepIntensity = 0;
    bool RelativeDuration = false;
    bool RelativeIntensity = false; // read; no step uses it
    bool Save = false;
    QString SaveFileName;
};

// The value of the first "<tag>" element at or after position from: the text up to its "</tag>";
// empty when there is none (or it is not closed).
QString GetTagText(const QString& text, const QString& tag, int from);
// The same read as a decimal integer (leading blanks and a sign allowed, the number ends at the
// first other character, out-of-range values clamped); 0 when missing or not a number.
int GetTagInt(const QString& text, const QString& tag, int from);

// The blocks of a batch text. Each block's elements are looked for from the block's start to the
// end of the text, so an element missing from a block is taken from a later one. A block ends at
// its "</SaveFileName>"; text after the last one is no block.
std::vector<STIMULUSBLOCK> ParseStimulusBatch(const QString& text);

// The most values one range may give.
constexpr int kMaxStimulusSteps = 10000;
// The values start, start + step, ... below end (exclusive bound). False when the range would never
// end (step 0 or less with start below end) or gives more than kMaxStimulusSteps values; values is
// then empty.
bool StimulusSteps(int start, int end, int step, std::vector<int>& values);
// Whether every range of the block ends (see StimulusSteps).
bool StimulusBlockSteps(const STIMULUSBLOCK& block, std::vector<int>& fo, std::vector<int>& duration,
                        std::vector<int>& intensity);

// The file of one stimulus inside folder (which ends with '/'): the name from the batch file is used
// as a plain name (separators and control characters become '_'), so it cannot leave the folder.
QString StimulusFileName(const QString& folder, const QString& saveFileName, int fo, int durationMs,
                         int intensityDb, int glissando, int threshold);

// The three parameter segments of one combination over samples [s, e] of a sound at rate:
// an Fo target from startFo (the Fo at the item's start) to fo, an absolute duration (the value, or
// the item's own duration plus the value when relative) and an intensity change.
struct STIMULUSSEGMENTS {
    SEGMENTITEM fo, duration, intensity;
};
STIMULUSSEGMENTS MakeStimulusSegments(uint32_t s, uint32_t e, uint32_t rate, int startFo, int fo, int durationMs,
                                      bool relativeDuration, int intensityDb);
