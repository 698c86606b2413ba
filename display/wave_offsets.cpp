#include "display/wave_offsets.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/audio_buffer_core.h"

namespace {
size_t SampleBytes(const CAudioBufferCore& audio)
{
    // The whole block: a shift touches only the valid frames, so the copy gives back all of them.
    return audio.Samples() ? std::min<size_t>(audio.m_dwDataSize, audio.m_samples.size()) : 0;
}
} // namespace

bool CWaveOffsetKeeper::Holds(const CAudioBufferCore& audio) const
{
    return m_owner == &audio && m_revision == audio.GetSampleRevision() && audio.Samples() &&
           m_original.size() == SampleBytes(audio);
}

void CWaveOffsetKeeper::Forget()
{
    m_owner = nullptr;
    m_revision = 0;
    std::vector<uint8_t>().swap(m_original);
}

void CWaveOffsetKeeper::Shift(CAudioBufferCore& audio, int left, int right)
{
    if (audio.m_nChannels == 2)
        audio.ShiftDcOffsetStereo(left, right);
    else
        audio.ShiftDcOffset(left);
}

void CWaveOffsetKeeper::Apply(CAudioBufferCore& audio, int appliedLeft, int appliedRight, int left, int right)
{
    if (!audio.Samples())
        return;
    if (!Holds(audio)) {
        // Samples changed elsewhere: what was applied comes out by subtraction, and the result is
        // the base every later offset starts from.
        Forget();
        if (appliedLeft || appliedRight)
            Shift(audio, -appliedLeft, -appliedRight);
        try {
            const size_t bytes = SampleBytes(audio);
            m_original.assign(audio.Samples(), audio.Samples() + bytes);
            m_owner = &audio;
        } catch (const std::bad_alloc&) {
            Forget(); // no room for a copy: offsets are then taken out by subtraction only
        }
    } else {
        std::memcpy(audio.Samples(), m_original.data(), m_original.size());
        audio.NoteSamplesChanged();
    }
    if (left || right)
        Shift(audio, left, right);
    else
        audio.NoteSamplesChanged();
    if (m_owner)
        m_revision = audio.GetSampleRevision();
    // With no offset left, the samples are the base again: the copy is not needed any more.
    if (!left && !right)
        Forget();
}

bool CWaveOffsetKeeper::Restore(CAudioBufferCore& audio, int appliedLeft, int appliedRight)
{
    if (Holds(audio)) {
        std::memcpy(audio.Samples(), m_original.data(), m_original.size());
        audio.NoteSamplesChanged();
        Forget();
        return true;
    }
    Forget();
    if (audio.Samples() && (appliedLeft || appliedRight))
        Shift(audio, -appliedLeft, -appliedRight);
    return false;
}
