#include "analysis/period_marks.h"

#include <algorithm>
#include <cmath>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"
#include "analysis/transforms.h"

namespace {
// Marks are searched on 16-bit values; an 8-bit sample enters as (byte - 128) x 256.
constexpr double kMarkScale8 = 256.0;
// A mark whose sample lies below this fraction of the sound's peak marks silence.
constexpr double kSilentMark = 0.01;
// Past the ends of a voiced stretch, a cycle whose peak lies below this fraction of the sound's
// peak gets no mark.
constexpr double kQuietCycle = 0.0233;
// A track period this many times longer or shorter than the chain's last period is too far from it
// to be the next cycle's (a voice's period changes less from one cycle to the next).
constexpr double kChainOctave = 1.3;
} // namespace

std::vector<int32_t> FindPeriodMarks(const PcmChannelView& v, int64_t first, int64_t end, int rate,
                                     const std::function<int(int64_t)>& foAt)
{
    std::vector<int32_t> marks;
    end = std::min<int64_t>(end, v.frames);
    if (rate <= 0 || first < 0 || end <= first)
        return marks;
    const int64_t length = end - first;
    const int64_t lastFrame = int64_t(v.frames) - 1;
    int64_t i = 0, last = 0;
    bool firstPeriod = true;
    while (i < length) {
        const int fo = foAt(first + i);
        if (fo <= 0) {
            while (i < length && foAt(first + i) <= 0)
                ++i;
            firstPeriod = true;
            continue;
        }
        int64_t period = rate / fo;
        if (period <= 0)
            period = 1;
        if (firstPeriod)
            period += period / 4;
        last += period;
        // The most negative sample of the period (the first of equals).
        double lowest = 0.0;
        int64_t at = -1;
        for (int64_t k = i; k < i + period && first + k <= lastFrame; ++k) {
            const double value = PcmSampleValue(v, first + k, kMarkScale8);
            if (value < lowest) {
                lowest = value;
                at = k;
            }
        }
        if (at >= 0)
            last = at;
        else
            last = std::max(last, i);
        // A period that runs past the range leaves no mark beyond it.
        if (last >= length)
            break;
        marks.push_back(static_cast<int32_t>(first + last));
        if (int(marks.size()) >= kMaxPeriodMarks)
            break;
        i = last + period / 2;
        firstPeriod = false;
    }
    return marks;
}

double SegmentCorrelation(const PcmChannelView& v, int64_t a, int64_t b, int64_t length)
{
    if (length <= 1 || a < 0 || b < 0 || a + length > int64_t(v.frames) || b + length > int64_t(v.frames))
        return 0.0;
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int64_t k = 0; k < length; ++k) {
        const double x = PcmSampleValue(v, a + k, kMarkScale8), y = PcmSampleValue(v, b + k, kMarkScale8);
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

double BestCycleLag(const PcmChannelView& v, int64_t at, int64_t length, int lo, int hi, double* r)
{
    if (r)
        *r = 0.0;
    lo = std::max(lo, 1);
    if (hi < lo || length <= 1)
        return 0.0;
    const int64_t a = at - length / 2;
    std::vector<double> c(size_t(hi - lo + 1));
    int best = -1;
    for (int lag = lo; lag <= hi; ++lag) {
        c[size_t(lag - lo)] = SegmentCorrelation(v, a, a + lag, length);
        if (best < 0 || c[size_t(lag - lo)] > c[size_t(best - lo)])
            best = lag;
    }
    const double peak = c[size_t(best - lo)];
    if (peak <= 0.0)
        return 0.0;
    double lag = best, value = peak;
    // The neighbours outside the searched lags are measured too, so a peak on the edge is refined.
    const double left = best > lo ? c[size_t(best - lo - 1)] : SegmentCorrelation(v, a, a + best - 1, length);
    const double right = best < hi ? c[size_t(best - lo + 1)] : SegmentCorrelation(v, a, a + best + 1, length);
    const double curvature = left - 2.0 * peak + right;
    if (curvature < 0.0) {
        const double d = 0.5 * (left - right) / curvature;
        if (std::abs(d) <= 1.0) {
            lag = best + d;
            value = std::min(1.0, peak - 0.25 * (left - right) * d);
        }
    }
    if (r)
        *r = value;
    return lag;
}

// ---------------------------------------------------------------------------------------------
// The period track and the marks placed along it

namespace {
// The sound's mean (a recorder's constant offset, its silences' level) and the largest distance of a
// sample from it: loudness is measured from the mean, not from 0, so that an offset reads as silence.
struct SoundLevel {
    double mean = 0.0;
    double peak = 0.0;
};
SoundLevel MeasureSoundLevel(const PcmChannelView& v)
{
    SoundLevel level;
    const int64_t n = int64_t(v.frames);
    if (n <= 0)
        return level;
    for (int64_t k = 0; k < n; ++k)
        level.mean += PcmSampleValue(v, k, kMarkScale8);
    level.mean /= double(n);
    for (int64_t k = 0; k < n; ++k)
        level.peak = std::max(level.peak, std::abs(PcmSampleValue(v, k, kMarkScale8) - level.mean));
    return level;
}

// The path's weights: a voiced candidate below this correlation loses to the unvoiced one; the
// unvoiced candidate gains where the frame's peak falls below this fraction of the sound's peak
// (scaled as below); a voiced candidate loses this much per octave below the highest Fo, a path this
// much per octave it jumps between frames and this much per change of voicing.
constexpr double kVoicingThreshold = 0.45;
constexpr double kSilenceThreshold = 0.03;
constexpr double kOctaveCost = 0.01;
constexpr double kOctaveJumpCost = 0.35;
constexpr double kVoicingChangeCost = 0.14;
constexpr int kMaxCandidates = 15;
// A candidate period whose odd harmonics (up to kHarmonicCeiling Hz) stand, on the mean, no higher
// than this times the spectrum half way between its harmonics is a double period.
constexpr double kOddHarmonicShare = 0.5;
constexpr double kHarmonicCeiling = 1200.0;

struct Candidate {
    double lag = 0.0; // samples; 0 unvoiced
    double strength = 0.0;
};
} // namespace

double PeriodTrack::PeriodAt(double sample) const
{
    if (period.empty() || step <= 0.0)
        return 0.0;
    const double x = (sample - firstFrame) / step;
    const int64_t nearest = std::llround(x);
    if (nearest < 0 || nearest >= int64_t(period.size()) || period[size_t(nearest)] <= 0.0)
        return 0.0;
    const int64_t below = int64_t(std::floor(x));
    // Two frames an octave or so apart (a path that jumps) are not interpolated: a period between
    // them belongs to neither.
    if (below >= 0 && below + 1 < int64_t(period.size()) && period[size_t(below)] > 0.0 &&
        period[size_t(below + 1)] > 0.0 &&
        std::max(period[size_t(below)], period[size_t(below + 1)]) <=
            1.3 * std::min(period[size_t(below)], period[size_t(below + 1)])) {
        const double f = x - double(below);
        return (1.0 - f) * period[size_t(below)] + f * period[size_t(below + 1)];
    }
    return period[size_t(nearest)];
}

PeriodTrack TrackVoicePeriods(const PcmChannelView& v, int rate, int fmin, int fmax, const std::function<bool()>& stop)
{
    PeriodTrack track;
    const int64_t n = int64_t(v.frames);
    if (rate <= 0)
        return track;
    fmin = std::max(fmin, 20);
    fmax = std::max(std::min(fmax, rate / 4), fmin + 1);
    // A frame compares a window of one longest period with the sound one lag later, for every lag
    // of the range: the frame spans the window and the longest lag.
    const int window = int(std::lround(double(rate) / fmin));
    const double step = rate / 100.0;
    const int minLag = std::max(2, int(std::floor(double(rate) / fmax)));
    const int maxLag = int(std::ceil(double(rate) / fmin));
    const int span = window + maxLag + 2;
    if (window < 8 || maxLag <= minLag + 1 || n < span)
        return track;
    const int64_t frames = int64_t(std::floor(double(n - span) / step)) + 1;
    track.step = step;
    const double firstStart = 0.5 * (double(n - span) - double(frames - 1) * step);
    track.firstFrame = firstStart + 0.5 * span;

    const double globalPeak = MeasureSoundLevel(v).peak;
    if (globalPeak <= 0.0)
        return track;

    // The frame's power spectrum (Hann window over the frame), to tell a period from its double.
    const int fftSize = 1 << Log2Ceil(uint32_t(span));
    std::vector<double> spectrum(static_cast<size_t>(fftSize)), power(static_cast<size_t>(fftSize / 2 + 1));
    std::vector<std::vector<Candidate>> candidates(static_cast<size_t>(frames));
    std::vector<double> x(static_cast<size_t>(span)), r(static_cast<size_t>(maxLag + 2));
    for (int64_t f = 0; f < frames; ++f) {
        if (stop && f % 256 == 0 && stop())
            return {};
        const int64_t from = std::clamp<int64_t>(std::llround(firstStart + double(f) * step), 0, n - span);
        double mean = 0.0;
        for (int k = 0; k < span; ++k) {
            x[size_t(k)] = PcmSampleValue(v, from + k, kMarkScale8);
            mean += x[size_t(k)];
        }
        mean /= span;
        double localPeak = 0.0;
        for (double& value : x) {
            value -= mean;
            localPeak = std::max(localPeak, std::abs(value));
        }
        std::vector<Candidate>& c = candidates[size_t(f)];
        const double unvoiced =
            kVoicingThreshold +
            std::max(0.0, 2.0 - (localPeak / globalPeak) / (kSilenceThreshold / (1.0 + kVoicingThreshold)));
        c.push_back({0.0, unvoiced});
        if (localPeak <= 0.0)
            continue;
        // The window and the lagged one each placed so that the frame's middle lies between them.
        for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
            const int a = (maxLag + 2 - lag) / 2;
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (int k = 0; k < window; ++k) {
                const double p = x[size_t(a + k)], q = x[size_t(a + k + lag)];
                xy += p * q;
                xx += p * p;
                yy += q * q;
            }
            r[size_t(lag)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
        }
        std::vector<Candidate> voiced;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            const double a = r[size_t(lag - 1)], b = r[size_t(lag)], d = r[size_t(lag + 1)];
            if (!(b > a && b >= d && b > 0.5 * kVoicingThreshold))
                continue;
            double at = lag, value = b;
            const double curvature = a - 2.0 * b + d;
            if (curvature < 0.0) {
                const double shift = 0.5 * (a - d) / curvature;
                if (std::abs(shift) <= 1.0) {
                    at = lag + shift;
                    value = b - 0.25 * (a - d) * shift;
                }
            }
            if (value > 1.0)
                value = 1.0 / value;
            voiced.push_back({at, value - kOctaveCost * std::log2(double(fmax) * at / rate)});
        }
        // A voice whose cycles wander (jitter) and whose formant rings across the period can match
        // the cycle two on better than the next one: the doubled lag then wins the correlation. Its
        // spectrum tells: a period of L samples has harmonics at every multiple of rate / L, while
        // the voice's spectrum lacks the odd ones. A candidate whose odd harmonics hold less than
        // kOddHarmonicShare of the even ones' power is moved to half its lag.
        if (!voiced.empty()) {
            std::fill(spectrum.begin(), spectrum.end(), 0.0);
            for (int k = 0; k < span; ++k)
                spectrum[size_t(k)] = x[size_t(k)] * (0.5 - 0.5 * std::cos(2.0 * M_PI * (k + 0.5) / span));
            RealFftInPlace(fftSize, spectrum.data());
            power[0] = spectrum[0] * spectrum[0];
            power[size_t(fftSize / 2)] = spectrum[size_t(fftSize / 2)] * spectrum[size_t(fftSize / 2)];
            for (int k = 1; k < fftSize / 2; ++k)
                power[size_t(k)] = spectrum[size_t(k)] * spectrum[size_t(k)] +
                                   spectrum[size_t(fftSize - k)] * spectrum[size_t(fftSize - k)];
            const double binHz = double(rate) / fftSize;
            const double top = std::min(kHarmonicCeiling, 0.45 * rate);
            const auto at = [&](double hz) {
                const int64_t k = std::llround(hz / binHz);
                double best = 0.0;
                for (int64_t j = std::max<int64_t>(k - 1, 0); j <= std::min<int64_t>(k + 1, fftSize / 2); ++j)
                    best = std::max(best, power[size_t(j)]);
                return best;
            };
            for (Candidate& q : voiced) {
                const double fo = rate / q.lag;
                if (q.lag / 2.0 < minLag || fo < 2.5 * binHz)
                    continue;
                double odd = 0.0, gap = 0.0;
                int odds = 0, gaps = 0;
                for (int h = 1; h * fo <= top; ++h) {
                    if (h % 2) {
                        odd += at(h * fo);
                        ++odds;
                    }
                    gap += at((h + 0.5) * fo);
                    ++gaps;
                }
                // The half lag must show a match of its own (a candidate of the frame near it).
                const bool halfMatches = std::any_of(voiced.begin(), voiced.end(), [&](const Candidate& other) {
                    return std::abs(other.lag - 0.5 * q.lag) <= 0.1 * q.lag;
                });
                if (halfMatches && odds > 0 && gaps > 0 && odd / odds < kOddHarmonicShare * gap / gaps) {
                    q.lag *= 0.5;
                    q.strength += kOctaveCost;
                }
            }
        }
        std::sort(voiced.begin(), voiced.end(),
                  [](const Candidate& p, const Candidate& q) { return p.strength > q.strength; });
        if (int(voiced.size()) > kMaxCandidates)
            voiced.resize(size_t(kMaxCandidates));
        c.insert(c.end(), voiced.begin(), voiced.end());
    }

    // The best path (Viterbi): the sum of the strengths less the transitions' costs.
    const auto transition = [](const Candidate& p, const Candidate& q) {
        const bool pv = p.lag > 0.0, qv = q.lag > 0.0;
        if (!pv && !qv)
            return 0.0;
        if (pv != qv)
            return kVoicingChangeCost;
        return kOctaveJumpCost * std::abs(std::log2(p.lag / q.lag));
    };
    std::vector<std::vector<double>> score(static_cast<size_t>(frames));
    std::vector<std::vector<int>> from(static_cast<size_t>(frames));
    score[0].resize(candidates[0].size());
    from[0].assign(candidates[0].size(), 0);
    for (size_t k = 0; k < candidates[0].size(); ++k)
        score[0][k] = candidates[0][k].strength;
    for (size_t f = 1; f < size_t(frames); ++f) {
        const std::vector<Candidate>& c = candidates[f];
        const std::vector<Candidate>& p = candidates[f - 1];
        score[f].assign(c.size(), 0.0);
        from[f].assign(c.size(), 0);
        for (size_t k = 0; k < c.size(); ++k) {
            double best = -1e300;
            int arg = 0;
            for (size_t q = 0; q < p.size(); ++q) {
                const double value = score[f - 1][q] - transition(p[q], c[k]);
                if (value > best) {
                    best = value;
                    arg = int(q);
                }
            }
            score[f][k] = best + c[k].strength;
            from[f][k] = arg;
        }
    }
    track.period.assign(size_t(frames), 0.0);
    int state = int(std::max_element(score.back().begin(), score.back().end()) - score.back().begin());
    for (int64_t f = frames - 1; f >= 0; --f) {
        track.period[size_t(f)] = candidates[size_t(f)][size_t(state)].lag;
        state = from[size_t(f)][size_t(state)];
    }
    return track;
}

namespace {
// The match of the cycle of `length` samples centred on t with the one `lag` samples away, the lag
// searched over [lo, hi] (negative for the cycle before): the best normalised cross-correlation
// at a local maximum (the best at all when none lies inside), refined by a parabola. The samples are
// taken less the sound's mean, so that a sound on an offset matches as it would about 0, and its
// silences, at the offset, are as quiet as silence. Samples outside the sound are left out of the
// sums. *at receives t + the lag, *peak the largest distance from the mean of a sample of the
// matched cycle; -1 when no lag could be measured.
double MatchCycle(const PcmChannelView& v, double mean, double t, double length, double lo, double hi, double* at,
                  double* peak)
{
    const int64_t n = int64_t(v.frames);
    const int64_t left1 = std::llround(t - 0.5 * length), right1 = std::llround(t + 0.5 * length);
    const int64_t first = int64_t(std::ceil(lo)) - 1, last = int64_t(std::floor(hi)) + 1;
    if (last - first < 2 || right1 <= left1)
        return -1.0;
    std::vector<double> c(size_t(last - first + 1)), peaks(c.size());
    for (int64_t s = first; s <= last; ++s) {
        double xy = 0.0, xx = 0.0, yy = 0.0, top = 0.0;
        for (int64_t i = left1; i <= right1; ++i) {
            const int64_t j = i + s;
            if (i < 0 || i >= n || j < 0 || j >= n)
                continue;
            const double a = PcmSampleValue(v, i, kMarkScale8) - mean, b = PcmSampleValue(v, j, kMarkScale8) - mean;
            xy += a * b;
            xx += a * a;
            yy += b * b;
            top = std::max(top, std::abs(b));
        }
        c[size_t(s - first)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : -1.0;
        peaks[size_t(s - first)] = top;
    }
    int64_t best = -1;
    for (int64_t k = 1; k + 1 < int64_t(c.size()); ++k)
        if (c[size_t(k)] >= c[size_t(k - 1)] && c[size_t(k)] >= c[size_t(k + 1)] &&
            (best < 0 || c[size_t(k)] > c[size_t(best)]))
            best = k;
    if (best < 0)
        for (int64_t k = 1; k + 1 < int64_t(c.size()); ++k)
            if (best < 0 || c[size_t(k)] > c[size_t(best)])
                best = k;
    if (best < 0 || c[size_t(best)] <= -1.0)
        return -1.0;
    double value = c[size_t(best)], shift = double(first + best);
    const double a = c[size_t(best - 1)], d = c[size_t(best + 1)];
    const double curvature = a - 2.0 * value + d;
    if (curvature < 0.0 && a > -1.0 && d > -1.0) {
        const double offset = 0.5 * (a - d) / curvature;
        if (std::abs(offset) <= 1.0) {
            shift += offset;
            value -= 0.25 * (a - d) * offset;
        }
    }
    *at = t + shift;
    *peak = peaks[size_t(best)];
    return std::min(value, 1.0);
}

// The sample within [from, to] farthest from the sound's mean, refined by a parabola.
double AbsoluteExtremum(const PcmChannelView& v, double from, double to, double mean)
{
    const int64_t n = int64_t(v.frames);
    const int64_t a = std::max<int64_t>(0, std::llround(from)), b = std::min<int64_t>(n - 1, std::llround(to));
    if (b < a)
        return 0.5 * (from + to);
    int64_t best = a;
    for (int64_t i = a + 1; i <= b; ++i)
        if (std::abs(PcmSampleValue(v, i, kMarkScale8) - mean) > std::abs(PcmSampleValue(v, best, kMarkScale8) - mean))
            best = i;
    if (best <= 0 || best + 1 >= n)
        return double(best);
    const double p = std::abs(PcmSampleValue(v, best - 1, kMarkScale8) - mean),
                 q = std::abs(PcmSampleValue(v, best, kMarkScale8) - mean),
                 r = std::abs(PcmSampleValue(v, best + 1, kMarkScale8) - mean);
    const double curvature = p - 2.0 * q + r;
    if (curvature >= 0.0)
        return double(best);
    const double offset = 0.5 * (p - r) / curvature;
    return std::abs(offset) <= 1.0 ? double(best) + offset : double(best);
}
} // namespace

std::vector<int32_t> PlacePeriodMarks(const PcmChannelView& v, int rate, const PeriodTrack& track,
                                      const std::function<bool()>& stop)
{
    std::vector<double> marks;
    const int64_t n = int64_t(v.frames);
    if (rate <= 0 || track.period.empty() || n < 4)
        return {};
    const SoundLevel level = MeasureSoundLevel(v);
    const double globalPeak = level.peak;
    if (globalPeak <= 0.0)
        return {};
    const size_t frames = track.period.size();
    double addedRight = -1e300;
    size_t f = 0;
    while (f < frames && marks.size() < size_t(kMaxPeriodMarks)) {
        while (f < frames && track.period[f] <= 0.0)
            ++f;
        if (f >= frames)
            break;
        if (stop && stop())
            break;
        size_t g = f;
        while (g + 1 < frames && track.period[g + 1] > 0.0)
            ++g;
        // The stretch [tleft, tright] of frames f to g.
        const double tleft = std::max(0.0, track.firstFrame + (double(f) - 0.5) * track.step);
        double tright = 0.0, nextLeft = 0.0;
        // The end of the stretch ending at frame g, and where the next one starts.
        const auto reach = [&] {
            tright = std::min(double(n - 1), track.firstFrame + (double(g) + 0.5) * track.step);
            size_t h = g + 1;
            while (h < frames && track.period[h] <= 0.0)
                ++h;
            nextLeft = h < frames ? track.firstFrame + (double(h) - 0.5) * track.step : double(n - 1);
        };
        reach();
        const double middle = 0.5 * (tleft + tright);
        const double middlePeriod = track.period[(f + g) / 2];
        const double first = AbsoluteExtremum(v, middle - 0.5 * middlePeriod, middle + 0.5 * middlePeriod, level.mean);
        if (std::abs(PcmSampleValue(v, std::llround(first), kMarkScale8) - level.mean) > kSilentMark * globalPeak &&
            first - addedRight > 0.8 * middlePeriod)
            marks.push_back(first);
        // One cycle on from t (direction -1 towards the start, +1 towards the end): the track's period
        // there leads the search, unless it lies an octave or so away from the chain's own last
        // period and the cycle matches at that one (a frame whose path took a double or a half period
        // for a few frames); *period receives the period searched.
        const auto follow = [&](double t, double direction, double chained, double* period, double* at,
                                double* peak) {
            const double here = track.PeriodAt(t);
            if (here > 0.0)
                *period = here;
            if (chained > 0.0 && (*period > kChainOctave * chained || *period * kChainOctave < chained)) {
                double at2 = 0.0, peak2 = 0.0;
                const double lo = direction > 0.0 ? 0.8 * chained : -1.25 * chained;
                const double hi = direction > 0.0 ? 1.25 * chained : -0.8 * chained;
                const double r = MatchCycle(v, level.mean, t, chained, lo, hi, &at2, &peak2);
                if (r >= kMarkEdgeCorrelation) {
                    *period = chained;
                    *at = at2;
                    *peak = peak2;
                    return r;
                }
            }
            const double lo = direction > 0.0 ? 0.8 * *period : -1.25 * *period;
            const double hi = direction > 0.0 ? 1.25 * *period : -0.8 * *period;
            const double r = MatchCycle(v, level.mean, t, *period, lo, hi, at, peak);
            if (r <= -1.0)
                *at = t + direction * *period;
            return r;
        };
        // Towards the start.
        double t = first, period = middlePeriod, chained = 0.0;
        while (true) {
            double at = 0.0, peak = 0.0;
            const double r = follow(t, -1.0, chained, &period, &at, &peak);
            chained = r >= kMarkCorrelation ? t - at : 0.0;
            t = at;
            if (t < 0.0 || t - addedRight <= 0.8 * period)
                break;
            if (t < tleft) {
                if (r < kMarkEdgeCorrelation || peak <= kQuietCycle * globalPeak)
                    break;
                marks.push_back(t);
                continue;
            }
            if (r >= kMarkCorrelation && peak > kSilentMark * globalPeak)
                marks.push_back(t);
        }
        // Towards the end.
        t = first;
        period = middlePeriod;
        chained = 0.0;
        double last = first;
        while (true) {
            double at = 0.0, peak = 0.0;
            const double r = follow(t, 1.0, chained, &period, &at, &peak);
            chained = r >= kMarkCorrelation ? at - t : 0.0;
            t = at;
            if (t > double(n - 1))
                break;
            if (t > tright) {
                if (r < kMarkEdgeCorrelation || peak <= kQuietCycle * globalPeak)
                    break;
                // Cycles that go on matching through a few unvoiced frames into the next stretch
                // carry its marks on: started again from its middle, they would sit on another point
                // of the cycle, and the period that joins the two chains would be a fraction more or
                // less than one.
                if (nextLeft < double(n - 1) && t > nextLeft - 0.2 * period) {
                    g = size_t(std::llround((nextLeft - track.firstFrame) / track.step + 0.5));
                    while (g + 1 < frames && track.period[g + 1] > 0.0)
                        ++g;
                    reach();
                }
                marks.push_back(t);
                last = t;
                continue;
            }
            if (r >= kMarkCorrelation && peak > kSilentMark * globalPeak) {
                marks.push_back(t);
                last = t;
            }
        }
        addedRight = last;
        f = g + 1;
    }
    std::sort(marks.begin(), marks.end());
    std::vector<int32_t> out;
    out.reserve(marks.size());
    for (const double m : marks)
        if (out.empty() || int32_t(std::lround(m)) > out.back())
            out.push_back(int32_t(std::lround(m)));
    if (out.size() > size_t(kMaxPeriodMarks))
        out.resize(size_t(kMaxPeriodMarks));
    return out;
}

void InsertPeriodMarkInto(std::vector<int32_t>& marks, int32_t position)
{
    marks.insert(std::upper_bound(marks.begin(), marks.end(), position), position);
}

bool DeletePeriodMarkAt(std::vector<int32_t>& marks, int index)
{
    if (index < 0 || index >= int(marks.size()))
        return false;
    marks.erase(marks.begin() + index);
    return true;
}

int PeriodMarkFo(const std::vector<int32_t>& marks, int64_t position, int rate, const CFoSettings& s,
                 int intensity, int zeroCrossings)
{
    if (marks.size() < 2 || rate <= 0)
        return 0;
    // The first mark at or after the position closes the pair; its predecessor must lie before it.
    const auto after = std::lower_bound(marks.begin(), marks.end(), position,
                                        [](int32_t m, int64_t p) { return int64_t(m) < p; });
    if (after == marks.begin() || after == marks.end())
        return 0;
    const int64_t distance = int64_t(*after) - int64_t(*(after - 1));
    if (distance <= 0)
        return 0;
    const int fo = static_cast<int>(rate / distance);
    if (fo < s.FZeroMin || fo > s.FZeroMax || !FoFrameVoiced(s, intensity, zeroCrossings))
        return 0;
    return fo;
}

int NextPeriodStep(const PcmChannelView& v, int rate, int64_t position, const CFoSettings& s)
{
    const int n = std::max(s.AmdfLength, 0);
    std::vector<double> x(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        x[size_t(k)] = PcmSampleValue(v, position + k, kMarkScale8);
    const int intensity = RecordIntensity(FrameEnergy(x));
    int changes = 0;
    for (int k = 0; k + 1 < n - 1; ++k)
        if ((x[size_t(k)] < 0.0 && x[size_t(k) + 1] > 0.0) || (x[size_t(k)] > 0.0 && x[size_t(k) + 1] < 0.0))
            ++changes;
    const int zeroCrossings = ZeroCrossingsPer256(changes, n);
    if (!FoFrameVoiced(s, intensity, zeroCrossings))
        return static_cast<int>(int64_t(rate) * 12 / 1000);
    return AmdfLagSearch(v, rate, static_cast<int>(position), s, 5);
}

// ---------------------------------------------------------------------------------------------
// The sound buffer's marks

bool CAudioBufferFo::DetectPeriodMarks(int first, int end, const std::function<bool()>& stop)
{
    PcmChannelView view = ChannelView(m_nAnalysisChannel);
    // The sound up to the range's end (the memory beyond the valid samples holds no sound).
    view.frames = std::min<decltype(view.frames)>(view.frames, decltype(view.frames)(std::max(end, 0)));
    const int rate = static_cast<int>(m_nSampleRate);
    // The voice's period chosen as a whole path over the sound leads the marks, one per cycle, each
    // placed on the same point of its cycle as the one before by cross-correlation: a frame Fo alone
    // (one value per frame, an octave off where the voice is irregular) would double or halve
    // periods, and a most negative sample wanders from one lobe of the cycle to another.
    bool stopped = false;
    const auto stopping = [&] { return stopped || (stopped = stop && stop()); };
    const std::function<bool()> asked = stop ? std::function<bool()>(stopping) : std::function<bool()>();
    const PeriodTrack track = TrackVoicePeriods(view, rate, FZeroMin, FZeroMax, asked);
    std::vector<int32_t> marks = PlacePeriodMarks(view, rate, track, asked);
    // A detection stopped half way keeps the marks the sound had: half a sound's marks would read
    // as unvoiced where the detection did not come.
    if (stopped)
        return false;
    std::erase_if(marks, [&](int32_t m) { return m < first || m >= end; });
    marks.shrink_to_fit();
    m_periodMarks = std::move(marks);
    m_nPeriodMarks = static_cast<uint32_t>(m_periodMarks.size());
    return true;
}

bool CAudioBufferFo::DetectAllPeriodMarks(int, int, const std::function<bool()>& stop)
{
    const uint32_t valid = ValidSampleFrames();
    // The comb pass asks stop between its chunks of frames, so that a long sound's pass can be
    // stopped too; stopped, it leaves the marks as they were.
    bool stopped = false;
    const auto stopping = [&] { return stopped || (stopped = stop()); };
    ComputeFrameFZero(0, static_cast<int>(int64_t(m_nChannels) * valid), 0,
                      stop ? std::function<bool()>(stopping) : std::function<bool()>());
    if (stopped || (stop && stop()))
        return false;
    return DetectPeriodMarks(0, static_cast<int>(valid), stop);
}

int CAudioBufferFo::InsertPeriodMark(int position)
{
    InsertPeriodMarkInto(m_periodMarks, position);
    m_nPeriodMarks = static_cast<uint32_t>(m_periodMarks.size());
    return 1;
}

void CAudioBufferFo::DeletePeriodMark(int index)
{
    if (DeletePeriodMarkAt(m_periodMarks, index))
        m_periodMarks.shrink_to_fit();
    m_nPeriodMarks = static_cast<uint32_t>(m_periodMarks.size());
}

int CAudioBufferFo::FindNextPeriodMark(int position, int& step)
{
    step = NextPeriodStep(ChannelView(m_nAnalysisChannel), static_cast<int>(m_nSampleRate), position, *this);
    return step;
}

int CAudioBufferFo::GetPeriodFZero(int position, int intensity, int zeroCrossings)
{
    return PeriodMarkFo(m_periodMarks, position, static_cast<int>(m_nSampleRate), *this, intensity,
                        zeroCrossings);
}

int CAudioBufferFo::ComputeFoPeriod(int position)
{
    if (!BuildAnalysisWindows())
        return 0;
    BuildLpcWindows();
    int intensity = 0, zeroCrossings = 0;
    MeasureFrameAt(static_cast<uint32_t>(std::max(position, 0)), intensity, zeroCrossings);
    const int fo = GetPeriodFZero(position, intensity, zeroCrossings);
    ReleaseAnalysisWindows();
    return fo;
}
