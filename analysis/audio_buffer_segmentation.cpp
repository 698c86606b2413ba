#include "analysis/audio_buffer_segmentation.h"

#include "analysis/audio_buffer_fo.h"
#include "analysis/boundary_snap.h"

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
