/*
 * Reads the parameter segments at one sample position and turns them into engine targets.
 * GetSynthesisTargets fills a SYNTHESISTARGETS, using SegmentCovers to choose segments and
 * LineValue to interpolate them. SpeedFactorAt and TargetFZero then reduce that result to a speed
 * and an Fo, so they need targets looked up for the same position. No state is kept between calls;
 * -1 marks an output as unset throughout.
 */
#include "synthesis/target_curves.h"

#include <algorithm>
#include <cmath>

// Formant intensities and widths are not tested because the lookup sets them only together with
// the formant itself. A duration ratio alone also makes this false, as it fills relativeDuration
// without a segment.
bool SYNTHESISTARGETS::Empty() const
{
    if (fo != -1 || relativeFo != -1 || intensity != -1 || relativeDuration != -1 || pause != -1 ||
        absoluteDuration != -1)
        return false;
    for (int i = 0; i < 4; ++i)
        if (formant[i] != -1)
            return false;
    return true;
}

bool SegmentCovers(const SEGMENTITEM& s, uint32_t position, uint32_t frameStep)
{
    const uint32_t start = static_cast<uint32_t>(s.StartSampleIndex);
    const uint32_t end = static_cast<uint32_t>(s.EndSampleIndex);
    // The sum is 64-bit so that an end near the top of the range cannot wrap. The extra frame step
    // lets a pause of zero length be met by exactly one frame position: at sample 1000 with a step
    // of 256 it covers 1001 to 1256, which holds 1024.
    const uint64_t reach = uint64_t(end) + (s.Type == SEGMENT_PAUSE ? frameStep : 0);
    return start < position && position <= reach;
}

namespace {
int32_t LineValue(const SEGMENTITEM& s, uint32_t position)
{
    const double start = static_cast<uint32_t>(s.StartSampleIndex);
    const double end = static_cast<uint32_t>(s.EndSampleIndex);
    // An empty or reversed segment has no slope, and the division below would fail on equal
    // bounds.
    if (end <= start)
        return s.EndValue;
    // From 200 to 100 over 1000 samples, position 250 gives 200 + 0.25 x -100 = 175. The fraction
    // is cut towards zero, so -5.5 becomes -5.
    const double v = s.StartValue + (double(position) - start) / (end - start) * (double(s.EndValue) - s.StartValue);
    return static_cast<int32_t>(std::trunc(v));
}
} // namespace

void GetSynthesisTargets(const std::vector<SEGMENTITEM>& segments, uint32_t position, uint32_t frameStep,
                         bool ignore, SYNTHESISTARGETS& out, const DurationRatioFn& durationRatio)
{
    // Reset comes before the ignore test, so a reused structure never carries over targets from
    // another position.
    out = SYNTHESISTARGETS{};
    if (ignore)
        return;
    for (int type = SEGMENT_FZERO; type < SEGMENT_CONTOUR0; ++type) {
        const auto it = std::find_if(segments.begin(), segments.end(), [&](const SEGMENTITEM& s) {
            return s.Type == type && SegmentCovers(s, position, frameStep);
        });
        if (it == segments.end())
            continue;
        const SEGMENTITEM& s = *it;
        switch (type) {
        case SEGMENT_FZERO: out.fo = LineValue(s, position); break;
        case SEGMENT_FZERO_REL: out.relativeFo = LineValue(s, position); break;
        case SEGMENT_INTENSITY: out.intensity = LineValue(s, position); break;
        case SEGMENT_TIME: out.relativeDuration = LineValue(s, position) + 100; break;
        case SEGMENT_TIME_ABS: out.absoluteDuration = s.EndValue; break;
        case SEGMENT_PAUSE: out.pause = s.EndValue; break;
        // Reached by the four formant types, which must stay consecutive and last before the
        // contours: n indexes arrays of four, and another type added in between would land here.
        default: {
            const int n = type - SEGMENT_FORMANT1;
            out.formant[n] = LineValue(s, position);
            out.formantIntensity[n] = s.FormantIntensityValue;
            out.formantWidth[n] = s.FormantWidthValue;
        }
        }
    }
    // A reference transcription's duration ratio scales the time segment's duration (or the
    // original one where no time segment applies).
    if (durationRatio) {
        const double ratio = durationRatio(position);
        // Ratios of zero or below, and NaN, are ignored. A time segment of value 20 gives 120,
        // which a ratio of 1.5 turns into 180.
        if (ratio > 0.0 && ratio != 1.0) {
            const int base = out.relativeDuration == -1 ? 100 : out.relativeDuration;
            out.relativeDuration = static_cast<int32_t>(std::trunc(base * ratio));
        }
    }
}

int SpeedFactorAt(const std::vector<SEGMENTITEM>& segments, const SYNTHESISTARGETS& targets, uint32_t position,
                  uint32_t rate)
{
    if (targets.absoluteDuration != -1) {
        int f = 100;
        for (const SEGMENTITEM& s : segments) {
            if (s.Type != SEGMENT_TIME_ABS || !SegmentCovers(s, position, 0))
                continue;
            const int64_t length = int64_t(uint32_t(s.EndSampleIndex)) - int64_t(uint32_t(s.StartSampleIndex));
            // The whole segment's length is used, not the distance to position, so the speed is
            // constant across it. 22050 samples at 44100 last 500 ms; a target of 250 ms gives
            // 200, twice the speed.
            const int64_t ms = length * 1000 / std::max<uint32_t>(rate, 1);
            f = s.EndValue > 0 ? static_cast<int>(ms * 100 / s.EndValue) : 100;
        }
        return f;
    }
    // The relative duration is a percentage of the original duration: 200 % plays the stretch at half
    // speed.
    if (targets.relativeDuration != -1)
        return static_cast<int>(10000 / std::max(targets.relativeDuration, 1));
    return 100;
}

int TargetFZero(const SYNTHESISTARGETS& targets, int analysedFo)
{
    if (targets.fo != -1) {
        // 200 stands for no offset: 180 Hz with a relative value of 230 gives 210, while 40 Hz
        // with 150 would give -10 and is raised to 0.
        if (targets.relativeFo != -1)
            return std::max(targets.fo + targets.relativeFo - 200, 0);
        return targets.fo;
    }
    if (targets.relativeFo != -1)
        return analysedFo + targets.relativeFo - 200;
    return analysedFo;
}
