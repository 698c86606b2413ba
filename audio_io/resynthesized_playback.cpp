// Resynthesised playback: the output device loops over the engine's ring of four blocks; this loop,
// on the interface thread, computes each block once the device has left its slot, so the device's
// callback only copies samples. The cursors follow the source map.
#include <chrono>
#include <thread>

#include "audio_io/playback_engine.h"
#include "platform/long_operation.h"
#include "synthesis/resynthesis.h"

int CPlaybackEngine::PlayResynthesized(uint32_t start, uint32_t end, const std::vector<SEGMENTITEM>& segments,
                                       const RESYNTHESISSETTINGS& settings)
{
    std::optional<qv::LongOperation> operation;
    end = std::min(end, m_audio.m_nValidFrames);
    if (!BeginRangePlayback(start, end, operation))
        return 0;
    CResynthesisStream stream;
    QString error;
    if (!stream.Start(m_audio, segments, settings, start, end, &error)) {
        SetError(qv::MMSYSERR_NOMEM, error);
        SetBusy(false);
        return 0;
    }

    // The output is 16-bit mono at the sound's rate, whatever the sound's format.
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = m_audio.m_nSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = m_audio.m_nSampleRate * 2;
    m_resynthHeader = WAVEHDR{};
    m_resynthHeader.lpData = reinterpret_cast<char*>(stream.RingData());
    m_resynthHeader.dwBufferLength = stream.RingSamples() * 2;
    m_resynthHeader.dwFlags = qv::WHDR_BEGINLOOP | qv::WHDR_ENDLOOP;

    g_StopSound = 1;
    m_bRangeRecording = false;
    m_dwPlayBytesRecorded = m_audio.m_whdr.dwBytesRecorded;
    m_lockedBase = m_audio.Samples();
    m_lockedSize = m_audio.m_dwDataSize;
    uint32_t code = 0;
    QString text;
    m_outputDone.store(0);
    m_out = qv::WaveOutDevice::Open(m_audio.m_nOutputDevice, format, &CPlaybackEngine::OutputCallback,
                                    reinterpret_cast<uintptr_t>(this), &code, &text);
    if (m_out)
        code = m_out->Write(&m_resynthHeader);
    if (!m_out || code != qv::MMSYSERR_NOERROR) {
        SetError(code, m_out ? QString() : text);
        CloseWaveDevices();
        return 0;
    }
    m_audio.m_nPlayState = PLAYSTATE_PLAYING;
    SetButton(ID_TOOLBAR_SYNTHESIZE, TOOLBAR_PRESSED);

    g_StopSound = 0;
    m_notify->ClearStepCursor();
    m_notify->MovePlayCursors(-1, start);
    uint32_t p = start;
    bool reachedEnd = false;
    uint64_t played = 0;
    uint32_t last = 0;
    while (g_StopSound == 0) {
        if (operation->Pump()) {
            g_StopSound = 1;
            break;
        }
        PollDeviceFlags();
        uint32_t d = 0;
        // The engine reads the sample memory: a moved memory (its devices were closed) ends the loop.
        if (g_StopSound != 0 || !MemoryUnchanged() || !GetDevicePosition(d))
            break;
        played += uint32_t(d - last); // the device's count may wrap after days; the difference does not
        last = d;
        if (!stream.FeedAhead(played))
            break;
        const uint32_t x = std::min(stream.SourceAt(played), end);
        if (x != 0 && x != p) {
            m_notify->ShowCursorTime(x);
            m_notify->MovePlayCursors(p, x);
            p = x;
        }
        if (stream.Done(played)) {
            reachedEnd = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(m_audio.m_nPollSleepMs, 1)));
    }
    m_notify->MovePlayCursors(p, -1);
    m_bPlayedToEnd = reachedEnd;
    m_nResumePosition = start;
    m_bResume = false;
    CloseWaveDevices();
    m_resynthHeader = WAVEHDR{};
    g_StopSound = 1;
    SetBusy(false);
    return 1;
}
