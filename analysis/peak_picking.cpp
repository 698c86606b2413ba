/*
 * Turns sampled spectra into short lists of peaks, then thins these lists or draws them as lines.
 * Values are first shaped by a zero level, a tilt that rises with frequency and a contrast; the
 * local maxima are then found and their frequencies refined by a parabola through three samples.
 * Fourier spectra go through the shared scan, all-pole spectra through a scan of their own with a
 * prominence test on the levels. A frequency of 0 marks an entry to be dropped, and the packing
 * loops close the gaps in order. The line spectrum and the retention filter both rewrite the lists
 * they are given.
 */
#include "analysis/peak_picking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void HARMONICPEAKLIST::Clear()
{
    std::fill(std::begin(peaks), std::end(peaks), HARMONIC{});
    count = 0;
}

double CombTilt(double frequency, int enhancement)
{
    // 3.3 log10 is close to log2: the tilt is the enhancement in dB per octave above 100 Hz.
    if (frequency < 100.0)
        return 0.0;
    // With an enhancement of 6 the tilt is 19.8 dB at 1000 Hz; at 100 Hz the logarithm is 0, so
    // the tilt starts without a jump.
    return 3.3 * enhancement * std::log10(frequency / 100.0);
}

double ShapeCombValue(double x, double frequency, const CFoSettings& s, bool withZeroLevel)
{
    return ShapeCombValueWithTilt(x, CombTilt(frequency, s.ProcessEnhancement), s, withZeroLevel);
}

double ShapeCombValueWithTilt(double x, double tilt, const CFoSettings& s, bool withZeroLevel)
{
    const double zero = withZeroLevel ? s.ProcessZeroTreshold : 0.0;
    // The contrast counts in tenths: a factor of 10 leaves the sum as it is, 20 doubles it.
    return s.ProcessMultFactor * (x + zero + tilt) / 10.0;
}

// The returned span points into the table, so a later call with other arguments invalidates it or
// changes its values.
std::span<const double> CombTiltTable::Of(double binHz, int count, int enhancement)
{
    // The initial spacing of -1 makes the first call with a real spacing fill the table.
    if (binHz != m_binHz || enhancement != m_enhancement || count != int(m_tilt.size())) {
        m_binHz = binHz;
        m_enhancement = enhancement;
        m_tilt.resize(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            m_tilt[size_t(i)] = CombTilt(i * binHz, enhancement);
    }
    return m_tilt;
}

uint32_t ScanShapedPeaks(std::span<const double> y, double binHz, const CFoSettings& s, HARMONIC* out,
                         uint32_t capacity, double* ymaxOut)
{
    const int n = static_cast<int>(y.size());
    // Starting from 0 keeps the maximum from going negative: with a ProcessDeltaMax of 30, a
    // spectrum wholly below 0 is still held to a threshold of -30.
    double ymax = 0.0;
    for (int i = 2; i <= n - 2; ++i)
        ymax = std::max(ymax, y[i]);
    if (ymaxOut)
        *ymaxOut = ymax;
    // The maximum is taken over the whole spectrum, not just the band, so a strong value outside
    // the band limits also raises this threshold.
    const double threshold = ymax - s.ProcessDeltaMax;
    // Until a valley is met inside the band, a peak is measured against 0.
    double valley = 0.0;
    uint32_t count = 0;
    for (int i = 1; i <= n - 2 && count < capacity; ++i) {
        const double f = i * binHz;
        if (f < s.GenMinHarm || f > s.GenMaxHarm)
            continue;
        // The latest valley replaces the one before even when it is shallower. Strict on the left
        // and loose on the right, both tests take a flat top or bottom at its first bin.
        if (y[i] < y[i - 1] && y[i + 1] >= y[i]) {
            valley = y[i];
        } else if (y[i] > y[i - 1] && y[i + 1] <= y[i] && y[i] > threshold && y[i] > valley + s.SNRatio) {
            // The peak test makes b positive and a at least 0, so the divisor cannot be 0. For
            // values 10, 20, 16, a is 4 and b is 10: the peak moves 0.21 bins up, towards the
            // higher neighbour.
            const double a = y[i] - y[i + 1];
            const double b = y[i] - y[i - 1];
            out[count].level = static_cast<int32_t>(std::trunc(y[i]));
            out[count].frequency = static_cast<int32_t>(std::trunc(f - 0.5 * binHz * (a - b) / (a + b)));
            ++count;
        }
    }
    return count;
}

void PickFftPeaksFromSpectrum(std::span<const int16_t> spectrum, int rate, const CFoSettings& s,
                              HARMONICPEAKLIST& list)
{
    list.Clear();
    const size_t half = spectrum.size();
    // The list is already cleared here, so a spectrum too short to hold a peak gives an empty
    // list.
    if (half < 3 || rate <= 0)
        return;
    // Value i of an M-point spectrum lies at i x rate / M: the peaks carry their true frequency, so
    // the band limits select the frequencies the user set and the readouts are right for any N and M.
    const double binHz = double(rate) / double(2 * half);
    std::vector<double> y(half);
    for (size_t i = 0; i < half; ++i)
        y[i] = ShapeCombValue(spectrum[i], i * binHz, s, true);
    list.count = ScanShapedPeaks(y, binHz, s, list.peaks, kHarmonicPeakCapacity);
}

void PickLpcPeaksFromPowers(std::span<const double> power, double stepHz, int frameLength,
                            const CFoSettings& s, HARMONICPEAKLIST& list)
{
    list.Clear();
    const int K = static_cast<int>(power.size());
    if (K < 3 || frameLength <= 0)
        return;
    std::vector<double> S(K);
    for (int k = 0; k < K; ++k)
        S[k] = ShapeCombValue(power[k], k * stepHz, s, true);
    const double norm = double(frameLength) * double(frameLength);
    auto levelOf = [&](int k) {
        // The floor of 1e-14 keeps the logarithm defined for zero or negative shaped values and
        // gives them -140.
        return static_cast<int32_t>(std::trunc(10.0 * std::log10(std::max(S[k] / norm, 1e-14))));
    };
    uint32_t count = 0;
    for (int k = 1; k <= K - 2 && count < kHarmonicPeakCapacity; ++k) {
        const double F = k * stepHz;
        if (F < s.GenMinHarm || F > s.GenMaxHarm)
            continue;
        if (S[k] < S[k - 1] && S[k + 1] >= S[k]) {
            // Valleys are stored with frequency 0 beside the peaks, since the prominence test
            // needs their levels; they also count towards the capacity.
            list.peaks[count++] = {0, levelOf(k)};
        } else if (S[k] > S[k - 1] && S[k + 1] <= S[k]) {
            const double a = S[k] - S[k + 1];
            const double b = S[k] - S[k - 1];
            list.peaks[count++] = {static_cast<int32_t>(std::trunc(F - 0.5 * stepHz * (a - b) / (a + b))),
                                   levelOf(k)};
        }
    }
    if (count == 0)
        return;
    // Prominence: a peak must rise SNRatio above both neighbouring extrema.
    for (uint32_t e = 1; e + 1 < count; ++e) {
        HARMONIC& h = list.peaks[e];
        if (h.frequency != 0 &&
            (h.level - list.peaks[e - 1].level < s.SNRatio || h.level - list.peaks[e + 1].level < s.SNRatio))
            h.frequency = 0;
    }
    // Entry 0 stays where it is; the peaks kept among 1..count-2 follow it; the last entry is dropped.
    uint32_t kept = 1;
    for (uint32_t e = 1; e + 1 < count; ++e)
        if (list.peaks[e].frequency != 0)
            list.peaks[kept++] = list.peaks[e];
    for (uint32_t e = kept; e < kHarmonicPeakCapacity; ++e)
        list.peaks[e] = HARMONIC{};
    list.count = kept;
}

void WriteLineSpectrum(HARMONICPEAKLIST& list, std::span<int16_t> cells, double hzPerCell)
{
    std::fill(cells.begin(), cells.end(), int16_t(0));
    const uint32_t count = std::min<uint32_t>(list.count, kHarmonicPeakCapacity);
    for (uint32_t e = 0; e < count; ++e) {
        HARMONIC& h = list.peaks[e];
        // The lift is written back to the list, so a second call on the same list would raise the
        // levels again. A level of -60 becomes 0 and stays; -61 is dropped.
        h.level += 60;
        if (h.level < 0)
            h = HARMONIC{};
    }
    uint32_t kept = 0;
    // The last slot is not examined and is cleared below, so at most 127 peaks remain and a zero
    // entry always follows them.
    for (uint32_t e = 0; e < kHarmonicPeakCapacity - 1; ++e)
        if (list.peaks[e].frequency != 0)
            list.peaks[kept++] = list.peaks[e];
    for (uint32_t e = kept; e < kHarmonicPeakCapacity; ++e)
        list.peaks[e] = HARMONIC{};
    list.count = kept;
    if (hzPerCell <= 0.0)
        return;
    for (uint32_t e = 0; e < kept; ++e) {
        const double cell = std::trunc(list.peaks[e].frequency / hzPerCell);
        // Peaks beyond the last cell are not drawn but stay in the list; of two peaks in one cell
        // the later one wins.
        if (cell >= 0.0 && cell < double(cells.size()))
            cells[static_cast<size_t>(cell)] = static_cast<int16_t>(list.peaks[e].level * 16);
    }
}

int SelectHarmonicPeaks(HARMONIC* entries, unsigned columnCount, unsigned entriesPerColumn,
                        double msPerColumn, const CFoSettings& s)
{
    if (!entries || entriesPerColumn == 0)
        return 1;
    constexpr int kCells = 5000;
    // A width of 0 leaves the loop below empty, so the division by w x w is never reached.
    const int w = std::clamp(s.RetainToothWidth, 0, kMaxToothHalfWidth);
    std::vector<int> tooth(2 * kMaxToothHalfWidth + 1, 0);
    for (int k = -w + 1; k <= w - 1; ++k)
        tooth[k + kMaxToothHalfWidth] =
            std::max(0, static_cast<int>(std::trunc(60.0 - 80.0 * k * k / (double(w) * w))));
    std::vector<int64_t> score(kCells, 0);
    // The distance in columns between the two compared: an interval of 50 at 12 ms per column
    // gives 4. It is at least 1, so a column is not compared with itself.
    const unsigned d =
        static_cast<unsigned>(std::max(1.0, std::trunc(s.RetainInterval / std::max(msPerColumn, 1e-9))));
    if (columnCount <= d)
        return 1;
    auto leading = [&](const HARMONIC* col) {
        unsigned n = 0;
        while (n < entriesPerColumn && col[n].frequency != 0)
            ++n;
        // A column without a closing zero entry counts as empty and is skipped.
        return n == entriesPerColumn ? 0u : n;
    };
    const double c = s.RetainDeviation / 100.0;
    // A step of 0 would never leave the scaling loop; the finest step the setting can express is used.
    const double a = std::max(s.RetainStep, 1) / 1000.0;
    // Going upwards, the later column is read before its own turn to be filtered; the last d
    // columns have no partner and stay unchanged.
    for (unsigned j = 0; j + d < columnCount; ++j) {
        HARMONIC* col = entries + size_t(j) * entriesPerColumn;
        const HARMONIC* later = entries + size_t(j + d) * entriesPerColumn;
        const unsigned c1 = leading(col);
        const unsigned c2 = leading(later);
        if (c1 == 0 || c2 == 0)
            continue;
        for (unsigned e = 0; e < c2; ++e) {
            const int f = later[e].frequency;
            // Peaks too near either end of the score cells are left out, since their teeth would
            // reach past it.
            if (f <= w || f >= 4936)
                continue;
            for (int k = -w + 1; k <= w - 1; ++k)
                score[f + k] += int64_t(tooth[k + kMaxToothHalfWidth]) * later[e].level;
        }
        double bestScale = 1.0;
        int64_t bestScore = 0;
        // A deviation of 5 and a step of 10 try scales from 0.95 up to about 1.05 in steps of
        // 0.01, to follow a voice whose pitch glides between the columns.
        for (double sc = 1.0 - c; sc < 1.0 + c; sc += a) {
            int64_t total = 0;
            for (unsigned e = 0; e < c1; ++e) {
                const double cell = std::trunc(col[e].frequency * sc);
                if (cell >= 0.0 && cell < kCells)
                    total += score[static_cast<size_t>(cell)] * col[e].level;
            }
            // Of equal totals the lowest scale wins.
            if (total > bestScore) {
                bestScore = total;
                bestScale = sc;
            }
        }
        // Below this score the columns do not match well enough to judge single peaks, and the
        // column keeps them all.
        if (bestScore > int64_t(s.RetainMinScore) * 1000) {
            for (unsigned e = 0; e < c1; ++e) {
                const double cell = std::trunc(col[e].frequency * bestScale);
                if (cell >= 0.0 && cell < kCells &&
                    score[static_cast<size_t>(cell)] / 40 < s.RetainMinSupport)
                    col[e].frequency = 0;
            }
            unsigned kept = 0;
            for (unsigned e = 0; e + 1 < entriesPerColumn; ++e)
                if (col[e].frequency != 0)
                    col[kept++] = col[e];
            // At most entriesPerColumn - 1 peaks are kept, so the closing entry fits in the
            // column.
            col[kept] = HARMONIC{};
        }
    }
    return 1;
}

int SpectralValleyDepth(std::span<const int16_t> s)
{
    const int n = static_cast<int>(s.size());
    int last = 0;
    long long sum = 0;
    int count = 0;
    for (int k = 1; k <= n - 2; ++k) {
        if (s[k - 1] < s[k] && s[k] >= s[k + 1]) {
            last = s[k];
        } else if (s[k - 1] > s[k] && s[k] <= s[k + 1]) {
            // Each valley is measured from the latest peak before it: 10, 30, 12, 25, 15, 20 gives
            // depths 18 and 10, mean 14.
            sum += last - s[k];
            ++count;
        }
    }
    return count ? static_cast<int>(sum / count) : 0;
}
