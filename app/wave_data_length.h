#pragma once
// The length of sound a WAVE file's header gives against what the file holds: a file cut short (an
// interrupted copy or recording) opens with the part that is there, and the user is told.
#include <QString>
#include <cstdint>

struct WAVEDATALENGTH {
    bool found = false;         // a RIFF WAVE file with a format and a data chunk
    uint32_t declaredBytes = 0; // the data chunk's size as its header gives it (0xFFFFFFFF: unfinished stream)
    uint64_t heldBytes = 0;     // the bytes of the data chunk the file holds
    uint32_t blockAlign = 0;    // bytes per frame
    uint32_t sampleRate = 0;
};

WAVEDATALENGTH ReadWaveDataLength(const QString& fileName);

// True when the header gives more whole frames than the file holds. An unfinished stream (a size of
// 0xFFFFFFFF) has no length to fall short of.
bool WaveFileCutShort(const WAVEDATALENGTH& length);
