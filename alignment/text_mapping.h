#pragma once
// Mapping a text synthesis onto the speech, segment by segment: pause segments "_" placed in a
// transcription layer where the recording pauses, the synthesis' units carried onto the speech along
// a dynamic time warping of the two sounds, and the speech stretch around one segment with its
// margins silenced (a copy: the recording itself is never changed).
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/pause_classification.h"
#include "layers/table_item.h"
#include "synthesis/dtw_transfer.h"

// Cuts a segment's text for a pause inside it at the first blank from its middle character on (the
// first blank of the text when there is none from the middle on): first is the text before that
// blank, second the rest from the blank on. False (nothing cut) when the text holds no blank.
bool SplitTextForPause(const QString& text, QString& first, QString& second);

// The question asked before a pause splits a text segment (Yes splits it).
QString PauseSplitQuestion(const QString& first, const QString& second);

struct PAUSEPLACEMENT {
    int inserted = 0; // pause segments added
    int splitsRefused = 0;
    int unsplittable = 0; // pauses inside a segment whose text has no blank: left out
};

// Places the pauses ([start, end) sample ranges in time order) in a transcription layer. Its pause
// segments "_" go first. A pause inside a segment splits it when askSplit says yes; one that overlaps
// the end or the start of a segment moves that boundary to the pause; one in a gap, before the first
// segment or after the last one is added as it is. Pause segments copy their neighbouring segment
// with the text "_". Afterwards the layer is sorted and every run of adjacent pause segments becomes
// one, from the first start to the last end.
PAUSEPLACEMENT
PlacePausesInLayer(CLayerTable& layer, int layerIndex, const std::vector<SEGMENTPAUSE>& pauses, uint32_t rate,
                   const std::function<bool(const QString& first, const QString& second)>& askSplit);

// Runs of adjacent pause segments "_" (in time order) become one from the smallest start to the
// largest end.
void MergeAdjacentPauses(CLayerTable& layer, int layerIndex);

// Maps the units of every layer of the synthesis onto the speech: the two ranges are aligned in
// frames of stepMs (each sound framed at its own rate, every band counted), and each segment of
// `from` that starts inside the source range lands at the target frame its source frame maps to plus
// its offset within the frame, scaled by the ratio of the range lengths. Segments before the source
// range, or past its end, are left out; the segments `to` holds already stay. False with a message
// when the alignment could not be made.
bool MapSegmentsByDtw(const DTWSOUND& source, const DTWSOUND& target, int stepMs, const CLayerBank& from,
                      CLayerBank& to, QString* error = nullptr);

// A mono 16-bit copy of [begin, end) of the view with everything before `keepBegin` and from
// `keepEnd` on silenced.
std::vector<int16_t> SilencedCopy(const PcmChannelView& view, uint32_t begin, uint32_t end,
                                  uint32_t keepBegin, uint32_t keepEnd);

// The segments of a bank whose times count from a stretch's start moved to count from the sound's
// start (offset samples later), and appended to `to` layer by layer.
void AppendShiftedLayers(const CLayerBank& from, uint32_t offset, uint32_t rate, CLayerBank& to);

// Removes from layers first..last the segments lying wholly inside [begin, end] (samples).
void RemoveSegmentsInside(CLayerBank& bank, int first, int last, uint32_t begin, uint32_t end, uint32_t rate);
