#include "analysis/voice_report.h"

#include <algorithm>
#include <cmath>

#include "analysis/audio_buffer_fo.h"

namespace {
// 8-bit samples enter as (byte - 128) x 256, as the period marks see them.
constexpr double kScale8 = 256.0;
// Lags searched on each side of the marks' distance for the best correlation of two periods.
constexpr int kLagSearch = 3;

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

// Sums of the normalised cross-correlation of [a, a + length) with [b, b + length).
struct Correlation {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    double r() const { return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0; }
};

Correlation Correlate(const PcmChannelView& v, int64_t a, int64_t b, int64_t length)
{
    Correlation c;
    for (int64_t k = 0; k < length; ++k) {
        const double x = Sample(v, a + k), y = Sample(v, b + k);
        c.xy += x * y;
        c.xx += x * x;
        c.yy += y * y;
    }
    return c;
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
        period[i] = t[i + 1] - t[i];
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
    Correlation pooled;
    int correlated = 0;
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
        // Period i-1 against the stretch one period later, at the best lag near the marks' distance;
        // the peak of the correlation is refined by a parabola through the best lag and its neighbours.
        const int64_t a = inside[i - 1];
        const int64_t length = int64_t(std::floor(std::min(p0, p1)));
        const int64_t lag0 = inside[i] - inside[i - 1];
        if (length < 2)
            continue;
        double best = -2.0;
        Correlation bestSums;
        double r[2 * kLagSearch + 1];
        int bestK = 0;
        for (int k = -kLagSearch; k <= kLagSearch; ++k) {
            const int64_t b = a + lag0 + k;
            if (b < 0 || b + length > int64_t(v.frames) || a + length > int64_t(v.frames)) {
                r[k + kLagSearch] = -2.0;
                continue;
            }
            const Correlation c = Correlate(v, a, b, length);
            r[k + kLagSearch] = c.r();
            if (r[k + kLagSearch] > best) {
                best = r[k + kLagSearch];
                bestSums = c;
                bestK = k;
            }
        }
        if (best < -1.0)
            continue;
        double peak = best;
        if (bestK > -kLagSearch && bestK < kLagSearch) {
            const double l = r[bestK + kLagSearch - 1], m = best, h = r[bestK + kLagSearch + 1];
            const double curvature = l - 2.0 * m + h;
            if (l > -1.0 && h > -1.0 && curvature < 0.0) {
                const double d = 0.5 * (l - h) / curvature;
                peak = std::min(1.0, m - 0.25 * (l - h) * d);
            }
        }
        // Pool the pairs by their energy: the pair's products scaled to the refined peak.
        const double norm = std::sqrt(bestSums.xx * bestSums.yy);
        pooled.xy += peak * norm;
        pooled.xx += norm;
        ++correlated;
    }
    if (report.pairs > 0 && meanPeriod > 0.0)
        report.jitterLocal = jitterSum / report.pairs / meanPeriod;
    if (shimmerPairs > 0 && meanAmplitude > 0.0)
        report.shimmerLocal = shimmerSum / shimmerPairs / meanAmplitude;
    if (correlated > 0 && pooled.xx > 0.0) {
        const double r = std::clamp(pooled.xy / pooled.xx, kHnrMinR, kHnrMaxR);
        report.hnrDb = 10.0 * std::log10(r / (1.0 - r));
        report.hnrValid = true;
    }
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
