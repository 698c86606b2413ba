#pragma once
// The Fo quality check: the Fo track of a range is cut into overlapping windows, each rated for
// consistency (relative jumps between neighbouring values), transitions (voiced runs too short to be
// a vowel) and creak (a rise of the spectral peak count), and every failing window is marked with a
// coloured "FZeroCheck" mark. The frame mode computes the Fo itself at regular positions; the view
// mode rates the Fo values the analysis pane shows, which the interface passes in as a value array.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QString>

class CAudioBufferFo;
class IPaneColumnsSource;

// Settings of the check (the Smoothing page's controls) and the smoothing it applies.
struct FoCheckSettings {
    int samplingMs = 20;          // "Sampling" s, 2..1000 ms
    int windowSteps = 15;         // "Window", 2..300 steps of s
    int overlapSteps = 3;         // "Overlap", 0..50 steps of s
    int minVowelSteps = 2;        // "Min vowel", 1..80 steps of s
    int screenSeconds = 3;        // "Screen duration", 1..8 s
    int consistencyThreshold = 5; // "Consistency", 0..32 %
    int transitionThreshold = 5;  // "Transition", 0..32 %
    int creakThreshold = 15;      // "Creak", 1..50 (0 is raised to 1)
    bool consistencyOn = true;
    bool transitionOn = true;
    bool creakOn = true;
    int scope = 1;             // 0 the displayed range, 1 the whole sound
    int smoothingKind = 0;     // 0 running smoother, 1 least-jump path
    int dynamicStrength = 100; // strength of the least-jump path, 1..200

    int WindowMs() const { return windowSteps * samplingMs; }
    int OverlapMs() const { return overlapSteps * samplingMs; }
    int ShortestRunMs() const { return minVowelSteps * samplingMs; }
};

// Brings typed values into their ranges (a sampling of 0 becomes 2 ms, a creak threshold of 0
// becomes 1, so that a window without creak is not marked). Returns the message that refuses the
// settings (an overlap at least as long as the window leaves no step between windows), or an
// empty text.
QString NormaliseFoCheckSettings(FoCheckSettings& settings);

enum class FoCheckVerdict { None, ConsistencyAndTransition, Consistency, Transition, Creak };

struct FoCheckColour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const FoCheckColour&) const = default;
};

// Background colour of a failing window: magenta, red, blue, green (a lighter green in the view mode).
FoCheckColour FoCheckVerdictColour(FoCheckVerdict verdict, bool viewMode);

// One marked window: a highlight named "FZeroCheck" over [first, end) with the verdict's background.
struct FoCheckMark {
    int64_t first = 0;
    int64_t end = 0;
    FoCheckVerdict verdict = FoCheckVerdict::None;
    FoCheckColour background;
};
inline constexpr const char* kFoCheckMarkName = "FZeroCheck";

// Consistency and transition rates of values[first, end) (percent). A voiced pair jumps when
// |b - a| x 100 / a > 2 s; a voiced run is short when it lasts fewer steps than shortest-run-ms / s.
struct FoWindowRates {
    int consistency = 0;
    int transition = 0;
};
FoWindowRates RateFoWindow(std::span<const int> values, int first, int end, int samplingMs,
                           int shortestRunMs);

// The verdict on a window's consistency rate c, transition rate t and creak value k.
FoCheckVerdict JudgeFoWindow(int c, int t, int k, const FoCheckSettings& settings);

// Creak value of the window starting at sample p: the threshold when the spectral peak counts rise
// (d >= 4 and d'/d >= 1.5, d over [p, p + 5b) and d' over [p + 2b, p + 7b) in steps of b = one
// sampling step), else 0; 0 when the test is off or no counter is given. peakCounts(start, end,
// step) sums the spectral peak counts of the frames at start, start + step, ... below end.
using FoPeakCounter = std::function<int(int64_t start, int64_t end, int64_t step)>;
int FoCheckCreak(const FoPeakCounter& peakCounts, int64_t p, int rate, const FoCheckSettings& settings);

// Failure counters and marks of a check.
struct FoCheckResult {
    int windows = 0;
    int consistencyFailures = 0;
    int transitionFailures = 0;
    int creakFailures = 0;
    std::vector<FoCheckMark> marks;
    bool cancelled = false;
    // The start of the first window a check of values did not rate (the next screen starts there).
    int64_t nextWindow = 0;

    int Rate(int failures) const { return windows > 0 ? failures * 100 / windows : 0; }
    // Counts the window and its verdict, and marks it when it fails.
    void Add(int64_t first, int64_t end, FoCheckVerdict verdict, bool viewMode);
};

// Rates the windows of an Fo array whose values lie `stepSamples` apart from sample `origin`:
// windows of windowSteps values, one every windowSteps - overlapSteps values. keepGoing is asked
// before every window (Escape); progress after it.
void CheckFoValues(std::span<const int> values, int64_t origin, int64_t stepSamples, int rate,
                   const FoCheckSettings& settings, const FoPeakCounter& peakCounts, bool viewMode,
                   FoCheckResult& result, const std::function<bool()>& keepGoing = {});

// The frame mode over [first, end) of the buffer's sound: the Fo every stepSamples samples from
// first + N/2 (N the frame size) by the range record that covers each position, smoothed (running
// smoother or least-jump path), then rated window by window. False when the analysis cannot start;
// result.cancelled when keepGoing said stop. The frames are measured in blocks on `threads` threads
// (0: every thread of the pool) by worker copies of the analysis, the smoothing in order after
// them: the result is the same for any count.
bool CheckFoByFrames(CAudioBufferFo& buffer, int64_t first, int64_t end, int64_t stepSamples,
                     const FoCheckSettings& settings, const FoPeakCounter& peakCounts, FoCheckResult& result,
                     const std::function<bool()>& keepGoing = {}, int threads = 0);

// The view mode over the range the pane shows: the Fo of its columns read every sampling step from
// the range start (or from `from` when that lies later) up to the range end (or `until` when that
// comes first), then rated window by window (creak from the buffer's frames). False without a shown
// range, or when the columns are too coarse for the sampling step (two steps in one column).
bool CheckShownFo(CAudioBufferFo& buffer, const IPaneColumnsSource& pane, const FoCheckSettings& settings,
                  const FoPeakCounter& peakCounts, FoCheckResult& result,
                  const std::function<bool()>& keepGoing = {}, int64_t from = 0,
                  int64_t until = INT64_MAX);
// The screens of the view mode over a range: each shows `width` samples (whole windows of the screen
// duration plus the overlap the last one shares) and is rated from `first` on; the next starts at the first window the screen could not rate. A screen that rates no
// window moves on by its own width, so the walk always ends.
struct FoCheckScreen {
    int64_t first = 0;
    int64_t width = 0;
};
int64_t FoCheckScreenWidth(const FoCheckSettings& settings, uint32_t rate);
int64_t NextFoCheckScreen(const FoCheckScreen& screen, const FoCheckResult& afterScreen);

// The creak counter of a buffer: the spectral peak counts of its frames (the frame analysis must be
// prepared while it is used).
FoPeakCounter BufferPeakCounter(CAudioBufferFo& buffer);
