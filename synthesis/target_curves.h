#pragma once
// Target curves of a resynthesis: the Synthesis page's parameter segments (types 0 to 9 of the
// document's SEGMENTITEM array) read at one sample position. The engine asks once per analysis frame;
// the Synthesis page asks at the cursor.
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/segment_item.h"

// The eighteen outputs of a lookup; -1 where nothing applies.
struct SYNTHESISTARGETS {
    int32_t fo = -1;          // absolute Fo, Hz
    int32_t relativeFo = -1;  // 200 + offset in Hz
    int32_t intensity = -1;   // dB offset
    int32_t relativeDuration = -1; // percent of the original duration (100 = unchanged)
    int32_t pause = -1;       // ms
    int32_t absoluteDuration = -1; // target duration of the covering TimeAbs segment, ms
    int32_t formant[4] = {-1, -1, -1, -1};
    int32_t formantIntensity[4] = {-1, -1, -1, -1};
    int32_t formantWidth[4] = {-1, -1, -1, -1};

    // True when no segment covers the position.
    bool Empty() const;
};

// Duration ratio of a reference transcription against the live one at a position (1.0 = unchanged).
using DurationRatioFn = std::function<double(uint32_t position)>;

// Reads the parameter segments at `position`. A segment covers p when start < p <= end (+ frameStep for
// pause segments), compared unsigned; the first segment of each type in array order wins; contour
// types are skipped. Line-valued types interpolate start to end value (double, truncated); TimeAbs
// and Pause give their end value. A relative time segment (value = duration percent - 100) gives its
// value + 100 as the relative duration, a percentage of the original duration; a reference
// transcription's duration ratio (reference / live) other than 1.0 multiplies it (100 when no time
// segment covers the position). Nothing at all when `ignore` is set.
void GetSynthesisTargets(const std::vector<SEGMENTITEM>& segments, uint32_t position, uint32_t frameStep,
                         bool ignore, SYNTHESISTARGETS& out, const DurationRatioFn& durationRatio = {});

// Whether a segment of parameter type `type` covers `position` (rule above).
bool SegmentCovers(const SEGMENTITEM& s, uint32_t position, uint32_t frameStep);

// The speed factor in percent that a segment array asks for at a position: a TimeAbs segment of
// d ms over s samples gives (s x 1000 / rate x 100) / d (100 for d = 0) and wins over the relative
// duration; else 10000 / relative duration (a 200 % duration is speed 50); else 100. Integer arithmetic as the engine uses it.
int SpeedFactorAt(const std::vector<SEGMENTITEM>& segments, const SYNTHESISTARGETS& targets, uint32_t position,
                  uint32_t rate);

// The combined Fo target: the Fo output when set (plus relative Fo - 200 when both are set, floored at
// 0); else the analysed Fo, plus (relative Fo - 200) when that is set.
int TargetFZero(const SYNTHESISTARGETS& targets, int analysedFo);
