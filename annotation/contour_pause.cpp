/*
 * Finds the next quiet stretch after a position by running SnapBoundary on the first channel, with
 * 0 standing for no result.
 */
#include "annotation/contour_pause.h"

#include "analysis/audio_buffer_frames.h"
#include "analysis/boundary_snap.h"

uint32_t QuietWindowAfter(const CAudioBufferFrames& buffer, uint32_t position, uint32_t search,
                          uint32_t window, unsigned threshold)
{
    if (search == 0 || window == 0)
        return 0;
    return SnapBoundary(buffer.ChannelView(0), position, int(search), window, double(threshold)).value_or(0);
}
