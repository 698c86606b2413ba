#pragma once
// The segment numbers of the aligned-text window: "[n] " before each aligned segment.
#include <QString>
#include <utility>
#include <vector>

struct SEGMENTNUMBERING {
    QString text;                              // the text with its numbers removed (and written again)
    std::vector<std::pair<int, int>> labels;   // position and length of each label written, in order
};

// Removes the old numbers from text (an opening square bracket followed by a digit whose closing
// bracket lies less than 8 characters further, through the character after the closing bracket)
// and, when number is set, writes "[n] " at the start of every segment that `separator` ends, the
// first segment getting 1. A segment starts after the nearest of these before its separator: a
// group header (a star with a colon four characters after it: six characters after the star), the
// previous separator, a line break, or the start of the text.
SEGMENTNUMBERING NumberAlignedSegments(const QString& text, QChar separator, bool number);
