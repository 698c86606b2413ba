#pragma once
// Signals for the band, pause and segmentation tests: tone bursts separated by silence.
#include <cstdint>
#include <vector>

#include "analysis/frame_engine.h"
#include "tests/common/signal_kit.h"

namespace segtest {

struct Burst {
    double start; // s
    double end;   // s
};

// Harmonic complexes (fo 150 Hz, harmonics 1..20) over the bursts, silence elsewhere.
inline std::vector<int16_t> Bursts(const std::vector<Burst>& bursts, double seconds, int rate,
                                   double fo = 150.0)
{
    std::vector<int16_t> out(static_cast<size_t>(seconds * rate), 0);
    for (const Burst& b : bursts) {
        const auto tone = testkit::HarmonicComplex(fo, b.end - b.start, rate);
        const size_t first = static_cast<size_t>(b.start * rate);
        for (size_t i = 0; i < tone.size() && first + i < out.size(); ++i)
            out[first + i] = tone[i];
    }
    return out;
}

// A view of 16-bit mono samples.
inline PcmChannelView View16(const std::vector<int16_t>& s, uint32_t channels = 1, uint32_t channel = 0)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size() / channels), channels,
            2, channel};
}

} // namespace segtest
