/*
 * Rates a sequence of Fo values window by window and records each failing window as a coloured
 * mark. There are two ways in: CheckFoByFrames measures and smooths the Fo at regular positions,
 * CheckShownFo reads it from the columns of a pane, and both hand their values to CheckFoValues.
 * There RateFoWindow and FoCheckCreak give a window's three figures, JudgeFoWindow turns them into
 * one verdict and FoCheckResult::Add counts it. The peak counter may read the buffer's frames
 * during the rating, so both ways in keep the frame analysis prepared until the rating is over.
 */
#include "analysis/fo_check.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/audio_buffer_fo.h"
#include "analysis/pane_columns_source.h"
#include "analysis/pause_classification.h"

QString NormaliseFoCheckSettings(FoCheckSettings& s)
{
    s.samplingMs = std::clamp(s.samplingMs, 2, 1000);
    s.windowSteps = std::clamp(s.windowSteps, 2, 300);
    s.overlapSteps = std::clamp(s.overlapSteps, 0, 50);
    s.minVowelSteps = std::clamp(s.minVowelSteps, 1, 80);
    s.screenSeconds = std::clamp(s.screenSeconds, 1, 8);
    s.consistencyThreshold = std::clamp(s.consistencyThreshold, 0, 32);
    s.transitionThreshold = std::clamp(s.transitionThreshold, 0, 32);
    s.creakThreshold = std::clamp(s.creakThreshold, 1, 50);
    s.dynamicStrength = std::clamp(s.dynamicStrength, 1, 200);
    // Clamping alone still allows an overlap of 50 steps with a window of 2, which would leave a
    // zero or negative step and a window loop that never advances. The values stay clamped even
    // when the settings are refused.
    if (s.overlapSteps >= s.windowSteps)
        return QStringLiteral("The overlap must be shorter than the window.");
    return {};
}

FoCheckColour FoCheckVerdictColour(FoCheckVerdict verdict, bool viewMode)
{
    switch (verdict) {
    case FoCheckVerdict::ConsistencyAndTransition:
        return {255, 0, 255};
    case FoCheckVerdict::Consistency:
        return {255, 0, 0};
    case FoCheckVerdict::Transition:
        return {0, 0, 255};
    case FoCheckVerdict::Creak:
        return viewMode ? FoCheckColour{0, 255, 32} : FoCheckColour{0, 255, 0};
    case FoCheckVerdict::None:
        break;
    }
    return {};
}

FoWindowRates RateFoWindow(std::span<const int> v, int first, int end, int samplingMs, int shortestRunMs)
{
    FoWindowRates rates;
    const int s = std::max(samplingMs, 1);
    first = std::max(first, 0);
    end = std::min<int>(end, int(v.size()));
    int voicedPairs = 0, jumps = 0, shortRuns = 0, start = 0;
    for (int i = first; i <= end - 2; ++i) {
        const int a = v[size_t(i)], b = v[size_t(i) + 1];
        if (a > 0 && b > 0) {
            ++voicedPairs;
            // An integer percentage against twice the sampling time: at 20 ms the limit is 40, so
            // 100 to 141 is a jump and 100 to 140 is not. The product is taken in 64 bits so that
            // large values cannot overflow it.
            if (int64_t(std::abs(b - a)) * 100 / a > 2 * s)
                ++jumps;
        } else if (a > 0 && b == 0) {
            // start is the index of the unvoiced value just before the run, so i - start is the
            // run's length in values. With a shortest run of 40 ms and steps of 20 ms, a single
            // voiced value counts as short and two do not.
            if (i - start < shortestRunMs / s)
                ++shortRuns;
        } else if (a == 0 && b > 0) {
            start = i;
        }
    }
    // Only voiced pairs are in the denominator; a window without one rates 0 instead of dividing
    // by zero.
    rates.consistency = voicedPairs ? jumps * 100 / voicedPairs : 0;
    const int span = end - first - 1;
    // Here the denominator is every pair of the window, voiced or not: one short run in a window
    // of 15 values gives 100 / 14 = 7 %, already above the default threshold of 5.
    rates.transition = span > 0 ? shortRuns * 100 / span : 0;
    return rates;
}

// Creak is looked at only when the two rates have not settled the verdict. In-between rates settle
// nothing: with both thresholds at 5, c = 7 with t = 3 goes on to the creak test, and so does c =
// 3 with t = 10.
FoCheckVerdict JudgeFoWindow(int c, int t, int k, const FoCheckSettings& s)
{
    if (c > s.consistencyThreshold) {
        if (t > s.transitionThreshold && s.consistencyOn)
            return FoCheckVerdict::ConsistencyAndTransition;
        if (t == 0 && s.consistencyOn)
            return FoCheckVerdict::Consistency;
    } else if (c == 0 && t > s.transitionThreshold && s.transitionOn) {
        return FoCheckVerdict::Transition;
    }
    if (s.creakOn && k >= s.creakThreshold)
        return FoCheckVerdict::Creak;
    return FoCheckVerdict::None;
}

int FoCheckCreak(const FoPeakCounter& peakCounts, int64_t p, int rate, const FoCheckSettings& s)
{
    if (!s.creakOn || !peakCounts)
        return 0;
    // One sampling step in samples, 320 for 20 ms at 16000 Hz. It is kept at 1 or more because the
    // counter walks its range by this step.
    const int64_t b = std::max<int64_t>(int64_t(rate) * s.samplingMs / 1000, 1);
    const int d = peakCounts(p, p + 5 * b, b);
    const int later = peakCounts(p + 2 * b, p + 7 * b, b);
    // Comparing twice the later sum with three times the earlier one tests the ratio of 1.5
    // without fractions: 4 then 6 passes, 5 then 7 does not (14 < 15). Returning the threshold
    // itself is what makes the >= in JudgeFoWindow succeed.
    return d >= 4 && later * 2 >= d * 3 ? s.creakThreshold : 0;
}

void FoCheckResult::Add(int64_t first, int64_t end, FoCheckVerdict verdict, bool viewMode)
{
    // Counted before the verdict is looked at, so that windows that pass are part of the
    // denominator in Rate.
    ++windows;
    switch (verdict) {
    case FoCheckVerdict::None:
        return;
    case FoCheckVerdict::ConsistencyAndTransition:
        // One window enters both counters here, so the failure counts can add up to more than the
        // number of marks.
        ++consistencyFailures;
        ++transitionFailures;
        break;
    case FoCheckVerdict::Consistency:
        ++consistencyFailures;
        break;
    case FoCheckVerdict::Transition:
        ++transitionFailures;
        break;
    case FoCheckVerdict::Creak:
        ++creakFailures;
        break;
    }
    marks.push_back({first, end, verdict, FoCheckVerdictColour(verdict, viewMode)});
}

void CheckFoValues(std::span<const int> values, int64_t origin, int64_t stepSamples, int rate,
                   const FoCheckSettings& settings, const FoPeakCounter& peakCounts, bool viewMode,
                   FoCheckResult& result, const std::function<bool()>& keepGoing)
{
    FoCheckSettings s = settings;
    if (!NormaliseFoCheckSettings(s).isEmpty())
        return;
    const int h = s.windowSteps;
    const int step = h - s.overlapSteps;
    const int count = int(values.size());
    int k = 0;
    // The comparison is strict, so a window that would end on the very last value is not rated.
    // With 40 values, windows of 15 and a step of 12, k takes 0, 12 and 24, and nextWindow then
    // stands at value 36.
    for (; k < count - h; k += step) {
        if (keepGoing && !keepGoing()) {
            result.cancelled = true;
            // Points at the window that was about to be rated, so a later check can resume there
            // without skipping or repeating one.
            result.nextWindow = origin + int64_t(k) * stepSamples;
            return;
        }
        const FoWindowRates rates = RateFoWindow(values, k, k + h, s.samplingMs, s.ShortestRunMs());
        const int64_t p = origin + int64_t(k) * stepSamples;
        const int creak = FoCheckCreak(peakCounts, p, rate, s);
        result.Add(p, p + int64_t(h) * stepSamples,
                   JudgeFoWindow(rates.consistency, rates.transition, creak, s), viewMode);
    }
    result.nextWindow = origin + int64_t(k) * stepSamples;
}

bool CheckFoByFrames(CAudioBufferFo& b, int64_t first, int64_t end, int64_t stepSamples,
                     const FoCheckSettings& settings, const FoPeakCounter& peakCounts, FoCheckResult& result,
                     const std::function<bool()>& keepGoing, int threads)
{
    FoCheckSettings s = settings;
    if (!NormaliseFoCheckSettings(s).isEmpty() || stepSamples <= 0)
        return false;
    const int64_t valid = b.ValidSampleFrames();
    if (valid == 0)
        return false;
    end = std::min(end, valid);
    if (!b.PrepareFrameAnalysis())
        return false;
    if (!b.AllocSmoothingBuffers()) {
        b.ReleaseAnalysisWindows();
        return false;
    }
    const int64_t n = b.m_nFrameSize;
    // The first position lies half a frame after first, so that half frame is taken off before the
    // range is divided into steps. A range too short for it gives a count of 0 rather than a
    // negative size.
    const int64_t count = std::max<int64_t>((end - n / 2 - first) / stepSamples, 0);
    std::vector<int> fo(size_t(count), 0), smoothed(size_t(count), 0);
    const int64_t last = valid - int64_t(b.m_nChannels) * n;
    const auto positionOf = [&](int64_t c) { return first + n / 2 + c * stepSamples; };
    // The first range record that covers the position, else the global one.
    const auto recordAt = [&](int64_t position) -> const TRACKINGSELECTION& {
        for (const TRACKINGSELECTION& r : b.m_trackingSelections)
            if (r.StartIndex <= position && position <= r.EndIndex)
                return r;
        return b.m_globalSettings;
    };
    // The Fo of a frame depends on its position and record alone: the frames are measured ahead in
    // chunks, each in blocks on the thread pool with the buffer measuring the chunk's last frame; the
    // stop test and the smoothing take them in order. A chunk is measured when the loop reaches it,
    // with the records as they are then (the stop test may process events).
    constexpr int64_t kChunk = 1024;
    std::vector<int> ahead;
    std::vector<TRACKINGSELECTION> records;
    CAudioBufferFo::WorkerSet workers;
    int64_t aheadBegin = 0;
    // The sample revision the chunk was measured on: a chunk measured before an event of the stop
    // test changed the samples (a sound edit, another sound loaded) is measured again from there.
    uint64_t aheadRevision = 0;
    struct LastFrame {
        int64_t index;
        TRACKINGSELECTION record;
    };
    std::vector<LastFrame> lastOfMethod;
    int64_t computed = 0;
    for (int64_t c = 0; c < count; ++c) {
        // Leaves by break and not by return: the buffer still has to be brought to its final state
        // and its working memory released below.
        if (keepGoing && !keepGoing()) {
            result.cancelled = true;
            break;
        }
        const int64_t position = positionOf(c);
        if (position >= last)
            break;
        if (c >= aheadBegin + int64_t(ahead.size()) || b.GetSampleRevision() != aheadRevision) {
            std::vector<int> positions;
            records.clear();
            // The chunk ends at kChunk positions, at count or at last, whichever comes first. The
            // test on position above uses the same last, so a chunk begun at c holds at least
            // position c itself.
            for (int64_t k = c; k < std::min(count, c + kChunk) && positionOf(k) < last; ++k) {
                positions.push_back(int(positionOf(k)));
                records.push_back(recordAt(positionOf(k)));
            }
            aheadBegin = c;
            aheadRevision = b.GetSampleRevision();
            ahead = b.ComputeFZeroAtPositions(positions, records, threads, &workers);
        }
        fo[size_t(c)] = ahead[size_t(c - aheadBegin)];
        const TRACKINGSELECTION& record = records[size_t(c - aheadBegin)];
        // One entry is kept per FZeroTracking value and overwritten by each newer frame, so the
        // pass after the loop measures one frame per method and not all of them.
        const auto known = std::find_if(lastOfMethod.begin(), lastOfMethod.end(), [&](const LastFrame& f) {
            return f.record.FZeroTracking == record.FZeroTracking;
        });
        if (known != lastOfMethod.end())
            *known = {c, record};
        else
            lastOfMethod.push_back({c, record});
        // The running smoother takes one value at a time in frame order. The least-jump path works
        // on the whole array and therefore waits until the loop has ended.
        if (s.smoothingKind == 0)
            smoothed[size_t(c)] = b.PushSmoothingValue(fo[size_t(c)]);
        computed = c + 1;
    }
    // The last frame taken of each method measured again by the buffer, in the order they were
    // taken: the buffer is left holding the settings of the last frame and what each method's last
    // frame gave (the comb's candidates, a method's curve), as the loop in order leaves it.
    std::sort(lastOfMethod.begin(), lastOfMethod.end(),
              [](const LastFrame& a, const LastFrame& b) { return a.index < b.index; });
    for (const LastFrame& f : lastOfMethod) {
        int intensity = 0, zeroCrossings = 0, used = 0;
        b.ComputeFZeroAtPosition(int(positionOf(f.index)), intensity, zeroCrossings, f.record, used);
    }
    // The last argument is half the product of sampling time and strength: 20 ms and 100 give
    // 1000.
    if (s.smoothingKind == 1 && computed > 0)
        b.SelectFZeroPath(1, int(computed), s.samplingMs, unsigned(s.ShortestRunMs()), fo.data(),
                          smoothed.data(), int(int64_t(s.samplingMs) * s.dynamicStrength * 5 / 10));
    // Only the computed values are passed on, because the zeros behind them would be rated as
    // unvoiced steps. Value 0 belongs to first + n / 2, so the marks count from there and not from
    // first.
    if (!result.cancelled)
        CheckFoValues(std::span<const int>(smoothed.data(), size_t(computed)), first + n / 2, stepSamples,
                      int(b.m_nSampleRate), s, peakCounts, false, result, keepGoing);
    b.FreeSmoothingBuffers();
    b.ReleaseAnalysisWindows();
    return true;
}

bool CheckShownFo(CAudioBufferFo& b, const IPaneColumnsSource& pane, const FoCheckSettings& settings,
                  const FoPeakCounter& peakCounts, FoCheckResult& result,
                  const std::function<bool()>& keepGoing, int64_t from, int64_t until)
{
    FoCheckSettings s = settings;
    uint32_t begin = 0, end = 0;
    const int columns = pane.ShownColumnCount();
    if (!NormaliseFoCheckSettings(s).isEmpty() || !pane.ShownSampleRange(begin, end) || end <= begin ||
        columns < 2 || b.m_nSampleRate == 0)
        return false;
    const int64_t h = int64_t(s.samplingMs) * b.m_nSampleRate / 1000;
    if (h <= 0)
        return false;
    std::vector<int> values;
    int64_t previousColumn = -1;
    const int64_t origin = std::max<int64_t>(begin, from);
    const int64_t last = std::min<int64_t>(end, until);
    for (int64_t p = origin; p < last - h; p += h) {
        // Maps the shown range onto columns 0 to columns - 1. With 801 columns over 16000 samples,
        // steps of 320 samples land on columns 0, 16, 32; with 41 columns the second step falls on
        // column 0 again and the check is refused.
        const int64_t column = int64_t(columns - 1) * (p - begin) / (int64_t(end) - begin);
        if (column <= previousColumn)
            return false;
        previousColumn = column;
        values.push_back(pane.ShownColumnFZero(int(column)));
    }
    if (!b.PrepareFrameAnalysis()) {
        b.ReleaseAnalysisWindows();
        return false;
    }
    CheckFoValues(values, origin, h, int(b.m_nSampleRate), s, peakCounts, true, result, keepGoing);
    b.ReleaseAnalysisWindows();
    return true;
}

int64_t FoCheckScreenWidth(const FoCheckSettings& settings, uint32_t rate)
{
    FoCheckSettings s = settings;
    if (!NormaliseFoCheckSettings(s).isEmpty() || rate == 0)
        return 0;
    // Whole windows of the screen duration, plus the overlap that the last one shares.
    const int64_t window = int64_t(rate) * s.WindowMs() / 1000;
    const int64_t overlap = int64_t(rate) * s.OverlapMs() / 1000;
    const int64_t step = window - overlap;
    if (step <= 0)
        return 0;
    // With the default settings at 16000 Hz a step is 4800 - 960 = 3840 samples, so 48000 / 3840
    // gives 12 whole windows and a width of 960 + 12 x 3840 = 47040. One window is kept even when
    // its step is longer than the screen.
    const int64_t windows = std::max<int64_t>(1, int64_t(rate) * s.screenSeconds / step);
    return overlap + windows * step;
}

int64_t NextFoCheckScreen(const FoCheckScreen& screen, const FoCheckResult& afterScreen)
{
    return afterScreen.nextWindow > screen.first ? afterScreen.nextWindow
                                                 : screen.first + std::max<int64_t>(screen.width, 1);
}

FoPeakCounter BufferPeakCounter(CAudioBufferFo& buffer)
{
    // The counter holds a reference, so the buffer must outlive it. Positions are narrowed to int
    // on the way and have to fit.
    return [&buffer](int64_t start, int64_t end, int64_t step) {
        return SumSpectralPeakCounts(buffer, buffer, int(start), int(end), int(step));
    };
}
