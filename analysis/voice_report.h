#pragma once
// Voice analysis over period marks: local jitter, local shimmer, harmonics-to-noise ratio and voice
// breaks of a stretch of sound. The Period page shows these measures and bench/voice_report prints
// them for a whole file; both call this file.
//
// Definitions (the usual local ones, as in Praat's voice report):
// - each mark stands for one pulse, a fractional time: along a run of marks a counted period apart,
//   each pulse is the previous one moved by the lag at which a window of one period around it best
//   matches the sound one lag later (normalised cross-correlation searched within 0.8 to 1.25 of the
//   marks' distance, refined by a parabola), and the run is put on the largest absolute value of its
//   middle cycle; so every pulse sits on the same point of its cycle, to a fraction of a sample,
//   whichever sample its mark is on. Period i runs from pulse i to pulse i+1; it counts when it lies
//   within [periodFloor, periodCeiling] seconds;
// - jitter (local) = mean |T(i) - T(i-1)| over consecutive counted periods whose ratio is at most
//   maxPeriodFactor, divided by the mean counted period, where a period that differs by more than
//   maxPeriodFactor from both its neighbours is left out of the mean;
// - the amplitude of a pulse whose two periods are such a pair is the root mean square of the sound
//   under a Hann window reaching a fifth of each period on either side of the pulse;
// - shimmer (local) = mean |A(i) - A(i-1)| over consecutive pulses with an amplitude, a counted period
//   apart, whose amplitude ratio is at most maxAmplitudeFactor, divided by the mean amplitude;
// - HNR = the mean over the voiced frames of the stretch (every 10 ms, fitted symmetrically into it)
//   of 10 log10(r / (1 - r)), r being the frame's best normalised cross-correlation of a window of
//   one 75 Hz period with itself one lag later (lags of 600 Hz, or 0.7 of the marks' period, to
//   75 Hz; refined to a fraction of a sample by sinc interpolation of the sound);
// - a voice break is a period longer than 1.25 times the period that the frame Fo at its first mark
//   expects (frames without Fo are not judged).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/frame_engine.h"

class CAudioBufferFo;

struct VoiceSettings {
    double periodFloor = 0.0001;  // s
    double periodCeiling = 0.02;  // s
    double maxPeriodFactor = 1.3;
    double maxAmplitudeFactor = 1.6;
};

struct VoiceReport {
    double jitterLocal = 0.0;  // fraction (0.01 = 1 %)
    double shimmerLocal = 0.0; // fraction
    double hnrDb = 0.0;        // dB; 0 when no pair of periods could be compared (hnrValid false)
    bool hnrValid = false;
    int voiceBreaks = 0;
    int periods = 0; // counted periods
    int pairs = 0;   // consecutive pairs that entered the jitter
};

// HNR limits: r is kept within [kHnrMinR, kHnrMaxR] so that the dB value stays finite.
constexpr double kHnrMinR = 1e-6;
constexpr double kHnrMaxR = 1.0 - 1e-9;

// Measures the marks lying strictly inside (start, end) of the view. The marks may be in any order;
// they are measured sorted. foAt(sample) gives the frame Fo (Hz, 0 unvoiced) for the voice breaks
// (an empty function counts none).
VoiceReport MeasureVoice(const PcmChannelView& v, int rate, std::span<const int32_t> marks, int64_t start,
                         int64_t end, const std::function<int(int64_t)>& foAt = {},
                         const VoiceSettings& settings = {});

// The sound buffer's voice analysis of [start, end): the period marks of the whole sound are detected
// again (the comb pass first, as the Period page does) and those inside the range measured. Nothing
// is measured (an empty report) when the range is empty or the buffer has no sound.
VoiceReport AnalyzeVoiceRange(CAudioBufferFo& buffer, int64_t start, int64_t end,
                              const VoiceSettings& settings = {});

// The measures with the marks the buffer holds now (no detection).
VoiceReport MeasureVoiceWithMarks(const CAudioBufferFo& buffer, int64_t start, int64_t end,
                                  const VoiceSettings& settings = {});

// The marks' count and the shortest and the longest interval between consecutive marks (samples; 0
// with fewer than two marks). The marks are taken in the order given.
struct MarkIntervals {
    size_t count = 0;
    int32_t shortest = 0;
    int32_t longest = 0;
};
MarkIntervals MeasureMarkIntervals(std::span<const int32_t> marks);

// The one line bench/voice_report prints for a sound: the report and its period marks,
//   jitter_local_percent=… shimmer_local_percent=… hnr_db=… voice_breaks=… periods=N
//   min_period_ms=… max_period_ms=…
// periods being the marks over the whole sound and the two intervals those of MeasureMarkIntervals
// in milliseconds at the rate.
std::string VoiceReportLine(const VoiceReport& r, std::span<const int32_t> marks, int rate);
