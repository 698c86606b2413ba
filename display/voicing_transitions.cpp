/*
 * Looks for the places where the Fo in a computed pass of columns switches between zero and
 * positive, turns each into a tracking record around that point, and has the columns computed
 * again with those records in the buffer. RecheckVoicingTransitions joins the steps, and columns
 * must already hold a pass made with the same request when it is called.
 */
#include "display/voicing_transitions.h"

#include <algorithm>

#include "analysis/audio_buffer_fo.h"

std::vector<TRACKINGSELECTION> VoicingTransitionRanges(const CScreenColumns& columns, int width, bool rightToLeft,
                                                       const TRACKINGSELECTION& current,
                                                       const VoicingTransitionSettings& settings, uint32_t rate,
                                                       uint32_t lastFrame)
{
    std::vector<TRACKINGSELECTION> ranges;
    // The loop below pairs t with t + 1 and ends at t = last - 1, so fewer than three entries give
    // no pair and an empty result.
    const int last = std::min<int64_t>(width, int64_t(columns.size())) - 1; // columns 1..last were filled
    // With width 800 and a right-to-left pane, t = 1 reads entry 799 and t = 799 reads entry 1.
    auto at = [&](int t) -> const SCREENCOLUMN& { return columns[size_t(rightToLeft ? width - t : t)]; };
    for (int t = 1; t < last; ++t) {
        const SCREENCOLUMN& a = at(t);
        const SCREENCOLUMN& b = at(t + 1);
        const bool onset = a.ColumnFZero == 0 && b.ColumnFZero > 0;
        const bool offset = a.ColumnFZero > 0 && b.ColumnFZero == 0;
        if (!onset && !offset)
            continue;
        // Half the window in samples: 40 ms at 44100 Hz gives 40 x 44100 / 2000 = 882 on each
        // side. The product is formed in 64 bits so that it cannot overflow.
        const int64_t h = int64_t(onset ? settings.onsetMs : settings.offsetMs) * rate / 2000;
        const int64_t sample = std::max<int64_t>(0, a.ColumnSample);
        TRACKINGSELECTION r = current;
        r.FZeroTracking = onset ? settings.onsetMethod : settings.offsetMethod;
        r.StartIndex = int32_t(std::max<int64_t>(0, sample - h));
        r.EndIndex = int32_t(std::min<int64_t>(lastFrame, sample + h));
        ranges.push_back(r);
    }
    return ranges;
}

int ReplaceTransitionRanges(CAudioBufferFo& buffer, uint32_t begin, uint32_t end,
                            const std::vector<TRACKINGSELECTION>& ranges)
{
    // Deleting comes first, because the new records can lie in the same range and would be removed
    // along with the old ones.
    buffer.DeleteTrackingSelectionsInRange(begin, end);
    for (const TRACKINGSELECTION& r : ranges)
        buffer.AddTrackingSelection(r);
    return int(ranges.size());
}

int RecheckVoicingTransitions(IColumnAnalysis& analysis, CAudioBufferFo& buffer, const FramePassRequest& request,
                              CScreenColumns& columns, const VoicingTransitionSettings& settings)
{
    TRACKINGSELECTION current;
    buffer.GetAnalysisParams(current);
    const uint32_t frames = analysis.SampleFrames();
    // The boundaries are taken from the first pass here, before the call below computes the
    // columns again.
    ReplaceTransitionRanges(buffer, request.begin, request.end,
                            VoicingTransitionRanges(columns, request.width, request.rightToLeft != 0, current,
                                                    settings, analysis.SampleRate(), frames ? frames - 1 : 0));
    return ComputeScreenColumnsByMode(analysis, request, columns);
}
