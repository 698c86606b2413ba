/*
 * Estimates the fundamental frequency of one spectrum frame by letting its peaks vote for the
 * frequencies they could be harmonics of. ComputeFoCombSpectrum shapes the spectrum, extracts the
 * peaks and passes them to CombSieve, which scores candidates from peak positions and from
 * spacings between neighbours, sorts them and applies voicing tests. A result of 0 means unvoiced
 * or no peaks. Score curve, candidates and peaks go into the caller's CCombState, whose vectors
 * are reused from one call to the next.
 */
#include "analysis/comb_fo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CFoSettings BoundedCombSettings(const CFoSettings& in)
{
    // These limits keep later indexing in bounds: the maximum sizes the score array, the half
    // width fits the tooth table and the candidate count fits the exported list.
    CFoSettings s = in;
    s.FZeroMax = std::clamp(s.FZeroMax, 0, kMaxCombFrequency);
    s.FZeroMin = std::clamp(s.FZeroMin, 0, kMaxCombFrequency);
    s.ToothHalfWidth = std::clamp(s.ToothHalfWidth, 0, kMaxToothHalfWidth);
    s.DynamicNbValue = std::clamp(s.DynamicNbValue, 0, kMaxCombCandidates);
    return s;
}

int CombSieve(const HARMONIC* peaks, uint32_t count, double levelReference, int zeroCrossings, int peakLevel,
              const CFoSettings& in, CCombState& state)
{
    const CFoSettings s = BoundedCombSettings(in);
    const int fmax = s.FZeroMax;
    const int fmin = s.FZeroMin;
    const int w = s.ToothHalfWidth;

    std::vector<int32_t> score(static_cast<size_t>(fmax), 0);
    int tooth[kMaxToothHalfWidth] = {};
    // A parabola from 60 at the centre that reaches zero before the edge: with w = 10, offsets 0,
    // 5, 8 and 9 weigh 60, 40, 8 and 0.
    for (int k = 0; k < w; ++k)
        tooth[k] = std::max(0, static_cast<int>(std::trunc(60.0 - 80.0 * k * k / (double(w) * w))));

    // A candidate votes only inside the search range and clear of both ends of the score array.
    auto inRange = [&](long long c) { return c >= fmin && c <= fmax && c < fmax - 64 && c > w; };

    // Peak pass: one vote counter over all ranks.
    if (s.MaxNbPeak > 0 && s.MaxNbDent > 0) {
        int votes = 0;
        // Once every vote is cast the higher ranks have nothing left to add.
        for (int h = 1; h <= s.MaxNbDent && votes < s.MaxNbPeak; ++h) {
            const int penalty = s.HarmonicRankPenalty * (h - 1);
            for (uint32_t p = 0; p < count; ++p) {
                const int f = peaks[p].frequency;
                if (f < s.MinHarmon || f > s.MaxHarmon || votes >= s.MaxNbPeak)
                    continue;
                // Counted before the range test, so a peak whose candidate falls outside still
                // uses up a vote.
                ++votes;
                // Rank h supposes that the peak is harmonic h: peaks at 200, 400 and 600 Hz all
                // vote for 200, at ranks 1, 2 and 3.
                const long long c = f / h;
                if (!inRange(c))
                    continue;
                // Here c is above w and at most fmax - 65, so c + k stays inside the array for
                // half widths up to 65.
                for (int k = -w + 1; k <= w - 1; ++k) {
                    const int t = tooth[std::abs(k)];
                    if (t > penalty)
                        score[c + k] += (t - penalty) * peaks[p].level;
                }
            }
        }
    }

    // Spacing pass over neighbouring peaks, its own vote counter.
    if (count >= 2 && s.DiffMaxNbPeak > 0 && s.DiffMaxNbDent > 0) {
        int votes = 0;
        for (int h = 1; h <= s.DiffMaxNbDent && votes < s.DiffMaxNbPeak; ++h) {
            const int penalty = s.HarmonicRankPenalty * (h - 1);
            // Neighbouring harmonics lie one fundamental apart, so 400 and 600 Hz point to 200
            // even when no peak stands there.
            for (uint32_t p = 0; p + 1 < count; ++p) {
                const HARMONIC& lo = peaks[p];
                const HARMONIC& hi = peaks[p + 1];
                if (lo.frequency < s.DiffMinHarmon || hi.frequency > s.DiffMaxHarmon ||
                    votes >= s.DiffMaxNbPeak)
                    continue;
                ++votes;
                // Unsigned, so a pair out of order gives a huge spacing that casts no vote.
                const long long c =
                    static_cast<uint32_t>(hi.frequency - lo.frequency) / static_cast<uint32_t>(h);
                if (!inRange(c))
                    continue;
                for (int k = -w + 1; k <= w - 1; ++k) {
                    const int t = tooth[std::abs(k)];
                    if (t <= penalty)
                        continue;
                    if (k == 0)
                        score[c] += (t - penalty) * ((lo.level + hi.level) / 2);
                    else
                        score[c + k] += (t - penalty) * lo.level;
                }
            }
        }
    }

    if (state.CombScoreCurve.size() < size_t(kMaxCombFrequency))
        state.CombScoreCurve.resize(kMaxCombFrequency);
    for (int i = 0; i < fmax; ++i)
        state.CombScoreCurve[i] = score[i];

    // Candidates: the first 32 local maxima of the score in frequency order, then best first (equal
    // scores keep their frequency order).
    state.CombCandidates.fill(COMBCANDIDATE{});
    int found = 0;
    // Strict on the left but not on the right, so a flat top counts once, at its left edge.
    for (int i = fmin + 1; i <= fmax - 2 && found < kMaxCombCandidates; ++i)
        if (score[i - 1] < score[i] && score[i] >= score[i + 1])
            state.CombCandidates[found++] = {i, score[i]};
    std::stable_sort(state.CombCandidates.begin(), state.CombCandidates.begin() + found,
                     [](const COMBCANDIDATE& a, const COMBCANDIDATE& b) { return a.score > b.score; });

    if (state.ExportedCandidates.size() < size_t(kMaxCombCandidates))
        state.ExportedCandidates.resize(kMaxCombCandidates);
    int fo = state.CombCandidates[0].frequency;
    for (int k = 0; k < s.DynamicNbValue; ++k)
        state.ExportedCandidates[k] = state.CombCandidates[k].frequency;

    // Voicing tests.
    if (zeroCrossings > s.VoisSeuil)
        fo = 0;
    // Unvoiced when the spectrum's reference lies more than IntensSeuil below peakLevel: with 80,
    // 30 and a reference of 45, 50 > 45 and fo becomes 0.
    if (peakLevel - s.IntensSeuil > levelReference)
        fo = 0;
    if (fo != 0) {
        int highest = 0;
        for (uint32_t p = 0; p < count; ++p)
            highest = std::max(highest, peaks[p].frequency);
        int hits = 0;
        for (int h = 1; h <= 100 && h * fo <= highest; ++h)
            for (uint32_t p = 0; p < count; ++p)
                if (peaks[p].frequency >= h * fo - w && peaks[p].frequency <= h * fo + w)
                    ++hits;
        // TauxHarm is a percentage of the peak count: 60 with 10 peaks asks for at least 6 hits
        // near multiples of fo.
        if (hits < s.TauxHarm * static_cast<int>(count) / 100)
            fo = 0;
    }
    // The candidates exported above are withdrawn for an unvoiced frame, while
    // state.CombCandidates and the score curve stay filled.
    if (fo == 0)
        std::fill_n(state.ExportedCandidates.begin(), s.DynamicNbValue, 0);
    return fo;
}

int ComputeFoCombSpectrum(std::span<const int16_t> spectrum, int frameSize, int rate, int zeroCrossings,
                          int peakLevel, const CFoSettings& s, CCombState& state)
{
    const int half = std::min<int>(frameSize / 2, static_cast<int>(spectrum.size()));
    HARMONIC peaks[kHarmonicPeakCapacity] = {};
    uint32_t count = 0;
    double ymax = 0.0;
    if (half >= 3 && rate > 0 && frameSize > 0) {
        const double binHz = double(rate) / frameSize;
        // One table and one buffer per thread: a screen of Fo runs this for every column.
        thread_local CombTiltTable tilts;
        thread_local std::vector<double> y;
        const std::span<const double> tilt = tilts.Of(binHz, half, s.ProcessEnhancement);
        y.resize(static_cast<size_t>(half));
        for (int i = 0; i < half; ++i)
            y[i] = ShapeCombValueWithTilt(spectrum[i], tilt[size_t(i)], s, false);
        count = ScanShapedPeaks(y, binHz, s, peaks, kHarmonicPeakCapacity, &ymax);
    }
    if (state.m_spectro.empty())
        state.m_spectro.resize(1);
    std::vector<HARMONIC>& spectro = state.m_spectro[0].harmonics;
    for (uint32_t p = 0; p < count && p < spectro.size(); ++p)
        spectro[p] = peaks[p];

    int fo = 0;
    if (count > 0) {
        fo = CombSieve(peaks, count, ymax, zeroCrossings, peakLevel, s, state);
    } else {
        // Without peaks the sieve does not run, so the exported list is zeroed here, with the same
        // bound applied to the raw setting; the score curve and candidates keep the last call's
        // contents.
        const int v = std::clamp(s.DynamicNbValue, 0, kMaxCombCandidates);
        if (state.ExportedCandidates.size() < size_t(kMaxCombCandidates))
            state.ExportedCandidates.resize(kMaxCombCandidates);
        std::fill_n(state.ExportedCandidates.begin(), v, 0);
    }
    state.HarmonicPeakList.Clear();
    std::copy_n(peaks, count, state.HarmonicPeakList.peaks);
    state.HarmonicPeakList.count = count;
    return fo;
}
