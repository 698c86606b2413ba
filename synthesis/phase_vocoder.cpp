// Phase vocoder: frames of M samples (the analysis frame size) are taken every Ha = speed x M / 400
// input samples and laid down every Hs = M / 4 output samples; each bin's phase advances by its
// measured frequency over Hs. The phases live in the engine from block to block, so a block starts
// where the previous one stopped and the joins do not click. The MIDI page's filtered playback
// passes a band (with its gain made up), or takes the magnitudes from the spectrogram image the user
// sees, so that what is painted out of the picture is not heard.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/transforms.h"
#include "synthesis/resynthesis_engine.h"

bool CResynthesisEngine::StepPhaseVocoder()
{
    const int M = m_nPvSize;
    const int B = M / 2;
    const int hs = M / 4;
    const int ha = std::max(m_settings.m_nSpeedPercent * hs / 100, 1);
    constexpr double kPi = std::numbers::pi;
    if (m_pvWindow.size() != size_t(M)) {
        // Periodic Hann window for analysis and synthesis; at a hop of M / 4 the squared windows
        // overlap to a constant, which the output is divided by.
        m_pvWindow.resize(size_t(M));
        for (int i = 0; i < M; ++i)
            m_pvWindow[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / M);
        double sum = 0.0;
        for (int i = 0; i < M; i += hs)
            sum += m_pvWindow[size_t(i)] * m_pvWindow[size_t(i)];
        m_pvNorm = sum > 0.0 ? sum : 1.0;
        m_pvPrevPhase.assign(size_t(B) + 1, 0.0);
        m_pvSynthPhase.assign(size_t(B) + 1, 0.0);
        m_bPvPrimed = false;
    }
    const int64_t ip = m_nSynthInputPos;
    // Frames are laid down until every output sample up to the one the range's end maps to has its
    // four overlapping frames (the last frames read a little past the range, as grains do).
    if (m_nSynthOutputPos >= m_nPvOutputEnd + B) {
        FinishInput(m_nPvOutputEnd - m_nSynthOutputPos);
        return false;
    }

    m_pvSpectrum.assign(size_t(2 * M), 0.0);
    for (int i = 0; i < M; ++i)
        m_pvSpectrum[size_t(2 * i)] = m_pvWindow[size_t(i)] * Sample(ip + i - B);
    ComplexFftRadix2(m_pvSpectrum.data(), M, -1);

    const double binHz = double(m_nRate) / M;
    const bool bandPass = m_settings.m_bFilteredPlayback && m_settings.m_nFilterType == RESYNTH_FILTER_BANDPASS;
    // The spectrogram image gives each bin its magnitude at the frame's place (twice the level read).
    const bool image = m_settings.m_bFilteredPlayback && m_settings.m_nFilterType == RESYNTH_FILTER_SPECTRO_IMAGE &&
                       m_settings.spectroLevel;
    const uint32_t imageAt = uint32_t(std::clamp<int64_t>(ip, 0, m_nValidFrames));
    double bandGain = 1.0;
    if (bandPass && m_settings.m_nHighCutHz > m_settings.m_nLowCutHz)
        bandGain = std::min(6, int(m_nRate) / (2 * (m_settings.m_nHighCutHz - m_settings.m_nLowCutHz)));
    for (int k = 0; k <= B; ++k) {
        const double re = m_pvSpectrum[size_t(2 * k)], im = m_pvSpectrum[size_t(2 * k + 1)];
        double a = std::sqrt(re * re + im * im);
        const double p = SafeAtan2(im, re);
        if (!m_bPvPrimed) {
            m_pvSynthPhase[size_t(k)] = p;
        } else {
            // The phase advance beyond the bin's own, wrapped to [-pi, pi], gives its true frequency.
            const double expected = 2.0 * kPi * k * ha / M;
            double d = p - m_pvPrevPhase[size_t(k)] - expected;
            d -= 2.0 * kPi * std::nearbyint(d / (2.0 * kPi));
            const double omega = 2.0 * kPi * k / M + d / ha; // radians per sample
            m_pvSynthPhase[size_t(k)] = std::remainder(m_pvSynthPhase[size_t(k)] + omega * hs, 2.0 * kPi);
        }
        m_pvPrevPhase[size_t(k)] = p;
        if (bandPass) {
            const double hz = k * binHz;
            a = (hz < m_settings.m_nLowCutHz || hz > m_settings.m_nHighCutHz) ? 0.0 : a * bandGain;
        } else if (image) {
            a = 2.0 * m_settings.spectroLevel(imageAt, k * binHz);
        }
        const double ph = m_pvSynthPhase[size_t(k)];
        m_pvSpectrum[size_t(2 * k)] = a * std::cos(ph);
        m_pvSpectrum[size_t(2 * k + 1)] = a * std::sin(ph);
        // The upper half mirrors the lower one, so the inverse transform is real.
        if (k > 0 && k < B) {
            m_pvSpectrum[size_t(2 * (M - k))] = a * std::cos(ph);
            m_pvSpectrum[size_t(2 * (M - k) + 1)] = -a * std::sin(ph);
        }
    }
    m_bPvPrimed = true;
    ComplexFftRadix2(m_pvSpectrum.data(), M, +1);

    const int64_t ringSize = int64_t(m_accumulator.size());
    const double scale = 1.0 / (double(M) * m_pvNorm);
    for (int i = 0; i < M; ++i) {
        const int64_t o = m_nSynthOutputPos + i - B;
        if (o < 0)
            continue;
        m_accumulator[size_t(o % ringSize)] += m_pvWindow[size_t(i)] * m_pvSpectrum[size_t(2 * i)] * scale;
    }
    LogGrain(m_nSynthOutputPos, ip);
    m_nSynthOutputPos += hs;
    m_nSynthInputPos += ha;
    m_nSynthInputTime = double(m_nSynthInputPos);
    return true;
}
