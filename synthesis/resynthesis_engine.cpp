// The block frame shared by the three methods: preparation, the accumulator, the ring, the source
// map, the triangle windows and the Fo kept ahead of the input position.
#include "synthesis/resynthesis_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/audio_buffer.h"
#include "analysis/period_marks.h"
#include "analysis/transforms.h"

bool CResynthesisEngine::Prepare(CAudioBuffer& audio, const std::vector<SEGMENTITEM>& segments,
                                 const RESYNTHESISSETTINGS& settings, uint32_t start, uint32_t end, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const uint32_t width = audio.FrameWidth();
    const uint32_t valid = width ? std::min<uint32_t>(audio.m_nValidFrames, audio.m_dwDataSize / width) : 0;
    if (!audio.Samples() || valid == 0 || audio.m_nSampleRate == 0 || audio.m_nChannels == 0 ||
        (audio.m_nBytesPerSample != 1 && audio.m_nBytesPerSample != 2))
        return fail(QStringLiteral("There is no sound to resynthesize."));
    end = std::min(end, valid);
    if (start >= end)
        return fail(QStringLiteral("The range to resynthesize is empty."));

    // The frame step follows the analysis frame size, which the window tables bring up to date.
    if (audio.BuildAnalysisWindows())
        audio.ReleaseAnalysisWindows();
    m_audio = &audio;
    m_segments = segments;
    m_settings = settings;
    m_settings.m_nSpeedPercent = std::clamp(settings.m_nSpeedPercent, kMinSpeed, kMaxSpeed);
    m_samples = audio.Samples();
    m_nChannels = audio.m_nChannels;
    // The channel heard is the one analysed (the pane's Fo and marks come from it too).
    m_nInputChannel = std::min<uint32_t>(audio.m_nAnalysisChannel, m_nChannels - 1);
    m_nBytesPerSample = audio.m_nBytesPerSample;
    m_nValidFrames = valid;
    m_nRate = audio.m_nSampleRate;
    m_nStep = std::max<uint32_t>(audio.m_nHop, 1);
    m_nFrameSize = std::max<uint32_t>(audio.m_nFrameSize, 2);
    m_nSynthRangeStart = start;
    m_nSynthRangeEnd = end;
    if (m_settings.m_nSpeedMethod == RESYNTH_MIDI_VOICE) {
        m_settings.m_nGrainEnd = std::min(m_settings.m_nGrainEnd, valid);
        if (m_settings.m_nGrainStart >= m_settings.m_nGrainEnd)
            return fail(QStringLiteral("The locked range of the MIDI voice is empty."));
    }

    // The phase vocoder's frame is the analysis frame (a power of two, at most 4096).
    m_nPvSize = 0;
    m_nMargin = 1000;
    if (m_settings.m_nSpeedMethod == RESYNTH_PHASE) {
        int m = 256;
        while (m < 4096 && uint32_t(m) < m_nFrameSize)
            m *= 2;
        m_nPvSize = m;
        m_nMargin = std::max<uint32_t>(m_nMargin, uint32_t(m));
    }
    // A block holds at least three margins, so that a block's grains reach only into the next one.
    m_nResynthBlockLength = std::max<uint32_t>(m_nRate / 4, 3 * m_nMargin);

    // Output sample 0 is input frame `start`. Grains reaching before either are cut (their other half
    // overlaps the next grain), so the output starts with the range and lasts range x 100 / speed.
    // The phase vocoder's frames start a quarter frame before, so that every output sample gets the
    // full overlap of four frames.
    m_nSynthLead = 0;
    m_nSynthOutputPos = 0;
    m_nSynthInputPos = int64_t(start);
    m_nPvOutputEnd = 0;
    if (m_nPvSize) {
        // The first frame sets the phases the output keeps: it lies wholly inside the sound, or the
        // bins of a sinusoid would start out of step and partly cancel for the whole output.
        const int64_t back = m_nPvSize / 4;
        const int64_t atZero = std::max<int64_t>(start, m_nPvSize / 2 + back * m_settings.m_nSpeedPercent / 100);
        m_nSynthOutputPos = -back;
        m_nSynthInputPos = atZero - back * m_settings.m_nSpeedPercent / 100;
        m_nPvOutputEnd = std::max<int64_t>(int64_t(end) - atZero, 0) * 100 / m_settings.m_nSpeedPercent;
    }
    m_nSynthInputTime = double(m_nSynthInputPos);
    m_nLastResynthBlock = -1;
    m_bFinished = false;
    m_bFollowsGivenFo = false;
    m_nOutputEnd = 0;
    m_nPreviousPs = 0;
    m_nLastPauseFrame = -1000000;
    m_grainLog.clear();
    m_bPvPrimed = false;

    const size_t ring = size_t(kRingBlocks) * m_nResynthBlockLength;
    try {
        m_accumulator.assign(ring, 0.0);
        m_ring.assign(ring, 0);
        m_sourceMap.assign(ring, 0);
        m_frameTargets.assign(size_t(valid / m_nStep) + 1, FRAMETARGETS{});
        m_analysedFo.assign(m_frameTargets.size(), 0);
    } catch (const std::bad_alloc&) {
        m_ring.clear();
        return fail(QStringLiteral("Not enough memory for the resynthesis."));
    }

    // The Fo is computed as the input position needs it; the comb needs the level reference that
    // the analysis pane otherwise measures when it draws.
    m_nFZeroReadyFrame = 0;
    if (m_settings.m_nSpeedMethod == RESYNTH_MIDI_VOICE) {
        // The Fo and intensity of the grain's own frame, read by the locks.
        const int64_t centre = GrainCentre();
        const int64_t from = std::max<int64_t>(centre - 4 * int64_t(m_nStep) - m_nFrameSize, 0);
        const int64_t to = std::min<int64_t>(centre + 4 * int64_t(m_nStep) + m_nFrameSize, valid);
        audio.ComputeFrameFZero(static_cast<int>(from * m_nChannels), static_cast<int>(to * m_nChannels));
    }
    if ((m_settings.m_nSpeedMethod == RESYNTH_PSOLA || m_settings.m_nSpeedMethod == RESYNTH_MIDI_VOICE) &&
        audio.m_nPeakLevel == 0)
        audio.ComputePeakLevel(0, valid);
    m_bFollowsGivenFo = m_settings.m_nSpeedMethod == RESYNTH_PSOLA && TakeFollowedFZero(start, end);
    return true;
}

bool CResynthesisEngine::TakeFollowedFZero(uint32_t start, uint32_t end)
{
    if (!m_settings.frameFZero)
        return false;
    const uint32_t first = start / m_nStep;
    const uint32_t last = uint32_t(std::min<uint64_t>(uint64_t(end - 1) / m_nStep + 1, m_analysedFo.size()));
    const std::vector<int32_t> fo = m_settings.frameFZero(start, end, m_nStep);
    if (first >= last || fo.size() < size_t(last - first))
        return false;
    for (uint32_t k = first; k < last; ++k)
        m_analysedFo[k] = std::max(fo[k - first], 0);
    return true;
}

const std::vector<double>& CResynthesisEngine::Triangle(int length)
{
    length = std::max(length, 3);
    if (m_triangleWindows.size() <= size_t(length))
        m_triangleWindows.resize(size_t(length) + 1);
    std::vector<double>& w = m_triangleWindows[size_t(length)];
    if (w.empty()) {
        w.resize(size_t(length));
        FillTriangle(w.data(), length);
    }
    return w;
}

const FRAMEITEM* CResynthesisEngine::FrameRecord(int64_t k) const
{
    if (!m_audio || !m_audio->m_pFrameRecords || k < 0 || k >= int64_t(m_audio->m_nFrameRecords))
        return nullptr;
    return &m_audio->m_pFrameRecords[k];
}

void BridgeFZeroGaps(FRAMEITEM* frames, size_t count, size_t from, size_t to, int lockedFo)
{
    to = std::min(to, count);
    if (!frames || from >= to)
        return;
    if (lockedFo >= 0) {
        for (size_t j = from; j < to; ++j)
            frames[j].fo = lockedFo;
        return;
    }
    // A voiced frame followed by an unvoiced one opens a gap; the next voiced frame closes it.
    size_t j = from;
    while (j + 1 < to) {
        if (frames[j].fo > 0 && frames[j + 1].fo <= 0) {
            const size_t f = j;
            const int e = frames[f].fo;
            size_t d = f + 1;
            while (d < to && frames[d].fo <= 0)
                ++d;
            if (d >= to)
                break;
            const int g = frames[d].fo;
            const int64_t span = int64_t(d - f);
            for (int64_t i = 0; i < span; ++i)
                frames[f + size_t(i)].fo = int32_t(e + i * (g - e) / span);
            j = d;
        } else {
            ++j;
        }
    }
}

int CResynthesisEngine::Sample(int64_t frame) const
{
    if (frame < 0 || frame >= int64_t(m_nValidFrames))
        return 0;
    const uint8_t* p = m_samples + (size_t(frame) * m_nChannels + m_nInputChannel) * m_nBytesPerSample;
    if (m_nBytesPerSample == 1)
        return (int(p[0]) - 128) * 256;
    int16_t s;
    std::memcpy(&s, p, 2);
    return s;
}

void CResynthesisEngine::AddGrain(int64_t out, int64_t in, int h, double gain)
{
    const std::vector<double>& w = Triangle(2 * h + 1);
    const int64_t ringSize = int64_t(m_accumulator.size());
    for (int i = 0; i <= 2 * h; ++i) {
        const int64_t o = out + i - h;
        if (o < 0)
            continue;
        m_accumulator[size_t(o % ringSize)] += w[size_t(i)] * gain * Sample(in + i - h);
    }
}

void CResynthesisEngine::LogGrain(int64_t out, int64_t in)
{
    if (m_grainLog.empty() || m_grainLog.back().first < out)
        m_grainLog.emplace_back(out, in);
}

void CResynthesisEngine::EnsureFZero(int64_t k)
{
    if (k < m_nFZeroReadyFrame || !m_audio)
        return;
    // A window of analysis frames ahead of the position: a block's worth of input and four frame
    // steps either side.
    const int64_t from = std::max<int64_t>(k * m_nStep - 4 * int64_t(m_nStep), 0);
    const int64_t to =
        std::min<int64_t>(from + 8 * int64_t(m_nStep) + m_nResynthBlockLength + m_nFrameSize, m_nValidFrames);
    m_audio->ComputeFrameFZero(static_cast<int>(from * m_nChannels), static_cast<int>(to * m_nChannels));
    const bool midiVoice = m_settings.m_nSpeedMethod == RESYNTH_MIDI_VOICE;
    if (m_settings.m_bDetectPeriodMarks || midiVoice) {
        // New marks for [from, to); the marks elsewhere (the user's edits among them) stay.
        CAudioBuffer& a = *m_audio;
        const auto foAt = [&a](int64_t sample) -> int {
            if (a.m_nHop == 0 || !a.m_pFrameRecords || sample < 0)
                return 0;
            const int64_t index = sample / a.m_nHop;
            return index < int64_t(a.m_nFrameRecords) ? a.m_pFrameRecords[index].fo : 0;
        };
        const std::vector<int32_t> fresh =
            FindPeriodMarks(a.ChannelView(a.m_nAnalysisChannel), from, to, int(m_nRate), foAt);
        std::vector<int32_t>& marks = a.m_periodMarks;
        marks.erase(std::remove_if(marks.begin(), marks.end(),
                                   [&](int32_t m) { return m >= from && m < to; }),
                    marks.end());
        marks.insert(marks.end(), fresh.begin(), fresh.end());
        std::sort(marks.begin(), marks.end());
        if (marks.size() > size_t(kMaxPeriodMarks))
            marks.resize(size_t(kMaxPeriodMarks));
        a.m_nPeriodMarks = uint32_t(marks.size());
    }
    if (midiVoice && (m_settings.m_bFoContinuous || m_settings.m_bMidiLockFZero) && m_audio->m_pFrameRecords) {
        // The voice holds its pitch through unvoiced stretches, or the pitch of the grain itself.
        int locked = -1;
        if (m_settings.m_bMidiLockFZero) {
            const FRAMEITEM* c = FrameRecord(GrainCentre() / m_nStep);
            locked = c ? std::max(c->fo, 0) : 0;
        }
        BridgeFZeroGaps(m_audio->m_pFrameRecords, m_audio->m_nFrameRecords, size_t(from / m_nStep),
                        size_t(to / m_nStep), locked);
    }
    // Frames whose whole window lies inside [from, to) are done; at the end of the sound all are.
    const bool toEnd = to >= int64_t(m_nValidFrames);
    const int64_t refreshedEnd = toEnd ? int64_t(m_analysedFo.size()) : std::max<int64_t>((to - m_nFrameSize) / m_nStep, 0);
    // The MIDI voice reads the frame records themselves (bridged or locked above); a given Fo is
    // followed as it is.
    const int delay = midiVoice || m_bFollowsGivenFo ? 0 : SmoothRefreshedFZero(from / m_nStep, refreshedEnd);
    // A frame is judged by the frames after it: the last `delay` refreshed frames are done by the
    // next refresh, which starts before them.
    m_nFZeroReadyFrame = toEnd ? INT64_MAX : std::max<int64_t>(k + 1, refreshedEnd - delay);
}

int CResynthesisEngine::SmoothRefreshedFZero(int64_t first, int64_t end)
{
    // Without the pane's Fo to follow (settings' frameFZero), the engine judges the comb's Fo itself.
    // The comb's Fo of a single frame jumps at the onsets and ends of voicing (a frame or two at a
    // harmonic of the voice, or below it), where the Fo curve of the analysis pane shows no such jump.
    // A frame far from the voiced frames around it (more than 40 % above or below their median, as
    // an octave or a harmonic is) takes that median, so that neither its grains nor the target curve
    // follow the jump.
    // The frames at either end of a voiced stretch are measured on a window that reaches across the
    // voicing boundary into the noise or silence beside it: their comb finds a period of the mixture
    // (a quarter lower or a half higher than the voice's, within the 40 %). Those frames take the Fo of
    // the nearest frame of the stretch whose window lies wholly in the voice; a stretch too short to
    // have one takes the median of its frames.
    end = std::min<int64_t>(end, int64_t(m_analysedFo.size()));
    if (!m_audio || first >= end)
        return 0;
    const auto comb = [this](int64_t i) {
        const FRAMEITEM* r = FrameRecord(i);
        return r ? std::max(r->fo, 0) : 0;
    };
    const auto judged = [&comb](int64_t i) {
        int fo = comb(i);
        if (fo > 0) {
            int around[2 * kFZeroNeighbours + 1];
            int n = 0;
            for (int64_t j = std::max<int64_t>(i - kFZeroNeighbours, 0); j <= i + kFZeroNeighbours; ++j)
                if (const int v = comb(j); v > 0)
                    around[n++] = v;
            if (n >= 3) {
                std::nth_element(around, around + n / 2, around + n);
                const int median = around[n / 2];
                if (fo * 10 > median * 14 || fo * 14 < median * 10)
                    fo = median;
            }
        }
        return fo;
    };
    // Frames at each end of a stretch whose window holds part of the boundary: a boundary lies
    // about half a window into the first unvoiced frame's window.
    const int64_t edge = EdgeFrames();
    for (int64_t i = first; i < end; ++i) {
        int fo = judged(i);
        if (fo > 0) {
            // The stretch's first and last voiced frames, looked for up to 2 edge + 1 frames away.
            int64_t a = i, b = i;
            while (a > 0 && i - a <= 2 * edge && comb(a - 1) > 0)
                --a;
            while (b - i <= 2 * edge && comb(b + 1) > 0)
                ++b;
            const bool atStart = i - a < edge, atEnd = b - i < edge;
            if (atStart || atEnd) {
                if (b - a + 1 > 2 * edge) {
                    fo = judged(atStart ? a + edge : b - edge);
                } else if (i - a <= 2 * edge && b - i <= 2 * edge && b > a) {
                    // A short stretch, all of it in view: its median.
                    int values[4 * kFZeroNeighbours + 1];
                    int n = 0;
                    for (int64_t j = a; j <= b && n < int(std::size(values)); ++j)
                        values[n++] = judged(j);
                    std::nth_element(values, values + n / 2, values + n);
                    fo = values[n / 2];
                }
            }
        }
        m_analysedFo[size_t(i)] = fo;
    }
    // The frames at the end want the frames after them, which the next refresh computes.
    return int(kFZeroNeighbours + 2 * edge + 1);
}

int64_t CResynthesisEngine::EdgeFrames() const
{
    const int64_t step = std::max<int64_t>(m_nStep, 1);
    return std::clamp<int64_t>((int64_t(m_nFrameSize) + 2 * step - 1) / (2 * step), 1, kFZeroNeighbours - 1);
}

int CResynthesisEngine::AnalysedFZero(int64_t k) const
{
    return k >= 0 && size_t(k) < m_analysedFo.size() ? std::max(m_analysedFo[size_t(k)], 0) : 0;
}

void CResynthesisEngine::FinishInput(int64_t tail)
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_nOutputEnd = uint64_t(std::max<int64_t>(m_nSynthOutputPos + tail, 0));
}

void CResynthesisEngine::FinishAfterGrains(int h)
{
    const int64_t last = m_grainLog.empty() ? m_nSynthOutputPos : m_grainLog.back().first;
    FinishInput(last + h - m_nSynthOutputPos);
}

void CResynthesisEngine::FillSourceMap(uint64_t k)
{
    const uint64_t n = m_nResynthBlockLength;
    const uint64_t first = k * n;
    uint32_t* map = m_sourceMap.data() + (k % kRingBlocks) * n;
    // Output samples between two grain centres map linearly between their input positions.
    size_t g = 0;
    while (g + 1 < m_grainLog.size() && uint64_t(m_grainLog[g + 1].first) <= first)
        ++g;
    for (uint64_t i = 0; i < n; ++i) {
        const int64_t o = int64_t(first + i);
        while (g + 1 < m_grainLog.size() && m_grainLog[g + 1].first <= o)
            ++g;
        int64_t in = 0;
        if (!m_grainLog.empty()) {
            const auto& a = m_grainLog[g];
            if (g + 1 < m_grainLog.size() && o >= a.first) {
                const auto& b = m_grainLog[g + 1];
                in = a.second + (b.second - a.second) * (o - a.first) / std::max<int64_t>(b.first - a.first, 1);
            } else {
                in = a.second; // before the first grain or after the last one
            }
        }
        map[i] = uint32_t(std::clamp<int64_t>(in, m_nSynthRangeStart, m_nSynthRangeEnd));
    }
    // Grains before this block are no longer needed for later blocks (keep the last one as anchor).
    if (g > 0)
        m_grainLog.erase(m_grainLog.begin(), m_grainLog.begin() + std::ptrdiff_t(g));
}

bool CResynthesisEngine::ResynthesizeBlock(uint64_t k)
{
    if (m_ring.empty())
        return false;
    if (int64_t(k) == m_nLastResynthBlock)
        return true;
    if (int64_t(k) != m_nLastResynthBlock + 1)
        return false;
    m_nLastResynthBlock = int64_t(k);

    const uint64_t n = m_nResynthBlockLength;
    const auto clearBlock = [&](uint64_t b) {
        std::fill_n(m_accumulator.begin() + std::ptrdiff_t((b % kRingBlocks) * n), n, 0.0);
    };
    if (k == 0)
        clearBlock(0);
    // Block k + 1 last held block k - 3; this block's grains reach into it.
    clearBlock(k + 1);

    const int64_t bound = int64_t((k + 1) * n + m_nMargin);
    while (!m_bFinished && m_nSynthOutputPos < bound) {
        bool more = false;
        switch (m_settings.m_nSpeedMethod) {
        case RESYNTH_PERIODS: more = StepByPeriods(); break;
        case RESYNTH_PHASE: more = StepPhaseVocoder(); break;
        case RESYNTH_MIDI_VOICE: more = StepMidiVoice(); break;
        default: more = StepPsola(); break;
        }
        if (!more)
            break;
    }

    // The block is complete: round and clip it into the ring.
    const double* acc = m_accumulator.data() + (k % kRingBlocks) * n;
    int16_t* out = m_ring.data() + (k % kRingBlocks) * n;
    for (uint64_t i = 0; i < n; ++i) {
        const double v = std::nearbyint(acc[i]);
        out[i] = int16_t(std::clamp(v, -32767.0, 32767.0));
    }
    FillSourceMap(k);
    return true;
}
