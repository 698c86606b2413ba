// The peak pickers of the sound buffer: the Fourier and all-pole pickers on one frame, the line
// spectrum of a display column, the retained-harmonics filter and the valley depth.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_fo.h"

// Fills HarmonicPeakList from the frame's Fourier spectrum, with the buffer's own settings. A
// negative position skips the measurement, so the picker then runs on zeros.
void CAudioBufferFo::PickFftPeaks(int position)
{
    const int M = static_cast<int>(m_nSpectrumSize);
    const int N = static_cast<int>(m_nFrameSize);
    // The picker below reads M / 2 cells, so the buffer holds at least that many even when the
    // frame size is smaller.
    std::vector<int16_t> work(static_cast<size_t>(std::max(N, M / 2)), 0);
    if (position >= 0)
        GetFrameSpectrum(static_cast<uint32_t>(position), work.data(), nullptr);
    PickFftPeaksFromSpectrum(std::span<const int16_t>(work.data(), size_t(M / 2)),
                             static_cast<int>(m_nSampleRate), *this, HarmonicPeakList);
}

void CAudioBufferFo::PickLpcPeaks(int position)
{
    PickLpcPeaksWith(position, *this);
}

void CAudioBufferFo::PickLpcPeaksWith(int position, const CFoSettings& s)
{
    // Cleared before the checks, so that every early return leaves an empty list; the all-pole
    // sieve reads a count of 0 as no Fo.
    HarmonicPeakList.Clear();
    const int step = std::max(s.PronyStepHz, 1);
    const int rate = static_cast<int>(m_nSampleRate);
    const int K = (rate / 2) / step;
    const int length = LpcFrameLength;
    const int order = LpcOrder;
    if (position < 0 || length < 2 || order < 1 || K < 3)
        return;
    // The frame must be readable with one sample to spare; the 64-bit arithmetic keeps the sum
    // from overflowing near the end of a long sound.
    if (int64_t(ReadableFrames()) - position < int64_t(length) + 1)
        return;
    if (!m_bLpcWindowsBuilt && !BuildLpcWindows())
        return;
    // One-based frame x[1..N] for the Burg routine.
    std::vector<double> x(size_t(length) + 1, 0.0);
    // Stays empty when the stored window is shorter than the frame, so no cell past its end is
    // read.
    std::span<const double> window;
    if (m_lpcWindow.size() >= size_t(length))
        window = std::span<const double>(m_lpcWindow.data(), size_t(length));
    ReadWindowedFrame(ChannelView(m_nAnalysisChannel), position, 256.0, window,
                      std::span<double>(x.data() + 1, size_t(length)));
    double energy = 0.0;
    for (int i = 1; i <= length; ++i)
        energy += x[i] * x[i];
    const double mean = energy / length;
    // Mean energy in whole decibels, never below 0: a mean of 1000 gives 30. The 1e-14 floor keeps
    // the logarithm finite on digital silence.
    const int level = static_cast<int>(std::trunc(10.0 * std::max(0.0, std::log10(std::max(mean, 1e-14)))));
    if (level < s.FormantSeuil / 3)
        return;
    std::vector<double> a(size_t(order) + 1, 0.0);
    double residual = 0.0;
    if (!ComputeLpcCoefficients(x.data(), length, order, residual, a.data()))
        return;
    std::vector<double> power;
    power.reserve(size_t(K));
    // The model is evaluated at k x step Hz, passed as a fraction of the sampling rate: 100 Hz at
    // 10000 Hz is 0.01.
    for (int k = 0; k < K && k * step <= rate / 2; ++k)
        power.push_back(EvaluateLpcPower(double(k) * step / rate, a.data(), order, residual));
    PickLpcPeaksFromPowers(power, step, length, s, HarmonicPeakList);
}

void CAudioBufferFo::GetHarmonicPeakSpectrum(int position, int16_t* buffer, unsigned length, double hzPerCell)
{
    if (RetainMethod == 0)
        PickFftPeaks(position);
    else if (RetainMethod == 1)
        PickLpcPeaks(position);
    // With any other RetainMethod neither picker runs, and the list is drawn as it was last
    // filled. A null buffer becomes an empty span.
    WriteLineSpectrum(HarmonicPeakList, std::span<int16_t>(buffer, buffer ? length : 0), hzPerCell);
}

int CAudioBufferFo::SelectHarmonicPeaks(HARMONIC* entries, unsigned columnCount, unsigned entriesPerColumn,
                                        double msPerColumn)
{
    // The leading :: reaches the free function; without it the name would find this member.
    return ::SelectHarmonicPeaks(entries, columnCount, entriesPerColumn, msPerColumn, *this);
}

int CAudioBufferFo::GetSpectralValleyDepth(int position)
{
    const int M = static_cast<int>(m_nSpectrumSize);
    std::vector<int16_t> work(static_cast<size_t>(std::max(M, 2)), 0);
    if (position >= 0)
        GetFrameSpectrum(static_cast<uint32_t>(position), work.data(), nullptr);
    return SpectralValleyDepth(work);
}
