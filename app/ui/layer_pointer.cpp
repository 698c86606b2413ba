/*
 * Turns a pointer position in the wave strip into a sample by linear proportion over the shown
 * range, and into a stereo channel by height.
 */
#include "app/ui/layer_pointer.h"

#include <algorithm>

#include "app/ui/pane_hooks.h"
#include "app/ui/wave_view.h"

bool LayerPointerSample(const CWaveView& view, const PaneMouseEvent& event, int channels, int64_t& sample,
                        int& channel)
{
    const QRect strip = view.m_geometry.Strip();
    if (strip.width() <= 0)
        return false;
    const int64_t begin = view.m_nShownBegin, end = std::max<int64_t>(view.m_nShownEnd, begin);
    const int64_t offset = view.m_bRightToLeft ? std::max(0, strip.right() + 1 - event.pos.x())
                                               : std::max(0, event.pos.x() - strip.left());
    // Multiplied before dividing, so the integer division loses less: begin 1000, end 5000, offset
    // 100 and width 400 give 1000 + 4000 * 100 / 400 = 2000.
    sample = begin + (end - begin) * offset / strip.width();
    if (channels == 2) {
        // With top 0 and height 100, y up to 47 is channel 0 and y from 53 is channel 1.
        const int middle = strip.top() + strip.height() / 2;
        if (event.pos.y() >= strip.top() && event.pos.y() <= middle - 3)
            channel = 0;
        else if (event.pos.y() >= middle + 3 && event.pos.y() <= strip.bottom())
            channel = 1;
    } else {
        channel = 0;
    }
    return true;
}
