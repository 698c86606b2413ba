#pragma once
// Whether a WAVE file on disk already holds a sound, sample for sample.
#include <QString>
#include <cstdint>

// True when the file is a PCM WAVE file of this rate, channel count and sample width whose data
// chunk holds exactly these bytes (whole frames), so that writing the sound again would change
// nothing of its samples.
bool WaveFileHoldsSamples(const QString& fileName, uint32_t rate, uint32_t channels, uint32_t bitsPerSample,
                          const uint8_t* data, uint64_t bytes);
