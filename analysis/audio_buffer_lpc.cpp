// The LPC spectra and formants of the sound buffer's frames.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "analysis/audio_buffer_frames.h"
#include "analysis/transforms.h"

namespace {

// 8-bit samples enter the LPC analysis as (byte - 128) x 256, so both widths share one scale.
constexpr double kScaleLpc = 256.0;

// The first n entries of a window table when it is long enough, otherwise the window of the index
// computed for n (a table built for another length would be read past its end).
std::span<const double> WindowFor(const std::vector<double>& table, int n, int windowIndex,
                                  std::vector<double>& local)
{
    if (table.size() >= size_t(n))
        return std::span<const double>(table.data(), size_t(n));
    local.assign(size_t(n), 1.0);
    ApplyAnalysisWindow(windowIndex, local.data(), n);
    return local;
}

void ZeroOutputs(int16_t* levels, double* powers, int n)
{
    if (levels)
        std::fill(levels, levels + n, int16_t(0));
    else if (powers)
        std::fill(powers, powers + n, 0.0);
}

// Burg's method on the frame, then the model sampled at 2 k halfStep for k < n within Nyquist.
bool LpcSpectrumOfFrame(std::span<const double> frame, int order, uint32_t rate, int n, double halfStep,
                        int offsetDb, int16_t* levels, double* powers)
{
    if (order < 1)
        return false;
    std::vector<double> a;
    try {
        a.assign(size_t(order), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    double residual = 0.0;
    if (!LpcBurg(frame, a, residual))
        return false;
    const double n2 = double(frame.size()) * double(frame.size());
    for (int k = 0; k < n && k * halfStep <= rate / 2.0; ++k) {
        const double p = LpcPowerAt(2.0 * k * halfStep / rate, a, residual);
        if (levels)
            levels[k] = static_cast<int16_t>(offsetDb + DecibelFloor(p / n2));
        else
            powers[k] = p;
    }
    return true;
}

} // namespace

int CAudioBufferFrames::ComputeLpcCoefficients(const double* x, int N, int p, double& residual, double* a)
{
    return ComputeLpcCoefficientsOneBased(x, N, p, residual, a);
}

int CAudioBufferFrames::GetFrameLpcSpectrum(int useLongWindow, uint32_t position, int16_t* levels,
                                            double* powers, int N, int p, int n, double halfStep)
{
    if (!HasSound() || N < 2 || n <= 0 || (!levels && !powers) || m_nSampleRate == 0)
        return 0;
    if (int64_t(position) < N / 2)
        return 0;
    if (int64_t(position) > int64_t(m_nFrames) - n) {
        ZeroOutputs(levels, powers, n);
        return 0;
    }
    std::vector<double> frame, local;
    try {
        frame.assign(size_t(N), 0.0);
        const std::span<const double> window =
            WindowFor(useLongWindow ? m_lpcWindow : m_lpcShortWindow, N, WindowType, local);
        const uint32_t channel = m_nBytesPerSample == 1 ? m_nSpectrumChannel : m_nAnalysisChannel;
        ReadWindowedFrame(ChannelView(channel), int64_t(position) - N / 2, kScaleLpc, window, frame);
        m_lpcFrame = frame;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return LpcSpectrumOfFrame(frame, p, m_nSampleRate, n, halfStep, 10, levels, powers) ? 1 : 0;
}

int CAudioBufferFrames::GetProcessedLpcSpectrum(uint32_t position, int16_t* levels, double* powers, int N,
                                                int p, int n, double halfStep)
{
    if (!HasSound() || m_resynthBuffer.empty() || N < 2 || n <= 0 || (!levels && !powers) ||
        m_nSampleRate == 0)
        return 0;
    if (int64_t(position) > int64_t(m_nFrames) - n) {
        ZeroOutputs(levels, powers, n);
        return 0;
    }
    PcmChannelView view = ChannelView(m_nAnalysisChannel);
    view.data = m_resynthBuffer.data();
    // The processed block may be shorter than the sound: frames past its end read as zeros.
    view.frames = static_cast<uint32_t>(m_resynthBuffer.size() / FrameWidth());
    std::vector<double> frame, local;
    try {
        frame.assign(size_t(N), 0.0);
        ReadWindowedFrame(view, position, kScaleLpc, WindowFor(m_lpcWindow, N, WindowType, local), frame);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return LpcSpectrumOfFrame(frame, p, m_nSampleRate, n, halfStep, 0, levels, powers) ? 1 : 0;
}

void CAudioBufferFrames::GetFormants(uint32_t position, FORMANT& formant)
{
    for (int i = 0; i < 4; ++i)
        formant.SetFrequency(i, 0);
    const int n = LpcFrameLength;
    if (!HasSound() || n < 2 || LpcOrder < 1)
        return;
    if (int64_t(position) > int64_t(m_nFrames) - int64_t(m_nSampleRate / 20))
        return;
    std::vector<double> frame, local, a;
    try {
        frame.assign(size_t(n), 0.0);
        a.assign(size_t(LpcOrder), 0.0);
        // Samples beyond the sound read as zeros (a long frame near the end reaches past it).
        ReadWindowedFrame(ChannelView(m_nAnalysisChannel), position, kScaleLpc,
                          WindowFor(m_lpcWindow, n, WindowType, local), frame);
    } catch (const std::bad_alloc&) {
        return;
    }
    const double meanSquare = FrameEnergy(frame) / n;
    const int intensity = std::max(0, static_cast<int>(10.0 * std::log10(std::max(meanSquare, 1e-14))));
    if (intensity < FormantThreshold())
        return;
    double residual = 0.0;
    if (!LpcBurg(frame, a, residual))
        return;
    PickLpcFormants(a, residual, m_nSampleRate, n, formant);
}
