#pragma once
// The layer edits that follow edits of the aligned text: a separator removed merges two touching
// segments, a separator inserted splits one, a separator moved relabels the two segments around it,
// and typing relabels the segment under the caret. Each works on the model and a bank of layer
// tables; the window that shows the text makes the same change (alignment/ui/align_edit.h).
#include <QString>

#include "alignment/aligned_text_model.h"
#include "layers/table_item.h"

class CAlignedTextEdit {
public:
    // Removes bracketed annotations from a label (the layer pane's rule); null keeps them.
    using StripFunction = QString (*)(const QString&);

    enum class MergeOutcome {
        NotSeparator, // no separator at the position: an ordinary deletion
        NoSegment,    // the separator stands for no segment of a layer: an ordinary deletion
        Gapped,       // the segment has no right neighbour or does not touch it: the separator stays
        Merged,       // the segments merged and the separator left the model
    };
    // The separator at position p is to be deleted (Backspace after it, Delete before it). The segment
    // it closes (s of layer g) merges with segment s + 1 when the end of s equals the start of s + 1
    // (as milliseconds); the merged label is the two segment texts of the model joined, cleaned.
    // layer and segment receive (g, s) when known.
    static MergeOutcome MergeAtSeparator(CAlignedTextModel& model, CLayerBank& bank, int p,
                                         StripFunction strip = nullptr, int* layer = nullptr,
                                         int* segment = nullptr);

    // Inserts a separator at p, splitting the segment that contains p: its text left of p labels the
    // first half, the rest the second half, and the segment is cut at its midpoint. False (nothing
    // changed) when p lies in no segment of a layer (after the last separator of its group, or in
    // a header).
    static bool SplitAtPosition(CAlignedTextModel& model, CLayerBank& bank, int p, StripFunction strip = nullptr,
                                int* layer = nullptr, int* segment = nullptr);

    // Moves the separator next to the caret one character: which 0 the separator left of the caret
    // (Ctrl), 1 the one right of it (Shift); direction 0 left, 1 right. Refused (false) when there is
    // no such separator, when it closes the last segment before another group's header, or when the
    // character it would take is a separator, a line break or part of a header. On success from and
    // to receive the old and the new position (the model has swapped the two characters), and the
    // two segments around the separator take their new texts when the layer has them.
    static bool MoveSeparator(CAlignedTextModel& model, CLayerBank& bank, int caret, int which, int direction,
                              int* from = nullptr, int* to = nullptr);

    // After typing at caret p: the segment under the caret takes the text the model now holds,
    // cleaned. False when the caret lies in no segment of a layer that exists.
    static bool RelabelAtCaret(CAlignedTextModel& model, CLayerBank& bank, int p, int* layer = nullptr,
                               int* segment = nullptr);

    // Segment n of layer takes text when it exists.
    static bool SetSegmentText(CLayerBank& bank, int layer, int segment, const QString& text);

    // The text a paste puts into the window: the clipboard text with one blank added and every '%'
    // made 'p'.
    static QString PastedText(const QString& clipboard);
};
