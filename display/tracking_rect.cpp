/*
 * Builds an analysis record from a drawn rectangle by copying the buffer's current parameters,
 * overwriting the span, band, rank and method, and handing it to the buffer. It also changes the
 * buffer's current method, and for method 2 its frame order.
 */
#include "display/tracking_rect.h"

#include <algorithm>
#include <utility>

#include "analysis/audio_buffer_fo.h"
#include "analysis/transforms.h"

int AddTrackingSelectionFromRect(CAudioBufferFo& buffer, TrackingRect rect, int method, int presetKind)
{
    // Rejected before the buffer is touched.
    if (method < 0 || method > 7)
        return 0;
    if (rect.end < rect.begin)
        std::swap(rect.begin, rect.end);
    if (rect.highFrequency < rect.lowFrequency)
        std::swap(rect.lowFrequency, rect.highFrequency);
    TRACKINGSELECTION r;
    // Must come before the assignments below, which replace some of the copied fields.
    buffer.GetAnalysisParams(r);
    r.StartIndex = int32_t(rect.begin);
    r.EndIndex = int32_t(rect.end);
    r.BottomFrequency = int32_t(rect.lowFrequency);
    r.TopFrequency = int32_t(rect.highFrequency);
    // Counted before the record is added, so with two records present the new one is 3.
    r.TrackingRank = int32_t(buffer.m_trackingSelections.size()) + 1;
    r.FZeroTracking = method;
    buffer.m_currentSettings.FZeroTracking = method;
    if (method == 2) {
        const uint32_t size = buffer.m_nFrameSize;
        r.GenMinHarm = int32_t(rect.lowFrequency);
        r.GenMaxHarm = int32_t(rect.highFrequency);
        r.NbPointProcess = int32_t(size);
        r.NbPointSpectro = int32_t(size);
        r.LogNbPointProcess = Log2Ceil(size);
        buffer.m_nFrameSizeLog2 = uint32_t(Log2Ceil(size));
    } else if (method == 7) {
        r.FZeroPreset = presetKind;
    }
    return buffer.AddTrackingSelection(r);
}
