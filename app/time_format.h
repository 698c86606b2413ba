#pragma once
// Time and file-name formats of the document. Every time the program shows or writes goes through
// these formatters: cursor and scale times, durations, the time stamps of the layer tables and data
// files, and the time ranges carried by the names of saved selections.
//
// They are static so that the document (which derives from CQuavelonDocFormats) and code without a
// document call them the same way: CQuavelonDoc::FormatClockTime(...). What they need of the
// document (its clock-time flag "Screen"/"Minute", the sound's rate) is passed as an argument.
#include <cstdint>

#include <QString>
#include <QStringView>

// Seconds with three decimals, "%u.%-03.3u": 1.005 for 1005 ms, 12.340 for 12340 ms. The time-stamp
// form of every segment time.
QString FormatMilliseconds(uint32_t ms);

// Reads a decimal number the way the C library does: leading blanks skipped, conversion stops at the
// first character that does not belong to the number, a text without a number reads as 0. Independent
// of the process locale; "nan" and infinities read as 0 so that times always compare.
double ReadDecimalNumber(QStringView text);

// Whole milliseconds of a time in seconds, truncated toward zero and clamped to 0..UINT32_MAX.
uint32_t SecondsToMilliseconds(double seconds);

// The latest time a file may give a segment: the layer tables hold whole milliseconds in 32 bits
// ("%u.%03u", about 49 days), which every later conversion to samples and pixels takes without overflow.
constexpr uint32_t kMaxFileTimeMs = 0xFFFFFFFFu;
// A time text read from a file, bounded to 0..kMaxFileTimeMs: kept as written when it is a plain
// decimal number of seconds in that range (digits, a point and digits, blanks around them); anything
// else (a sign, an exponent, "nan", a time beyond the range) becomes the time it reads as
// (ReadDecimalNumber), truncated and clamped (SecondsToMilliseconds), in the form of FormatMilliseconds.
QString BoundedTimeText(const QString& text);

class CQuavelonDocFormats {
public:
    // Cursor and scale times: "%u.%.03u s", or with the clock flag "h:mm:ss.cc", "h:mm:ss", "m:ss.cc",
    // "m:ss" (the hour only when there is one, the hundredths only when the milliseconds are not 0).
    static QString FormatClockTime(uint32_t ms, bool clockTime);
    // Durations of recordings and blocks: "%u.%.03u s", or "h h mm m ss.cc s", "m m ss s" and so on.
    static QString FormatLongDuration(uint32_t ms, bool clockTime);
    // Labels of time-scale ticks, with the fewest decimals that show the tick: "2", "1.45", "1.4";
    // with the clock flag the forms of FormatClockTime. Negative times get a leading "-".
    static QString FormatAxisTime(int32_t ms, bool clockTime);
    // Whole seconds as "%u s", or "h:mm:ss" with the clock flag.
    static QString FormatDuration(uint32_t seconds, bool clockTime);

    // Milliseconds of a sample position (sample x 1000 / rate, formed in 64 bits, truncated; 0 for a
    // zero rate; clamped to 32 bits).
    static uint32_t SampleToMilliseconds(uint32_t sample, uint32_t sampleRate);
    // FormatClockTime of a sample position.
    static QString FormatSampleClockTime(uint32_t sample, uint32_t sampleRate, bool clockTime);
    // The time-stamp form of a sample position: FormatMilliseconds of its milliseconds.
    static QString FormatSampleSeconds(uint32_t sample, uint32_t sampleRate);
    // The text the cursor-time controls show: the time of the sample plus the start of the loaded section
    // (in whole seconds; pass 0 unless the Load/Save page's "Time abs." box is checked), computed in
    // floating point and truncated to milliseconds, as FormatClockTime. The caller puts it in its control.
    static QString ShowCursorTime(uint32_t sample, uint32_t sampleRate, uint32_t sectionStartSeconds,
                                  bool clockTime);

    // Sample position of a time in seconds at a rate: truncated toward zero and clamped to
    // 0..UINT32_MAX before the conversion (negative times, NaN and huge times cannot overflow).
    static uint32_t SecondsToSamples(double seconds, uint32_t sampleRate);
    // The end of the range a file name carries ("talk 1.200 s 2.500 s.wav"): its fourth
    // blank-separated token read as seconds, in samples (SecondsToSamples). False when the name
    // has fewer than four tokens or one of the first three is empty.
    static bool RangeEndSampleFromFileName(const QString& fileName, uint32_t sampleRate, uint32_t& endSample);

    // The range a saved selection carries in its name: " %u.%.03u s " begin, then "%u.%.03u s" end.
    static QString FormatSampleRange(uint32_t begin, uint32_t end, uint32_t sampleRate);
    // Turns a file name that carries a range and a sub-range of it ("talk 1.000 s 5.000 s 0.500 s
    // 1.000 s.wav") into one that carries the absolute range ("talk 1.500 s 2.000 s.wav"), so that the
    // names of selections saved from a saved selection give times of the first recording. Only the file
    // name is read, never the folders above it; a name without that pattern comes back unchanged.
    static QString ComposeRangeFileName(const QString& name);
    // The path with the extension of its file name (the text after the file name's last '.', whatever
    // its letter case) replaced by extension, or extension appended when the file name has none.
    // Folders whose names contain "wav" or a '.' are left alone.
    static QString ReplaceFileExtension(const QString& path, const QString& extension);
};
