#include "synthesis/ui/page_midi.h"

CPageMidi::CPageMidi(QWidget* parent)
    : CSetupPage(13, QStringLiteral("MIDI"), QStringLiteral("midi"), QStringLiteral(""), parent)
{
}

CPageMidi::~CPageMidi() = default;
