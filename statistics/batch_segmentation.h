#pragma once
// One row of a workbook-driven segmentation batch, done on the sound the buffer holds: the speech is
// found in the whole sound, the row's transcription becomes the one segment of layer 0 over it, and
// the text is then aligned into phones, words and sentences (layers 0, 1 and 2) by its synthesis.
#include <QString>
#include <cstdint>
#include <functional>

#include "alignment/tts_alignment.h"
#include "layers/table_item.h"

class CAudioBuffer;

struct BatchSegmentationSettings {
    int riseDb = 10;      // level threshold of the speech search (the Statistics page 10, the Text page 6)
    bool segment = true;  // off: only the single segment is made
    TTSALIGNSETTINGS tts; // the voice and analysis of the alignment
};

struct BatchRowOutcome {
    uint32_t speechStart = 0, speechEnd = 0;
    bool segmented = false;
    QString error; // why the alignment failed
};

// The segment of a row: the transcription from start to end (samples), times as the layers write them
// ("%u.%-03.3u", milliseconds truncated), channel and tag empty.
TABLEITEM BatchTranscriptSegment(uint32_t start, uint32_t end, uint32_t rate, const QString& text);

// Layers 0 to 2 are emptied and the transcription is put on layer 0 over the speech of [0, frames]
// (the whole sound when no speech limit is found). With settings.segment the alignment then replaces
// layers 0 to 2 and fills their pauses. False, with outcome.error and the single segment left on
// layer 0, when there is no sound or the alignment failed; cancel is asked between aligned segments.
bool SegmentBatchSound(CAudioBuffer& audio, const QString& transcript,
                       const BatchSegmentationSettings& settings, BatchRowOutcome& outcome,
                       const std::function<bool()>& cancel = {});

// The transcription named by a Text-page cell (a name containing ".txt"), read as plain text (UTF-8
// when it is valid UTF-8, Windows-1252 otherwise), blanks at both ends and line breaks made single
// blanks. False when the file cannot be read.
bool ReadTranscriptFile(const QString& path, QString& text);
