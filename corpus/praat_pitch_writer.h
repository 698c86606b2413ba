#pragma once
// Time-sampled Fo values written as a Praat Pitch object in Praat's long text form, one frame with a
// single candidate per sampled row, so that Praat reads the Fo track measured here.
#include <cstdint>
#include <vector>

#include <QString>

class IColumnAnalysis;

struct PRAATPITCHOUTPUT {
    std::vector<uint32_t> m_arrFo; // Fo of each row in Hz, 0 for an unvoiced row
    uint32_t m_nFirstRowMs = 0;    // time of the first row in milliseconds
    uint32_t m_nMsSampling = 10;   // sampling step in milliseconds
    uint32_t m_nSoundMs = 0;       // length of the sound in milliseconds
    uint32_t m_nFoMaximum = 500;   // Fo maximum setting of the analysis, in Hz
};

class CPraatPitchWriter {
public:
    // The Fo of the whole sound every msSampling milliseconds (brought into 5..1000), computed as the
    // analysis pane computes its columns: the method and settings in force at each point, smoothed by
    // the display's smoothing. Row k lies at sample trunc(rate x k x step / 1000) for k = 1, 2, ... while
    // the point lies before the sound's end; the first row's time is k = 1's. No rows without a sound.
    static PRAATPITCHOUTPUT SampleSoundFo(IColumnAnalysis& analysis, uint32_t msSampling);
    // The file's text: xmax is the sound's length, dx the step, x1 the time of the first row.
    static QString BuildPraatPitchText(const PRAATPITCHOUTPUT& rows);
    // Writes the text as 8-bit text to path (a temporary file renamed over it when complete). Returns
    // an empty text on success, else the message; no file is created or changed on failure.
    static QString WritePraatPitchFile(const QString& path, const PRAATPITCHOUTPUT& rows);
};
