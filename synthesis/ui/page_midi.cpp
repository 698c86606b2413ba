#include "synthesis/ui/page_midi.h"

CPageMidi::CPageMidi(QWidget* parent)
    : CSetupPage(PAGE_MIDI, QStringLiteral("MIDI"), QStringLiteral("midi"), QStringLiteral(""), parent)
{
}

CPageMidi::~CPageMidi() = default;
