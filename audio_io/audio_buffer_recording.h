#pragma once
// The playback and recording part of the sound buffer: the recording mode, the sleep of the device
// polling loops and what the waveform devices reported at construction.
#include <cstdint>

#include <QString>

#include "app/audio_buffer_core.h"

class CAudioBufferRecording : public virtual CAudioBufferCore {
public:
    // Reads "Record"/"RecordMode".
    CAudioBufferRecording();

    int m_nRecordMode = 0;        // "Record"/"RecordMode"
    uint32_t m_nPollSleepMs = 10; // sleep of the playback and recording polling loops
    uint32_t m_nInDevices = 0;    // waveform-input devices
    uint32_t m_nLastMmError = 0;  // last device error code, 0 for none
    QString m_szMmError;          // its text
    uint32_t m_nOutputDevice = 0; // the output device chosen on the Play page (an index of the device list)
    int m_nSpeed = 100;           // playback speed in percent for slow playback (15..400)
    uint32_t m_nRealTimeAdjust = 256; // the Record page's real-time adjust value (256..8192)
    int m_bOneShotDisplay = 0;        // the live display stops at the end of the first screen
};
