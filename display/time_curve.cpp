#include "display/time_curve.h"

#include <algorithm>

std::vector<TimeCurveStep> TimeCurveSteps(const std::vector<uint32_t>& marks, const PaneGeometry& g,
                                          const ValueAxes& axes, uint32_t begin, uint32_t end,
                                          uint32_t sampleRate)
{
    std::vector<TimeCurveStep> steps;
    if (end <= begin || sampleRate == 0 || g.CurveWidth <= 0)
        return steps;
    const int64_t span = int64_t(end) - begin;
    auto column = [&](uint32_t sample) {
        const int64_t c = (int64_t(sample) - begin) * g.CurveWidth / span;
        const int x = int(std::clamp<int64_t>(c, 0, g.CurveWidth));
        return g.RightToLeft ? g.CurveWidth - x : x;
    };
    auto inside = [&](uint32_t s) { return s > begin && s < end; };
    for (size_t j = 0; j + 1 < marks.size(); ++j) {
        const uint32_t a = marks[j], b = marks[j + 1];
        if (!inside(a) && !inside(b))
            continue;
        TimeCurveStep step;
        step.ms = int((int64_t(b) - a) * 1000 / sampleRate);
        step.y = FZeroToY(axes, step.ms);
        if (step.y >= axes.CurveHeight)
            break;
        step.x1 = std::min(column(a), column(b));
        step.x2 = std::max(column(a), column(b));
        steps.push_back(step);
    }
    return steps;
}
