#pragma once
// The zero crossings and peaks of both channels of a 16-bit stereo sound, matched between the
// channels: the Spectro page's "Filters" runs this on the two band-filtered channels it writes.
#include <cstddef>
#include <cstdint>
#include <vector>

// A zero crossing or peak of one channel: 1 upward zero crossing, 2 positive peak, 3 downward zero
// crossing, 4 negative peak.
struct WAVEPOSITION {
    int32_t index = 0;
    int32_t kind = 0;
};
// A left-channel event and the lag (samples, >= 0) to the matching right-channel event.
struct DIFFPHASE {
    int32_t left = 0;
    int32_t lag = 0;
};

struct StereoEvents {
    std::vector<WAVEPOSITION> left, right;
    std::vector<DIFFPHASE> matches;
};

// The events of both channels of interleaved 16-bit stereo samples and their matching.
StereoEvents AnalyseStereoEvents(const int16_t* interleaved, size_t frames);
