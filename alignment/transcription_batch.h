#pragma once
// The drivers that run the recogniser more than once: the speech stretches of a sound (transcribed
// one by one so that every result lands at its time) and the sound files of a folder.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/frame_engine.h"

namespace qv::tools {

// The speech stretches of a range classified into steps of stepSamples (frameTypes: 0 a pause,
// anything else speech; the steps are read as 20 ms long): with c = rate x pauseMs / (stepSamples x
// 1000) steps, a pause is a run of more than c windows of c steps whose pause share exceeds
// percentage; it runs from its start step + c / 2 + c / 2 to its end step + c / 2. The stretches are
// the spans between consecutive pauses, and the speech before the first pause and after the last
// (from the range's start, to its end; an edge with no more than c / 2 speech steps is none), as
// [start, end) in milliseconds from the range's start, in time order. Without any pause a range that
// holds speech is one stretch.
std::vector<std::pair<uint32_t, uint32_t>> FindSpeechStretches(const std::vector<int32_t>& frameTypes,
                                                               uint32_t rate, uint32_t stepSamples, int pauseMs,
                                                               int percentage);

// The sound files transcribed with a chosen one: every file of its folder with the same extension
// (case ignored), kept when the extension is .wav, .mp3 or .mp4; in name order.
QStringList ListBatchSounds(const QString& chosen);

// Where the batch writes for a sound: the data file base + ".qv2" and, for a sound that is not a
// WAVE file, base + ".wav". A WAVE source is never written over (wave is then empty).
struct BatchOutputs {
    QString dataFile;
    QString wave;
};
BatchOutputs BatchOutputsFor(const QString& sound);

} // namespace qv::tools
