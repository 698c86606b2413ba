// Fo method 0, the spectral comb, and the comb core that the harmonic selection, the all-pole sieve,
// the brush and the frame loops share.
#include <algorithm>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

namespace {
void ClearExportedCandidates(const CFoSettings& s, CCombState& state)
{
    std::fill_n(state.ExportedCandidates.begin(),
                std::clamp(s.DynamicNbValue, 0, int(state.ExportedCandidates.size())), 0);
}

// The sieve on the peaks of the all-pole picker; its level test compares with the highest level
// of the list instead of the spectral maximum.
int LpcSieve(const FoMethodInput& in, const CFoSettings& s, CAudioBufferFo& work)
{
    work.HarmonicPeakList.count = 0;
    work.PickLpcPeaksWith(in.position, s);
    if (work.HarmonicPeakList.count == 0) {
        ClearExportedCandidates(s, work);
        return 0;
    }
    int highest = 0;
    for (uint32_t p = 0; p < work.HarmonicPeakList.count; ++p)
        highest = std::max(highest, int(work.HarmonicPeakList.peaks[p].level));
    return CombSieve(work.HarmonicPeakList.peaks, work.HarmonicPeakList.count, highest, in.zeroCrossings,
                     in.peakLevel, s, work);
}
} // namespace

int FoCombCore(const FoMethodInput& in, const CFoSettings& s, CAudioBufferFo& work)
{
    if (s.RetainMethod == 1)
        return LpcSieve(in, s, work);
    if (work.m_bBrushMode) {
        const int back = static_cast<int>(int64_t(in.rate) * 20 / 1000);
        return work.ComputeFoBrush(std::max(0, in.position - back), in.spectrum.data(), in.intensity,
                                   in.zeroCrossings);
    }
    if (in.spectrum.empty() || in.spectrumSize < 2)
        return 0;
    return ComputeFoCombSpectrum(in.spectrum.first(std::min(in.spectrum.size(), size_t(in.spectrumSize / 2))),
                                 in.spectrumSize, in.rate, in.zeroCrossings, in.peakLevel, s, work);
}

int FoMethodComb(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work)
{
    return FoCombCore(in, settings, work);
}

// ---------------------------------------------------------------------------------------------
// The sound buffer's comb entries

FoMethodInput FrameMethodInput(const CAudioBufferFo& work, int position, int intensity, int zeroCrossings,
                               const int16_t* spectrum, int spectrumSize)
{
    FoMethodInput in;
    in.rate = static_cast<int>(work.m_nSampleRate);
    in.position = position;
    in.intensity = intensity;
    in.zeroCrossings = zeroCrossings;
    in.peakLevel = work.m_nPeakLevel;
    if (spectrum && spectrumSize >= 2)
        in.spectrum = std::span<const int16_t>(spectrum, size_t(spectrumSize / 2));
    in.spectrumSize = spectrumSize;
    return in;
}

int CAudioBufferFo::ComputeFoCombCore(int position, const int16_t* spectrum, int frameSize, int intensity,
                                      int zeroCrossings)
{
    return FoCombCore(FrameMethodInput(*this, position, intensity, zeroCrossings, spectrum, frameSize), *this,
                      *this);
}

int CAudioBufferFo::ComputeFoLpcSieve(int position, int intensity, int zeroCrossings)
{
    return LpcSieve(FrameMethodInput(*this, position, intensity, zeroCrossings), *this, *this);
}

int CAudioBufferFo::ComputeFrameFoComb(FRAMEITEM* record)
{
    if (!record)
        return 0;
    // A record of the buffer's arrays asks for its spectrum, which is made again when the budget
    // dropped it; a record of the caller's own has only the block it holds.
    const int16_t* data = nullptr;
    uint32_t index = 0, channel = 0;
    if (RecordIndexOf(record, index, channel))
        data = RecordSpectrum(index, channel);
    else if (record->spectrum != 0)
        data = m_frameBlocks.Data(record->spectrum);
    if (!data)
        return 0;
    int frameSize = record->frameSize > 0 ? record->frameSize : static_cast<int>(m_nFrameSize);
    frameSize = std::min<int>(frameSize, static_cast<int>(2 * m_frameBlocks.Size(record->spectrum)));
    record->fo =
        ComputeFoCombCore(record->position, data, frameSize, record->intensity, record->zeroCrossings);
    return 1;
}

int CAudioBufferFo::ComputeFoComb(int position)
{
    if (!BuildAnalysisWindows())
        return 0;
    std::vector<int16_t> spectrum(m_nFrameSize, 0);
    int intensity = 0, zeroCrossings = 0;
    MeasureFrameSpectrum(static_cast<uint32_t>(std::max(position, 0)), spectrum.data(), intensity,
                         zeroCrossings);
    const int fo = ComputeFoCombCore(position, spectrum.data(), static_cast<int>(m_nFrameSize), intensity,
                                     zeroCrossings);
    ReleaseAnalysisWindows();
    return fo;
}
