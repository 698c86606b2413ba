#pragma once
// The interface layer's answer to the sound buffer's questions and notices: it forwards them to the
// panes of the active split frame (and does nothing when no document is shown); a resize goes to the
// panes of the windows showing the resized buffer (BufferBeingResized), whichever is in front.
#include "app/audio_buffer_core.h"

class CActivePaneSink : public IAudioBufferViewSink {
public:
    void OnSampleMemoryResized(uint32_t seconds, uint32_t sampleRate) override;
    bool GetViewSelection(uint32_t& begin, uint32_t& end) override;
    bool IsBlockDefined() override;
    uint32_t DefaultDurationSeconds() override;
    void OnStereoSeparated() override;
    void SetWaitCursor(bool on) override;
};
