// Fo method 4, the spectral brush: the comb core in brush mode, which hands the frame to the brush.
// This program has no brush analysis: the brush finds no Fo and exports no candidate.
#include <algorithm>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

int FoMethodBrush(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work)
{
    work.m_bBrushMode = 1;
    const int fo = FoCombCore(in, settings, work);
    work.m_bBrushMode = 0;
    return fo;
}

int CAudioBufferFo::ComputeFoBrush(int, const int16_t*, int, int)
{
    std::fill_n(ExportedCandidates.begin(), std::clamp(DynamicNbValue, 0, int(ExportedCandidates.size())), 0);
    return 0;
}
