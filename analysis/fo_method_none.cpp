// The table's entry for the methods that have no analysis of their own in this program (AMDF,
// autocorrelation, period, cepstrum, Fo preset, LPC): no Fo, at once. Their page previews agree.
#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

int FoMethodNone(const FoMethodInput&, CFoSettings, CAudioBufferFo&)
{
    return 0;
}

int CAudioBufferFo::ComputeFoAmdf(int)
{
    return 0;
}

int CAudioBufferFo::ComputeFoCepstrum(int)
{
    return 0;
}

int CAudioBufferFo::ComputeFoAutocorrelationDefault(int position)
{
    return ComputeFoAutocorrelation(position, AutoLength, AutoSpan, AutoVoicingTreshold, AutoSilenceTreshold);
}

int CAudioBufferFo::ComputeFoAutocorrelation(int, int, int, int, int)
{
    return 0;
}
