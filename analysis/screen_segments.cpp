/*
 * Places marks at level changes in a sample range, moves a selection between marks and turns the
 * stretches between them into layer segments. SegmentByPixel and SegmentByTimeStep only translate
 * their frame layout into a RunShape; RunSegmentation does the work for both. It changes the mark
 * list after the peaks are known, so a run that stops early leaves the old marks. Selection moves
 * and transfers work on a sorted copy of the positions, and the transfers finish their checks and
 * any question to the user before changing the table.
 */
#include "analysis/screen_segments.h"

#include <algorithm>
#include <cmath>

#include "analysis/lpc.h"
#include "app/time_format.h"
#include "layers/segment_rules.h"
#include "platform/message_box.h"

const QString kMsgReplaceLayerSegments =
    QStringLiteral("Layer %1 already holds segments there. Replace them with the screen segments?");

// IntensitySmoothing also becomes NormalizeGaussRadius, the radius with which SegmentByPixel
// smooths the channel curves. TimeStepMs stays 0 because a timed run takes its step from its
// samplingMs argument.
BANDPASSPARAMS MakeBandPassParams(const BandPassSettings& band, const SegmentationSettings& s, int lpcChoice)
{
    BANDPASSPARAMS p;
    p.BandPassNbPoint = band.nbPoint;
    p.BandMinFreq = band.minFreq;
    p.BandMaxFreq = band.maxFreq;
    p.ChannelBandWidth = s.ChannelBandWidth;
    p.PercentOverlap = s.PercentOverlap;
    p.TimeStepMs = 0;
    p.ParWidthMs = s.ParWidthMs;
    p.PeakTreshold = s.PeakTreshold;
    p.NormalizeGaussRadius = s.IntensitySmoothing;
    p.ParabGaussRadius = s.ParabGaussRadius;
    p.MinSegmentDuration = s.MinSegmentDuration;
    p.IntensitySmoothing = s.IntensitySmoothing;
    p.CoherenceIntensity = s.CoherenceIntensity;
    p.Enhancement = s.Enhancement;
    p.bNormalize = lpcChoice;
    p.Lpc = lpcChoice;
    return p;
}

// A bandwidth of 500 with 25 percent overlap gives a spacing of 375 Hz. Without overlap it is 500,
// and 300 to 8000 Hz then gives 7700 / 500 = 15 channels.
int SegmentationChannelCount(const BANDPASSPARAMS& p, int* spacing)
{
    const int s = static_cast<int>((100.0 - p.PercentOverlap) * p.ChannelBandWidth / 100.0);
    if (spacing)
        *spacing = s;
    if (s <= 0 || p.BandMaxFreq <= p.BandMinFreq)
        return 0;
    const int count = (p.BandMaxFreq - p.BandMinFreq) / s;
    // ScreenSegmentCurves holds kSegmentationChannels curves, so a larger count is cut to that and
    // the channels above are not followed.
    return count > 23 ? kSegmentationChannels : count;
}

namespace {

// Serves for the raw extrema and again for the events; in an event, value and column are the means
// of the two extrema it joins.
struct Extremum {
    int kind; // 0 minimum, 1 maximum
    double value;
    int column;
    int channel;
};

// The shape of one variant: how its frames, distances and loop ends are laid out.
struct RunShape {
    int length = 0;    // curve entries used by the loops (columns C, or frames F)
    int curveSize = 0; // curve entries kept (C + 1, or F)
    int analysed = 0;  // frames analysed
    double hop = 0.0;  // samples between frames
    int normalizeRadius = 0;
    int extremumDistance = 0;
    int parabolaHalf = 0;
    int peakDistance = 0;
    int smoothingEnd = 0; // sum smoothing runs for s < smoothingEnd
    int peakEnd = 0;      // peaks are searched for c < peakEnd
};

// The weight is 1 at m = radius and about 0.00017 at m = 0, whatever the radius, because the
// radius cancels out there.
std::vector<double> GaussKernel(int radius)
{
    std::vector<double> w(static_cast<size_t>(2 * radius));
    const double denom = double(2 * radius) * double(2 * radius) * std::log(10.0);
    for (int m = 0; m < 2 * radius; ++m)
        w[m] = std::exp(-double(m - radius) * double(m - radius) * 80.0 / denom);
    return w;
}

// Weighted running smoothing in place from the left: curve[l + radius] = sum w[m] curve[l + m] / W
// for l < end. A radius of 0 leaves the curve.
void SmoothInPlace(std::vector<double>& curve, int radius, int end)
{
    if (radius <= 0)
        return;
    const std::vector<double> w = GaussKernel(radius);
    double total = 0.0;
    for (double v : w)
        total += v;
    // A window reads entries on its left that are already smoothed, so the direction of the pass
    // affects the result. The first radius entries keep their values, and the second condition
    // keeps the last read, l + 2 * radius - 1, inside the curve.
    for (int l = 0; l < end && l + 2 * radius <= int(curve.size()); ++l) {
        double sum = 0.0;
        for (int m = 0; m < 2 * radius; ++m)
            sum += w[m] * curve[l + m];
        curve[l + radius] = sum / total;
    }
}

SegmentationResult RunSegmentation(const SegmentationSource& src, uint32_t a, uint32_t b,
                                   const BANDPASSPARAMS& p, const RunShape& shape,
                                   ScreenSegmentCurves& curves, std::vector<SEGMENTATION>& marks)
{
    int spacing = 0;
    const int channels = SegmentationChannelCount(p, &spacing);
    CBandMeter meter;
    // Tested before the curves are resized, so unusable settings leave the curves of the previous
    // run as they were.
    if (channels == 0 || src.rate == 0 || !meter.Prepare(p.BandPassNbPoint, src.windowIndex))
        return SegmentationResult::NothingComputed;
    const int n = meter.Size();
    const double binHz = double(src.rate) / n;

    for (auto& curve : curves.channels)
        curve.assign(static_cast<size_t>(shape.curveSize), 0.0);
    curves.sum.assign(static_cast<size_t>(shape.curveSize), 0.0);
    curves.begin = a;
    curves.hop = shape.hop;
    std::vector<double> total(static_cast<size_t>(shape.curveSize), 0.0);

    const int order = std::max(1, src.lpcOrder);
    std::vector<double> x(static_cast<size_t>(n) + 1), coefficients(static_cast<size_t>(order) + 1);
    std::vector<double> power(static_cast<size_t>(n / 2) + 1);
    for (int k = 0; k < shape.analysed; ++k) {
        meter.Analyse(src.view, static_cast<int64_t>(k * shape.hop + a));
        // The total level from the Fourier power in both modes: the all-pole model gives the channel
        // levels only.
        double s = 0.0;
        for (int j = std::max(0, static_cast<int>(p.BandMinFreq / binHz)); j < n / 2; ++j)
            s += std::max(meter.Power()[j], kBandLevelFloor);
        total[k] = 10.0 * std::log10(std::max(s / (double(n) * n), kBandLevelFloor)) - 30.0;
        const std::vector<double>* channelPower = &meter.Power();
        if (p.Lpc) {
            std::copy(meter.Frame().begin(), meter.Frame().end(), x.begin() + 1);
            double residual = 0.0;
            if (!ComputeLpcCoefficientsOneBased(x.data(), n, order, residual, coefficients.data()))
                return SegmentationResult::LpcFailed;
            // j / n is the frequency as a fraction of the rate, so the model fills the same bins
            // as the Fourier power and BandLevel can read either.
            for (int j = 0; j <= n / 2; ++j)
                power[j] = EvaluateLpcPower(double(j) / n, coefficients.data(), order, residual);
            channelPower = &power;
        }
        for (int c = 0; c < channels; ++c) {
            const int lo = p.BandMinFreq + c * spacing;
            const int hi = lo + spacing;
            const int centre = (2 * lo + spacing) / 2;
            // From 300 Hz with a spacing of 500, channel 4 has its centre at 2550 Hz; an
            // Enhancement of 6 adds 2550 * 6 / 1000 = 15 dB. Centres below 1000 Hz get no boost.
            const int boost = centre > 999 ? static_cast<int>(int64_t(centre) * p.Enhancement / 1000) : 0;
            // A level of 60 with a boost of 15 is stored as 15. A boosted level of 0 or less
            // becomes 90 or more, which the extremum search leaves out.
            curves.channels[c][k] = 90.0 - (BandLevel(*channelPower, n, binHz, lo, hi) + boost);
        }
    }

    const int length = shape.length;
    if (shape.normalizeRadius > 0)
        for (int c = 0; c < channels; ++c)
            SmoothInPlace(curves.channels[c], shape.normalizeRadius, length - 2 * shape.normalizeRadius);

    const int X = shape.extremumDistance;
    std::vector<Extremum> extrema;
    for (int c = 0; c < channels; ++c) {
        const std::vector<double>& curve = curves.channels[c];
        // Each value is compared with those X entries before and after it, so the loop stays X
        // away from both ends. The list ends up grouped by channel and in time order, which the
        // pairing below relies on.
        for (int k = X; k < length - X; ++k) {
            const double L = curve[k - X], M = curve[k], Q = curve[k + X];
            if (L > M && M < Q && M < 90.0)
                extrema.push_back({0, M, k, c});
            else if (L < M && M > Q && M < 90.0)
                extrema.push_back({1, M, k, c});
        }
    }
    if (extrema.empty())
        return SegmentationResult::NoExtrema;

    std::vector<Extremum> events;
    for (size_t i = 1; i < extrema.size(); ++i) {
        const Extremum& prev = extrema[i - 1];
        const Extremum& cur = extrema[i];
        // A swing is a change within one channel: the last extremum of a channel and the first of the
        // next lie at unrelated times.
        if (prev.channel != cur.channel)
            continue;
        // A minimum of 20 at column 10 and a maximum of 40 at column 16 differ by more than a
        // PeakTreshold of 6 and become an event of value 30 at column 13.
        if (std::fabs(prev.value - cur.value) > p.PeakTreshold)
            events.push_back(
                {cur.kind, (prev.value + cur.value) / 2.0, (prev.column + cur.column) / 2, cur.channel});
    }

    const int H = shape.parabolaHalf;
    std::vector<double> q(static_cast<size_t>(2 * H + 1), 0.0);
    // For H = 5 the bump is 60 in the middle, then 56, 47, 31 and 8 on each side. Near m = H the
    // formula turns negative, so it is cut at 0.
    for (int m = 0; m < H; ++m) {
        const double v = std::max(0.0, std::trunc(60.0 - 80.0 * m * m / (double(H) * H)));
        q[H + m] = v;
        q[H - m] = v;
    }
    q[0] = q[2 * H] = 0.0;
    for (const Extremum& e : events)
        for (int t = 0; t <= 2 * H; ++t) {
            const int idx = e.column + t - H;
            // Bumps are clipped at the edges of the curve. An event of value 30 adds 30 * 60 / 100
            // = 18 at its centre, and events of several channels at one time add up.
            if (idx > 0 && idx < length)
                curves.sum[idx] += e.value * q[t] / 100.0;
        }
    const int G = p.ParabGaussRadius;
    if (G > 0 && 2 * G != length)
        SmoothInPlace(curves.sum, G, shape.smoothingEnd);

    struct Peak {
        int64_t position;
        int level;
    };
    std::vector<Peak> peaks;
    const int D = shape.peakDistance;
    // peakEnd keeps c + D inside the curve. The mark goes D entries after the peak, and the search
    // resumes H + 1 entries on, which sets the least distance between two peaks.
    for (int c = D; c < shape.peakEnd;) {
        if (curves.sum[c - D] < curves.sum[c] && curves.sum[c] > curves.sum[c + D]) {
            peaks.push_back({static_cast<int64_t>((c + D) * shape.hop), static_cast<int>(curves.sum[c])});
            c += H + 1;
        } else {
            ++c;
        }
    }

    // The first and the last peak always stay, so fewer than three leave nothing to test. A total
    // of -60 halfway between peaks z and z + 1 counts as 40; with a CoherenceIntensity of 50, peak
    // z is dropped. z then stays, because the next peak has moved into its place.
    if (peaks.size() >= 3) {
        for (size_t z = 1; z + 1 < peaks.size();) {
            const int64_t mid = (peaks[z].position + peaks[z + 1].position) / 2;
            const int64_t column = static_cast<int64_t>(mid / shape.hop);
            // A pair whose middle lies past the analysed frames has no level to test and stays.
            if (column < shape.analysed && total[column] + 100.0 < p.CoherenceIntensity)
                peaks.erase(peaks.begin() + static_cast<ptrdiff_t>(z));
            else
                ++z;
        }
    }

    // The run counts as Marked from here, even without a peak; the old marks of the range then go
    // without replacement.
    DeleteMarksInRange(marks, a, b);
    for (const Peak& peak : peaks)
        marks.push_back({static_cast<int32_t>(a + peak.position), 0, 0, -1, -1, 0});
    // The unsigned comparison keeps positions above 2147483647, which the int32_t field holds as
    // negative values, in time order behind the smaller ones.
    std::stable_sort(marks.begin(), marks.end(), [](const SEGMENTATION& l, const SEGMENTATION& r) {
        return static_cast<uint32_t>(l.position) < static_cast<uint32_t>(r.position);
    });
    return SegmentationResult::Marked;
}

} // namespace

// For 32000 samples at 16000 Hz over 1000 columns the hop is 32 samples, or 2 ms. A ParWidthMs of
// 22 then gives a parabolaHalf of 11, and peakDistance is 5 / 2 cut to 2. Both distances are at
// least 1, since at 0 a value would be compared with itself and nothing found.
SegmentationResult SegmentByPixel(const SegmentationSource& source, uint32_t a, uint32_t b, int columns,
                                  const BANDPASSPARAMS& p, ScreenSegmentCurves& curves,
                                  std::vector<SEGMENTATION>& marks)
{
    if (columns <= 0 || b <= a || source.rate == 0)
        return SegmentationResult::NothingComputed;
    const double hop = double(b - a) / columns;
    const double msPerColumn = hop * 1000.0 / source.rate;
    RunShape shape;
    shape.length = columns;
    shape.curveSize = columns + 1;
    shape.analysed = columns;
    shape.hop = hop;
    shape.normalizeRadius = std::max(0, p.NormalizeGaussRadius);
    shape.extremumDistance = std::max(1, static_cast<int>(msPerColumn * 5.0));
    shape.parabolaHalf = std::max(5, static_cast<int>(p.ParWidthMs / msPerColumn));
    shape.peakDistance = std::max(1, static_cast<int>(5.0 / msPerColumn));
    shape.smoothingEnd = columns - 2 * std::max(0, p.ParabGaussRadius);
    shape.peakEnd = columns - shape.peakDistance;
    return RunSegmentation(source, a, b, p, shape, curves, marks);
}

SegmentationResult SegmentByTimeStep(const SegmentationSource& source, uint32_t a, uint32_t b, int samplingMs,
                                     int parWidthMs, const BANDPASSPARAMS& p, ScreenSegmentCurves& curves,
                                     std::vector<SEGMENTATION>& marks)
{
    if (source.rate == 0 || b < a)
        return SegmentationResult::NothingComputed;
    // samplingMs / 5 is an integer division: 25 ms gives 5 ms, which is 80 samples at 16000 Hz.
    // Below 5 ms the step is 0 and nothing is computed.
    const int64_t w = int64_t(source.rate) * (samplingMs / 5) / 1000;
    if (w <= 0)
        return SegmentationResult::NothingComputed;
    const int64_t frames = int64_t(b - a) / w + 1;
    // The range must hold at least w * w samples: with w = 80, 6400 samples give 81 frames and
    // pass, while 6399 give 80 and are refused.
    if (w >= frames) {
        qv::QvMessageBox(QStringLiteral("The duration of the analysis window is too short!"));
        return SegmentationResult::TooShort;
    }
    const double msPerStep = double(w) * 1000.0 / source.rate;
    RunShape shape;
    shape.length = static_cast<int>(frames);
    shape.curveSize = static_cast<int>(frames);
    // The last curve entry has no analysed frame. smoothingEnd and peakEnd are one shorter than in
    // the by-pixel variant, which keeps sum smoothing and the peak search off it.
    shape.analysed = static_cast<int>(frames - 1);
    shape.hop = double(w);
    shape.normalizeRadius = 0;
    // Distances in frames measured as the by-pixel variant measures them in columns.
    shape.extremumDistance = std::max(1, static_cast<int>(msPerStep * 5.0));
    // A timed run uses the parWidthMs argument and does not read p.ParWidthMs. 22 ms with a step
    // of 5 ms gives 44 / 5, cut to 8 frames.
    shape.parabolaHalf = std::max(5, static_cast<int>(2.0 * parWidthMs / msPerStep));
    shape.peakDistance = std::max(1, static_cast<int>(5.0 / msPerStep));
    shape.smoothingEnd = shape.length - 2 * std::max(0, p.ParabGaussRadius) - 1;
    shape.peakEnd = shape.length - shape.peakDistance - 1;
    return RunSegmentation(source, a, b, p, shape, curves, marks);
}

void DeleteMarksInRange(std::vector<SEGMENTATION>& marks, uint32_t begin, uint32_t end)
{
    std::erase_if(marks, [&](const SEGMENTATION& m) {
        const uint32_t pos = static_cast<uint32_t>(m.position);
        return pos >= begin && pos <= end;
    });
}

// Unlike DeleteMarksInRange this keeps marks exactly on begin and end, so a selection running from
// mark to mark becomes one segment.
void DeleteMarksInsideSelection(std::vector<SEGMENTATION>& marks, uint32_t begin, uint32_t end)
{
    std::erase_if(marks, [&](const SEGMENTATION& m) {
        const uint32_t pos = static_cast<uint32_t>(m.position);
        return pos > begin && pos < end;
    });
}

namespace {
// The callers treat neighbouring entries as segment limits and so need ascending order. Duplicate
// positions are kept.
std::vector<uint32_t> Positions(const std::vector<SEGMENTATION>& marks)
{
    std::vector<uint32_t> out;
    out.reserve(marks.size());
    for (const SEGMENTATION& m : marks)
        out.push_back(static_cast<uint32_t>(m.position));
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

// With marks at 100, 200, 300 and 400 and a selection of 200 to 300, Ctrl moves the begin to 100
// and the plain move takes the end to 400.
MarkSelection GrowSelectionToScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                           uint32_t shownEnd, MarkSelection sel, bool ctrl)
{
    const std::vector<uint32_t> m = Positions(marks);
    auto shown = [&](uint32_t v) { return v >= shownBegin && v <= shownEnd; };
    if (!sel.active) {
        // Without a selection the first two marks of the whole list are taken, whatever range is
        // shown.
        if (m.size() >= 2)
            return {true, m[0], m[1]};
        return sel;
    }
    for (size_t i = 1; i < m.size(); ++i) {
        if (ctrl && m[i] >= sel.begin && shown(m[i - 1])) {
            sel.begin = m[i - 1];
            break;
        }
        if (!ctrl && shown(m[i]) && m[i] > sel.end) {
            sel.end = m[i];
            break;
        }
    }
    return sel;
}

MarkSelection ShrinkSelectionToScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                             uint32_t shownEnd, MarkSelection sel, bool ctrl)
{
    const std::vector<uint32_t> m = Positions(marks);
    auto shown = [&](uint32_t v) { return v >= shownBegin && v <= shownEnd; };
    for (size_t i = 1; i < m.size(); ++i) {
        if (ctrl && shown(m[i]) && m[i - 1] > sel.begin) {
            sel.begin = m[i];
            break;
        }
        // The end goes to the mark before the first shown mark at or beyond it: with marks at 300
        // and 400, an end of 350 or 400 becomes 300.
        if (!ctrl && shown(m[i]) && m[i] >= sel.end) {
            sel.end = m[i - 1];
            break;
        }
    }
    return sel;
}

MarkSelection SelectNextScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                      uint32_t shownEnd, MarkSelection sel)
{
    const std::vector<uint32_t> m = Positions(marks);
    auto shown = [&](uint32_t v) { return v >= shownBegin && v <= shownEnd; };
    if (m.size() < 2)
        return sel;
    // Both edges are looked up from the old selection: with marks at 100, 200 and 300, 100 to 200
    // becomes 200 to 300. The begin loop leaves out the last mark, so a selection of the last
    // segment stays where it is.
    const MarkSelection old = sel;
    for (size_t i = 0; i + 1 < m.size(); ++i)
        if (shown(m[i]) && m[i] > old.begin) {
            sel.begin = m[i];
            break;
        }
    for (size_t i = 1; i < m.size(); ++i)
        if (shown(m[i]) && m[i] > old.end) {
            sel.end = m[i];
            break;
        }
    return sel;
}

MarkSelection SelectPreviousScreenSegment(const std::vector<SEGMENTATION>& marks, uint32_t shownBegin,
                                          uint32_t shownEnd, MarkSelection sel)
{
    const std::vector<uint32_t> m = Positions(marks);
    auto shown = [&](uint32_t v) { return v >= shownBegin && v <= shownEnd; };
    // Each edge takes the mark before the first shown mark at or beyond it, so 300 to 400 becomes
    // 200 to 300. Starting at index 1 guarantees that this earlier mark exists.
    const MarkSelection old = sel;
    for (size_t i = 1; i < m.size(); ++i)
        if (shown(m[i]) && m[i] >= old.begin) {
            sel.begin = m[i - 1];
            break;
        }
    for (size_t i = 1; i < m.size(); ++i)
        if (shown(m[i]) && m[i] >= old.end) {
            sel.end = m[i - 1];
            break;
        }
    return sel;
}

namespace {
// Start, end and duration of a segment from two sample positions, in whole milliseconds.
void SetSegmentTimes(TABLEITEM& item, uint32_t from, uint32_t to, uint32_t rate)
{
    const uint32_t startMs = static_cast<uint32_t>(uint64_t(from) * 1000 / rate);
    const uint32_t endMs = static_cast<uint32_t>(uint64_t(to) * 1000 / rate);
    item.start = FormatMilliseconds(startMs);
    item.end = FormatMilliseconds(endMs);
    item.duration = FormatSegmentDuration(startMs / 1000.0, endMs / 1000.0);
}

bool UserAgrees(int layer)
{
    return qv::QvMessageBox(kMsgReplaceLayerSegments.arg(layer + 1), qv::MB_YESNO | qv::MB_ICONQUESTION) ==
           qv::IDYES;
}
} // namespace

TransferResult TransferAllScreenSegments(const std::vector<SEGMENTATION>& marks, CLayerTable& table,
                                         int layer, const QString& shortName, uint32_t rate,
                                         const QString& channel)
{
    const std::vector<uint32_t> m = Positions(marks);
    if (m.size() < 2 || rate == 0)
        return TransferResult::NothingToDo;
    // An empty layer is filled without asking, and any answer but Yes leaves the table untouched.
    if (!table.IsEmpty() && !UserAgrees(layer))
        return TransferResult::Declined;
    table.RemoveAll();
    for (size_t i = 1; i < m.size(); ++i)
        table.Add(MakeSegmentFromSamples(layer, table.GetSize(), shortName, m[i - 1], m[i], rate, channel));
    table.SortAndRenumber(layer);
    return TransferResult::Transferred;
}

TransferResult TransferScreenSegmentsInRange(const std::vector<SEGMENTATION>& marks, CLayerTable& table,
                                             int layer, const QString& shortName, uint32_t rate,
                                             const QString& channel, uint32_t begin, uint32_t end)
{
    if (rate == 0)
        return TransferResult::NothingToDo;
    std::vector<uint32_t> m = Positions(marks);
    std::erase_if(m, [&](uint32_t v) { return v < begin || v > end; });
    if (m.size() < 2)
        return TransferResult::NothingToDo;
    // A segment that starts before the range and ends after it passes neither test, so it raises
    // no question and stays in the layer.
    auto inRange = [&](const TABLEITEM& item) {
        const uint32_t s = TimeToSample(ReadTimeText(item.start), rate);
        const uint32_t e = TimeToSample(ReadTimeText(item.end), rate);
        return (s >= begin && s <= end) || (e >= begin && e <= end);
    };
    const bool replaces = std::any_of(table.begin(), table.end(), inRange);
    if (replaces && !UserAgrees(layer))
        return TransferResult::Declined;
    // Runs backwards because a removal shifts the later rows down, and an upward loop would skip
    // one.
    for (int i = table.GetSize() - 1; i >= 0; --i)
        if (inRange(table[i]))
            table.RemoveAt(i);
    for (size_t i = 1; i < m.size(); ++i)
        table.Add(MakeSegmentFromSamples(layer, table.GetSize(), shortName, m[i - 1], m[i], rate, channel));
    table.SortAndRenumber(layer);
    return TransferResult::Transferred;
}

bool LayerSegmentInside(const TABLEITEM& item, uint32_t rate, uint32_t begin, uint32_t end)
{
    // The sign is tested before the cast, since converting a negative double to uint64_t is
    // undefined.
    const double s = ReadTimeText(item.start) * rate, e = ReadTimeText(item.end) * rate;
    return s >= 0.0 && static_cast<uint64_t>(s) >= begin && e >= 0.0 && static_cast<uint64_t>(e) <= end;
}

bool AdjustLayerToScreenSegments(const std::vector<SEGMENTATION>& marks, CLayerTable& table, int layer,
                                 uint32_t rate, uint32_t begin, uint32_t end)
{
    if (rate == 0)
        return false;
    std::vector<uint32_t> m = Positions(marks);
    std::erase_if(m, [&](uint32_t v) { return v < begin || v > end; });
    std::vector<int> inside;
    for (int i = 0; i < table.GetSize(); ++i)
        if (LayerSegmentInside(table[i], rate, begin, end))
            inside.push_back(i);
    // Four marks in the range need exactly three segments inside it. Nothing has been written up
    // to here.
    if (m.size() < 2 || inside.size() != m.size() - 1)
        return false;
    // inside holds table indices, so the table must keep its order until all times are written;
    // SortAndRenumber therefore comes last.
    std::stable_sort(inside.begin(), inside.end(), [&](int a, int b) {
        return ReadTimeText(table[a].start) < ReadTimeText(table[b].start);
    });
    for (size_t k = 0; k < inside.size(); ++k)
        SetSegmentTimes(table[inside[k]], m[k], m[k + 1], rate);
    table.SortAndRenumber(layer);
    return true;
}

int FirstEmptyLayer(const CLayerBank& layers)
{
    for (int i = 0; i < CLayerBank::size(); ++i)
        if (layers[i].IsEmpty())
            return i;
    return -1;
}
