/*
 * Estimates a fundamental frequency from how the spectral peaks of neighbouring columns shift
 * together. Compute turns each column into a level spectrum and a peak list and can strip steady
 * tones; SetColumnPeaks supplies ready lists instead. ComputeBrushFo builds a template of teeth
 * from the centre column, fits a frequency scale for each step forwards and backwards, and weights
 * the teeth by the shifted peaks that hit them. CombSieve scores what remains, and the best score
 * gives the result in Hz, or 0 for none. The peak lists outlive Free, which drops the level grid.
 */
#include "analysis/spectral_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/peak_picking.h"
#include "analysis/transforms.h"

namespace {
constexpr double kScale8 = 256.0 * 1000.0; // 8-bit samples as in the frame engine's long frame
} // namespace

void CBrushPeaks::ColumnSpectrum(const PcmChannelView& view, uint32_t rate, int64_t start,
                                 const std::vector<double>& window, const CFoSettings& s, bool enhance,
                                 std::vector<double>& levels)
{
    const int n = static_cast<int>(window.size());
    std::vector<double> x(static_cast<size_t>(n));
    ReadWindowedFrame(view, start, kScale8, window, x);
    RealFftInPlace(n, x.data());
    levels.assign(static_cast<size_t>(n / 2), 0.0);
    const double norm = 10.0 * double(n) * double(n);
    // The transform packs its result into the one array, with the real part of bin i at i and the
    // imaginary part at n - i. Bin 0 has no imaginary part, and n - 0 would lie outside the array.
    for (int i = 0; i < n / 2; ++i) {
        const double re = x[i];
        const double im = i == 0 ? 0.0 : x[n - i];
        double level = 10.0 * std::log10(std::max((re * re + im * im) / norm, 1e-14));
        if (enhance)
            level = ShapeCombValue(level, double(i) * rate / n, s, true);
        levels[i] = std::max(level, 0.0);
    }
}

// Once computed, a further call returns at once and ignores its arguments, so Free must come
// before a run over another range or with other settings.
bool CBrushPeaks::Compute(const PcmChannelView& view, uint32_t rate, int frameSize, int windowIndex,
                          const CFoSettings& s, uint32_t begin, uint32_t end, int columns)
{
    if (m_computed)
        return true;
    if (view.frames == 0 || !view.data || rate == 0 || columns <= 0 || end <= begin || frameSize < 4 ||
        (frameSize & (frameSize - 1)) != 0)
        return false;
    const int nb = frameSize;
    const int half = nb / 2;
    std::vector<double> window(static_cast<size_t>(nb), 1.0);
    BuildWindowTable(windowIndex, window);
    m_grid.assign(static_cast<size_t>(columns + 1) * half, 0.0);
    const int64_t span = int64_t(end) - begin;
    std::vector<double> levels;
    for (int i = 0; i < columns; ++i) {
        // The frame is centred on the column's sample: with a begin of 10000, a span of 8000, 100
        // columns and 512-sample frames, column 25 starts at 10000 + 2000 - 256 = 11744.
        const int64_t start = std::max<int64_t>(0, int64_t(begin) + i * span / columns - half);
        ColumnSpectrum(view, rate, start, window, s, settings.EnhanceSpectrum != 0, levels);
        std::copy(levels.begin(), levels.end(), m_grid.begin() + int64_t(i) * half);
    }

    m_peaks.assign(static_cast<size_t>(columns + 2), PEAKARRAY{});
    const double binHz = double(rate) / nb;
    for (int col = 0; col < columns; ++col) {
        const double* v = m_grid.data() + int64_t(col) * half;
        PEAKARRAY& list = m_peaks[col];
        int count = 0;
        for (int o = 1; o <= half - 2; ++o) {
            // The strict test on the left and the loose one on the right report a flat top once,
            // at its first bin.
            if (!(v[o - 1] < v[o] && v[o] >= v[o + 1]))
                continue;
            int left = o - 1;
            for (int l = o; l >= 1; --l)
                if (l + 1 < half && v[l] < v[l - 1] && v[l] <= v[l + 1] && v[o] - v[l] >= s.SNRatio) {
                    left = l;
                    break;
                }
            int right = o + 1;
            for (int q = std::max(left, 1); q < half - 1; ++q)
                if (v[q] < v[q - 1] && v[q] <= v[q + 1] && v[o] - v[q] >= s.SNRatio) {
                    right = q;
                    break;
                }
            int reported = o;
            double highest = 0.0;
            for (int r = left; r < right; ++r)
                if (v[r] > highest) {
                    highest = v[r];
                    reported = r;
                }
            // Parabolic interpolation between bins. Levels of 40, 50 and 44 give a = 6 and b = 10,
            // a shift of 0.125 bin towards the higher neighbour; at 31.25 Hz per bin, bin 32
            // becomes 1003 Hz. The peak test makes b positive and a at least 0, so the divisor
            // cannot be 0.
            const double a = v[o] - v[o + 1];
            const double b = v[o] - v[o - 1];
            const int frequency = static_cast<int>(reported * binHz - 0.5 * binHz * (a - b) / (a + b));
            // Pairs of frequency and level fill the list from index 0, with the count at 256. The
            // scan runs upwards, so a full list has kept the peaks found at the lowest bins.
            if (frequency < s.GenMaxHarm && count < kBrushPeakCapacity) {
                list.values[2 * count] = frequency;
                list.values[2 * count + 1] = static_cast<int32_t>(v[o]);
                ++count;
            }
        }
        list.values[256] = count;
    }
    // These fields must be set before RemoveTones, which takes its column count from m_columns.
    m_frameSize = nb;
    m_begin = begin;
    m_end = end;
    m_columns = columns;
    // Converts the shortest tone from milliseconds to columns: 200 ms at 16000 Hz are 3200
    // samples, and with 100 columns over 16000 samples that makes 20.
    if (settings.RemoveTone)
        RemoveTones(
            static_cast<int>(double(settings.ToneMinDuration) * rate / 1000.0 * columns / double(span)));
    m_computed = true;
    return true;
}

void CBrushPeaks::RemoveTones(int u)
{
    const int columns = std::min<int>(m_columns, static_cast<int>(m_peaks.size()));
    const int delta = settings.ToneDelta;
    for (int j = 0; j < columns; ++j) {
        for (int p = 0; p < m_peaks[j].Count(); ++p) {
            const int w = m_peaks[j].Frequency(p);
            int last = j;
            bool remove = false, stop = false;
            // Follows the peak at w through the later columns; last is the latest column with a
            // peak closer than delta. The length is tested at a peak that does not match: past u
            // columns the track is marked for removal, otherwise a peak above w ends it. Columns
            // with only lower peaks, or none, do not end a track.
            for (int l = j + 1; l < columns && !remove && !stop; ++l) {
                const PEAKARRAY& next = m_peaks[l];
                for (int k = 0; k < next.Count(); ++k) {
                    const int d = next.Frequency(k);
                    if (std::abs(w - d) < delta) {
                        last = l;
                        break;
                    }
                    if (last - j > u) {
                        remove = true;
                        break;
                    }
                    if (d > w) {
                        stop = true;
                        break;
                    }
                }
            }
            if (stop)
                break; // a higher peak ends the column's tracks: go on with the next column
            if (!remove)
                continue;
            for (int col = j; col < last; ++col) {
                PEAKARRAY& list = m_peaks[col];
                for (int k = 0; k < list.Count(); ++k)
                    if (std::abs(list.Frequency(k) - w) < delta) {
                        // Closes the gap so that the pairs stay contiguous: with 5 peaks and k =
                        // 2, entries 6 to 9 move to 4 to 7 and the freed pair at 8 is cleared.
                        const int count = list.Count();
                        std::copy(list.values.begin() + 2 * (k + 1), list.values.begin() + 2 * count,
                                  list.values.begin() + 2 * k);
                        list.values[2 * (count - 1)] = 0;
                        list.values[2 * (count - 1) + 1] = 0;
                        list.values[256] = count - 1;
                        break;
                    }
            }
            break; // the column's lists changed: go on with the next column
        }
    }
}

void CBrushPeaks::SetColumnPeaks(std::vector<PEAKARRAY> lists)
{
    // The size must be read before the move below empties lists.
    m_columns = static_cast<int>(lists.size());
    m_peaks = std::move(lists);
}

void CBrushPeaks::Free()
{
    // The swap gives the memory back, which clear() need not do. m_peaks stays, so ComputeBrushFo
    // can still be called.
    std::vector<double>().swap(m_grid);
    m_computed = false;
}

std::vector<double> CBrushPeaks::ColumnLevels(int column) const
{
    const int half = m_frameSize / 2;
    if (column < 0 || column > m_columns || m_grid.size() < size_t(column + 1) * half)
        return {};
    return {m_grid.begin() + int64_t(column) * half, m_grid.begin() + int64_t(column + 1) * half};
}

int ComputeBrushFo(const CBrushPeaks& brush, int position, int zeroCrossings, uint32_t rate,
                   const CFoSettings& in, CCombState& state)
{
    const CFoSettings s = BoundedCombSettings(in);
    const std::vector<PEAKARRAY>& peaks = brush.Peaks();
    const int C = brush.Columns();
    const int64_t S = int64_t(brush.End()) - brush.Begin();
    // A and H have one cell per Hz up to half the rate, so a frequency serves directly as an
    // index.
    const int cells = static_cast<int>(rate / 2);
    const int steps = std::clamp(brush.settings.BrushNbFrames, 1, 7);
    if (peaks.empty() || C <= 0 || S <= 0 || cells < 4)
        return 0;

    // Scale tables, one per direction.
    std::vector<double> scales[2] = {std::vector<double>(size_t(steps), 1.0),
                                     std::vector<double>(size_t(steps), 1.0)};
    // The distance between steps in columns, at least 1: 10 ms at 16000 Hz are 160 samples, which
    // is 10 columns when 1000 columns cover 16000 samples.
    const int d = std::max<int>(1, static_cast<int>((int64_t(rate) * s.RetainInterval / 1000) * C / S));
    const int64_t centreSample =
        std::max<int64_t>(brush.Begin(), int64_t(position) + rate / 50 + brush.FrameSize() / 2);
    const int c = static_cast<int>(std::min<int64_t>((centreSample - brush.Begin()) * (C - 1) / S, C - 1));

    const int width = std::max(1, s.RetainToothWidth);
    std::vector<double> teeth(size_t(width), 0.0);
    // For a width of 4 the tooth is 60, 55, 40 and 15 from its centre outwards, provided
    // ToothHalfWidth does not cut it shorter.
    for (int k = 0; k < width && k < s.ToothHalfWidth; ++k)
        teeth[k] = std::max(0.0, 60.0 - 80.0 * k * k / (double(width) * width));
    std::vector<double> A(size_t(cells), 0.0);
    std::vector<int> H(size_t(cells), 0);

    // Template from the centre column.
    double energy = 0.0;
    const PEAKARRAY& centre = peaks[c];
    for (int p = 0; p < centre.Count(); ++p) {
        const int F = centre.Frequency(p), L = centre.Level(p);
        energy += 60.0 * L;
        // Teeth are assigned, not added, so where two overlap the later peak wins. A peak too near
        // the edge gets no tooth but still counts in energy.
        if (F - width >= 0 && F + width < cells)
            for (int k = -width + 1; k < width; ++k)
                A[F + k] = std::trunc(teeth[std::abs(k)] * L);
    }

    auto columnOf = [&](int direction, int m) { return c + direction * m * d; };
    const double deviation = s.RetainDeviation / 100.0;
    const double stepSize = s.RetainStep / 1000.0;
    for (int dir = 0; dir < 2; ++dir) {
        const int direction = dir == 0 ? 1 : -1;
        std::vector<double>& table = scales[dir];
        for (int m = 1; m <= steps; ++m) {
            const int q = columnOf(direction, m);
            if (q < 1 || q >= C || stepSize <= 0.0)
                continue;
            double bestScale = 1.0, bestScore = 0.0;
            // A deviation of 5 and a step of 10 try scales from 0.95 to 1.05 in steps of 0.01.
            // Steps not yet fitted hold 1.0, so the product combines this trial with the scales of
            // the nearer steps. A step size of 0 was ruled out above because the loop would never
            // end.
            for (double scale = 1.0 - deviation; scale <= 1.0 + deviation; scale += stepSize) {
                table[m - 1] = scale;
                double product = 1.0;
                for (double v : table)
                    product *= v;
                double score = 0.0;
                for (int p = 0; p < peaks[q].Count(); ++p) {
                    const double f = peaks[q].Frequency(p) * product;
                    if (f >= 0.0 && f < cells)
                        score += peaks[q].Level(p) * A[static_cast<size_t>(f)];
                }
                if (score > bestScore) {
                    bestScore = score;
                    bestScale = scale;
                }
            }
            // A weak match falls back to the neutral scale 1.0, so it does not disturb the
            // products of the steps further out.
            table[m - 1] = energy > 0.0 && bestScore / energy >= s.SNRatio ? bestScale : 1.0;
        }
    }

    // Hits: every cell of a tooth that a shifted peak of a step column lands in.
    for (int dir = 0; dir < 2; ++dir) {
        const int direction = dir == 0 ? 1 : -1;
        for (int m = 1; m <= steps; ++m) {
            const int q = columnOf(direction, m);
            if (q < 1 || q >= C)
                continue;
            double product = 1.0;
            for (int k = 0; k < m; ++k)
                product *= scales[dir][k];
            for (int p = 0; p < peaks[q].Count(); ++p) {
                const double f = peaks[q].Frequency(p) * product;
                if (f < 0.0 || f >= cells)
                    continue;
                const int i = static_cast<int>(f);
                if (A[i] <= 0.0)
                    continue;
                int lo = i;
                while (lo > 0 && A[lo] > 0.0)
                    --lo;
                int hi = i + 1;
                while (hi < cells && A[hi] > 0.0)
                    ++hi;
                // A product of exactly 1.0 means the peak did not shift, and it sets the hits of
                // the tooth back to 0 instead of adding one. Later steps can count again, so the
                // order of the steps matters.
                for (int cell = lo; cell < hi; ++cell)
                    H[cell] = product == 1.0 ? 0 : H[cell] + 1;
            }
        }
    }

    for (int i = 0; i < cells; ++i)
        A[i] *= H[i];
    HARMONIC templatePeaks[kHarmonicPeakCapacity] = {};
    uint32_t count = 0;
    double highest = 0.0;
    // The index of a maximum is its frequency in Hz. A peak of level 50 has a tooth top of 60 * 50
    // = 3000; five hits make it 15000, which the scaling below brings to about 10000. Teeth
    // without hits are 0 and drop out.
    for (int i = 1; i <= cells - 2 && count < uint32_t(kHarmonicPeakCapacity); ++i)
        if (A[i] > A[i - 1] && A[i] >= A[i + 1]) {
            templatePeaks[count++] = {i, static_cast<int32_t>(std::min(A[i], 2.0e9))};
            highest = std::max(highest, A[i]);
        }
    // The sieve's integer scores take levels up to 10000 without overflow; larger templates are
    // scaled down as a whole, which keeps the ranking of the candidates.
    if (highest > 10000.0)
        for (uint32_t p = 0; p < count; ++p)
            templatePeaks[p].level = static_cast<int32_t>(templatePeaks[p].level * (10000.0 / highest));
    state.HarmonicPeakList.Clear();
    std::copy_n(templatePeaks, count, state.HarmonicPeakList.peaks);
    state.HarmonicPeakList.count = count;
    if (state.m_spectro.empty())
        state.m_spectro.resize(1);
    for (uint32_t p = 0; p < count && p < state.m_spectro[0].harmonics.size(); ++p)
        state.m_spectro[0].harmonics[p] = templatePeaks[p];

    // The sieve's passes vote into the score curve; the brush takes the highest local maximum of
    // the whole search range, without the sieve's level test.
    CombSieve(templatePeaks, count, 1e300, zeroCrossings, 0, s, state);
    int fo = 0;
    double best = 0.0;
    const std::vector<double>& score = state.CombScoreCurve;
    // Of equal maxima the lowest frequency wins, because a later one must exceed best.
    for (int i = s.FZeroMin + 1; i <= s.FZeroMax - 2 && i + 1 < int(score.size()); ++i)
        if (score[i] > score[i - 1] && score[i + 1] <= score[i] && score[i] > best) {
            best = score[i];
            fo = i;
        }
    if (zeroCrossings > s.VoisSeuil || count == 0)
        fo = 0;
    if (fo != 0) {
        int top = 0;
        for (uint32_t p = 0; p < count; ++p)
            top = std::max(top, templatePeaks[p].frequency);
        int hits = 0;
        const int w = s.ToothHalfWidth;
        // Counts template peaks within w of a multiple of fo: for fo = 200 and w = 10 these are
        // 190 to 210, 390 to 410 and so on. With a TauxHarm of 50 and 9 peaks, at least 50 * 9 /
        // 100 = 4 hits are needed to keep fo.
        for (int h = 1; h <= 100 && h * fo <= top; ++h)
            for (uint32_t p = 0; p < count; ++p)
                if (templatePeaks[p].frequency >= h * fo - w && templatePeaks[p].frequency <= h * fo + w)
                    ++hits;
        if (hits < s.TauxHarm * static_cast<int>(count) / 100)
            fo = 0;
    }
    return fo;
}
