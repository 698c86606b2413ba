#pragma once
// One sound of a workbook-driven segmentation batch: the speech found in the sound, the whole
// transcription as one segment over it on layer 0, and, when asked, the phones, words and sentences
// of the transcription aligned with the speech through its synthesis (layers 0 to 2, pause segments
// "_" in the gaps).
#include <QString>

#include "alignment/tts_alignment.h"
#include "layers/table_item.h"

class CAudioBuffer;

// The transcription a list cell gives: a cell naming a ".txt" file holds the name of a text file
// (read as UTF-8, a byte-order mark dropped, blanks and line ends made single blanks); any other
// cell is the transcription itself, trimmed. textFile receives the file's path (empty for a cell
// text). False with the reason when the file is not inside folder or cannot be read.
bool BatchTranscription(const QString& folder, const QString& cell, QString& text, QString& textFile,
                        QString* error);

// Fills layers for one sound: false with the reason when the sound holds nothing to segment or the
// alignment failed (layers then hold the single segment only).
bool SegmentSoundFromText(const CAudioBuffer& buffer, const QString& text, bool align,
                          const TTSALIGNSETTINGS& settings, CLayerBank& layers, QString* error);
