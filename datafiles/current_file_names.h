#pragma once
// The current file names derived from one path: the folder and the sound, alignment, text and data
// files that belong together ("talk.wav", "talk.xml", "talk.rtf", "talk.qv2").
#include <QString>

namespace qv::datafile {

struct CURRENTFILENAMES {
    QString folder;    // the path up to and including its last folder separator; empty without one
    QString stem;      // the path without the extension of its file name
    QString sound;     // stem + ".wav"
    QString alignment; // stem + ".xml"
    QString text;      // stem + ".rtf"
    QString data;      // stem + ".qv2"
    bool operator==(const CURRENTFILENAMES&) const = default;
};

// Both "/" and "\" separate folders. The extension is the part of the file name from its last "."
// on: a dot in a folder name is not an extension, and a file name without a dot keeps its whole
// name as the stem.
CURRENTFILENAMES DeriveCurrentFileNames(const QString& path);

// True when a media name names no video: an empty name, or one that holds ".WAV", ".WMA", ".MP3",
// ".FLAC" or "TEMPFILE." in any letter case.
bool IsSoundOnlyMediaName(const QString& name);

} // namespace qv::datafile
