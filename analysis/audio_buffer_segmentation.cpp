/*
 * Runs band-pass analyses on a sound buffer's samples and keeps their results in its
 * CSegmentationData. The analysis entries feed the buffer's samples and settings to free functions
 * and store what comes back; the boundary snap reads channel 0 rather than the analysis channel.
 * The segmentation sliders edit band edges that the next run picks up through BufferBandSettings.
 * Pauses need two steps in order: classification fills CPauseData, then FindPauses turns it into
 * lists.
 */
#include "analysis/audio_buffer_segmentation.h"

#include "analysis/audio_buffer_fo.h"
#include "analysis/boundary_snap.h"
#include "analysis/transforms.h"

#include <algorithm>

const QString kMsgSegmentCountsDiffer = QStringLiteral("Numbers of screen and layer segments do not match!");

uint32_t ScreenByScreenSeconds(int markerIntervalMs, int paneWidth)
{
    // The clamp comes before the cast, so the truncated result stays within 1 to 5: 10 ms over 800
    // pixels gives 4.0, hence 4, while a negative width counts as 0 and gives 1.
    const double seconds = std::max(0, markerIntervalMs) * 0.5 * std::max(0, paneWidth) / 1000.0;
    return static_cast<uint32_t>(std::clamp(seconds, 1.0, 5.0));
}

BandPassSettings BufferBandSettings(const CAudioBufferFo& buffer)
{
    return {buffer.BandPassNbPoint, buffer.m_segmentation.BandPassMinFreq,
            buffer.m_segmentation.BandPassMaxFreq};
}

SegmentationSource BufferSegmentationSource(const CAudioBufferFo& buffer)
{
    return {buffer.ChannelView(buffer.m_nAnalysisChannel), buffer.m_nSampleRate, buffer.ProcessWindowType,
            buffer.LpcOrder};
}

SegmentationResult ComputeBandPassIntensity(CAudioBufferFo& buffer, uint32_t a, uint32_t b, int columns,
                                            int lpcChoice)
{
    CSegmentationData& d = buffer.m_segmentation;
    // The record is refilled before the lock test, so a locked or soundless call still updates
    // params while the curves and marks keep the previous run's values.
    d.params = MakeBandPassParams(BufferBandSettings(buffer), d.settings, lpcChoice);
    if (d.settings.Lock || !buffer.HasSound())
        return SegmentationResult::NothingComputed;
    const SegmentationSource source = BufferSegmentationSource(buffer);
    if (d.settings.ByPixel)
        return SegmentByPixel(source, a, b, columns, d.params, d.curves, buffer.SegmentationMarks);
    return SegmentByTimeStep(source, a, b, d.samplingMs, d.settings.ParWidthMs, d.params, d.curves,
                             buffer.SegmentationMarks);
}

SegmentationResult RunSegmentationCommand(CAudioBufferFo& buffer, uint32_t a, uint32_t b, int columns,
                                          int lpcChoice)
{
    buffer.m_segmentation.settings.Lock = 0;
    const SegmentationResult result = ComputeBandPassIntensity(buffer, a, b, columns, lpcChoice);
    // Lock ends at 1 whatever it was before and whatever the run returned, so later direct calls
    // of ComputeBandPassIntensity leave the curves and marks alone.
    buffer.m_segmentation.settings.Lock = 1;
    return result;
}

uint32_t SnapBoundaryOrKeep(const CAudioBufferFo& buffer, uint32_t position, int direction, uint32_t window,
                            double threshold)
{
    return SnapBoundary(buffer.ChannelView(0), position, direction, window, threshold).value_or(position);
}

int GenerateBandPauses(CAudioBufferFo& buffer, unsigned stepMs, int start, int end, unsigned minimumMs)
{
    CPauseData& data = buffer.m_segmentation.pauses;
    ClassifyFramesByBandIntensity(data, buffer.ChannelView(buffer.m_nAnalysisChannel), buffer.m_nSampleRate,
                                  buffer.ProcessWindowType, stepMs, start, end);
    FindPauses(data, start, minimumMs, buffer.m_nSampleRate);
    return static_cast<int>(data.pauses.size());
}

int GenerateSpreadPauses(CAudioBufferFo& buffer, const IPaneColumnsSource* pane, unsigned stepMs, int start,
                         int end, unsigned minimumMs, int pauseSigma, int pauseIntensity)
{
    CPauseData& data = buffer.m_segmentation.pauses;
    // The offset given to FindPauses must match where this classification begins: with start 16000
    // and a frame of 512 samples, the first step stands at 16512.
    ClassifyPauseFrames(data, buffer, pane, int(stepMs), start, end, pauseSigma, pauseIntensity);
    // The first step lies one frame into the range.
    FindPauses(data, start + buffer.m_nFrameSetSize, minimumMs, buffer.m_nSampleRate);
    return static_cast<int>(data.pauses.size());
}

int ComputeDifferentialBandIntensity(CAudioBufferFo& buffer, uint32_t start, uint32_t end, unsigned firstBand,
                                     unsigned lastBand, int stepMs)
{
    CSegmentationData& d = buffer.m_segmentation;
    d.differential.clear();
    d.differentialStep = 0;
    // An empty range has to stop here, because DifferentialBandIntensity answers end == start with
    // one value, not with an empty curve.
    if (!buffer.HasSound() || stepMs <= 0 || end <= start)
        return 0;
    d.differential = DifferentialBandIntensity(
        buffer.ChannelView(buffer.m_nAnalysisChannel), buffer.m_nSampleRate, BufferBandSettings(buffer),
        buffer.ProcessWindowType, stepMs, start, end, firstBand, lastBand);
    d.differentialBegin = start;
    // Must equal the step DifferentialBandIntensity uses, or value k would be placed at the wrong
    // sample: 44100 Hz and 5 ms give 220 in both.
    d.differentialStep = d.differential.empty() ? 0 : int(int64_t(buffer.m_nSampleRate) * stepMs / 1000);
    return int(d.differential.size());
}

int BandSliderCap(uint32_t rate)
{
    return static_cast<int>(std::min<uint32_t>(rate / 2, 10000));
}

void MoveSegmentationMinimum(CSegmentationData& d, int position)
{
    const int bandwidth = d.settings.ChannelBandWidth;
    // Rounding follows the limit, so it can widen the gap to the maximum but not narrow it: with
    // maximum 8000 and bandwidth 250, position 7900 is held at 7750 and becomes 7700.
    d.BandPassMinFreq = std::max(0, std::min(position, d.BandPassMaxFreq - bandwidth) / 100 * 100);
}

void MoveSegmentationMaximum(CSegmentationData& d, int position, uint32_t rate)
{
    const int bandwidth = d.settings.ChannelBandWidth;
    const int cap = BandSliderCap(rate) / 100 * 100;
    d.BandPassMaxFreq = std::min(std::max(position, d.BandPassMinFreq + bandwidth) / 100 * 100, cap);
}

void MoveIntensityMinimum(IntensityBand& band, int& lockedWidth, bool locked, int position, uint32_t rate)
{
    band.minFreq = std::max(0, std::min(position, band.maxFreq - 100) / 100 * 100);
    // While locked, lockedWidth is read and not rewritten, so a band squeezed against rate / 2
    // regains its full width once the minimum moves back down.
    if (locked)
        band.maxFreq = std::min(band.minFreq + lockedWidth, static_cast<int>(rate / 2));
    else
        lockedWidth = band.maxFreq - band.minFreq;
}

void MoveIntensityMaximum(IntensityBand& band, int& lockedWidth, bool locked, int position)
{
    band.maxFreq = std::max(position, band.minFreq + 100) / 100 * 100;
    // With a width of 6000, a maximum of 5000 would put the minimum at -1000; it stops at 100 and
    // lockedWidth still holds 6000 for the next move.
    if (locked)
        band.minFreq = std::max(100, band.maxFreq - lockedWidth);
    else
        lockedWidth = band.maxFreq - band.minFreq;
}

int RoundBandWidth(int hz)
{
    return std::max(0, hz) / 100 * 100;
}

void SetBandPassPoints(CAudioBufferFo& buffer, int logPoints)
{
    buffer.LogBandPassNbPoint = std::clamp(logPoints, 5, 14);
    buffer.BandPassNbPoint = 1 << buffer.LogBandPassNbPoint;
}

void ApplySegmentationDefaults(CAudioBufferFo& buffer)
{
    CSegmentationData& d = buffer.m_segmentation;
    // rate / 50 is 20 ms of samples: 16000 Hz gives 320 and so 512 points. The lower bound of 1
    // keeps the argument above zero for rates below 50.
    SetBandPassPoints(buffer, Log2Ceil(std::max<uint32_t>(1, buffer.m_nSampleRate / 50)));
    // Copied before the defaults overwrite the settings, since the four fields put back below
    // would otherwise be lost.
    const SegmentationSettings kept = d.settings;
    d.settings = d.defaults;
    d.settings.Lock = kept.Lock;
    d.settings.ByPixel = kept.ByPixel;
    d.settings.DisplayedChannel = kept.DisplayedChannel;
    d.settings.TransferLayer = kept.TransferLayer;
    const CSegmentationData made =
        CSegmentationData::WithBand(buffer.m_profile.BandPassMinFreq, buffer.m_profile.BandPassMaxFreq);
    d.BandPassMinFreq = made.BandPassMinFreq;
    d.BandPassMaxFreq = made.BandPassMaxFreq;
}

int CountScreenSegments(const std::vector<SEGMENTATION>& marks, uint32_t begin, uint32_t end)
{
    const int inRange =
        static_cast<int>(std::count_if(marks.begin(), marks.end(), [&](const SEGMENTATION& m) {
            return static_cast<uint32_t>(m.position) >= begin && static_cast<uint32_t>(m.position) <= end;
        }));
    // Marks bound segments, so 5 marks in range make 4 segments, while a list with a single mark
    // in range counts as 1.
    return marks.size() > 1 && inRange > 0 ? inRange - 1 : inRange;
}

int CountLayerSegments(const CLayerTable& table, uint32_t rate, uint32_t begin, uint32_t end)
{
    int count = 0;
    for (int i = 0; i < table.GetSize(); ++i)
        if (LayerSegmentInside(table.GetAt(i), rate, begin, end))
            ++count;
    return count;
}

bool CalibratePauseLevel(CAudioBufferFo& buffer, unsigned stepMs, int start, int end)
{
    if (!buffer.HasSound())
        return false;
    const std::optional<int> level =
        MeanBandIntensity(buffer.ChannelView(buffer.m_nAnalysisChannel), buffer.m_nSampleRate,
                          buffer.ProcessWindowType, stepMs, start, end);
    if (!level)
        return false;
    buffer.m_segmentation.pauses.pauseLevel = *level;
    return true;
}
