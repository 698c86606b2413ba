#pragma once
// Time-sampled Fo values written as a Praat Pitch object in Praat's long text form, one frame with a
// single candidate per sampled row, so that Praat reads the Fo track measured here.
#include <cstdint>
#include <vector>

#include <QString>

struct PRAATPITCHOUTPUT {
    std::vector<uint32_t> m_arrFo; // Fo of each row in Hz, 0 for an unvoiced row
    uint32_t m_nFirstRowMs = 0;    // time of the first row in milliseconds
    uint32_t m_nMsSampling = 10;   // sampling step in milliseconds
    uint32_t m_nSoundMs = 0;       // length of the sound in milliseconds
    uint32_t m_nFoMaximum = 500;   // Fo maximum setting of the analysis, in Hz
};

class CPraatPitchWriter {
public:
    // The file's text: xmax is the sound's length, dx the step, x1 the time of the first row.
    static QString BuildPraatPitchText(const PRAATPITCHOUTPUT& rows);
    // Writes the text as 8-bit text to path (a temporary file renamed over it when complete). Returns
    // an empty text on success, else the message; no file is created or changed on failure.
    static QString WritePraatPitchFile(const QString& path, const PRAATPITCHOUTPUT& rows);
};
