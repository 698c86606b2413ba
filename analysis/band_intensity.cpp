/*
 * Measures how loud a sound is in frequency bands around a sample position, and builds pause
 * levels and a change curve from many such measurements. A CBandMeter must be prepared first;
 * Measure and MeasureBand then run Analyse, which fills the power spectrum, and hand it to
 * BandLevel. A meter's buffers are overwritten by each frame, so the batch functions give every
 * block of positions its own meter and write into slots no other block touches.
 */
#include "analysis/band_intensity.h"

#include <algorithm>
#include <cmath>

#include "analysis/parallel_for.h"
#include "analysis/transforms.h"

std::vector<BANDFREQUENCY> BuildMelBands(int minFreq, int maxFreq)
{
    std::vector<BANDFREQUENCY> bands(kMelBandCount);
    bands[0] = {minFreq, maxFreq, 0.0};
    // The mel distance from 200 to 8000 Hz split into 16, about 159.5 mel. Band 1 runs from 106 to
    // 229 Hz and, widened, from 96 to 251. The last bands reach past 8000 Hz; at a rate of 16000
    // band 23 has no bins and BandLevel gives it the floor.
    const double step =
        (1125.0 * std::log(1.0 + 8000.0 / 700.0) - 1125.0 * std::log(1.0 + 200.0 / 700.0)) / 16.0;
    for (int i = 1; i < kMelBandCount; ++i) {
        const int lo = static_cast<int>(700.0 * (std::exp(i * step / 1125.0) - 1.0));
        const int hi = static_cast<int>(700.0 * (std::exp((i + 1) * step / 1125.0) - 1.0));
        bands[i] = {lo - lo / 10, hi + hi / 10, 0.0};
    }
    return bands;
}

double BandLevel(const std::vector<double>& power, int n, double binHz, double low, double high)
{
    const int64_t half = n / 2;
    int64_t first = static_cast<int64_t>(low / binHz);
    // One bin past the upper edge, as the end is exclusive: at 62.5 Hz per bin, 300 to 1000 Hz
    // gives first 4 and end 17, so bins 4 to 16 are summed.
    int64_t end = static_cast<int64_t>(high / binHz + 1.0);
    first = std::clamp<int64_t>(first, 0, half);
    end = std::clamp<int64_t>(end, 0, half);
    if (end <= first)
        return 10.0 * std::log10(kBandLevelFloor) - 30.0;
    double sum = 0.0;
    for (int64_t j = first; j < end && j < int64_t(power.size()); ++j)
        sum += std::max(power[j], kBandLevelFloor);
    const double bins = double(end - first);
    // The floor is applied again because the division by bins squared takes a silent sum below it:
    // 13 silent bins would otherwise read about -181 dB instead of -170.
    return 10.0 * std::log10(std::max(sum / (bins * bins), kBandLevelFloor)) - 30.0;
}

bool CBandMeter::Prepare(int fftSize, int windowIndex)
{
    if (fftSize < 4 || (fftSize & (fftSize - 1)) != 0) {
        // A size of 0 marks the meter as unprepared, and the measuring methods test for it before
        // touching the buffers.
        m_n = 0;
        return false;
    }
    m_n = fftSize;
    m_window.assign(fftSize, 1.0);
    BuildWindowTable(windowIndex, m_window);
    m_frame.assign(fftSize, 0.0);
    m_work.assign(fftSize, 0.0);
    m_power.assign(fftSize / 2 + 1, 0.0);
    return true;
}

void CBandMeter::Analyse(const PcmChannelView& view, int64_t position)
{
    if (m_n == 0)
        return;
    // Centres the frame on the position, except within half a frame of the start, where it begins
    // at sample 0.
    const int64_t start = std::max<int64_t>(0, position - m_n / 2);
    ReadWindowedFrame(view, start, 256.0, m_window, m_frame);
    m_work = m_frame;
    RealFftInPlace(m_n, m_work.data());
    m_power[0] = m_work[0] * m_work[0];
    for (int j = 1; j <= m_n / 2; ++j) {
        const double re = m_work[j];
        // The real part of bin j sits at j and the imaginary part at n - j: with 8 points bin 3
        // reads slots 3 and 5, while bin 4 is purely real.
        const double im = j < m_n / 2 ? m_work[m_n - j] : 0.0;
        m_power[j] = re * re + im * im;
    }
}

int CBandMeter::Measure(const PcmChannelView& view, uint32_t rate, int position,
                        std::vector<BANDFREQUENCY>& bands)
{
    if (bands.empty() || position < 1 || m_n == 0 || rate == 0)
        return 0;
    Analyse(view, position);
    const double binHz = double(rate) / m_n;
    for (BANDFREQUENCY& band : bands)
        band.level = BandLevel(m_power, m_n, binHz, band.low, band.high);
    return static_cast<int>(bands[0].level);
}

int CBandMeter::MeasureBand(const PcmChannelView& view, uint32_t rate, int position, int low, int high)
{
    if (position < 1 || m_n == 0 || rate == 0)
        return 0;
    Analyse(view, position);
    return static_cast<int>(BandLevel(m_power, m_n, double(rate) / m_n, low, high));
}

std::vector<int32_t> PauseBandLevels(const PcmChannelView& view, uint32_t rate, int windowIndex,
                                     int64_t start, int64_t step, int64_t count)
{
    const BandPassSettings& band = kPauseBandSettings;
    if (count <= 0 || !CBandMeter().Prepare(band.nbPoint, windowIndex))
        return {};
    std::vector<int32_t> levels(static_cast<size_t>(count), 0);
    // Blocks of frames, each measured by a meter of its own.
    constexpr int64_t kBlock = 64;
    ParallelFor(int((count + kBlock - 1) / kBlock), [&](int b) {
        CBandMeter meter;
        meter.Prepare(band.nbPoint, windowIndex);
        const int64_t end = std::min(count, (b + 1) * kBlock);
        for (int64_t i = b * kBlock; i < end; ++i)
            levels[size_t(i)] =
                meter.MeasureBand(view, rate, static_cast<int>(start + i * step), band.minFreq, band.maxFreq);
    });
    return levels;
}

std::optional<int> MeanBandIntensity(const PcmChannelView& view, uint32_t rate, int windowIndex,
                                     unsigned stepMs, int start, int end)
{
    const uint32_t step = static_cast<uint32_t>(uint64_t(stepMs) * rate / 1000);
    if (step == 0 || end <= start)
        return std::nullopt;
    const int64_t steps = (int64_t(end) - start) / step;
    if (steps == 0)
        return std::nullopt;
    // The mean of the measurements taken (one more than the whole steps when the range does not
    // end on a step).
    const int64_t measured = (int64_t(end) - start + step - 1) / step;
    const std::vector<int32_t> levels = PauseBandLevels(view, rate, windowIndex, start, step, measured);
    if (levels.empty())
        return std::nullopt;
    double sum = 0.0;
    for (int32_t level : levels)
        sum += level;
    return static_cast<int>(sum / double(measured));
}

std::vector<double> DifferentialBandIntensity(const PcmChannelView& view, uint32_t rate,
                                              const BandPassSettings& settings, int windowIndex, int stepMs,
                                              uint32_t start, uint32_t end, unsigned firstBand,
                                              unsigned lastBand, int threads)
{
    const int64_t step = static_cast<int64_t>(double(rate) * stepMs / 1000.0);
    if (step <= 0 || end < start)
        return {};
    const int64_t count = (int64_t(end) - start) / step + 1;
    std::vector<double> diff(static_cast<size_t>(count), 0.0);
    lastBand = std::min<unsigned>(lastBand, kMelBandCount - 1);
    // lastBand is capped first; a first band above it gives a curve of full length holding zeros,
    // not an empty one.
    if (firstBand > lastBand)
        return diff;
    if (!CBandMeter().Prepare(settings.nbPoint, windowIndex))
        return diff;
    const std::vector<BANDFREQUENCY> melBands = BuildMelBands(settings.minFreq, settings.maxFreq);
    std::vector<std::vector<double>> curves(kMelBandCount,
                                            std::vector<double>(static_cast<size_t>(count), 0.0));
    // The band levels of every step, in blocks of steps, each measured by a meter and bands of its
    // own (a step's levels depend on that step alone); the distances after them.
    constexpr int64_t kBlock = 64;
    const auto measureBlock = [&](int block) {
        CBandMeter meter;
        meter.Prepare(settings.nbPoint, windowIndex);
        std::vector<BANDFREQUENCY> bands = melBands;
        // Index 0 is skipped and stays at 0 in the curves, so the distance at k = 2 compares step
        // 4 with zeros.
        for (int64_t i = std::max<int64_t>(block * kBlock, 1); i < std::min(count, (block + 1) * kBlock); ++i) {
            meter.Measure(view, rate, static_cast<int>(start + i * step), bands);
            for (unsigned b = firstBand; b <= lastBand; ++b)
                curves[b][size_t(i)] = bands[b].level;
        }
    };
    const int blocks = int((count + kBlock - 1) / kBlock);
    if (threads > 0)
        ParallelFor(blocks, threads, measureBlock);
    else
        ParallelFor(blocks, measureBlock);
    // Has to follow the measuring of all blocks, because a distance can span two of them: k = 63
    // reads steps 61 and 65. With fewer than 5 values the loop does not run and the curve stays at
    // zero.
    for (int64_t k = 2; k <= count - 3; ++k) {
        double sum = 0.0;
        for (unsigned b = firstBand; b <= lastBand; ++b) {
            const double d = curves[b][k - 2] - curves[b][k + 2];
            sum += d * d;
        }
        diff[k] = std::sqrt(sum);
    }
    return diff;
}
