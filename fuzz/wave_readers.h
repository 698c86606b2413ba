#pragma once
// Opens one file with every reader of WAVE files and checks what each promises about its result.
#include <QString>

namespace qvfuzz {

// CWave::Load into a sound buffer, CWave::ReadHeader, the wave-file read routines and CWaveFileMmio.
// With loadSamples false, the loader that reads the whole data chunk is skipped (for sparse files of
// several GiB) and the read routines read only the first block of samples.
void ReadWaveEveryWay(const QString& path, bool loadSamples);

} // namespace qvfuzz
