#pragma once
// The MIDI page: playing the Fo track as MIDI and filtered playback.
#include "app/ui/setup_page.h"

class CPageMidi : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageMidi(QWidget* parent = nullptr);
    ~CPageMidi() override;
};
