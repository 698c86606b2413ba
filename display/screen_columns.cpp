#include "display/screen_columns.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "analysis/fo_tracking.h"
#include "analysis/parallel_for.h"
#include "analysis/spectral_brush.h"
#include "app/audio_buffer.h"
#include "display/analysis_pane_settings.h"

CAudioBufferColumnAnalysis::CAudioBufferColumnAnalysis(CAudioBufferFo& buffer) : m_buffer(buffer) {}
CAudioBufferColumnAnalysis::~CAudioBufferColumnAnalysis() = default;

bool CAudioBufferColumnAnalysis::HasSound() const
{
    return m_buffer.HasSound() && m_buffer.m_nValidFrames > 0;
}
uint32_t CAudioBufferColumnAnalysis::SampleFrames() const
{
    return m_buffer.ReadableFrames();
}
uint32_t CAudioBufferColumnAnalysis::SampleRate() const
{
    return m_buffer.m_nSampleRate;
}
int CAudioBufferColumnAnalysis::FftSize() const
{
    return static_cast<int>(m_buffer.m_nFrameSize);
}
int CAudioBufferColumnAnalysis::FZeroMax() const
{
    return m_buffer.FZeroMax;
}
bool CAudioBufferColumnAnalysis::BeginPass()
{
    if (!m_buffer.BuildAnalysisWindows() || !m_buffer.AllocSmoothingBuffers()) {
        m_buffer.FreeSmoothingBuffers();
        m_buffer.ReleaseAnalysisWindows();
        return false;
    }
    return true;
}
void CAudioBufferColumnAnalysis::EndPass()
{
    m_buffer.FreeSmoothingBuffers();
    m_buffer.ReleaseAnalysisWindows();
}
TRACKINGSELECTION CAudioBufferColumnAnalysis::SettingsAt(uint32_t sample)
{
    if (m_buffer.m_trackingSelections.empty()) {
        TRACKINGSELECTION record;
        m_buffer.GetAnalysisParams(record);
        return record;
    }
    return m_buffer.TrackingSelectionAt(sample);
}
int CAudioBufferColumnAnalysis::ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings,
                                                       const TRACKINGSELECTION& record, int& methodUsed)
{
    return m_buffer.ComputeFZeroAtPosition(position, intensity, zeroCrossings, record, methodUsed);
}
int CAudioBufferColumnAnalysis::PushSmoothingValue(int fo)
{
    return m_buffer.PushSmoothingValue(fo);
}
int CAudioBufferColumnAnalysis::SmoothingDelay() const
{
    return m_buffer.m_smoother.Delay();
}

int CAudioBufferColumnAnalysis::PushMedianValue(int fo)
{
    return m_buffer.PushMedianValue(fo);
}
int CAudioBufferColumnAnalysis::MedianDelay() const
{
    return m_buffer.m_smoother.Delay();
}
int CAudioBufferColumnAnalysis::ChannelCount() const
{
    return int(m_buffer.m_nChannels);
}
int CAudioBufferColumnAnalysis::SelectAnalysisChannel(int channel)
{
    const int previous = int(m_buffer.m_nAnalysisChannel);
    if (channel >= 0 && channel < int(m_buffer.m_nChannels))
        m_buffer.m_nAnalysisChannel = uint32_t(channel);
    return previous;
}

int CAudioBufferColumnAnalysis::BandLevelAt(int position, int low, int high)
{
    const int size = m_buffer.BandPassNbPoint;
    const int window = m_buffer.ProcessWindowType;
    if (size != m_meterSize || window != m_meterWindow) {
        m_meterSize = m_meter.Prepare(size, window) ? size : 0;
        m_meterWindow = window;
    }
    if (m_meterSize == 0 || !m_buffer.HasSound() || high <= low)
        return 0;
    return m_meter.MeasureBand(m_buffer.ChannelView(m_buffer.m_nAnalysisChannel), m_buffer.m_nSampleRate,
                               position, low, high);
}

void CAudioBufferColumnAnalysis::SortRangeSettings()
{
    m_buffer.SortTrackingSelections();
}

void CAudioBufferColumnAnalysis::ApplyMeasuredRecord(const TRACKINGSELECTION& record)
{
    m_buffer.ApplyMeasurementRecord(record);
}

int CAudioBufferColumnAnalysis::PrepareBlockAnalyses(int count)
{
    count = std::max(count, 0);
    while (m_workers.size() < size_t(count)) {
        auto buffer = std::make_unique<CAudioBufferFo>();
        m_workers.push_back(std::make_unique<CAudioBufferColumnAnalysis>(*buffer));
        m_workerBuffers.push_back(std::move(buffer));
    }
    for (int k = 0; k < count; ++k)
        m_workerBuffers[size_t(k)]->CopyAnalysisStateFrom(m_buffer);
    return count;
}

IColumnAnalysis& CAudioBufferColumnAnalysis::BlockAnalysis(int slot)
{
    return slot >= 0 && size_t(slot) < m_workers.size() ? *m_workers[size_t(slot)] : *this;
}

int GroomingTableEntry(const std::vector<int>& table, int stepMs, uint32_t rate, int64_t sample,
                       uint32_t begin)
{
    const int64_t step = int64_t(stepMs) * rate / 1000;
    if (step <= 0 || sample < int64_t(begin))
        return 0;
    const int64_t k = (sample - begin) / step;
    return k < int64_t(table.size()) ? table[size_t(k)] : 0;
}

int BandCurveEntry(const ColumnIntensitySource& source, int64_t sample, const ColumnPlace& place)
{
    if (place.width <= 0 || place.end <= place.begin || sample < int64_t(place.begin))
        return 0;
    const double perColumn = (double(place.end) - double(place.begin)) / place.width;
    const double k = std::trunc(double(sample - place.begin) / perColumn);
    if (source.useLevelTable) {
        if (!source.levels || k >= double(source.levels->size()))
            return 0;
        return (*source.levels)[size_t(k)] / 5;
    }
    if (!source.curve || k >= double(source.curve->size()))
        return 0;
    return int(std::trunc((*source.curve)[size_t(k)]));
}

int ColumnIntensityAt(IColumnAnalysis& analysis, const ColumnIntensitySource& source, int sample,
                      int frameIntensity, const ColumnPlace& place)
{
    int v = std::max(0, frameIntensity);
    if (source.bandPass)
        v = std::max(0, analysis.BandLevelAt(sample, source.band[0], source.band[1]));
    if (source.groomingTable)
        v = source.grooming ? GroomingTableEntry(*source.grooming, source.groomingStepMs, analysis.SampleRate(),
                                                 sample, place.begin)
                            : 0;
    if (source.bandCurve)
        v = BandCurveEntry(source, sample, place);
    if (source.bandDifference)
        v = analysis.BandLevelAt(sample, source.band[0], source.band[1]) -
            analysis.BandLevelAt(sample, source.second[0], source.second[1]);
    return v;
}

namespace {
// Columns a thread takes at a time: small enough to share a pass among busy threads evenly.
constexpr int kColumnBlock = 8;

// The threads that measure `count` columns for a request; 1 when the analysis cannot lend block
// analyses for more (the columns are then measured in order by the analysis itself).
int ColumnThreads(IColumnAnalysis& analysis, int requested, int count)
{
    const int blocks = (count + kColumnBlock - 1) / kColumnBlock;
    const int threads = std::min(requested > 0 ? requested : ParallelThreadCount(), blocks);
    if (threads <= 1)
        return 1;
    return std::max(1, std::min(threads, analysis.PrepareBlockAnalyses(threads)));
}

// measure(a, k) for k in [0, count), in blocks of kColumnBlock on `threads` threads, each thread with
// a block analysis of its own. A column left by a block analysis that could not begin its pass is
// measured by the analysis itself afterwards.
void MeasureColumnBlocks(IColumnAnalysis& analysis, int threads, int count,
                         const std::function<void(IColumnAnalysis&, int)>& measure)
{
    const int blocks = (count + kColumnBlock - 1) / kColumnBlock;
    std::atomic<int> next{0};
    std::vector<char> done(size_t(std::max(count, 0)), 0);
    ParallelFor(threads, threads, [&](int slot) {
        IColumnAnalysis& block = analysis.BlockAnalysis(slot);
        if (!block.BeginPass())
            return;
        for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1))
            for (int k = b * kColumnBlock; k < std::min(count, (b + 1) * kColumnBlock); ++k) {
                measure(block, k);
                done[size_t(k)] = 1;
            }
        block.EndPass();
    });
    for (int k = 0; k < count; ++k)
        if (!done[size_t(k)])
            measure(analysis, k);
}
// The last measurement of each Fo method in a pass, in the order the pass in order makes them.
// Measured again by the analysis itself after the blocks, they leave it holding the settings of the
// pass's last measurement and what each method's last frame gave (the comb's candidates, a method's
// curve), as the pass in order leaves them.
class LastMeasures {
public:
    void Note(uint32_t sample, const TRACKINGSELECTION& record)
    {
        Entry& e = m_entries[record.FZeroTracking];
        e.order = m_next++;
        e.sample = sample;
        e.record = record;
    }
    void Repeat(IColumnAnalysis& analysis) const
    {
        std::vector<const Entry*> order;
        for (const auto& [method, entry] : m_entries)
            order.push_back(&entry);
        std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
        for (const Entry* e : order) {
            int intensity = 0, zc = 0, used = e->record.FZeroTracking;
            analysis.ComputeFZeroAtPosition(static_cast<int>(e->sample), intensity, zc, e->record, used);
        }
    }

private:
    struct Entry {
        int64_t order = 0;
        uint32_t sample = 0;
        TRACKINGSELECTION record;
    };
    std::map<int, Entry> m_entries;
    int64_t m_next = 0;
};
} // namespace

int ComputeScreenColumns(IColumnAnalysis& analysis, const ColumnPassRequest& r, CScreenColumns& columns)
{
    if (!analysis.HasSound() || r.end <= r.begin || r.width < 2 || size_t(r.width) >= columns.size() + 1)
        return 0;
    if (!analysis.BeginPass())
        return 0;
    const int width = std::min<int>(r.width, static_cast<int>(columns.size()) - 1);
    const uint32_t frames = analysis.SampleFrames();
    const int delay = std::max(0, analysis.SmoothingDelay());
    auto index = [&](int i) { return r.rightToLeft ? width - i : i; };
    auto storeFo = [&](int i, int fo) {
        if (i < 1 || i >= width)
            return;
        SCREENCOLUMN& c = columns[size_t(index(i))];
        (r.set == 1 ? c.ColumnFZero2 : c.ColumnFZero) = fo;
    };
    const int64_t span = int64_t(r.end) - r.begin;
    const auto sampleOf = [&](int i) { return static_cast<uint32_t>(r.begin + int64_t(i) * span / width); };
    const auto measured = [&](uint32_t sample) { return (r.fzero || r.intensity) && sample != 0 && sample < frames; };
    // Everything of column i but the smoothing, measured by `a` with the column's record; the raw Fo
    // is returned.
    const auto measureColumn = [&](IColumnAnalysis& a, int i, const TRACKINGSELECTION* record) {
        const uint32_t sample = sampleOf(i);
        SCREENCOLUMN& c = columns[size_t(index(i))];
        c.ColumnSample = static_cast<int32_t>(sample);
        int fo = 0, intensity = 0, zc = 0, method = 0;
        if (record) {
            method = record->FZeroTracking;
            fo = a.ComputeFZeroAtPosition(static_cast<int>(sample), intensity, zc, *record, method);
            c.ColumnMethod = method;
            c.ColumnFftSize = a.FftSize();
        }
        if (r.fzero) {
            c.ColumnRawFZero = fo;
            c.ColumnZeroCrossings = zc;
        }
        if (r.intensity)
            (r.set == 1 ? c.ColumnIntensity2 : c.ColumnIntensity) =
                ColumnIntensityAt(a, r.intensitySource, int(sample), intensity, ColumnPlace{r.begin, r.end, r.width});
        return fo;
    };
    int computed = 0;
    const int threads = ColumnThreads(analysis, r.threads, width - 1);
    if (threads <= 1) {
        for (int i = 1; i < width; ++i) {
            const uint32_t sample = sampleOf(i);
            std::optional<TRACKINGSELECTION> record;
            if (measured(sample))
                record = analysis.SettingsAt(sample);
            const int fo = measureColumn(analysis, i, record ? &*record : nullptr);
            if (r.fzero)
                storeFo(i - delay, analysis.PushSmoothingValue(fo));
            ++computed;
        }
    } else {
        // The record of every column in order (a column's record may be what the column before left
        // in force), the columns in blocks on the threads, the last measure of each method again
        // here, and the smoothing ring in order.
        std::vector<TRACKINGSELECTION> records(static_cast<size_t>(width));
        std::vector<char> hasRecord(size_t(width), 0);
        LastMeasures lasts;
        for (int i = 1; i < width; ++i)
            if (measured(sampleOf(i))) {
                records[size_t(i)] = analysis.SettingsAt(sampleOf(i));
                hasRecord[size_t(i)] = 1;
                analysis.ApplyMeasuredRecord(records[size_t(i)]);
                lasts.Note(sampleOf(i), records[size_t(i)]);
            }
        const auto recordOf = [&](int i) { return hasRecord[size_t(i)] ? &records[size_t(i)] : nullptr; };
        std::vector<int> raw(size_t(width), 0);
        MeasureColumnBlocks(analysis, threads, width - 1, [&](IColumnAnalysis& a, int k) {
            raw[size_t(k + 1)] = measureColumn(a, k + 1, recordOf(k + 1));
        });
        lasts.Repeat(analysis);
        for (int i = 1; i < width; ++i) {
            if (r.fzero)
                storeFo(i - delay, analysis.PushSmoothingValue(raw[size_t(i)]));
            ++computed;
        }
    }
    // Flush the ring so the last columns get their smoothed values too.
    if (r.fzero)
        for (int k = 0; k < delay; ++k)
            storeFo(width - delay + k, analysis.PushSmoothingValue(0));
    analysis.EndPass();
    return computed;
}

int MeanScreenFZero(const CScreenColumns& columns, int width, int set)
{
    int64_t sum = 0;
    int count = 0;
    for (int i = 1; i < width && size_t(i) < columns.size(); ++i) {
        const int fo = set == 1 ? columns[size_t(i)].ColumnFZero2 : columns[size_t(i)].ColumnFZero;
        if (fo > 70) {
            sum += fo;
            ++count;
        }
    }
    return count ? static_cast<int>(sum / count) : 0;
}

void RemoveFZeroJumps(int* values, int count)
{
    // Walking forward, a column is compared with its neighbour as that neighbour now stands, so
    // after a removed jump the next column starts a new run instead of being removed too.
    for (int i = 1; i < count; ++i) {
        const int value = values[i], previous = values[i - 1];
        if (value > 0 && previous > 0) {
            const int jump = std::abs(value - previous) * 100;
            if (jump / value > 10 || jump / previous > 10)
                values[i] = 0;
        }
    }
}

void CorrectOctaveFragments(int* values, int count, int longest)
{
    struct Piece {
        int begin, end; // [begin, end)
        int Length() const { return end - begin; }
    };
    const auto breaks = [](int a, int b) { return std::max(a, b) * 3 > std::min(a, b) * 4; };
    const auto near = [](double value, int reference) {
        return std::abs(value - reference) <= 0.15 * reference;
    };
    int k = 0;
    while (k < count) {
        if (values[k] <= 0) {
            ++k;
            continue;
        }
        std::vector<Piece> pieces{{k, k + 1}};
        for (++k; k < count && values[k] > 0; ++k) {
            if (breaks(values[k - 1], values[k]))
                pieces.push_back({k, k + 1});
            else
                pieces.back().end = k + 1;
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            if (p.Length() >= longest)
                continue;
            // The longer neighbour, when it is longer than the piece, is the reference.
            const Piece* before = i > 0 ? &pieces[i - 1] : nullptr;
            const Piece* after = i + 1 < pieces.size() ? &pieces[i + 1] : nullptr;
            const Piece* n = !after || (before && before->Length() >= after->Length()) ? before : after;
            if (!n || n->Length() <= p.Length())
                continue;
            const int reference = n == before ? values[n->end - 1] : values[n->begin];
            const int edge = n == before ? values[p.begin] : values[p.end - 1];
            for (double factor : {0.5, 2.0}) {
                if (!near(edge * factor, reference))
                    continue;
                for (int t = p.begin; t < p.end; ++t)
                    values[t] = std::max(1, int(std::lround(values[t] * factor)));
                break;
            }
        }
    }
}

void RemoveShortVoicedRuns(int* values, int count, int shortest)
{
    int k = 0;
    while (k < count) {
        if (values[k] <= 0) {
            ++k;
            continue;
        }
        const int begin = k;
        while (k < count && values[k] > 0)
            ++k;
        if (begin > 0 && k < count && k - begin < shortest)
            std::fill(values + begin, values + k, 0);
    }
}

void TrimVoicedRunEdges(int* values, int count, int zone)
{
    // The 10 % rule of the jump removal between neighbours, and 8 % against the run's value at the
    // inner end of the zone: a slide of small steps away from the run is cut too.
    const auto jumps = [](int a, int b) { return std::abs(a - b) * 10 > std::min(a, b); };
    const auto strays = [](int value, int reference) {
        return std::abs(value - reference) * 100 > 8 * reference;
    };
    int k = 0;
    while (k < count) {
        if (values[k] <= 0) {
            ++k;
            continue;
        }
        int begin = k;
        while (k < count && values[k] > 0)
            ++k;
        const int end = k;
        if (end - begin <= zone)
            continue; // too short to have an inside to compare with
        if (begin > 0) {
            const int reference = values[begin + zone];
            int cut = begin;
            for (int j = begin + zone - 1; j >= begin; --j)
                if (jumps(values[j], values[j + 1]) || strays(values[j], reference)) {
                    cut = j + 1;
                    break;
                }
            std::fill(values + begin, values + cut, 0);
            begin = cut;
        }
        if (end < count) {
            const int reference = values[end - zone - 1];
            for (int j = end - zone; j < end; ++j)
                if (j > begin && (jumps(values[j - 1], values[j]) || strays(values[j], reference))) {
                    std::fill(values + j, values + end, 0);
                    break;
                }
        }
    }
}

int ComputeScreenColumnsFromFrames(IColumnAnalysis& analysis, const FramePassRequest& r,
                                   CScreenColumns& columns)
{
    if (!analysis.HasSound() || r.end <= r.begin || r.width < 2 || size_t(r.width) >= columns.size() + 1)
        return 0;
    if (!analysis.BeginPass())
        return 0;
    analysis.SortRangeSettings();
    const int width = std::min<int>(r.width, static_cast<int>(columns.size()) - 1);
    const uint32_t frames = analysis.SampleFrames();
    auto index = [&](int i) { return size_t(r.rightToLeft ? width - i : i); };
    const double span = double(r.end) - double(r.begin);

    // First pass: the candidates of every column, column 1 in slot 0 of the grid.
    const int step = 1 + int(r.compareMethods.size());
    const auto sampleOf = [&](int i) { return static_cast<uint32_t>(std::trunc(double(i) * span / width) + r.begin); };
    int count = 0;
    while (count + 1 < width && sampleOf(count + 1) < r.end && sampleOf(count + 1) < frames)
        ++count;
    // Columns past the sound's readable end (a take's screen only partly recorded) hold no value:
    // what an earlier pass left there belongs to another range or another sound.
    for (int i = count + 1; i < width; ++i) {
        SCREENCOLUMN& c = columns[index(i)];
        if (r.fzero) {
            (r.set == 1 ? c.ColumnFZero2 : c.ColumnFZero) = 0;
            c.ColumnRawFZero = 0;
            c.ColumnZeroCrossings = 0;
        }
        if (r.intensity)
            (r.set == 1 ? c.ColumnIntensity2 : c.ColumnIntensity) = 0;
    }
    std::vector<int> grid(size_t(count) * size_t(step), 0);
    const auto compares = [&](const TRACKINGSELECTION& record, uint32_t sample, int method) {
        return r.fzero && sample != 0 && method != record.FZeroTracking;
    };
    // Column k + 1 (grid row k) measured by `a` with its record.
    const auto measureColumn = [&](IColumnAnalysis& a, int k, const TRACKINGSELECTION& record) {
        const int i = k + 1;
        const uint32_t sample = sampleOf(i);
        SCREENCOLUMN& c = columns[index(i)];
        c.ColumnSample = static_cast<int32_t>(sample);
        int fo = 0, intensity = 0, zc = 0, used = record.FZeroTracking;
        if (sample != 0 && (r.fzero || r.intensity))
            fo = a.ComputeFZeroAtPosition(static_cast<int>(sample), intensity, zc, record, used);
        int* row = grid.data() + size_t(k) * size_t(step);
        row[0] = r.fzero ? std::max(0, fo) : 0;
        bool compared = false;
        for (size_t m = 0; m < r.compareMethods.size(); ++m) {
            const int method = r.compareMethods[m];
            int candidate = 0;
            if (compares(record, sample, method)) {
                TRACKINGSELECTION other = record;
                other.FZeroTracking = method;
                int i2 = 0, z2 = 0, m2 = method;
                candidate = std::max(0, a.ComputeFZeroAtPosition(static_cast<int>(sample), i2, z2, other, m2));
                compared = true;
            }
            row[m + 1] = candidate;
        }
        // A compared method is measured beside the method in force, which stays in force: the next
        // column's settings (and the next pass's) are not the compared method's.
        if (compared)
            a.ApplyMeasuredRecord(record);
        if (r.fzero) {
            c.ColumnRawFZero = fo;
            c.ColumnZeroCrossings = zc;
        }
        c.ColumnMethod = record.FZeroTracking;
        c.ColumnFftSize = a.FftSize();
        if (r.intensity)
            (r.set == 1 ? c.ColumnIntensity2 : c.ColumnIntensity) =
                ColumnIntensityAt(a, r.intensitySource, int(sample), intensity, ColumnPlace{r.begin, r.end, r.width});
    };
    const int threads = ColumnThreads(analysis, r.threads, count);
    if (threads <= 1) {
        for (int k = 0; k < count; ++k)
            measureColumn(analysis, k, analysis.SettingsAt(sampleOf(k + 1)));
    } else {
        // The records in order (a column's record may be what the measures of the column before left
        // in force), the columns in blocks on the threads, and the last measure of each method again
        // here.
        std::vector<TRACKINGSELECTION> records(static_cast<size_t>(count));
        LastMeasures lasts;
        for (int k = 0; k < count; ++k) {
            const uint32_t sample = sampleOf(k + 1);
            records[size_t(k)] = analysis.SettingsAt(sample);
            const TRACKINGSELECTION& record = records[size_t(k)];
            if (sample != 0 && (r.fzero || r.intensity)) {
                analysis.ApplyMeasuredRecord(record);
                lasts.Note(sample, record);
            }
            bool compared = false;
            for (int method : r.compareMethods)
                if (compares(record, sample, method)) {
                    TRACKINGSELECTION other = record;
                    other.FZeroTracking = method;
                    analysis.ApplyMeasuredRecord(other);
                    lasts.Note(sample, other);
                    compared = true;
                }
            if (compared) {
                analysis.ApplyMeasuredRecord(record);
                lasts.Note(sample, record);
            }
        }
        MeasureColumnBlocks(analysis, threads, count,
                            [&](IColumnAnalysis& a, int k) { measureColumn(a, k, records[size_t(k)]); });
        lasts.Repeat(analysis);
    }

    if (r.fzero && count > 0) {
        // The least-jump path through the candidates of the whole range; the path's cell of each
        // column is gathered (cells off the path are 0).
        const double columnMs = span * 1000.0 / double(std::max<uint32_t>(1, analysis.SampleRate())) / width;
        const int reward = int(columnMs * std::clamp(r.dynamicStrength, 1, 200) * 5) / 10;
        // Octave fragments of the range's method shorter than 80 ms take the octave of the speech
        // around them before the path is chosen, so the path keeps them instead of stepping around.
        {
            std::vector<int> primary(static_cast<size_t>(count), 0);
            for (int k = 0; k < count; ++k)
                primary[size_t(k)] = grid[size_t(k * step)];
            CorrectOctaveFragments(primary.data(), count,
                                   std::max(2, int(std::ceil(80.0 / std::max(columnMs, 0.01)))));
            for (int k = 0; k < count; ++k)
                grid[size_t(k * step)] = primary[size_t(k)];
        }
        std::vector<int> path(size_t(count), 0);
        {
            std::vector<int> cells(grid), out(size_t(count), 0);
            SelectFZeroPath(step, count, columnMs, 0, cells.data(), out.data(), reward);
            for (int k = 0; k < count; ++k)
                for (int j = 0; j < step; ++j)
                    if (cells[size_t(k * step + j)] > 0)
                        path[size_t(k)] = cells[size_t(k * step + j)];
        }
        // A voiced column the path stepped over (an octave error with no better candidate) takes
        // the value between the path's neighbours, so that one wrong frame does not cut a voiced
        // run in two short runs that the run removal below would erase.
        constexpr int kLongestBridge = 3;
        for (int k = 1; k < count; ++k) {
            if (path[size_t(k)] > 0 || path[size_t(k - 1)] == 0)
                continue;
            int e = k;
            while (e < count && path[size_t(e)] == 0 && grid[size_t(e * step)] > 0 && e - k < kLongestBridge)
                ++e;
            if (e < count && path[size_t(e)] > 0) {
                const int a = path[size_t(k - 1)], z = path[size_t(e)];
                for (int t = k; t < e; ++t)
                    path[size_t(t)] = a + (z - a) * (t - k + 1) / (e - k + 1);
            }
            k = e;
        }
        // A frame that straddles the start or end of voicing reads part silence or noise and gives a
        // stray value; the smoothing below would spread it into a steep slide that no jump test then
        // catches. Edge values that jump against the run are cleared first, within the half frame
        // that can straddle the edge.
        const double frameMs =
            analysis.FftSize() * 1000.0 / double(std::max<uint32_t>(1, analysis.SampleRate()));
        TrimVoicedRunEdges(path.data(), count,
                           std::max(2, int(std::ceil(frameMs / 2 / std::max(columnMs, 0.01)))) + 1);
        std::vector<int> smoothed(path);
        if (count > 2)
            SelectFZeroPath(1, count, columnMs, r.shortestVoicedMs, path.data(), smoothed.data(), reward);
        // The smoothing leaves the two end columns as they were: they follow the path too.
        for (size_t k : {size_t(0), size_t(count - 1)})
            if (path[k] == 0)
                smoothed[k] = 0;
        // The running median, its delay taken back so each value stays at its own column.
        std::vector<int> median(size_t(count), 0);
        const int delay = std::max(0, analysis.MedianDelay());
        for (int k = 0; k < count + delay; ++k) {
            const int v = analysis.PushMedianValue(k < count ? smoothed[size_t(k)] : 0);
            if (k - delay >= 0)
                median[size_t(k - delay)] = v;
        }
        RemoveFZeroJumps(median.data(), count);
        RemoveShortVoicedRuns(median.data(), count,
                              int(std::ceil(r.shortestVoicedMs / std::max(columnMs, 0.01))));
        for (int k = 0; k < count; ++k)
            (r.set == 1 ? columns[index(k + 1)].ColumnFZero2 : columns[index(k + 1)].ColumnFZero) =
                median[size_t(k)];
    }
    analysis.EndPass();
    return count;
}

int ComputeScreenColumnsByMode(IColumnAnalysis& analysis, const FramePassRequest& request,
                               CScreenColumns& columns)
{
    return request.postProcessing == 1 ? ComputeScreenColumnsFromFrames(analysis, request, columns)
                                       : ComputeScreenColumns(analysis, request, columns);
}

std::vector<int32_t> ComputeFrameFZeroAsShown(IColumnAnalysis& analysis, const FramePassRequest& request,
                                              uint32_t begin, uint32_t end, uint32_t step, CAudioBufferFo* brush)
{
    const int width = request.width;
    if (end <= begin || step == 0 || request.end <= request.begin || width < 2 ||
        size_t(width) >= kScreenColumnCount || !analysis.HasSound())
        return {};
    FramePassRequest r = request;
    r.set = 0;
    r.rightToLeft = 0;
    r.fzero = true;
    r.intensity = false;
    CScreenColumns columns;
    if (!columns.Allocate(size_t(width) + 1))
        return {};
    if (brush)
        ComputeBrushPeaks(*brush, r.begin, r.end, width, ComparesBrush(r));
    const int computed = ComputeScreenColumnsByMode(analysis, r, columns);
    if (brush)
        FreeBrushPeaks(*brush);
    if (computed <= 0)
        return {};
    // Columns 1 .. last hold the pass (column i at r.begin + i x span / width).
    const int last = std::min(width - 1, computed);
    const double span = double(r.end) - double(r.begin);
    const uint32_t first = begin / step, stop = (end - 1) / step + 1;
    std::vector<int32_t> fo(size_t(stop - first), 0);
    for (uint32_t k = first; k < stop; ++k) {
        const double centre = double(k) * step + step / 2;
        const int i = std::clamp(int(std::lround((centre - r.begin) * width / span)), 1, last);
        fo[k - first] = std::max(0, columns[size_t(i)].ColumnFZero);
    }
    return fo;
}

bool ComparesBrush(const FramePassRequest& request)
{
    constexpr int kBrushMethod = 4;
    // Only the frame drawer takes the compared methods as candidates.
    return request.postProcessing == 1 &&
           std::find(request.compareMethods.begin(), request.compareMethods.end(), kBrushMethod) !=
               request.compareMethods.end();
}

FramePassRequest FoPassRequest(const CAnalysisPaneSettings& pane)
{
    FramePassRequest r;
    r.postProcessing = pane.FoPostProcessing;
    r.dynamicStrength = pane.DynamicStrength;
    r.shortestVoicedMs = unsigned(std::clamp(pane.ShortestVoicedMs, 0, 100));
    for (auto [on, method] : {std::pair{pane.CompareComb, 0}, {pane.CompareAutocorrelation, 3},
                              {pane.CompareAmdf, 1}, {pane.CompareBrush, 4}})
        if (on)
            r.compareMethods.push_back(method);
    return r;
}
