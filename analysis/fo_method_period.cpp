// Fo method 5, period: the Fo from the distance between the two period marks around the position.
#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"
#include "analysis/period_marks.h"

int FoMethodPeriod(const FoMethodInput& in, CFoSettings s, CAudioBufferFo& work)
{
    return PeriodMarkFo(work.m_periodMarks, in.position, in.rate, s, in.intensity, in.zeroCrossings);
}
