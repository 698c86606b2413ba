#pragma once
// Speech and pauses: the spectral measures of one frame (spread of the dB spectrum, peaks below
// 2 kHz), the narrowing of a range to the speech it holds, the labelling of successive steps of a
// range as pause, speech or noise, and the pauses made of runs of pause steps.
//
// Positions are sample frames of the analysed channel, for mono and stereo sounds alike.
#include <cstdint>
#include <vector>

#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"
#include "analysis/peak_picking.h"

class CAudioBufferFrames;
class IPaneColumnsSource;

// Step labels.
enum FrameType : int32_t { FRAME_PAUSE = 0, FRAME_SPEECH = 1, FRAME_NOISE = 2, FRAME_FIRST = 3 };

struct SEGMENTPAUSE {
    int32_t start = 0; // sample frame
    int32_t end = 0;
    bool operator==(const SEGMENTPAUSE&) const = default;
};

// The classification lists of the sound buffer.
struct CPauseData {
    std::vector<int32_t> levels;        // one per step: intensity or band level, dB
    std::vector<int32_t> zeroCrossings; // one per step
    std::vector<int32_t> frameTypes;    // one FrameType per step
    int32_t step = 0;                   // samples per step of the last classification
    int32_t pauseLevel = 3;             // dB
    std::vector<int32_t> pauseCentres;
    std::vector<SEGMENTPAUSE> pauses;
};

// The measures of one frame.
struct SpectralSpread {
    int intensity = 0;
    int zeroCrossings = 0;
    double mean = 0.0;      // mean dB of the bins from 500 Hz up, over all N/2 bins
    double deviation = 0.0; // their spread about that mean
    int columnFZero = 0;    // Fo of the pane column showing the position (0 without a pane)
};

// The spread of the frame at the position. With a pane, a position before the shown range or in a
// column beyond 65536 cannot be measured (false).
bool ComputeSpectralSpread(CAudioBufferFrames& buffer, const IPaneColumnsSource* pane, int position,
                           SpectralSpread& out);

// Peaks below 2 kHz of the frame's dB spectrum (bin width rate / N of the frame size N) within
// [GenMinHarm, GenMaxHarm], above the spectral maximum minus ProcessDeltaMax and 3 dB above the last
// valley; at most 128, written to peaks. Returns the count.
int CountSpectralPeaks(CAudioBufferFrames& buffer, const CFoSettings& settings, int position,
                       std::vector<HARMONIC>& peaks);
int SumSpectralPeakCounts(CAudioBufferFrames& buffer, const CFoSettings& settings, int start, int end,
                          int step);

struct SpeechLimitOptions {
    bool autoLimit = true; // off: the range is returned unchanged
    int resolutionMs = 10; // window of the scans (below 1 ms counts as 1 ms)
};

// Narrows [start, end) to the speech it holds: scans windows forward from start + N and backward
// from end - N; a window is speech when its mean spread reaches 12 dB, its mean zero-crossing count
// exceeds 99, its last intensity rose more than riseDb over the previous window's or its last column
// Fo exceeds 70 Hz. When the scans cross the range is kept. False (outputs untouched) without sound.
bool FindSpeechLimits(CAudioBufferFrames& buffer, const IPaneColumnsSource* pane, uint32_t start,
                      uint32_t end, int riseDb, const SpeechLimitOptions& options, uint32_t& outStart,
                      uint32_t& outEnd);

// Labels steps of stepMs from start + N while below end - N by intensity and zero crossings: noise
// above trunc(0.7 deviation + mean) crossings, pause below the pause level, else speech. Returns the
// number of steps (0 for a zero step).
int ClassifyFrames(CPauseData& data, CAudioBufferFrames& buffer, int stepMs, int start, int end);

// Labels steps by spectral spread: pause when deviation <= pauseSigma and intensity <= pauseIntensity.
// Stops at the first position that cannot be measured.
void ClassifyPauseFrames(CPauseData& data, CAudioBufferFrames& buffer, const IPaneColumnsSource* pane,
                         int stepMs, int start, int end, int pauseSigma, int pauseIntensity);

// Labels steps from start while below end - 8192 by the level of the fixed 300 to 5000 Hz band
// (8192 points): speech when at least the pause level + 6 dB. The sound buffer's band settings are
// not changed. Returns the number of steps.
int ClassifyFramesByBandIntensity(CPauseData& data, const PcmChannelView& view, uint32_t rate,
                                  int windowIndex, unsigned stepMs, int start, int end);

// Rebuilds the pause lists from the labels: the first step is labelled FRAME_FIRST; a run of pause
// steps longer than trunc(rate x minimumMs / (step x 1000)) steps that ends before the list does is a
// pause [offset + step x i, offset + step x j) with its centre offset + trunc(step (i + j + 1) / 2).
void FindPauses(CPauseData& data, int offset, unsigned minimumMs, uint32_t rate);
