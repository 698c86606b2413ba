// Period-by-period time scaling: the input is cut at the periods the period search finds, and each
// period's grain (a triangle two periods wide) is emitted once, repeated or skipped to follow the
// speed. The pitch is kept; the parameter segments are not read.
#include <algorithm>

#include "app/audio_buffer.h"
#include "synthesis/resynthesis_engine.h"

bool CResynthesisEngine::StepByPeriods()
{
    const int64_t ip = m_nSynthInputPos;
    int period = 0;
    m_audio->FindNextPeriodMark(static_cast<int>(ip), period);
    if (period <= 0)
        period = int(m_nRate) * 12 / 1000;
    const int h = std::clamp(period, 5, 499);
    const int s = m_settings.m_nSpeedPercent;
    const int64_t limit = std::min<int64_t>(m_nSynthRangeEnd, int64_t(m_nValidFrames) - 2 * h);
    while (m_nSynthInputTime < double(ip) + period / 2.0) {
        if (ip >= limit) {
            FinishAfterGrains(h);
            return false;
        }
        // Triangles two periods wide at a one-period hop add up to the input's level.
        AddGrain(m_nSynthOutputPos, ip, h, 1.0);
        LogGrain(m_nSynthOutputPos, ip);
        m_nSynthOutputPos += h;
        m_nSynthInputTime += double(std::max(h, 1)) * s / 100.0;
        if (m_nSynthOutputPos >= int64_t((m_nLastResynthBlock + 1) * m_nResynthBlockLength + m_nMargin))
            return true;
    }
    m_nSynthInputPos += std::max(period, 1);
    if (m_nSynthInputPos >= limit) {
        FinishAfterGrains(h);
        return false;
    }
    return true;
}
