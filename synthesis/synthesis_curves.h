#pragma once
// The synthesis curves of a resynthesis: what the engine wrote per analysis frame (target Fo, target
// intensity, local rate, pause) over the input range it resynthesised. The analysis pane draws them
// over the Fo display.
#include <cstdint>
#include <vector>

#include "synthesis/resynthesis_engine.h"

struct SYNTHESISCURVES {
    uint32_t begin = 0; // input frames [begin, end) that were resynthesised
    uint32_t end = 0;
    uint32_t frameStep = 0;          // samples per analysis frame; frame k starts at k x frameStep
    std::vector<FRAMETARGETS> frames; // index = analysis frame of the sound

    bool Empty() const { return frames.empty() || end <= begin || frameStep == 0; }
    // Whether the engine wrote frame k: inside the range and holding a value.
    bool Written(size_t k) const
    {
        if (k >= frames.size() || uint64_t(k) * frameStep + frameStep <= begin || uint64_t(k) * frameStep >= end)
            return false;
        const FRAMETARGETS& t = frames[k];
        return t.nTargetFZero || t.nTargetIntensity || t.nLocalRate || t.nPauseDuration;
    }
};
