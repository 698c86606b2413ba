/*
 * Describes a window's first channel as a sample range, narrowed to the analysis pane's view.
 */
#include "app/ui/shown_sound.h"

#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"

DTWSOUND ShownSound(CSplitFrame& frame)
{
    CQuavelonDoc* doc = frame.GetDocument();
    DTWSOUND sound{doc->m_audio.ChannelView(0), doc->m_audio.m_nSampleRate, 0, doc->m_audio.ReadableFrames()};
    uint32_t begin = 0, end = 0;
    if (CQuavelonView* view = frame.GetAnalysisView();
        view && view->GetDisplayRange(begin, end) && end > begin) {
        // begin is clamped while sound.end still holds the frame count: of 1000 frames, 800 to
        // 1200 becomes 800 to 1000.
        sound.begin = std::min(begin, sound.end);
        sound.end = std::min(end, sound.end);
    }
    return sound;
}
