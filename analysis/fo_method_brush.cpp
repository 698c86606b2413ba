// Fo method 4, the spectral brush: the comb core in brush mode, which hands the frame to the brush.
// The brush reads the column peak lists the analysis pane had computed for its redraw.
#include <algorithm>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"
#include "analysis/pane_columns_source.h"
#include "analysis/transforms.h"

int FoMethodBrush(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work)
{
    work.m_bBrushMode = 1;
    const int fo = FoCombCore(in, settings, work);
    work.m_bBrushMode = 0;
    return fo;
}

int CAudioBufferFo::ComputeFoBrush(int position, const int16_t*, int, int zeroCrossings)
{
    int fo = 0;
    if (m_bBrushMode && !m_brush.Peaks().empty())
        fo = ComputeBrushFo(m_brush, position, zeroCrossings, m_nSampleRate, *this, *this);
    if (fo == 0)
        std::fill_n(ExportedCandidates.begin(), std::clamp(DynamicNbValue, 0, int(ExportedCandidates.size())),
                    0);
    return fo;
}

bool UsesBrush(const CAudioBufferFo& buffer)
{
    constexpr int kBrushMethod = 4;
    // The record in force where no range covers a sample: the applied settings while the range list
    // is empty (the method of the Fo tab in front, or the list's choice), else the global record.
    if (buffer.m_globalSettings.FZeroTracking == kBrushMethod || buffer.FZeroTracking == kBrushMethod ||
        buffer.m_currentSettings.FZeroTracking == kBrushMethod)
        return true;
    return std::any_of(buffer.m_trackingSelections.begin(), buffer.m_trackingSelections.end(),
                       [](const TRACKINGSELECTION& r) { return r.FZeroTracking == kBrushMethod; });
}

int ComputeBrushPeaks(CAudioBufferFo& buffer, uint32_t begin, uint32_t end, int columns, bool compared)
{
    // The brush's Fo compared with another method's reads these lists as much as the brush in force.
    if (!compared && !UsesBrush(buffer))
        return 1;
    if (!buffer.HasSound() || buffer.ReadableFrames() == 0)
        return 0;
    const int frameSize = std::max(4, 1 << Log2Ceil(std::min<uint32_t>(buffer.m_nFrameSize, 4096)));
    return buffer.m_brush.Compute(buffer.ChannelView(buffer.m_nAnalysisChannel), buffer.m_nSampleRate,
                                  frameSize, buffer.WindowType, buffer, begin, end, columns)
               ? 1
               : 0;
}

int ComputeBrushPeaks(CAudioBufferFo& buffer, const IPaneColumnsSource& pane)
{
    uint32_t begin = 0, end = 0;
    if (!pane.ShownSampleRange(begin, end))
        return 0;
    return ComputeBrushPeaks(buffer, begin, end, pane.ShownColumnCount());
}

void FreeBrushPeaks(CAudioBufferFo& buffer)
{
    buffer.m_brush.Free();
}
