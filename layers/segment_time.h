#pragma once
// A segment's time, read and written in one way wherever it travels: the layer tables, the alignment
// files and data files, the aligned text and the printed pages all hold times as texts of seconds
// with three decimals ("12.340", "%u.%03u"), and read them back through the one reader below.
#include <cstdint>

#include <QString>

// The time text of a number of milliseconds: "1.005" for 1005 ms, "0.040" for 40 ms.
QString SegmentTimeText(uint32_t ms);

// How a time text read.
enum class SegmentTimeRead {
    Time,     // a time from 0 to kSegmentTimeMaxMs
    Negative, // a number below 0 ("-0" and a lone "-" read as the time 0)
    TooLate,  // a number past kSegmentTimeMaxMs
};
// The latest time a segment can have: whole milliseconds in 32 bits (about 49 days).
constexpr int64_t kSegmentTimeMaxMs = 4294967295LL;

// The one reader: leading blanks and tabs and a "+" are skipped; whole seconds, then a point and the
// first three decimals (later ones are dropped, milliseconds truncated); the number ends at the first
// character that does not belong to it, so "1.250abc" and "1.250 s" read as 1250 ms; a text without
// a number reads as 0. A number with an exponent ("1.5e1") is read whole. ms is set for Time only.
SegmentTimeRead ReadSegmentTime(const QString& text, int64_t& ms);

// ReadSegmentTime as a yes/no: true with ms for a time, false for a negative or too late one.
bool ReadSegmentTimeMs(const QString& text, int64_t& ms);
