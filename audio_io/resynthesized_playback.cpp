// Resynthesised playback: the output device loops over the engine's ring of four blocks; this loop,
// on the interface thread, computes each block once the device has left its slot, so the device's
// callback only copies samples. Once the output's length is known the device is told where the ring
// ends, so it stops at the output's last sample by itself, however late this loop runs. The cursors
// follow the source map; a zoomed upper pane scrolls and the lower pane turns its pages with them,
// and the Align page's text follows the segment heard.
#include <chrono>
#include <thread>

#include "audio_io/playback_engine.h"
#include "platform/long_operation.h"
#include "platform/pcm16_format.h"
#include "synthesis/resynthesis.h"
#include "synthesis/resynthesis_service.h"
#include "synthesis/synthesis_curves.h"

void CPlaybackEngine::EndSoundOnlyOutput()
{
    if (!m_bSoundOnlyPlaying)
        return;
    m_bSoundOnlyPlaying = false;
    if (m_out) {
        m_out->Reset();
        m_out.reset();
    }
    m_resynthHeader = WAVEHDR{};
    m_soundOnlyOutput.clear();
    m_soundOnlyOutput.shrink_to_fit();
}

void CPlaybackEngine::ReportSynthesisCurves(const RESYNTHESISSETTINGS& settings, uint32_t start, uint32_t end,
                                            const std::vector<FRAMETARGETS>& frames)
{
    // Only the overlap-add method writes targets into the frames.
    if (settings.m_nSpeedMethod != RESYNTH_PSOLA || frames.empty())
        return;
    SYNTHESISCURVES curves;
    curves.begin = start;
    curves.end = end;
    curves.frameStep = std::max<uint32_t>(m_audio.m_nHop, 1);
    curves.frames = frames;
    m_notify->SynthesisCurvesWritten(curves);
}

int CPlaybackEngine::PlayResynthesized(uint32_t start, uint32_t end, const std::vector<SEGMENTITEM>& segments,
                                       const RESYNTHESISSETTINGS& requested)
{
    std::optional<qv::LongOperation> operation;
    end = std::min(end, m_audio.m_nValidFrames);
    if (!BeginRangePlayback(start, end, operation))
        return 0;
    const bool soundOnly = m_bSoundOnly;
    // The period marks are detected again as the input is read, unless the user locked them.
    RESYNTHESISSETTINGS settings = requested;
    settings.m_bDetectPeriodMarks =
        ResynthesisDetectsPeriodMarks(settings, m_notify->PeriodMarksLocked(), !soundOnly);
    // The overlap-add follows the Fo and voicing that the analysis pane shows.
    if (!settings.frameFZero)
        settings.frameFZero = m_notify->FollowedFZero();
    const uint32_t rate = std::max<uint32_t>(m_audio.m_nSampleRate, 1);
    // The method buttons stay off while their method plays.
    m_notify->EnableResynthesisMethods(false);
    // A failure leaves the machine idle with the error text in the buffer; a device that opened is
    // closed again.
    const auto fail = [&](uint32_t code, const QString& text) {
        SetError(code, text);
        if (m_out)
            CloseWaveDevices();
        SetBusy(false);
        m_resynthHeader = WAVEHDR{};
        m_soundOnlyOutput.clear();
        m_notify->EnableResynthesisMethods(true);
        return 0;
    };

    CResynthesisStream stream;
    QString error;
    m_resynthHeader = WAVEHDR{};
    if (soundOnly) {
        // Nothing refills a ring without the loop: the whole output is computed before it plays.
        RESYNTHESISOUTPUT output;
        if (!RenderResynthesis(m_audio, segments, settings, start, end, output, &error) || output.samples.empty())
            return fail(qv::MMSYSERR_NOMEM, error);
        ReportSynthesisCurves(settings, start, end, output.frameTargets);
        m_soundOnlyOutput = std::move(output.samples);
        m_resynthHeader.lpData = reinterpret_cast<char*>(m_soundOnlyOutput.data());
        m_resynthHeader.dwBufferLength =
            uint32_t(std::min<uint64_t>(uint64_t(m_soundOnlyOutput.size()) * 2, UINT32_MAX & ~1u));
    } else {
        if (!stream.Start(m_audio, segments, settings, start, end, &error))
            return fail(qv::MMSYSERR_NOMEM, error);
        m_resynthHeader.lpData = reinterpret_cast<char*>(stream.RingData());
        const CResynthesisEngine& engine = stream.Engine();
        if (engine.Finished() && engine.OutputEnd() <= stream.RingSamples()) {
            // The whole output is in the ring already: the device plays it once and ends by itself
            // at its last sample.
            m_resynthHeader.dwBufferLength = uint32_t(std::max<uint64_t>(engine.OutputEnd(), 1)) * 2;
        } else {
            m_resynthHeader.dwBufferLength = stream.RingSamples() * 2;
            m_resynthHeader.dwFlags = qv::WHDR_BEGINLOOP | qv::WHDR_ENDLOOP;
        }
    }
    const bool looping = m_resynthHeader.dwFlags != 0;

    g_StopSound = 1;
    m_bRangeRecording = false;
    m_dwPlayBytesRecorded = m_audio.m_whdr.dwBytesRecorded;
    m_lockedBase = m_audio.Samples();
    m_lockedSize = m_audio.m_dwDataSize;
    uint32_t code = 0;
    QString text;
    m_outputDone.store(0);
    m_out = qv::WaveOutDevice::Open(m_audio.m_nOutputDevice, Pcm16MonoFormat(m_audio.m_nSampleRate),
                                    &CPlaybackEngine::OutputCallback, reinterpret_cast<uintptr_t>(this),
                                    &code, &text);
    if (m_out)
        code = m_out->Write(&m_resynthHeader);
    if (!m_out || code != qv::MMSYSERR_NOERROR)
        return fail(code, m_out ? QString() : text);

    if (soundOnly) {
        // The device plays on by itself; the machine is free for the caller's own work.
        m_bSoundOnlyPlaying = true;
        m_notify->EnableResynthesisMethods(true);
        SetBusy(false);
        return 1;
    }

    m_audio.m_nPlayState = PLAYSTATE_PLAYING;
    SetButton(ID_TOOLBAR_SYNTHESIZE, TOOLBAR_PRESSED);
    g_StopSound = 0;
    m_notify->ClearStepCursor();

    // A zoomed upper pane shows the page that holds the start and turns its pages with the cursor;
    // its own scroll offset comes back afterwards.
    IPlaybackNotify::UpperPaneGeometry pane;
    const bool zoomed = m_notify->GetUpperPaneGeometry(pane) && pane.zoom > 1 && pane.end > pane.begin;
    UpperPanePages pages{pane};
    int shown = pane.scrollOffset;
    if (zoomed) {
        pages.Start(start);
        if (const int offset = pages.PaneOffset(); offset != shown)
            m_notify->SetUpperPaneScroll(shown = offset);
    }

    m_out->Pause();
    m_notify->MovePlayCursors(-1, start);
    m_out->Restart();
    const bool tracking = m_notify->TextTrackingOn();
    if (tracking)
        m_notify->ResetTextTracking();
    m_notify->RunVideo();
    m_notify->GreyTextItemsFrom(0);

    // The language lab's lesson windows scroll themselves: the playback leaves their lower pane's
    // position alone, and the first sample of the sound counts as a position heard there.
    const bool lab = m_notify->IsLanguageLabActive();
    uint32_t p = start;
    bool reachedEnd = false, interrupted = false;
    uint64_t played = 0;
    uint32_t last = 0;
    bool ringEndGiven = false;
    while (g_StopSound == 0) {
        if (operation->Pump()) {
            g_StopSound = 1;
            interrupted = true;
            break;
        }
        if (g_StopSound != 0) {
            interrupted = true; // a Stop handled while the events were pumped
            break;
        }
        PollDeviceFlags();
        if (g_StopSound != 0) {
            // Only a header played once, or a ring whose end was given, reports its end; any other
            // ring plays until it is reset.
            (looping && !ringEndGiven ? interrupted : reachedEnd) = true;
            break;
        }
        uint32_t d = 0;
        // The engine reads the sample memory: a moved memory (its devices were closed) ends the loop.
        if (!MemoryUnchanged() || !GetDevicePosition(d)) {
            interrupted = true;
            break;
        }
        played += uint32_t(d - last); // the device's count may wrap after days; the difference does not
        last = d;
        if (!stream.FeedAhead(played)) {
            interrupted = true;
            break;
        }
        // The block holding the output's end is computed, blocks before the device reaches it: the
        // ring ends there, and nothing of the stale ring after it is heard.
        if (looping && !ringEndGiven && stream.Engine().Finished()) {
            m_out->EndRingAt(stream.Engine().OutputEnd());
            ringEndGiven = true;
        }
        const uint32_t x = std::min(stream.SourceAt(played), end);
        if ((x != 0 || lab) && x != p) {
            m_notify->ShowCursorTime(x);
            m_notify->MovePlayCursors(p, x);
            m_notify->GreyTextItemsFrom(x);
            p = x;
            if (zoomed) {
                pages.Follow(p);
                if (const int offset = pages.PaneOffset(); offset != shown)
                    m_notify->SetUpperPaneScroll(shown = offset);
            }
            if (tracking)
                m_notify->TrackPlaybackInText(p);
            // Past the lower pane's last shown sample its page turns; a pane that cannot turn any
            // more shows the end of the sound, and the playback ends there.
            const uint32_t width = m_notify->LowerPaneWidth();
            const uint32_t first = m_notify->LowerPaneFirstSample();
            if (width != 0 && uint64_t(p) >= uint64_t(first) + width) {
                uint64_t next = first;
                while (uint64_t(p) >= next + width)
                    next += width;
                const uint32_t lastFirst = m_audio.m_nValidFrames > width ? m_audio.m_nValidFrames - width : 0;
                next = std::min<uint64_t>(next, lastFirst);
                if (next <= first) {
                    reachedEnd = true;
                    break;
                }
                m_notify->ScrollLowerPaneTo(uint32_t(next));
                if (m_notify->LowerPaneRefresh() && !lab) {
                    m_notify->RefreshPanesAfterPageTurn();
                    m_notify->MovePlayCursors(-1, p);
                }
            }
        }
        if (stream.Done(played)) {
            reachedEnd = true;
            break;
        }
        // Near the end of a ring's output the next poll comes when its last sample has been heard,
        // so that little of the silence after it plays.
        uint64_t sleepMs = std::max<uint32_t>(m_audio.m_nPollSleepMs, 1);
        const CResynthesisEngine& engine = stream.Engine();
        if (looping && engine.Finished() && engine.OutputEnd() > played)
            sleepMs = std::clamp<uint64_t>((engine.OutputEnd() - played) * 1000 / rate, 1, sleepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    m_nFirstSampleToShow = start > rate / 2 ? start - rate / 2 : start;
    m_bPlayedToEnd = reachedEnd && !interrupted;
    // The whole output was heard: the last grains came from the end of the range.
    if (m_bPlayedToEnd && p != end) {
        m_notify->MovePlayCursors(p, end);
        p = end;
    }
    m_notify->MovePlayCursors(p, -1);
    m_notify->GreyTextItemsFrom(-1);

    // Stopped with the pointer over the label editor, well before the end: the next playback goes
    // on from the input sample that was being heard.
    if (m_notify->IsCursorOverLabelDlg() && uint64_t(p) + rate / 20 < end) {
        m_nResumePosition = p;
        m_notify->SetLabelDlgPlaying(true);
        m_bResume = true;
    } else {
        m_nResumePosition = start;
        m_notify->SetLabelDlgPlaying(false);
        m_bResume = false;
    }
    ReportSynthesisCurves(settings, start, end, stream.Engine().FrameTargets());
    if (zoomed && shown != pane.scrollOffset)
        m_notify->SetUpperPaneScroll(pane.scrollOffset);
    if (!lab)
        m_notify->ScrollLowerPaneToCurrentPosition();
    CloseWaveDevices();
    m_resynthHeader = WAVEHDR{};
    g_StopSound = 1;
    m_notify->EnableResynthesisMethods(true);
    SetBusy(false);
    return 1;
}
