#include "analysis/voice_report.h"

#include <algorithm>
#include <cmath>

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

// The mark's time in samples, refined by a parabola through its sample and the two neighbours when
// the sample is a local extreme (the marks sit on the most negative sample of each period).
double RefinedMark(const PcmChannelView& v, int32_t mark)
{
    if (mark <= 0 || int64_t(mark) + 1 >= int64_t(v.frames))
        return mark;
    const double a = Sample(v, mark - 1), b = Sample(v, mark), c = Sample(v, mark + 1);
    const double curvature = a - 2.0 * b + c;
    if (curvature == 0.0)
        return mark;
    const double offset = 0.5 * (a - c) / curvature;
    return std::abs(offset) <= 0.5 ? mark + offset : double(mark);
}

// Peak-to-peak amplitude of the samples [from, to).
double PeakToPeak(const PcmChannelView& v, int64_t from, int64_t to)
{
    if (to <= from)
        return 0.0;
    double lo = Sample(v, from), hi = lo;
    for (int64_t i = from + 1; i < to; ++i) {
        const double x = Sample(v, i);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return hi - lo;
}

// The period from mark a to mark b: the lag at which the cycle at a best matches the next one,
// searched within a sixteenth of the marks' distance, so the period does not depend on which
// sample of its cycle a mark sits on; the marks' own distance (refined) when the cycles do not
// match.
double CyclePeriod(const PcmChannelView& v, int32_t a, int32_t b, double distance)
{
    const int d = b - a;
    if (d < 4)
        return distance;
    const int spread = std::max(2, d / 16);
    double r = 0.0;
    const double lag = BestCycleLag(v, a, d, d - spread, d + spread, &r);
    return lag > 0.0 && r >= kCycleVoicing ? lag : distance;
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

// The top of the interpolated correlation within one lag of the integer peak `best` (golden-section
// search).
double SincPeak(const std::vector<double>& c, int lo, int hi, int best)
{
    double a = best - 1.0, b = best + 1.0;
    const double g = 0.5 * (3.0 - std::sqrt(5.0));
    double x1 = a + g * (b - a), x2 = b - g * (b - a);
    double f1 = SincRead(c, lo, hi, x1), f2 = SincRead(c, lo, hi, x2);
    for (int iteration = 0; iteration < 30; ++iteration) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = a + g * (b - a);
            f1 = SincRead(c, lo, hi, x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = b - g * (b - a);
            f2 = SincRead(c, lo, hi, x2);
        }
    }
    return std::max(f1, f2);
}

// Harmonics-to-noise ratio of [start, end): frames every 10 ms, each the best normalised
// correlation r of a window of one longest period (75 Hz) with itself one lag later (a peak of the
// correlation between the shortest period, 600 Hz, and the window); the frame's ratio is
// 10 log10(r / (1 - r)), and the report gives the mean of the voiced frames' ratios. A frame is voiced
// when r exceeds 2 - 10 x (its peak / the stretch's peak), so that quiet frames (below a fifth of the
// peak) need a clearer periodicity. False when no frame is voiced.
// Where the marks give the frame's period (marks [k-1, k] around the frame's middle), the lags
// searched are 0.7 to 1.4 times it, which spares the lags far from any period on a long stretch. The
// peak is refined by a parabola, and by sinc interpolation when the parabola puts it above 0.999
// (30 dB), where the parabola's own error would dominate the ratio.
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
    const int64_t step = std::max<int64_t>(1, rate / 100);
    const int lastLag = int(span - window); // the highest lag the frame holds
    std::vector<double> x(static_cast<size_t>(span)), c(static_cast<size_t>(lastLag + 1));
    std::vector<char> known(static_cast<size_t>(lastLag + 1));
    double sum = 0.0;
    int voiced = 0;
    for (int64_t from = start; from + span <= end; from += step) {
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
            if (d >= minLag && d <= maxLag) {
                lo = std::max(lo, int(0.7 * d));
                hi = std::min(hi, int(1.4 * d) + 1);
            }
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
        if (best > 0.999) {
            for (int lag = std::max(0, bestLag - kSincDepth); lag <= std::min(lastLag, bestLag + kSincDepth + 1); ++lag)
                correlation(lag);
            best = std::max(SincPeak(c, std::max(0, bestLag - kSincDepth), std::min(lastLag, bestLag + kSincDepth + 1),
                                     bestLag),
                            bestValue);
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

    std::vector<double> t(count);
    for (size_t i = 0; i < count; ++i)
        t[i] = RefinedMark(v, inside[i]);

    const double floorSamples = settings.periodFloor * rate, ceilingSamples = settings.periodCeiling * rate;
    const auto counted = [&](double p) { return p >= floorSamples && p <= ceilingSamples; };

    // Periods and their amplitudes; voice breaks by the frame Fo.
    const size_t periods = count - 1;
    std::vector<double> period(periods), amplitude(periods);
    double periodSum = 0.0, amplitudeSum = 0.0;
    for (size_t i = 0; i < periods; ++i) {
        period[i] = CyclePeriod(v, inside[i], inside[i + 1], t[i + 1] - t[i]);
        // The pulse at the period's first mark: a window of one period centred on the mark, so the
        // next pulse's onset stays out of it.
        const int64_t half = (int64_t(inside[i + 1]) - inside[i]) / 2;
        amplitude[i] = PeakToPeak(v, std::max<int64_t>(inside[i] - half, 0), inside[i] + half);
        if (foAt) {
            const int fo = foAt(inside[i]);
            if (fo > 0 && double(inside[i + 1] - inside[i]) > 1.25 * rate / fo)
                ++report.voiceBreaks;
        }
        if (counted(period[i])) {
            ++report.periods;
            periodSum += period[i];
            amplitudeSum += amplitude[i];
        }
    }
    if (report.periods == 0)
        return report;
    const double meanPeriod = periodSum / report.periods, meanAmplitude = amplitudeSum / report.periods;

    // Consecutive counted periods.
    double jitterSum = 0.0, shimmerSum = 0.0;
    int shimmerPairs = 0;
    for (size_t i = 1; i < periods; ++i) {
        const double p0 = period[i - 1], p1 = period[i];
        if (!counted(p0) || !counted(p1))
            continue;
        if (std::max(p0, p1) > settings.maxPeriodFactor * std::min(p0, p1))
            continue;
        jitterSum += std::abs(p1 - p0);
        ++report.pairs;
        const double a0 = amplitude[i - 1], a1 = amplitude[i];
        if (a0 > 0.0 && a1 > 0.0 && std::max(a0, a1) <= settings.maxAmplitudeFactor * std::min(a0, a1)) {
            shimmerSum += std::abs(a1 - a0);
            ++shimmerPairs;
        }
    }
    if (report.pairs > 0 && meanPeriod > 0.0)
        report.jitterLocal = jitterSum / report.pairs / meanPeriod;
    if (shimmerPairs > 0 && meanAmplitude > 0.0)
        report.shimmerLocal = shimmerSum / shimmerPairs / meanAmplitude;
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
