#pragma once
// The language lab's part of the sound buffer: the triangular bands of its feature vectors.
#include <array>
#include <cstdint>

#include "app/audio_buffer_core.h"

// One triangular band of the language lab's feature vectors: centre and half-width in Hz. A
// spectrum bin at h weighs (HalfWidth - |h - Centre|) / HalfWidth inside the band.
struct LABBAND {
    int32_t Centre;
    int32_t HalfWidth;
    bool operator==(const LABBAND&) const = default;
};
extern const std::array<LABBAND, 24> kLanguageLabBands;

class CAudioBufferLessons : public virtual CAudioBufferCore {
public:
    std::array<LABBAND, 24> m_labBands = kLanguageLabBands;
};
