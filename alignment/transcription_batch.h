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

// The speech stretches of [begin, end): the range is cut into 20 ms steps, a step is a pause when
// its level is more than 35 dB under the loudest step (or under -60 dB full scale); a pause is a run
// of more than c steps (c = pauseMs / 20) in which the pause share of the c-step window reaches
// percentage. The stretches are the spans between consecutive pauses, with the range's start and
// end counting as pauses where speech touches them, as [start, end) sample ranges in time order.
std::vector<std::pair<uint32_t, uint32_t>> FindSpeechStretches(const PcmChannelView& view, uint32_t rate,
                                                               uint32_t begin, uint32_t end, int pauseMs,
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
