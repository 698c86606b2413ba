#pragma once
// The transfer of one window's annotations onto another's by dynamic time warping: the "->" command
// of the Synthesis page (source and target windows chosen there) and of the language lab.
//
//     if (OnMorphButton(sourceFrame, targetFrame))   // messages shown for a missing or same window
//         ...;
//
// Both windows' shown ranges are aligned frame by frame over their mel bands; the frames of each
// range are classified (speech, pause, noise) and its pauses found, which stay in the documents; the
// target's layers take the source's titles, identifiers, short names, tag names and colours (rank 0)
// and the source's marks, highlights, text items and layer segments land where the alignment puts
// them. Nothing is resynthesised.
#include <QString>

class CSplitFrame;

// The shortest pause, in ms, that the frame classification of the transfer keeps as a pause.
inline constexpr unsigned kMorphMinPauseMs = 250;

// Runs the transfer from source to target. clearFlag 1 empties the target's shown layers first;
// 0 removes only their segments lying wholly within the target's shown range. False with the
// message text when nothing was transferred (no sound, a range holding no whole frame, a grid too
// large for memory: "Not enough memory!").
bool MorphSourceToTarget(CSplitFrame& source, CSplitFrame& target, int clearFlag, QString* error = nullptr);

// The "->" button: "Please define the source and target windows" without both windows, "Source and
// destination windows are the same!" for one window twice; otherwise the transfer with flag 0 (its
// failure shown), then both layer panes scroll to the start, refill their lists and re-sort their
// layers. True when the transfer ran.
bool OnMorphButton(CSplitFrame* source, CSplitFrame* target);
