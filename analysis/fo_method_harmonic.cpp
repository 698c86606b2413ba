// Fo method 2, harmonic selection: the comb core on the short spectrum with its peak band narrowed
// to the frequency range of the selection rectangle.
#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

int FoMethodHarmonicSelection(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work)
{
    settings.GenMinHarm = in.bottomFrequency;
    settings.GenMaxHarm = in.topFrequency;
    return FoCombCore(in, settings, work);
}

int CAudioBufferFo::ComputeFoHarmonicBand(int position, const int16_t* spectrum, int size, int intensity,
                                          int zeroCrossings, int top, int bottom)
{
    FoMethodInput in = FrameMethodInput(*this, position, intensity, zeroCrossings, spectrum, size);
    in.topFrequency = top;
    in.bottomFrequency = bottom;
    return FoMethodHarmonicSelection(in, *this, *this);
}
