// The table's entry for a method without an analysis of its own (LPC, listed by the Fo page): no
// Fo, at once.
#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

int FoMethodNone(const FoMethodInput&, CFoSettings, CAudioBufferFo&)
{
    return 0;
}
