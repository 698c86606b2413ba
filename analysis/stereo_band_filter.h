#pragma once
// The stereo "Filters" command of the Spectro page: each channel of a 16-bit stereo sound is
// replaced by a narrow band (2 Hz wide) of the other channel around one of the two phase
// frequencies, and the zero crossings and peaks of the result are matched between the channels.
// The original samples are kept by the command itself, so unchecking it gives them back exactly.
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

// Band of `width` Hz around `centre` of a signal (two cascaded two-pole resonators, unity gain at
// the centre).
std::vector<double> NarrowBand(const std::vector<double>& x, double centre, double width, uint32_t rate);

class CStereoBandFilter {
public:
    // Keeps the samples, then writes into the right channel the band around f2 of the left
    // channel and into the left the band around f1 of the right channel. False (samples untouched)
    // for anything but 16-bit stereo, or when the copy cannot be made.
    bool Apply(int16_t* interleaved, size_t frames, uint32_t rate, double f1, double f2);
    // Gives the kept samples back when the sound still has their length; false otherwise.
    bool Restore(int16_t* interleaved, size_t frames);
    bool HasOriginal() const { return !m_original.empty(); }
    void Forget() { std::vector<int16_t>().swap(m_original); }
    const StereoEvents& Events() const { return m_events; }

private:
    std::vector<int16_t> m_original;
    StereoEvents m_events;
};
