#pragma once
// A Fo track imported from a Praat Pitch text file for the Fo preset method: the Fo of the first
// candidate of each frame (Praat's chosen path), truncated to whole Hz, 0 when unvoiced. The file is
// read by CPraatPitchImport (corpus/praat_pitch_reader.h); the sound buffer keeps the track.
#include <cstdint>
#include <vector>

#include <QString>

struct PRAATPITCHTRACK {
    std::vector<int32_t> m_arrFo; // Fo of each frame in Hz, 0 for unvoiced frames
    int32_t m_nFrameCount = 0;    // nx of the file
    int32_t m_nFrameStep = 0;     // dx in whole milliseconds (at least 1)
    // Milliseconds added to a time before it is divided by the frame step to give a frame index: half a
    // step minus x1, so that a time maps to the frame whose centre is nearest.
    int32_t m_nTimeOffset = 0;
    double m_dFirstFrameTime = 0; // x1 of the file, in seconds
    // dx in milliseconds as written (7.5 for a step of 0.0075 s); 0 when only the whole step is known.
    // The frame of a time is found with it, so a step with a fraction does not drift along the sound.
    double m_dFrameStepMs = 0;
    QString m_strFileName; // the file's name without its folder
};
