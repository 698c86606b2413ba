/*
 * Measures single frames of the sound buffer with its own frame analysis and runs the comb on
 * them, returning plain results. The measuring functions share one cycle: prepare the analysis
 * windows, measure into a spectrum of full frame length, read the peaks the comb left in the
 * buffer, release the windows. Those peaks are overwritten by the next comb run, so they are
 * copied or counted right after each one. The frame size lives in the buffer as an order and a
 * size that must change together, with the windows released first.
 */
#include "analysis/ui/page_grooming_comb.h"

#include <algorithm>

#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"

namespace {
constexpr int kCreakProbes = 10;
constexpr int kCreakProbeStepMs = 4;
constexpr int kCreakRightOffsetMs = 50;
constexpr int kCreakOrder = 10; // 1024-point frames

// The comb on one measured frame; the peaks it kept stay in the buffer's first SPECTRO element and
// HarmonicPeakList.
int CombOnFrame(CAudioBuffer& a, uint32_t position, std::vector<int16_t>& spectrum, int& intensity,
                int& zeroCrossings)
{
    // The creak test passes the same vector for each probe, so the last frame's values are cleared
    // first.
    std::fill(spectrum.begin(), spectrum.end(), int16_t(0));
    a.MeasureFrameSpectrum(position, spectrum.data(), intensity, zeroCrossings);
    // Drops the columns of any earlier pass: after this call the buffer's column list holds a
    // single element.
    a.m_spectro.resize(1);
    return a.ComputeFoCombCore(int(std::min<uint32_t>(position, INT32_MAX)), spectrum.data(),
                               int(a.m_nFrameSize), intensity, zeroCrossings);
}
} // namespace

void SetProcessFrameOrder(CAudioBuffer& audio, int order)
{
    order = std::clamp(order, kGroomingMinOrder, kGroomingMaxOrder);
    // Both fields are compared, so an unchanged size keeps its windows, while a pair that
    // disagrees is rewritten.
    if (uint32_t(order) == audio.m_nFrameSizeLog2 && audio.m_nFrameSize == (1u << order))
        return;
    audio.ReleaseAnalysisWindows();
    audio.m_nFrameSizeLog2 = uint32_t(order);
    audio.m_nFrameSize = 1u << order;
}

CombWorkbenchFrame MeasureCombWorkbench(CAudioBuffer& audio, uint32_t position, int method)
{
    CombWorkbenchFrame frame;
    frame.rate = audio.m_nSampleRate;
    frame.frameSize = int(audio.m_nFrameSize);
    // On this exit the rate and frame size are already filled in, but measured stays false and the
    // spectrum is empty.
    if (!audio.HasSound() || frame.rate == 0 || !audio.PrepareFrameAnalysis()) {
        audio.ReleaseAnalysisWindows();
        return frame;
    }
    std::vector<int16_t> spectrum(size_t(audio.m_nFrameSize), 0);
    if (method == 0 || method == 4) {
        frame.fo = CombOnFrame(audio, position, spectrum, frame.intensity, frame.zeroCrossings);
        // The peak count is limited to the length of the harmonics array before it is used as an
        // iterator offset.
        const uint32_t count =
            std::min<uint32_t>(audio.HarmonicPeakList.count, uint32_t(audio.m_spectro[0].harmonics.size()));
        frame.harmonics.assign(audio.m_spectro[0].harmonics.begin(), audio.m_spectro[0].harmonics.begin() + count);
        std::stable_sort(frame.harmonics.begin(), frame.harmonics.end(),
                         [](const HARMONIC& x, const HARMONIC& y) { return x.frequency < y.frequency; });
    } else {
        audio.MeasureFrameSpectrum(position, spectrum.data(), frame.intensity, frame.zeroCrossings);
    }
    // Measuring needs room for N values; only the first N / 2 are kept, so 1024 points give 512
    // bins.
    spectrum.resize(size_t(audio.m_nFrameSize / 2));
    frame.spectrum = std::move(spectrum);
    frame.measured = true;
    audio.ReleaseAnalysisWindows();
    return frame;
}

CreakTestResult RunCreakTest(CAudioBuffer& audio, const IPaneColumnsSource* pane, uint32_t position)
{
    CreakTestResult result;
    // There is no return between here and the restoring lines at the end, so a failed preparation
    // also puts these values back.
    const uint32_t savedOrder = audio.m_nFrameSizeLog2, savedSize = audio.m_nFrameSize;
    const int savedSnr = audio.SNRatio;
    const uint32_t rate = audio.m_nSampleRate;
    audio.ReleaseAnalysisWindows();
    audio.m_nFrameSizeLog2 = kCreakOrder;
    audio.m_nFrameSize = 1u << kCreakOrder;
    audio.SNRatio = 0;
    if (audio.HasSound() && rate != 0 && audio.PrepareFrameAnalysis()) {
        std::vector<int16_t> spectrum(size_t(audio.m_nFrameSize), 0);
        // In whole samples: at 44100 Hz the step is 176 and the right side starts 2205 samples
        // after the position.
        const uint32_t step = rate * kCreakProbeStepMs / 1000, right = rate * kCreakRightOffsetMs / 1000;
        int intensity = 0, zeroCrossings = 0, lastLeftCrossings = 0;
        for (int k = 0; k < kCreakProbes; ++k) {
            // lastLeftCrossings is handed over on each turn, so after the loop it belongs to the
            // tenth probe, 36 ms after the position.
            CombOnFrame(audio, position + uint32_t(k) * step, spectrum, intensity, lastLeftCrossings);
            result.leftPeaks += int(audio.HarmonicPeakList.count);
        }
        for (int k = 0; k < kCreakProbes; ++k) {
            CombOnFrame(audio, position + right + uint32_t(k) * step, spectrum, intensity, zeroCrossings);
            result.rightPeaks += int(audio.HarmonicPeakList.count);
        }
        SpectralSpread spread;
        // If this fails, mean and deviation stay 0 and the test still counts as measured.
        if (ComputeSpectralSpread(audio, pane, int(std::min<uint32_t>(position, INT32_MAX)), spread)) {
            result.mean = int(spread.mean);
            result.deviation = int(spread.deviation);
        }
        // Has to come before the ratio: with the left sum at 0, creak also becomes 0. Otherwise 40
        // left and 30 right peaks give 75.
        if (lastLeftCrossings > audio.VoisSeuil)
            result.leftPeaks = result.rightPeaks = 0;
        result.zeroCrossings = lastLeftCrossings;
        result.creak = result.leftPeaks ? result.rightPeaks * 100 / result.leftPeaks : 0;
        result.measured = true;
    }
    audio.ReleaseAnalysisWindows();
    audio.m_nFrameSizeLog2 = savedOrder;
    audio.m_nFrameSize = savedSize;
    audio.SNRatio = savedSnr;
    return result;
}

int GroomingDefaultOrder(uint32_t rate)
{
    switch (rate) {
    case 8000:
        return 8;
    case 11025:
    case 16000:
    case 22050:
        return 9;
    case 32000:
        return 10;
    case 44100:
    case 48000:
        return 11;
    default:
        return 0;
    }
}

void ApplyGroomingDefaults(CAudioBuffer& audio)
{
    audio.ProcessDeltaMax = 40;
    audio.ProcessEnhancement = 0;
    audio.ProcessMultFactor = audio.m_nSampleRate == 8000 ? 28 : 10;
    audio.ProcessZeroTreshold = -15;
    audio.SNRatio = 6;
    audio.GenMinHarm = 60;
    audio.GenMaxHarm = 1000;
    audio.RetainMethod = 0;
    audio.m_profile.NbPass = 1;
    // An order of 0 skips the call, since SetProcessFrameOrder would raise it to the minimum
    // order.
    if (const int order = GroomingDefaultOrder(audio.m_nSampleRate))
        SetProcessFrameOrder(audio, order);
}

QString FrequencyResolutionText(uint32_t rate, int frameSize, int passes)
{
    QString text = QStringLiteral("Freq resol: ");
    // Rounded down once, then doubled: 16000 Hz with 512 points shows 31, 62 and 124 Hz over three
    // passes.
    uint32_t hz = frameSize > 0 ? rate / uint32_t(frameSize) : 0;
    for (int i = 0; i < passes; ++i, hz *= 2)
        text += QStringLiteral("/ %1 Hz ").arg(hz);
    return text;
}

QString TimeResolutionText(uint32_t rate, int frameSize, int passes)
{
    QString text = QStringLiteral("Time resol: ");
    uint32_t ms = rate ? uint32_t(uint64_t(std::max(frameSize, 0)) * 1000 / rate) : 0;
    for (int i = 0; i < passes; ++i, ms /= 2)
        text += QStringLiteral("/ %1 ms ").arg(ms);
    return text;
}

QString ChannelBandText(int minFreq, int maxFreq, int width, int overlap, int channel)
{
    if (channel <= 0)
        return QStringLiteral("%1 Hz - %2 Hz").arg(minFreq).arg(maxFreq);
    // With width 500 and overlap 20 the step is 400, so channel 2 from a minimum of 1000 reads
    // 1400 Hz - 1800 Hz. maxFreq plays no part here.
    const int step = width * (100 - overlap) / 100;
    return QStringLiteral("%1 Hz - %2 Hz").arg(minFreq + step * (channel - 1)).arg(minFreq + step * channel);
}
