#pragma once
// The sounds of highlights written as WAVE files: every listed highlight's span of the document's
// samples, into one file or into one file per highlight.
//
// A span is written as whole sample frames of the sound, both channels of a stereo sound in their
// order, from its start frame up to its end frame, cut to the sound. The files are in the sound's own
// format, and their "fact" value is the number of frames written.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CAudioBufferCore;

// One span to write: its name and its start and end in seconds.
struct HIGHLIGHTSOUND {
    QString name;
    double startSeconds = 0;
    double endSeconds = 0;
    int row = -1; // the highlight's row in the list (0-based), which numbers its own file; -1: its place
};

// The name a highlight gives its file, made safe to sit inside a file name: path separators,
// drive colons, control characters and runs of dots that would read as ".." become "_".
QString SafeHighlightFileNamePart(const QString& name);
// The file of row r (0-based) when each row gets its own file: the chosen file's folder and base name
// (the chosen name without ".wav"), then "_", the safe name, "_", r + 1 and ".wav".
QString HighlightSoundFileName(const QString& chosen, const QString& name, int r);

// The frames [first, end) of a span, cut to the sound of `frames` frames (end never before first).
void HighlightSpanFrames(double startSeconds, double endSeconds, uint32_t rate, uint32_t frames, uint32_t& first,
                         uint32_t& end);

enum class HighlightSoundResult { Written, Cancelled, Failed };
// Writes the spans. oneFile: all of them into `chosen`, one after the other; otherwise one file
// each (HighlightSoundFileName). Before the first of those files that already exists, askReplace is
// called once: false ends the operation there. On failure `error` names the file and the reason;
// files written before stay, the failed one is not left behind.
HighlightSoundResult WriteHighlightSounds(const CAudioBufferCore& sound, const std::vector<HIGHLIGHTSOUND>& spans,
                                          const QString& chosen, bool oneFile,
                                          const std::function<bool()>& askReplace, QString& error);
