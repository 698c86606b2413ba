#include "analysis/period_marks.h"

#include <algorithm>
#include <cmath>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_lag_search.h"
#include "analysis/fo_method.h"

namespace {
// Marks are searched on 16-bit values; an 8-bit sample enters as (byte - 128) x 256.
constexpr double kMarkScale8 = 256.0;
// A mark whose sample lies below this fraction of the sound's peak marks silence.
constexpr double kSilentMark = 0.01;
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

namespace {
// Where a stretch restarts shortly after the last one ended (the cycles stopped matching each other
// well enough for a moment), its first mark is moved onto the point of its cycle that the last
// stretch's marks sit on: the position within half a period of the detected mark at which the cycle
// best matches the last stretch's last cycle. A detected mark (the most negative sample of the
// frame's period) lies on another lobe of the cycle from one frame to the next, and the period that
// joins the two stretches would be too long or too short by that offset. The detected mark stays
// where no position matches the last cycle at all.
double SamePointOfCycle(const PcmChannelView& v, double lastMark, double period, double detected)
{
    const int64_t length = std::max<int64_t>(2, std::lround(period));
    const int64_t half = length / 2;
    const int64_t last = std::llround(lastMark) - half;
    const int64_t from = std::max<int64_t>(std::llround(detected) - half, std::llround(lastMark + 0.5 * period));
    const int64_t to = std::llround(detected) + half;
    double best = -1.0;
    int64_t at = -1;
    std::vector<double> c;
    for (int64_t x = from; x <= to; ++x) {
        c.push_back(SegmentCorrelation(v, last, x - half, length));
        if (c.back() > best) {
            best = c.back();
            at = x;
        }
    }
    if (at < 0 || best < kCycleVoicing)
        return detected;
    double refined = double(at);
    const size_t k = size_t(at - from);
    if (k > 0 && k + 1 < c.size()) {
        const double curvature = c[k - 1] - 2.0 * c[k] + c[k + 1];
        if (curvature < 0.0)
            refined += std::clamp(0.5 * (c[k - 1] - c[k + 1]) / curvature, -0.5, 0.5);
    }
    return refined;
}
} // namespace

std::vector<int32_t> AlignPeriodMarks(const PcmChannelView& v, int rate, const std::vector<int32_t>& detected,
                                      int fmin, int fmax, const std::function<int(int64_t)>& foAt,
                                      const std::function<bool()>& stop)
{
    std::vector<int32_t> out;
    if (rate <= 0 || detected.empty())
        return out;
    fmin = std::max(fmin, 20);
    fmax = std::clamp(fmax, fmin + 1, std::max(rate / 4, fmin + 1));
    const int minLag = std::max(2, rate / fmax), maxLag = std::max(minLag + 1, rate / fmin);
    const int64_t frames = int64_t(v.frames);
    double peak = 0.0;
    for (int64_t k = 0; k < frames; ++k)
        peak = std::max(peak, std::abs(PcmSampleValue(v, k, kMarkScale8)));
    const auto silent = [&](int32_t mark) {
        return std::abs(PcmSampleValue(v, mark, kMarkScale8)) < kSilentMark * peak;
    };
    // Whether the cycle of `length` samples centred on t reaches no hundredth of the sound's peak.
    const auto silentCycle = [&](double t, double length) {
        const int64_t from = std::llround(t - 0.5 * length), to = std::llround(t + 0.5 * length);
        for (int64_t k = std::max<int64_t>(from, 0); k < std::min(to, frames); ++k)
            if (std::abs(PcmSampleValue(v, k, kMarkScale8)) >= kSilentMark * peak)
                return false;
        return true;
    };
    // The period the frame Fo gives at a sample (0 where the frame is unvoiced or its Fo lies outside
    // the range).
    const auto framePeriod = [&](double at) -> double {
        const int fo = foAt ? foAt(int64_t(at)) : 0;
        return fo > 0 && rate / double(fo) >= minLag && rate / double(fo) <= maxLag ? rate / double(fo) : 0.0;
    };
    // The last mark and period of the last stretch that followed at least one cycle.
    double lastStretchEnd = -1.0, lastStretchPeriod = 0.0;
    size_t i = 0;
    while (i < detected.size() && int(out.size()) < kMaxPeriodMarks) {
        if (stop && stop())
            break;
        const size_t startIndex = i;
        double t = detected[i];
        if (lastStretchPeriod > 0.0 && !out.empty() && double(out.back()) == lastStretchEnd &&
            t - lastStretchEnd <= 2.5 * lastStretchPeriod)
            t = SamePointOfCycle(v, lastStretchEnd, lastStretchPeriod, t);
        double period = 0.0;
        {
            // The period where the stretch starts, read from the sound that follows the mark. Where
            // the frame has an Fo, the lag near its period that correlates best, if it correlates
            // nearly as well as the best lag of all; otherwise the shortest lag that does (a multiple
            // of the period correlates as well as the period itself). A frame Fo a third or a half of
            // the voice's is mended at the first cycle below.
            std::vector<double> c(size_t(maxLag - minLag + 1));
            double top = 0.0;
            for (int lag = minLag; lag <= maxLag; ++lag) {
                c[size_t(lag - minLag)] = SegmentCorrelation(v, int64_t(t), int64_t(t) + lag, maxLag);
                top = std::max(top, c[size_t(lag - minLag)]);
            }
            const auto correlationPeak = [&](int lag) {
                const double here = c[size_t(lag - minLag)];
                return (lag == minLag || here >= c[size_t(lag - minLag - 1)]) &&
                       (lag == maxLag || here >= c[size_t(lag - minLag + 1)]) && here >= 0.9 * top;
            };
            const double framed = framePeriod(t);
            if (top >= kCycleVoicing) {
                if (framed > 0.0)
                    for (int lag = std::max(minLag, int(std::floor(framed * 0.8)));
                         lag <= std::min(maxLag, int(std::ceil(framed * 1.25))); ++lag)
                        if (correlationPeak(lag) &&
                            (period <= 0.0 || c[size_t(lag - minLag)] > c[size_t(int(period) - minLag)]))
                            period = lag;
                for (int lag = minLag; period <= 0.0 && lag <= maxLag; ++lag)
                    if (correlationPeak(lag))
                        period = lag;
            }
            // Without periodicity in the sound, a voiced frame's period starts a stretch that must
            // find its next cycle (or match the one before) to keep its mark.
            if (period <= 0.0)
                period = framed;
        }
        if (period <= 0.0) {
            // A detected mark where the sound shows no periodicity at any lag, and the frame no Fo
            // within the range, is not kept: it marks the noise of a consonant that a voiced frame
            // reaches over, and its intervals, a fraction of a voice's period, would count as
            // periods.
            ++i;
            continue;
        }
        if (silentCycle(t, period)) {
            ++i;
            continue;
        }
        const size_t stretchStart = out.size();
        out.push_back(int32_t(std::lround(t)));
        while (int(out.size()) < kMaxPeriodMarks) {
            // The stretch's own last period leads the search for the next cycle: a voice's period
            // changes little from one cycle to the next, while the frame Fo (one value per frame of
            // tens of milliseconds) jumps by an octave or a fifth where the voice is irregular, and a
            // search led by it then misses the cycle (a double period, or a stretch broken off and
            // started again on another lobe of the cycle). The frame Fo is read only for the first
            // cycle, and only where it agrees with the period the stretch started on.
            const bool firstCycle = out.size() == stretchStart + 1;
            const double expected = framePeriod(t);
            const double guide =
                firstCycle && expected >= 0.8 * period && expected <= 1.25 * period ? expected : period;
            const int lo = std::max(minLag, int(std::floor(guide * 0.8)));
            const int hi = std::min(maxLag, int(std::ceil(guide * 1.25)));
            const int64_t at = std::llround(t);
            double r = 0.0;
            double lag = BestCycleLag(v, at, int64_t(std::lround(guide)), lo, hi, &r);
            if (lag <= 0.0 || r < kCycleContinuation)
                break;
            // Three or two cycles match each other as well as one: at the stretch's first cycle,
            // where the cycle matches nearly as well a third or a half of that lag later, that part
            // is the period. Afterwards the search, led by the last period, cannot reach a multiple.
            if (firstCycle)
                for (int parts = 3; parts >= 2; --parts) {
                    const double part = lag / parts;
                    if (part < minLag)
                        continue;
                    double partR = 0.0;
                    const double partLag =
                        BestCycleLag(v, at, int64_t(std::lround(part)), std::max(minLag, int(std::floor(part * 0.8))),
                                     int(std::ceil(part * 1.25)), &partR);
                    if (partLag > 0.0 && partR >= kCycleVoicing && partR >= 0.9 * r) {
                        lag = partLag;
                        r = partR;
                        break;
                    }
                }
            // The point t of this cycle matches the point t + lag of the next one; the stretch ends
            // where that cycle is silent (a constant stretch matches itself at any lag).
            t += lag;
            if (t >= double(frames - 1) || silentCycle(t, lag))
                break;
            out.push_back(int32_t(std::lround(t)));
            period = lag;
        }
        if (out.size() >= stretchStart + 2) {
            lastStretchEnd = double(out.back());
            lastStretchPeriod = period;
        }
        // A stretch of one mark found no cycle after it. Its mark stays only where the cycle before
        // it matches it as well as a stretch's cycles match each other (the last cycle of a voice
        // that the frame Fo did not follow); a mark that resembles neither neighbour so well marks
        // no glottal cycle (the edge of the sound, the noise of a consonant or before a voice onset
        // that a voiced frame reaches over), and would add a false period.
        if (out.size() == stretchStart + 1) {
            const double guide = framePeriod(t) > 0.0 ? framePeriod(t) : period;
            const int lo = std::max(minLag, int(std::floor(guide * 0.8)));
            const int hi = std::min(maxLag, int(std::ceil(guide * 1.25)));
            double r = 0.0;
            const double back = BestCycleLag(v, std::llround(t - guide), int64_t(std::lround(guide)), lo, hi, &r);
            if (silent(out.back()) || back <= 0.0 || r < kCycleContinuation)
                out.pop_back();
        }
        // The detected marks this stretch has covered are passed, and those less than 0.8 of a
        // period after its last mark: a stretch started there, on another lobe of the same cycle,
        // would give a period a fraction of the voice's.
        while (i < detected.size() && double(detected[i]) <= t + 0.8 * period)
            ++i;
        // A stretch moved back onto the last one's point of its cycle still passes its own mark.
        if (i == startIndex)
            ++i;
    }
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
    const uint32_t hop = m_nHop;
    const auto foAt = [&](int64_t sample) -> int {
        if (hop == 0 || !m_pFrameRecords || sample < 0)
            return 0;
        const int64_t index = sample / hop;
        return index < int64_t(m_nFrameRecords) ? m_pFrameRecords[index].fo : 0;
    };
    const PcmChannelView view = ChannelView(m_nAnalysisChannel);
    const int rate = static_cast<int>(m_nSampleRate);
    // The marks the frame Fo places, then moved onto the cycles: a most negative sample alone
    // wanders from one lobe of the cycle to another when the cycles differ in amplitude or carry
    // noise. The frame Fo also leads each cycle's search, so that the marks follow every cycle.
    bool stopped = false;
    const auto stopping = [&] { return stopped || (stopped = stop && stop()); };
    std::vector<int32_t> marks =
        AlignPeriodMarks(view, rate, FindPeriodMarks(view, first, end, rate, foAt), FZeroMin, FZeroMax, foAt,
                         stop ? std::function<bool()>(stopping) : std::function<bool()>());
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
