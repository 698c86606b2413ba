#include "display/screen_columns.h"

#include <algorithm>
#include <vector>

#include "app/audio_buffer.h"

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
    int computed = 0;
    for (int i = 1; i < width; ++i) {
        const uint32_t sample = static_cast<uint32_t>(r.begin + int64_t(i) * span / width);
        SCREENCOLUMN& c = columns[size_t(index(i))];
        c.ColumnSample = static_cast<int32_t>(sample);
        int fo = 0, intensity = 0, zc = 0, method = 0;
        if ((r.fzero || r.intensity) && sample != 0 && sample < frames) {
            const TRACKINGSELECTION record = analysis.SettingsAt(sample);
            method = record.FZeroTracking;
            fo = analysis.ComputeFZeroAtPosition(static_cast<int>(sample), intensity, zc, record, method);
            c.ColumnMethod = method;
            c.ColumnFftSize = analysis.FftSize();
        }
        if (r.fzero) {
            c.ColumnRawFZero = fo;
            c.ColumnZeroCrossings = zc;
            storeFo(i - delay, analysis.PushSmoothingValue(fo));
        }
        if (r.intensity)
            (r.set == 1 ? c.ColumnIntensity2 : c.ColumnIntensity) = std::max(0, intensity);
        ++computed;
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
