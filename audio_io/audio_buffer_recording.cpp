#include "audio_io/audio_buffer_recording.h"

#include "platform/profile.h"

CAudioBufferRecording::CAudioBufferRecording()
{
    m_nRecordMode = qv::Profile::GetInt(QStringLiteral("Record"), QStringLiteral("RecordMode"), 0);
    // Every supported system sleeps 10 ms in the device polling loops.
    m_nPollSleepMs = 10;
}
