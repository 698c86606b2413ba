#pragma once
// The command-line tools' way into a WAVE file: loaded as the program opens a sound, with the frame
// size of its rate and the comb contrast of 1.8 (2.8 at 8000 Hz) in the analysis record, which the
// tool may change before it applies the record.
#include <cstdio>

#include <QString>

#include "analysis/frame_size_for_rate.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"

// False, with a message naming the tool, when the file cannot be read as a PCM WAVE file.
inline bool LoadToolSound(const char* tool, const char* path, CAudioBuffer& buffer, TRACKINGSELECTION& record)
{
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(QString::fromLocal8Bit(path), buffer)) {
        std::fprintf(stderr, "%s: cannot read %s as a PCM WAVE file\n", tool, path);
        return false;
    }
    const uint32_t rate = buffer.m_nSampleRate;
    buffer.ResetFrameEngineForRate(rate);
    buffer.GetAnalysisParams(record);
    record.LogNbPointProcess = FrameSizeLog2ForRate(rate, record.LogNbPointProcess);
    record.ProcessMultFactor = rate == 8000 ? 28 : 18;
    return true;
}
