#pragma once
// A Fo track imported from a Praat Pitch text file (long text form) for the Fo preset method: the Fo
// of the first candidate of each frame (Praat's chosen path), truncated to whole Hz, 0 when unvoiced.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

struct PRAATPITCHTRACK {
    std::vector<int32_t> m_arrFo; // Fo of each frame in Hz, 0 for unvoiced frames
    int32_t m_nFrameCount = 0;    // nx of the file
    int32_t m_nFrameStep = 0;     // dx in whole milliseconds (at least 1)
    // Milliseconds added to a time before it is divided by the frame step to give a frame index: half a
    // step minus x1, so that a time maps to the frame whose centre is nearest.
    int32_t m_nTimeOffset = 0;
    double m_dFirstFrameTime = 0; // x1 of the file, in seconds
    QString m_strFileName;        // the file's name without its folder
};

class CPraatPitchImport {
public:
    // Parses the text of a Pitch file into track. Returns an empty text on success, else the message;
    // track is then unchanged. A time step below 1 ms and a frame list shorter than nx are refused.
    static QString ParsePraatPitchText(const QString& text, PRAATPITCHTRACK& track);
    // Reads the file (8-bit text, cut at the first zero byte) and parses it; the file name is stored
    // only when the import succeeds.
    static QString ImportPraatPitchFile(const QString& path, PRAATPITCHTRACK& track);
};
