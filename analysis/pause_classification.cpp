/*
 * Finds where speech begins and ends in a sample range, and where the pauses inside it lie.
 * FindSpeechLimits scans inward from both edges, judging windows of ComputeSpectralSpread
 * measurements. For pauses, one of three classifiers first fills CPauseData with a step and one
 * type per frame, and FindPauses then turns long runs of pause frames into sample positions, so it
 * has to run after a classifier on the same data. The spectral peak counters stand apart and share
 * only the frame measurement.
 */
#include "analysis/pause_classification.h"

#include <algorithm>
#include <cmath>

#include "analysis/audio_buffer_frames.h"
#include "analysis/band_intensity.h"
#include "analysis/pane_columns_source.h"

namespace {
// The frame engine's frame size, built for a measurement; 0 without a sound.
int FrameSize(CAudioBufferFrames& buffer)
{
    // Sizes below 4 are reported as 0 too, so callers have a single value to test before they
    // allocate n / 2 bins or divide by n.
    if (!buffer.BuildAnalysisWindows() || buffer.m_nFrameSetSize < 4)
        return 0;
    return buffer.m_nFrameSetSize;
}
} // namespace

// The pane is optional: without it columnFZero is 0, and with it a position before the shown range
// fails. On failure out is left untouched.
bool ComputeSpectralSpread(CAudioBufferFrames& buffer, const IPaneColumnsSource* pane, int position,
                           SpectralSpread& out)
{
    int columnFo = 0;
    if (pane) {
        uint32_t b = 0, e = 0;
        if (!pane->ShownSampleRange(b, e) || e <= b || position < 0 || uint32_t(position) < b)
            return false;
        // Scales the position to a pixel column in 64 bits, as the product can exceed an int. With
        // samples 1000 to 5000 shown in 800 columns, position 2000 gives 1000 * 800 / 4000 =
        // column 200. Positions past the shown end give columns past the last one, for which the
        // pane answers 0.
        const int64_t column = (int64_t(position) - b) * pane->ShownColumnCount() / (int64_t(e) - b);
        if (column > 65536)
            return false;
        columnFo = pane->ShownColumnFZero(static_cast<int>(column));
    }
    const int n = FrameSize(buffer);
    if (n == 0 || buffer.m_nSampleRate == 0 || position < 0)
        return false;
    std::vector<int16_t> spectrum(static_cast<size_t>(n / 2), 0);
    int intensity = 0, zeroCrossings = 0;
    buffer.MeasureFrameSpectrum(static_cast<uint32_t>(position), spectrum.data(), intensity, zeroCrossings);
    const int half = n / 2;
    // First bin used, at about 500 Hz, so the lowest bins do not enter the sums: at 22050 Hz and n
    // = 1024 a bin is 21.5 Hz wide and k0 is 23.
    const int k0 = static_cast<int>(500.0 / (double(buffer.m_nSampleRate) / n));
    double sum = 0.0;
    for (int k = k0; k < half; ++k)
        sum += spectrum[k];
    const double mean = sum / half;
    double squares = 0.0;
    for (int k = k0; k < half; ++k)
        squares += (spectrum[k] - mean) * (spectrum[k] - mean);
    out = {intensity, zeroCrossings, mean, std::sqrt(squares / half), columnFo};
    return true;
}

// Only the first returned-count entries of peaks are valid. The vector grows when needed but is
// never shrunk, so a caller may reuse one across calls, and older entries can remain behind the
// count.
int CountSpectralPeaks(CAudioBufferFrames& buffer, const CFoSettings& s, int position,
                       std::vector<HARMONIC>& peaks)
{
    const int n = FrameSize(buffer);
    if (n == 0 || buffer.m_nSampleRate == 0 || position < 0)
        return 0;
    std::vector<int16_t> x(static_cast<size_t>(n / 2), 0);
    int intensity = 0, zeroCrossings = 0;
    buffer.MeasureFrameSpectrum(static_cast<uint32_t>(position), x.data(), intensity, zeroCrossings);
    const double w = double(buffer.m_nSampleRate) / n;
    const int last = std::min(static_cast<int>(2000.0 * n / buffer.m_nSampleRate), n / 2 - 1);
    int highest = -100;
    for (int l = 2; l <= last - 2; ++l)
        highest = std::max<int>(highest, x[l]);
    // The threshold is relative to the strongest bin up to about 2000 Hz, so the peak test follows
    // the loudness of the frame.
    const int threshold = highest - s.ProcessDeltaMax;
    // Level of the latest local minimum. Bins outside GenMinHarm to GenMaxHarm are skipped before
    // it is updated, so a peak met before the first minimum in that range is compared with 0.
    int valley = 0;
    int count = 0;
    for (int l = 1; l <= last - 2 && count < kHarmonicPeakCapacity; ++l) {
        const double f = l * w;
        if (f < s.GenMinHarm || f > s.GenMaxHarm)
            continue;
        if (x[l] < x[l - 1] && x[l + 1] >= x[l])
            valley = x[l];
        else if (x[l] > x[l - 1] && x[l + 1] <= x[l] && x[l] > threshold && x[l] > valley + 3) {
            // Places the peak between bins at the top of a parabola through three levels. With 40,
            // 50 and 46 dB around bin 10 and w = 21.53 Hz, d1 = 4 and d2 = 10 move it up by 0.21
            // of a bin, from 215.3 to 219.9 Hz, stored as 219.
            const double d1 = x[l] - x[l + 1];
            const double d2 = x[l] - x[l - 1];
            const int freq =
                d1 + d2 == 0 ? static_cast<int>(f) : static_cast<int>(f - 0.5 * w * (d1 - d2) / (d1 + d2));
            if (peaks.size() <= size_t(count))
                peaks.resize(size_t(count) + 1);
            peaks[count++] = {freq, x[l]};
        }
    }
    return count;
}

int SumSpectralPeakCounts(CAudioBufferFrames& buffer, const CFoSettings& settings, int start, int end,
                          int step)
{
    if (step <= 0)
        return 0;
    std::vector<HARMONIC> peaks(kHarmonicPeakCapacity);
    int sum = 0;
    // A 64-bit counter, so that the last addition of step cannot overflow when end is close to the
    // largest int.
    for (int64_t p = start; p < end; p += step)
        sum += CountSpectralPeaks(buffer, settings, static_cast<int>(p), peaks);
    return sum;
}

namespace {
// State of a scan in one direction. The last intensity and the zero-crossing value pass from
// window to window, so the windows must be visited in order and each direction needs its own
// object.
struct WindowScan {
    CAudioBufferFrames& buffer;
    const IPaneColumnsSource* pane;
    int riseDb;
    int previousIntensity = 0;
    double zeroAccumulator = 0.0;

    // Probes [first, first + g) forward or (first - g, first] backward every probe samples; true when
    // the window holds speech.
    bool IsSpeech(int64_t first, int64_t g, int64_t probe, int direction)
    {
        double deviations = 0.0;
        int count = 0;
        int lastIntensity = previousIntensity;
        int lastFo = 0;
        for (int64_t k = 0; k < g; k += probe) {
            SpectralSpread s;
            // A failed probe is left out of the averages; if all fail, the window is not speech
            // and the carried state stays as it was.
            if (!ComputeSpectralSpread(buffer, pane, static_cast<int>(first + direction * k), s))
                continue;
            deviations += s.deviation;
            zeroAccumulator += s.zeroCrossings;
            lastIntensity = s.intensity;
            lastFo = s.columnFZero;
            ++count;
        }
        if (count == 0)
            return false;
        // The carried value is part of the sum: with 40 from the window before and ten probes of
        // 50 crossings, the result is (40 + 500) / 10 = 54.
        zeroAccumulator /= count;
        // One criterion is enough. The intensity rise is taken between the last good probes of
        // neighbouring windows, and the Fo test can only succeed when a pane is given.
        const bool speech = deviations / count >= 12.0 || zeroAccumulator > 99.0 ||
                            lastIntensity - previousIntensity > riseDb || lastFo > 70;
        previousIntensity = lastIntensity;
        return speech;
    }
};
} // namespace

bool FindSpeechLimits(CAudioBufferFrames& buffer, const IPaneColumnsSource* pane, uint32_t start,
                      uint32_t end, int riseDb, const SpeechLimitOptions& options, uint32_t& outStart,
                      uint32_t& outEnd)
{
    if (!buffer.HasSound() || buffer.ReadableFrames() == 0)
        return false;
    outStart = start;
    outEnd = end;
    if (!options.autoLimit)
        return true;
    const int n = FrameSize(buffer);
    const uint32_t rate = buffer.m_nSampleRate;
    // g is the window length and probe the distance between measurements, about 1 ms; both are at
    // least one sample so the loops advance. At 22050 Hz and 20 ms, g is 441 and probe 22, giving
    // 21 measurements per window.
    const int64_t g = std::max<int64_t>(1, int64_t(std::max(options.resolutionMs, 1)) * rate / 1000);
    const int64_t probe = std::max<int64_t>(1, rate / 1000);
    const int64_t a = start, b = end;

    SpectralSpread first;
    WindowScan forward{buffer, pane, riseDb};
    // Seeds the scan with the level at its starting point. From 0, an ordinary level in the first
    // window would already pass as a rise above riseDb.
    if (ComputeSpectralSpread(buffer, pane, static_cast<int>(a + n), first)) {
        forward.previousIntensity = first.intensity;
        forward.zeroAccumulator = first.zeroCrossings;
    }
    // The scans see the range from a frame inside its edges. Speech in the very first window of a scan
    // may have begun before it, where no window looks: that edge of the range is kept as it is (a
    // segment with less silence around its speech than a frame would otherwise lose the speech's
    // first or last frame).
    for (int64_t m = a + n; m < b - n; m += g)
        if (forward.IsSpeech(m, g, probe, +1)) {
            outStart = m == a + n ? start : static_cast<uint32_t>(m);
            break;
        }
    WindowScan backward{buffer, pane, riseDb};
    if (ComputeSpectralSpread(buffer, pane, static_cast<int>(b - n), first)) {
        backward.previousIntensity = first.intensity;
        backward.zeroAccumulator = first.zeroCrossings;
    }
    for (int64_t v = b - n; v > a + n; v -= g)
        if (backward.IsSpeech(v, g, probe, -1)) {
            outEnd = v == b - n ? end : static_cast<uint32_t>(v);
            break;
        }
    // The two scans are independent and may cross or meet; the whole range is then returned
    // instead of an empty or reversed one.
    if (outStart >= outEnd) {
        outStart = start;
        outEnd = end;
    }
    return true;
}

int ClassifyFrames(CPauseData& data, CAudioBufferFrames& buffer, int stepMs, int start, int end)
{
    data.levels.clear();
    data.zeroCrossings.clear();
    data.frameTypes.clear();
    const int64_t step = int64_t(stepMs) * buffer.m_nSampleRate / 1000;
    data.step = static_cast<int32_t>(step);
    const int n = FrameSize(buffer);
    if (step <= 0 || n == 0)
        return 0;
    // Frame i is measured at start + n + i * step, staying one frame size away from both edges.
    for (int64_t m = int64_t(start) + n; m < int64_t(end) - n; m += step) {
        int intensity = 0, zeroCrossings = 0;
        buffer.MeasureFrameAt(static_cast<uint32_t>(m), intensity, zeroCrossings);
        data.levels.push_back(intensity);
        data.zeroCrossings.push_back(zeroCrossings);
    }
    const size_t count = data.levels.size();
    if (count == 0)
        return 0;
    double mean = 0.0;
    for (int32_t z : data.zeroCrossings)
        mean += z;
    mean /= double(count);
    double variance = 0.0;
    for (int32_t z : data.zeroCrossings)
        variance += (z - mean) * (z - mean);
    // Noise is judged against the range itself. Crossings of 10, 10, 10 and 50 have mean 20 and
    // deviation 17.3, so the threshold is 32 and only the last frame is noise. With equal counts
    // no frame exceeds it.
    const int threshold = static_cast<int>(0.7 * std::sqrt(variance / double(count)) + mean);
    data.frameTypes.resize(count);
    // Noise is tested first, so a quiet frame with many crossings does not become a pause. The
    // caller must have set pauseLevel.
    for (size_t i = 0; i < count; ++i)
        data.frameTypes[i] = data.zeroCrossings[i] > threshold  ? FRAME_NOISE
                             : data.levels[i] < data.pauseLevel ? FRAME_PAUSE
                                                                : FRAME_SPEECH;
    return static_cast<int>(count);
}

void ClassifyPauseFrames(CPauseData& data, CAudioBufferFrames& buffer, const IPaneColumnsSource* pane,
                         int stepMs, int start, int end, int pauseSigma, int pauseIntensity)
{
    data.levels.clear();
    data.zeroCrossings.clear();
    data.frameTypes.clear();
    const int64_t step = int64_t(buffer.m_nSampleRate) * stepMs / 1000;
    data.step = static_cast<int32_t>(step);
    const int n = FrameSize(buffer);
    if (step <= 0 || n == 0)
        return;
    std::vector<int32_t> deviations;
    for (int64_t d = int64_t(start) + n; d < int64_t(end) - n; d += step) {
        SpectralSpread s;
        // Stopping, not skipping, keeps the frames evenly spaced, which FindPauses relies on when
        // it turns an index into a position.
        if (!ComputeSpectralSpread(buffer, pane, static_cast<int>(d), s))
            break;
        data.levels.push_back(s.intensity);
        data.zeroCrossings.push_back(s.zeroCrossings);
        deviations.push_back(static_cast<int32_t>(s.deviation));
    }
    data.frameTypes.resize(data.levels.size());
    for (size_t i = 0; i < data.levels.size(); ++i)
        data.frameTypes[i] =
            deviations[i] <= pauseSigma && data.levels[i] <= pauseIntensity ? FRAME_PAUSE : FRAME_SPEECH;
}

int ClassifyFramesByBandIntensity(CPauseData& data, const PcmChannelView& view, uint32_t rate,
                                  int windowIndex, unsigned stepMs, int start, int end)
{
    data.levels.clear();
    data.zeroCrossings.clear();
    data.frameTypes.clear();
    const int64_t step = int64_t(stepMs) * rate / 1000;
    data.step = static_cast<int32_t>(step);
    if (step <= 0)
        return 0;
    const int64_t last = int64_t(end) - kPauseBandSettings.nbPoint; // positions below it are measured
    // Rounds up so that a last partial step still gets its frame: 1000 samples at a step of 220
    // give 5 positions, 0 to 880 from start.
    const int64_t count = last > start ? (last - start + step - 1) / step : 0;
    data.levels = PauseBandLevels(view, rate, windowIndex, start, step, count);
    data.frameTypes.resize(data.levels.size());
    // Speech must be at least 6 above pauseLevel: with 40, a level of 45 is a pause and 46 is
    // speech.
    for (size_t i = 0; i < data.levels.size(); ++i)
        data.frameTypes[i] = data.levels[i] >= data.pauseLevel + 6 ? FRAME_SPEECH : FRAME_PAUSE;
    return static_cast<int>(data.levels.size());
}

// Positions are offset + step * index, so offset has to be where frame 0 was measured: start plus
// the frame size after ClassifyFrames or ClassifyPauseFrames, but start itself after
// ClassifyFramesByBandIntensity.
void FindPauses(CPauseData& data, int offset, unsigned minimumMs, uint32_t rate)
{
    data.pauseCentres.clear();
    data.pauses.clear();
    if (data.frameTypes.empty() || data.step <= 0)
        return;
    const uint64_t step = static_cast<uint64_t>(data.step);
    // The minimum in whole steps, rounded down; a run must be longer than this. At 22050 Hz with a
    // step of 220, 200 ms gives 20, so 21 frames are needed.
    const uint64_t runs = uint64_t(rate) * minimumMs / (step * 1000);
    data.frameTypes[0] = FRAME_FIRST;
    const size_t count = data.frameTypes.size();
    size_t i = 0;
    while (i < count) {
        if (data.frameTypes[i] != FRAME_PAUSE) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < count && data.frameTypes[j] == FRAME_PAUSE)
            ++j;
        // A run that reaches the last frame has no speech after it and is not recorded as a pause.
        if (j >= count)
            break;
        if (j - i > runs) {
            data.pauseCentres.push_back(static_cast<int32_t>(offset + int64_t(step * (i + j + 1) / 2)));
            const int64_t first = offset + int64_t(step * i);
            data.pauses.push_back(
                {static_cast<int32_t>(first), static_cast<int32_t>(first + int64_t(step * (j - i)))});
        }
        // Frame j ended the run and is known not to be a pause, so the search goes on behind it.
        i = j + 1;
    }
}
