// Pitch-synchronous overlap-add: the input is cut into grains one analysed period apart, each a
// triangle two periods wide, and the grains are added into the output one target period apart; grains
// are repeated or skipped to follow the speed. Per analysis frame the targets of the parameter
// segments set the Fo, the intensity, the local speed and the pauses.
#include <algorithm>
#include <cmath>

#include "app/audio_buffer.h"
#include "synthesis/resynthesis_engine.h"

bool CResynthesisEngine::StepPsola()
{
    const int rate = int(m_nRate);
    const int64_t ip = m_nSynthInputPos;
    const int64_t k = ip / m_nStep;
    EnsureFZero(k);
    const FRAMEITEM* record =
        (m_audio && m_audio->m_pFrameRecords && k < int64_t(m_audio->m_nFrameRecords)) ? &m_audio->m_pFrameRecords[k]
                                                                                     : nullptr;
    const int analysedFo = AnalysedFZero(k);
    const int analysedIntensity = record ? record->intensity : 0;

    SYNTHESISTARGETS t;
    GetSynthesisTargets(m_segments, uint32_t(std::max<int64_t>(ip, 0)), m_nStep, m_settings.m_bIgnoreParameterSegments,
                        t, m_settings.durationRatio);

    // Speed: the segments' factor on top of the overall speed.
    const int s = m_settings.m_nSpeedPercent;
    const int f = SpeedFactorAt(m_segments, t, uint32_t(std::max<int64_t>(ip, 0)), m_nRate);
    const int m = std::clamp(s * f / 100, 1, 100000);
    // An unvoiced frame has no period to change: its grains stay unvoiced and it has no Fo target.
    int targetFo = analysedFo > 0 ? TargetFZero(t, analysedFo) : 0;
    const int targetIntensity = analysedIntensity + (t.intensity == -1 ? 0 : t.intensity);
    const int pause = t.pause == -1 ? 0 : t.pause;

    // Bypass: nothing asks for a change here, so grains of a fixed size at a fixed hop give back the
    // input sample for sample (triangles half overlapped sum to one).
    const bool bypass = std::abs(m - 100) < 5 && t.Empty() && m_settings.m_nFZeroRangePercent == 100;

    if (analysedFo > 0 && !bypass && targetFo > 0) {
        const int c = m_settings.m_nFZeroCentre;
        targetFo = c + (targetFo - c) * m_settings.m_nFZeroRangePercent / 100;
    }

    // Periods, in samples. Unvoiced stretches (and bypass) use 12 ms grains at a 12 ms hop.
    const int unvoiced = std::clamp(rate * 12 / 1000, 5, 499);
    int pa, ps, h;
    if (analysedFo == 0 || bypass) {
        pa = ps = h = unvoiced;
    } else {
        pa = std::max(rate / analysedFo, 1);
        ps = targetFo > 0 ? rate / targetFo : unvoiced;
        const int shorter = targetFo <= analysedFo ? pa : rate / targetFo;
        h = (shorter * 50 / 100) * 2;
        h = std::clamp(h, 5, 499);
        ps = std::clamp(ps, 5, 499);
    }
    const double gain = pause >= 1 ? 0.0 : std::pow(10.0, (targetIntensity - analysedIntensity) / 20.0);

    if (k >= 0 && size_t(k) < m_frameTargets.size()) {
        FRAMETARGETS& ft = m_frameTargets[size_t(k)];
        ft.nTargetFZero = targetFo;
        ft.nTargetIntensity = targetIntensity;
        ft.nLocalRate = s * f * 10 / 100;
        ft.nPauseDuration = pause;
    }

    // Pause: whole synthesis periods of silence added (or input skipped), at most once per 40 ms.
    int q = 0;
    if (pause > 0) {
        const int64_t prev = std::max(m_nPreviousPs, 1);
        const int64_t denominator = prev * m / 100 * 1000;
        q = denominator > 0 ? int(int64_t(pause) * rate / denominator) - 1 : 0;
    }
    // The period the next pause is counted in. A bypassed frame's 12 ms grain is no period of the
    // voice: the pause after it would be counted in 12 ms units but made of the voice's periods, and
    // come out too short; it counts in the analysed period instead.
    m_nPreviousPs = bypass && analysedFo > 0 ? std::clamp(rate / analysedFo, 5, 499) : ps;

    const int64_t limit = std::min<int64_t>(m_nSynthRangeEnd, int64_t(m_nValidFrames) - 2 * h);
    while (m_nSynthInputTime < double(ip) + pa / 2.0) {
        if (ip >= limit) {
            FinishAfterGrains(h);
            return false;
        }
        AddGrain(m_nSynthOutputPos, ip, h, gain);
        LogGrain(m_nSynthOutputPos, ip);
        m_nSynthOutputPos += ps;
        m_nSynthInputTime += double(std::max(ps, 1)) * m / 100.0;
        // Never past the bound of the block being computed: the rest of this period's grains go to
        // the next block.
        if (m_nSynthOutputPos >= int64_t((m_nLastResynthBlock + 1) * m_nResynthBlockLength + m_nMargin))
            return true;
    }

    if (q != 0 && k > m_nLastPauseFrame + 1 + int64_t(rate) * 40 / (int64_t(m_nStep) * 1000)) {
        const int64_t span = int64_t(q) * ps;
        if (q < 0) {
            m_nSynthInputPos += -span;
            m_nSynthInputTime += double(-span);
        } else {
            m_nSynthOutputPos += span;
        }
        m_nLastPauseFrame = k;
    }

    m_nSynthInputPos += std::max(pa, 1);
    if (m_nSynthInputPos >= limit) {
        FinishAfterGrains(h);
        return false;
    }
    return true;
}

// The MIDI voice: the frames of the range give the pitch (and, unlocked, the level) of a sustained
// voice made of one grain, taken from the middle of the MIDI page's locked range and repeated at the
// frames' own periods. The speed stays at 100 %.
bool CResynthesisEngine::StepMidiVoice()
{
    const int rate = int(m_nRate);
    const int64_t ip = m_nSynthInputPos;
    const int64_t k = ip / m_nStep;
    EnsureFZero(k);
    const FRAMEITEM* record = FrameRecord(k);
    const int fo = record ? std::max(record->fo, 0) : 0;
    const int intensity = record ? record->intensity : 0;
    if (k >= 0 && size_t(k) < m_frameTargets.size())
        m_frameTargets[size_t(k)] = FRAMETARGETS{fo, intensity, 0, 0};

    const int unvoiced = std::clamp(rate * 12 / 1000, 5, 499);
    int pa = unvoiced, ps = unvoiced, h = unvoiced;
    if (fo > 0) {
        pa = std::max(rate / fo, 1);
        ps = std::clamp(rate / fo, 5, 499);
        h = std::clamp((pa * 50 / 100) * 2, 5, 499);
    }
    const int64_t centre = GrainCentre();
    const FRAMEITEM* source = m_settings.m_bMidiLockIntensity ? FrameRecord(centre / m_nStep) : record;
    const double gain = std::pow(10.0, ((source ? source->intensity : 0) - 30) / 20.0);

    const int64_t limit = std::min<int64_t>(m_nSynthRangeEnd, int64_t(m_nValidFrames) - 2 * h);
    while (m_nSynthInputTime < double(ip) + pa / 2.0) {
        if (ip >= limit) {
            FinishAfterGrains(h);
            return false;
        }
        AddGrain(m_nSynthOutputPos, centre, h, gain);
        LogGrain(m_nSynthOutputPos, ip);
        m_nSynthOutputPos += ps;
        m_nSynthInputTime += double(std::max(ps, 1));
        if (m_nSynthOutputPos >= int64_t((m_nLastResynthBlock + 1) * m_nResynthBlockLength + m_nMargin))
            return true;
    }
    m_nSynthInputPos += std::max(pa, 1);
    if (m_nSynthInputPos >= limit) {
        FinishAfterGrains(h);
        return false;
    }
    return true;
}
