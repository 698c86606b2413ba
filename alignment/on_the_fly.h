#pragma once
// The arithmetic of transcription on the fly: segments closed while the sound plays. One click
// after n words closes them together, sharing the time since the previous boundary among them;
// a key closes one segment labelled "T0001", "T0002", ...
#include <QString>
#include <QStringList>

#include "alignment/aligned_text_model.h"
#include <cstdint>
#include <vector>

// The k-th of n segments closed at playback position c, the previous boundary at s: it ends at
// s + k * (c - s) / n (integer division). -1 when the position has not passed s or k, n are not
// 1 <= k <= n.
int64_t OnTheFlySegmentEnd(int64_t s, int64_t c, int k, int n);

// One segment made on the fly, in samples of the sound (before any section offset).
struct OnTheFlySegment {
    int64_t start = 0;
    int64_t end = 0;
};

// The segment made for word k of n: the end as above; a segment starting at 0 starts at 50 ms
// (rate / 20) instead. `boundary` is the previous boundary and becomes the new segment's end.
// False (boundary unchanged) when no segment is made, also when a first segment would end before
// its 50 ms start.
bool NextOnTheFlySegment(int64_t& boundary, int64_t position, int k, int n, uint32_t rate,
                         OnTheFlySegment& segment);

// The ends of n words closed by one click at position, the previous boundary at s: each word's end
// is the next one's start, the last ends at position. Empty when the position has not passed s.
std::vector<int64_t> OnTheFlyWordEnds(int64_t s, int64_t position, int n);

// The provisional label of the count-th key-made segment: "T0001".
QString OnTheFlyLabel(int count);
// The count the next key-made label follows: count, or the highest number of the provisional
// labels ("T0007") among labels when that is higher.
int LastOnTheFlyCount(int count, const QStringList& labels);

// The word around a click while transcribing on the fly: looking forward from start for at most 132
// characters, end becomes the first separator (the last character when the text ends first;
// unchanged when none is found within the limit); looking backward from start for at most 132
// characters, start becomes the position after the first blank (0 at the text's beginning;
// unchanged when no blank lies within the limit).
void ExpandSelectionToWord(const QString& text, QChar separator, int& start, int& end);

// Before a click closes the words typed since `from` up to the separator at p: every group header
// that starts in (from, p) and is not already preceded by a separator (blanks, line breaks and
// comment characters skipped) closes the words before it: the character after the last word before
// the header becomes a separator, so the previous layer's last words become a segment of their own.
// Headers are those the model recognises (its group list, whatever their length); the model's
// attributes mark comments with 'C'. `shown` is the window's text when it is at hand (the model's
// text reads its punctuation as blanks): a punctuation mark typed after the last word stays, and the
// blank after it becomes the separator. Returns the positions that became separators, in order.
std::vector<int> CloseGroupsBeforeHeaders(CAlignedTextModel& model, int from, int p, const QString& shown = {});

// The position the separator of a click at p goes to, after the word clicked: the next blank of the
// window's text (`shown`, when it has the model's length) or else of the model's text, so that a
// punctuation mark typed after the word stays before the separator; the text's end when no blank
// follows.
int SeparatorAfterWord(const QString& text, const QString& shown, int p);
