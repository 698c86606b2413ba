#include "analysis/voice_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/audio_buffer_fo.h"
#include "analysis/period_marks.h"

namespace {
// 8-bit samples enter as (byte - 128) x 256, as the period marks see them.
constexpr double kScale8 = 256.0;
// The Fo range of the harmonics-to-noise frames, Hz.
constexpr int kHnrPitchFloor = 75;
constexpr int kHnrPitchCeiling = 600;
// Lags on each side of a correlation peak that its interpolation reads.
constexpr int kSincDepth = 50;

double Sample(const PcmChannelView& v, int64_t i)
{
    return PcmSampleValue(v, i, kScale8);
}

// The root mean square of the sound around the time t (samples) under a Hann window that reaches
// `left` samples before t and `right` samples after it; 0 when fewer than three samples lie under it.
double HannRms(const PcmChannelView& v, double t, double left, double right)
{
    if (left <= 0.0 || right <= 0.0)
        return 0.0;
    const int64_t from = std::max<int64_t>(0, int64_t(std::ceil(t - left)));
    const int64_t to = std::min<int64_t>(int64_t(v.frames) - 1, int64_t(std::floor(t + right)));
    if (to - from + 1 < 3)
        return 0.0;
    double sum = 0.0, weights = 0.0;
    for (int64_t i = from; i <= to; ++i) {
        const double d = double(i) - t;
        const double w = 0.5 + 0.5 * std::cos(M_PI * d / (d < 0.0 ? left : right));
        const double x = Sample(v, i) * w;
        sum += x * x;
        weights += w * w;
    }
    return weights > 0.0 ? std::sqrt(sum / weights) : 0.0;
}

// The time (samples, to a fraction) of the largest (positive) or the most negative sample within
// [from, to), refined by a parabola through it and its neighbours.
double PeakTime(const PcmChannelView& v, int64_t from, int64_t to, bool positive)
{
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, int64_t(v.frames));
    if (to <= from)
        return double(from);
    const double sign = positive ? 1.0 : -1.0;
    int64_t best = from;
    for (int64_t i = from + 1; i < to; ++i)
        if (sign * Sample(v, i) > sign * Sample(v, best))
            best = i;
    if (best <= 0 || best + 1 >= int64_t(v.frames))
        return double(best);
    const double a = Sample(v, best - 1), b = Sample(v, best), c = Sample(v, best + 1);
    const double curvature = a - 2.0 * b + c;
    if (curvature == 0.0)
        return double(best);
    const double offset = 0.5 * (a - c) / curvature;
    return std::abs(offset) <= 1.0 ? double(best) + offset : double(best);
}

// The pulses of the marks and the periods between them. A run of marks whose distances are counted
// periods is put on the peak of the cycle in its middle, the positive or the negative one as most
// cycles of the run reach further (the same shift for every mark of the run, so that the amplitudes
// are read at each cycle's peak, and neither a noisy sample nor one odd cycle moves the pulses). Along the run, each pulse is the previous one moved by the lag at which a window of
// one period around it best matches the sound one lag later (normalised cross-correlation, refined to
// a fraction of a sample), searched within 0.8 to 1.25 of the marks' distance: every pulse sits at
// the same point of its cycle whatever sample its mark is on, and the period is that lag. Where the
// cycles do not match, or the lag would take the pulse a quarter of a period away from its mark, the
// pulse is the shifted mark and the period the marks' distance.
template <class Counted>
void ChainPulses(const PcmChannelView& v, const std::vector<int32_t>& marks, const Counted& counted,
                 std::vector<double>& pulse, std::vector<double>& period)
{
    const size_t count = marks.size();
    const auto distance = [&](size_t k) { return double(marks[k + 1] - marks[k]); };
    size_t i = 0;
    while (i < count) {
        size_t last = i;
        while (last + 1 < count && counted(distance(last)) && distance(last) >= 4.0)
            ++last;
        double shift = 0.0;
        if (last > i) {
            // The run's peak is the positive one when most of its cycles reach further up than
            // down, otherwise the negative one; it is found in the middle cycle.
            int upward = 0;
            for (size_t k = i; k < last; ++k) {
                double high = 0.0, low = 0.0;
                for (int32_t j = marks[k] - (marks[k + 1] - marks[k]) / 2; j < marks[k] + (marks[k + 1] - marks[k]) / 2; ++j) {
                    high = std::max(high, Sample(v, j));
                    low = std::min(low, Sample(v, j));
                }
                upward += high > -low ? 1 : -1;
            }
            const size_t middle = (i + last) / 2;
            const double half = 0.5 * distance(middle < last ? middle : middle - 1);
            shift = PeakTime(v, int64_t(std::ceil(marks[middle] - half)), int64_t(std::floor(marks[middle] + half)) + 1,
                             upward > 0) -
                    marks[middle];
        }
        pulse[i] = marks[i] + shift;
        for (size_t k = i; k < last; ++k) {
            const double d = distance(k);
            // The window: the run's local period (the mean of five distances), steadier than one
            // distance, which carries the jitter and the noise of two marks.
            double local = 0.0;
            int n = 0;
            for (size_t q = k >= i + 2 ? k - 2 : i; q < std::min(last, k + 3); ++q, ++n)
                local += distance(q);
            local /= std::max(n, 1);
            double r = 0.0;
            const double lag = BestCycleLag(v, std::llround(pulse[k]), int64_t(std::lround(local)),
                                            int(std::floor(0.8 * d)), int(std::ceil(1.25 * d)), &r);
            const double expected = marks[k + 1] + shift;
            if (lag > 0.0 && r >= kCycleVoicing && std::abs(pulse[k] + lag - expected) <= 0.25 * d) {
                pulse[k + 1] = pulse[k] + lag;
                period[k] = lag;
            } else {
                pulse[k + 1] = expected;
                period[k] = pulse[k + 1] - pulse[k];
            }
        }
        if (last + 1 < count)
            period[last] = distance(last);
        i = last + 1;
    }
}

// The correlation between integer lags, read through a Hann-windowed sinc of the kSincDepth lags on
// each side (the correlation of a band-limited sound is itself band-limited in the lag).
double SincRead(const std::vector<double>& c, int lo, int hi, double lag)
{
    const int centre = int(std::floor(lag));
    double sum = 0.0;
    for (int k = std::max(lo, centre - kSincDepth + 1); k <= std::min(hi, centre + kSincDepth); ++k) {
        const double d = lag - k;
        const double sinc = d == 0.0 ? 1.0 : std::sin(M_PI * d) / (M_PI * d);
        const double w = 0.5 + 0.5 * std::cos(M_PI * d / (kSincDepth + 0.5));
        sum += c[size_t(k)] * sinc * w;
    }
    return sum;
}

// The top of f within one lag of the integer peak `best` (golden-section search).
template <class F>
double PeakNear(const F& f, int best, double* at = nullptr)
{
    double a = best - 1.0, b = best + 1.0;
    const double g = 0.5 * (3.0 - std::sqrt(5.0));
    double x1 = a + g * (b - a), x2 = b - g * (b - a);
    double f1 = f(x1), f2 = f(x2);
    for (int iteration = 0; iteration < 30; ++iteration) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = a + g * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = b - g * (b - a);
            f2 = f(x2);
        }
    }
    if (at)
        *at = f1 > f2 ? x1 : x2;
    return std::max(f1, f2);
}

// The normalised correlation of the frame's first `window` values x (the sound from `from` less
// `mean`) with the sound `lag` samples later, a fractional lag read through a Hann-windowed sinc of
// kSincDepth samples on each side; xx is the window's energy.
double CorrelationAtFraction(const PcmChannelView& v, int64_t from, double mean, const std::vector<double>& x,
                             int64_t window, double xx, double lag)
{
    double xy = 0.0, yy = 0.0;
    for (int64_t k = 0; k < window; ++k) {
        const double t = double(k) + lag;
        const int64_t centre = int64_t(std::floor(t));
        double y = 0.0;
        for (int64_t j = centre - kSincDepth + 1; j <= centre + kSincDepth; ++j) {
            const double d = t - double(j);
            const double sinc = d == 0.0 ? 1.0 : std::sin(M_PI * d) / (M_PI * d);
            y += (Sample(v, from + j) - mean) * sinc * (0.5 + 0.5 * std::cos(M_PI * d / (kSincDepth + 0.5)));
        }
        xy += x[size_t(k)] * y;
        yy += y * y;
    }
    return yy > 0.0 && xx > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// Harmonics-to-noise ratio of [start, end): frames every 10 ms (fitted symmetrically into the
// stretch), each the best normalised
// correlation r of a window of one longest period (75 Hz) with itself one lag later (a peak of the
// correlation between the shortest period, 600 Hz, and the window); the frame's ratio is
// 10 log10(r / (1 - r)), and the report gives the mean of the voiced frames' ratios. A frame is voiced
// when r exceeds 2 - 10 x (its peak / the stretch's peak), so that quiet frames (below a fifth of the
// peak) need a clearer periodicity. False when no frame is voiced.
// Where the marks give the frame's period (marks [k-1, k] around the frame's middle), the lags
// searched start at 0.7 times it, which spares the short lags of the formants' ringing; the period's
// multiples stay in the search, as a cycle may match the one two periods on better than the next. The
// peak is refined by a parabola, and by sinc interpolation when the parabola puts it above 0.9
// (10 dB), where the parabola's own error would weigh on the ratio. The interpolation reads the
// cross products and the lagged window's energy apart (each is smooth in the lag, the cross products
// band-limited as the sound is) and divides afterwards: the normalised correlation itself is not
// band-limited, and interpolated directly it overshoots 1 on a perfectly periodic sound.
bool MeasureHnr(const PcmChannelView& v, int rate, int64_t start, int64_t end, const std::vector<int32_t>& marks,
                double& hnrDb)
{
    hnrDb = 0.0;
    const int64_t window = rate / kHnrPitchFloor;
    const int minLag = std::max(2, rate / kHnrPitchCeiling), maxLag = int(window);
    const int64_t span = window + maxLag + 1;
    start = std::max<int64_t>(start, 0);
    end = std::min<int64_t>(end, v.frames);
    if (window < 4 || end - start < span)
        return false;
    double globalPeak = 0.0;
    for (int64_t i = start; i < end; ++i)
        globalPeak = std::max(globalPeak, std::abs(Sample(v, i)));
    if (globalPeak <= 0.0)
        return false;
    // Frames every 10 ms exactly (a fraction of a sample at most rates), fitted symmetrically into
    // the stretch: a step rounded to whole samples, started at the stretch's first sample, keeps the
    // frames on one phase of a voice whose period is near 10 ms.
    const double step = rate / 100.0;
    const int64_t frames = int64_t(std::floor(double(end - start - span) / step)) + 1;
    const double first = double(start) + 0.5 * (double(end - start - span) - double(frames - 1) * step);
    const int lastLag = int(span - window); // the highest lag the frame holds
    std::vector<double> x(static_cast<size_t>(span)), c(static_cast<size_t>(lastLag + 1)),
        products(static_cast<size_t>(lastLag + 1)), energies(static_cast<size_t>(lastLag + 1));
    std::vector<char> known(static_cast<size_t>(lastLag + 1));
    double sum = 0.0;
    int voiced = 0;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const int64_t from = std::clamp<int64_t>(int64_t(std::floor(first + double(frame) * step)), start, end - span);
        double mean = 0.0, localPeak = 0.0;
        for (int64_t k = 0; k < span; ++k) {
            x[size_t(k)] = Sample(v, from + k);
            mean += x[size_t(k)];
        }
        mean /= double(span);
        for (double& value : x) {
            value -= mean;
            localPeak = std::max(localPeak, std::abs(value));
        }
        double xx = 0.0;
        for (int64_t k = 0; k < window; ++k)
            xx += x[size_t(k)] * x[size_t(k)];
        if (xx <= 0.0)
            continue;
        std::fill(known.begin(), known.end(), 0);
        const auto correlation = [&](int lag) -> double {
            if (lag < 0 || lag > lastLag)
                return 0.0;
            if (!known[size_t(lag)]) {
                double xy = 0.0, yy = 0.0;
                for (int64_t k = 0; k < window; ++k) {
                    const double y = x[size_t(k + lag)];
                    xy += x[size_t(k)] * y;
                    yy += y * y;
                }
                c[size_t(lag)] = yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
                products[size_t(lag)] = xy;
                energies[size_t(lag)] = yy;
                known[size_t(lag)] = 1;
            }
            return c[size_t(lag)];
        };
        int lo = minLag, hi = std::min(maxLag, lastLag - 1);
        const int64_t middle = from + window / 2;
        const auto next = std::upper_bound(marks.begin(), marks.end(), middle,
                                           [](int64_t value, int32_t m) { return value < int64_t(m); });
        if (next != marks.begin() && next != marks.end()) {
            const int d = *next - *(next - 1);
            if (d >= minLag && d <= maxLag)
                lo = std::max(lo, int(0.7 * d));
        }
        int bestLag = -1;
        double bestValue = 0.0;
        for (int lag = lo; lag <= hi; ++lag) {
            const double l = correlation(lag - 1), m = correlation(lag), h = correlation(lag + 1);
            if (m > l && m >= h && m > bestValue) {
                bestValue = m;
                bestLag = lag;
            }
        }
        if (bestLag < 0)
            continue;
        const double l = correlation(bestLag - 1), h = correlation(bestLag + 1);
        const double curvature = l - 2.0 * bestValue + h;
        double best = curvature < 0.0 ? bestValue - 0.125 * (l - h) * (l - h) / curvature : bestValue;
        if (best > 0.9) {
            const int first = std::max(0, bestLag - kSincDepth), last = std::min(lastLag, bestLag + kSincDepth + 1);
            for (int lag = first; lag <= last; ++lag)
                correlation(lag);
            const auto interpolated = [&](double lag) {
                const double yy = SincRead(energies, first, last, lag);
                return yy > 0.0 ? SincRead(products, first, last, lag) / std::sqrt(xx * yy) : 0.0;
            };
            // The top's lag found on the interpolated products, its correlation is measured there on
            // the sound itself, interpolated between its samples: a correlation of actual values,
            // which cannot pass 1.
            double top = bestLag;
            PeakNear(interpolated, bestLag, &top);
            best = std::max(CorrelationAtFraction(v, from, mean, x, window, xx, top), bestValue);
        }
        // An interpolated top above 1 is an overshoot of the interpolation: it counts as far below 1
        // as it lies above.
        if (best > 1.0)
            best = 1.0 / best;
        const double unvoiced = std::max(0.0, 2.0 - 10.0 * localPeak / globalPeak);
        if (best <= unvoiced || best <= 0.0)
            continue;
        const double r = std::clamp(best, kHnrMinR, kHnrMaxR);
        sum += 10.0 * std::log10(r / (1.0 - r));
        ++voiced;
    }
    if (voiced == 0)
        return false;
    hnrDb = sum / voiced;
    return true;
}
} // namespace

VoiceReport MeasureVoice(const PcmChannelView& v, int rate, std::span<const int32_t> marks, int64_t start,
                         int64_t end, const std::function<int(int64_t)>& foAt, const VoiceSettings& settings)
{
    VoiceReport report;
    if (rate <= 0 || end <= start || v.frames == 0)
        return report;
    std::vector<int32_t> inside;
    for (const int32_t m : marks)
        if (m > start && m < end && m >= 0 && int64_t(m) < int64_t(v.frames))
            inside.push_back(m);
    std::sort(inside.begin(), inside.end());
    inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
    const size_t count = inside.size();
    if (count < 2)
        return report;

    const double floorSamples = settings.periodFloor * rate, ceilingSamples = settings.periodCeiling * rate;
    const auto counted = [&](double p) { return p >= floorSamples && p <= ceilingSamples; };

    // The pulses: one fractional time per mark, all of a stretch at the same point of their cycles.
    const size_t periods = count - 1;
    std::vector<double> pulse(count), period(periods);
    ChainPulses(v, inside, counted, pulse, period);

    // Voice breaks by the frame Fo.
    double periodSum = 0.0;
    for (size_t i = 0; i < periods; ++i) {
        if (foAt) {
            const int fo = foAt(inside[i]);
            if (fo > 0 && double(inside[i + 1] - inside[i]) > 1.25 * rate / fo)
                ++report.voiceBreaks;
        }
        if (counted(period[i]))
            ++report.periods;
    }
    if (report.periods == 0)
        return report;
    // The mean period that the jitter is divided by leaves out, besides the periods outside the floor
    // and the ceiling, a period that differs by more than maxPeriodFactor from both its neighbours (an
    // isolated period of double or half length, which no neighbour confirms); the first and the last
    // period, with one neighbour, are kept.
    const auto factorBeyond = [&](double p, double q) {
        return q > 0.0 && std::max(p, q) > settings.maxPeriodFactor * std::min(p, q);
    };
    int meanCount = 0;
    for (size_t i = 0; i < periods; ++i) {
        if (!counted(period[i]))
            continue;
        const bool hasPrevious = i > 0, hasNext = i + 1 < periods;
        if (hasPrevious && hasNext && factorBeyond(period[i], period[i - 1]) && factorBeyond(period[i], period[i + 1]))
            continue;
        ++meanCount;
        periodSum += period[i];
    }
    const double meanPeriod = meanCount > 0 ? periodSum / meanCount : 0.0;

    // Jitter: consecutive counted periods of comparable length.
    const auto comparable = [&](size_t i) { // periods i - 1 and i
        const double p0 = period[i - 1], p1 = period[i];
        return counted(p0) && counted(p1) && std::max(p0, p1) <= settings.maxPeriodFactor * std::min(p0, p1);
    };
    double jitterSum = 0.0;
    for (size_t i = 1; i < periods; ++i)
        if (comparable(i)) {
            jitterSum += std::abs(period[i] - period[i - 1]);
            ++report.pairs;
        }
    if (report.pairs > 0 && meanPeriod > 0.0)
        report.jitterLocal = jitterSum / report.pairs / meanPeriod;

    // Shimmer: the amplitude of a pulse is the root mean square of the sound under a Hann window
    // reaching a fifth of the period on each side of it, taken where both its periods are comparable;
    // consecutive such pulses whose amplitudes differ by at most maxAmplitudeFactor are compared.
    std::vector<double> amplitude(count, 0.0);
    double amplitudeSum = 0.0;
    int amplitudes = 0;
    for (size_t i = 1; i + 1 < count; ++i)
        if (comparable(i)) {
            amplitude[i] = HannRms(v, pulse[i], 0.2 * period[i - 1], 0.2 * period[i]);
            if (amplitude[i] > 0.0) {
                amplitudeSum += amplitude[i];
                ++amplitudes;
            }
        }
    double shimmerSum = 0.0;
    int shimmerPairs = 0;
    for (size_t i = 2; i + 1 < count; ++i) {
        const double a0 = amplitude[i - 1], a1 = amplitude[i];
        if (a0 > 0.0 && a1 > 0.0 && counted(period[i - 1]) &&
            std::max(a0, a1) <= settings.maxAmplitudeFactor * std::min(a0, a1)) {
            shimmerSum += std::abs(a1 - a0);
            ++shimmerPairs;
        }
    }
    if (shimmerPairs > 0 && amplitudes > 0)
        report.shimmerLocal = shimmerSum / shimmerPairs / (amplitudeSum / amplitudes);
    // Like the other measures, the ratio needs two consecutive periods inside the range.
    if (report.pairs > 0)
        report.hnrValid = MeasureHnr(v, rate, start, end, inside, report.hnrDb);
    return report;
}

VoiceReport MeasureVoiceWithMarks(const CAudioBufferFo& buffer, int64_t start, int64_t end,
                                  const VoiceSettings& settings)
{
    const uint32_t hop = buffer.m_nHop;
    const auto foAt = [&buffer, hop](int64_t sample) -> int {
        if (hop == 0 || !buffer.m_pFrameRecords || sample < 0)
            return 0;
        const int64_t index = sample / hop;
        return index < int64_t(buffer.m_nFrameRecords) ? buffer.m_pFrameRecords[index].fo : 0;
    };
    return MeasureVoice(buffer.ChannelView(buffer.m_nAnalysisChannel), int(buffer.m_nSampleRate),
                        buffer.m_periodMarks, start, end, foAt, settings);
}

VoiceReport AnalyzeVoiceRange(CAudioBufferFo& buffer, int64_t start, int64_t end, const VoiceSettings& settings)
{
    const int64_t valid = buffer.ValidSampleFrames();
    start = std::max<int64_t>(start, 0);
    end = std::min(end, valid);
    if (end <= start)
        return {};
    buffer.DetectAllPeriodMarks(int(start), int(end));
    return MeasureVoiceWithMarks(buffer, start, end, settings);
}

MarkIntervals MeasureMarkIntervals(std::span<const int32_t> marks)
{
    MarkIntervals m;
    m.count = marks.size();
    for (size_t i = 1; i < marks.size(); ++i) {
        const int32_t d = marks[i] - marks[i - 1];
        m.shortest = i == 1 ? d : std::min(m.shortest, d);
        m.longest = i == 1 ? d : std::max(m.longest, d);
    }
    return m;
}

std::string VoiceReportLine(const VoiceReport& r, std::span<const int32_t> marks, int rate)
{
    const MarkIntervals m = MeasureMarkIntervals(marks);
    const double msPerSample = rate > 0 ? 1000.0 / rate : 0.0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "jitter_local_percent=%.3f shimmer_local_percent=%.3f hnr_db=%.2f voice_breaks=%d periods=%zu "
                  "min_period_ms=%.3f max_period_ms=%.3f",
                  r.jitterLocal * 100.0, r.shimmerLocal * 100.0, r.hnrDb, r.voiceBreaks, m.count,
                  m.shortest * msPerSample, m.longest * msPerSample);
    return line;
}
